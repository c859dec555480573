#include "document/DocumentFrame.h"

#include "document/CommaText.h"
#include "platform/NumberFormat.h"

namespace tarvo {

DocumentLineReader::DocumentLineReader(std::string_view text) : text_(text) {
    if (text_.size() >= 3 && static_cast<unsigned char>(text_[0]) == 0xEF &&
        static_cast<unsigned char>(text_[1]) == 0xBB &&
        static_cast<unsigned char>(text_[2]) == 0xBF)
        pos_ = 3;
}

bool DocumentLineReader::next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    if (++lines_ > kMaxDocumentLines) throw DocumentReadError{"too many lines"};
    size_t end = pos_;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n')
        ++end;
    if (end - pos_ > kMaxDocumentLineBytes) throw DocumentReadError{"line too long"};
    line.assign(text_.substr(pos_, end - pos_));
    if (end < text_.size()) {
        if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n')
            end += 2;
        else
            end += 1;
    }
    pos_ = end;
    return true;
}

std::string DocumentLineReader::nextRaw() {
    std::string line;
    if (!next(line)) throw DocumentReadError{"unexpected end of file"};
    return line;
}

std::vector<std::string> DocumentLineReader::nextItems(char quote) {
    return SplitCommaText(nextRaw(), quote);
}

void DocumentTextWriter::line(std::string_view text) {
    text_.append(text);
    text_.append("\r\n");
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool IsEndLine(std::string_view raw) {
    return raw.size() == 4 && UpperAscii(raw) == "$END";
}

const std::string& ItemText(const std::vector<std::string>& items, size_t k) {
    if (k >= items.size()) throw DocumentReadError{"missing item"};
    return items[k];
}

int32_t ItemInt(const std::vector<std::string>& items, size_t k) {
    int value = 0;
    if (!platform::TryStrToInt(ItemText(items, k), value))
        throw DocumentReadError{"not an integer: " + items[k]};
    return value;
}

double ItemReal(const std::vector<std::string>& items, size_t k) {
    double value = 0;
    if (!platform::TryStrToFloat(ItemText(items, k), value))
        throw DocumentReadError{"not a number: " + items[k]};
    return value;
}

RStringList ReadRawSection(DocumentLineReader& in) {
    RStringList lines;
    for (;;) {
        std::string raw = in.nextRaw();
        if (IsEndLine(raw)) return lines;
        lines.push_back(std::move(raw));
    }
}

std::string RawLineText(const std::string& line) {
    // A text line that reads as the end line would end its section early on
    // reading and leave the rest of the document unreadable; a trailing blank
    // keeps it a text line.
    return IsEndLine(line) ? line + " " : line;
}

void WriteRawSection(DocumentTextWriter& out, std::string_view keyword, const RStringList& lines) {
    out.line(keyword);
    for (const auto& l : lines)
        out.line(RawLineText(l));
    out.line("$END");
}

std::string Real23(double value) {
    return platform::Format("%23.14E", value);
}

std::string FixedInt(int width, long long value) {
    std::string digits = platform::Format("%lld", value);
    if (digits.size() >= static_cast<size_t>(width)) return " " + digits;
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

} // namespace tarvo
