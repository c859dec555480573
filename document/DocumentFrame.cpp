/*
 * Turns document text into lines and items and builds such text again, with reading and writing
 * kept as mirror images. The reader walks one cursor over text it does not own, and its lines are
 * split into items that the Item functions convert, throwing DocumentReadError on failure. The
 * writer collects small pieces in a fixed stage and moves them into the text in blocks, so
 * whatever appends to the text directly has to flush the stage first. In compare mode the finished
 * text is checked against an expected one in chunks and dropped. Raw sections change lines that
 * look like the end line on writing and undo that on reading.
 */
#include "document/DocumentFrame.h"

#include "document/CommaText.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tarvo {

DocumentLineReader::DocumentLineReader(std::string_view text) : text_(text) {
    if (text_.size() >= 3 && static_cast<unsigned char>(text_[0]) == 0xEF &&
        static_cast<unsigned char>(text_[1]) == 0xBB &&
        static_cast<unsigned char>(text_[2]) == 0xBF)
        pos_ = 3;
}

bool DocumentLineReader::next(std::string& line) {
    std::string_view view;
    if (!next(view)) return false;
    line.assign(view);
    return true;
}

bool DocumentLineReader::next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    // The line is counted before it is searched for, so a text over the limit is refused at the
    // first line too many.
    if (++lines_ > kMaxDocumentLines) throw DocumentReadError{"too many lines"};
    // The line ends at the first LF or CR: find the LF, then a CR before it.
    // The next LF is remembered, so that a file of CR line ends is not
    // searched to its end for every line.
    if (nextLf_ == std::string_view::npos || nextLf_ < pos_) {
        const void* lf = std::memchr(text_.data() + pos_, '\n', text_.size() - pos_);
        nextLf_ =
            lf ? static_cast<size_t>(static_cast<const char*>(lf) - text_.data()) : text_.size();
    }
    size_t end = nextLf_;
    // Only the stretch before the LF is searched, so a CR found here is the earlier line end.
    if (const void* cr = std::memchr(text_.data() + pos_, '\r', end - pos_))
        end = static_cast<size_t>(static_cast<const char*>(cr) - text_.data());
    if (end - pos_ > kMaxDocumentLineBytes) throw DocumentReadError{"line too long"};
    line = text_.substr(pos_, end - pos_);
    // CR LF is stepped over as one end, otherwise one byte is. A text that finishes with a line
    // end gives no extra empty line, because pos_ then equals the size and the next call returns
    // false.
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
    return SplitCommaText(nextRaw(), quote, true);
}

// The result is the member items_, filled anew on each call with scratch_ as working space; a
// caller that needs an item longer has to copy it.
const std::vector<std::string_view>& DocumentLineReader::nextItemViews(char quote) {
    std::string_view line;
    if (!next(line)) throw DocumentReadError{"unexpected end of file"};
    SplitCommaViews(line, items_, scratch_, quote, true);
    return items_;
}

void DocumentTextWriter::text(std::string_view piece) {
    // The flag is never reset, so once it is set later pieces are no longer searched.
    if (!piecesHeldBreaks_ && (std::memchr(piece.data(), '\n', piece.size()) ||
                               std::memchr(piece.data(), '\r', piece.size())))
        piecesHeldBreaks_ = true;
    if (piece.size() <= 64) {
        std::memcpy(stage(piece.size()), piece.data(), piece.size());
        staged_ += piece.size();
        return;
    }
    // The staged bytes come before this piece, so they must reach text_ first or the order would
    // be lost.
    flush();
    text_.append(piece);
}

void DocumentTextWriter::line(std::string_view text) {
    // The parameter hides the method of the same name, hence the explicit this.
    this->text(text);
    end();
}

void DocumentTextWriter::real23(double value, const char* field) {
    // A fault is only noted; the value is still written below and the caller finds the message in
    // fault().
    if (!platform::ReadsBackAsReal(value)) noteFault(value, field);
    if (std::isfinite(value)) {
        // What AppendExponent writes for a finite value: to_chars with a
        // precision is printf's "%.14e"; blanks to 23 places, and E.
        char field[96];
        // The 32 blanks in front of the digits let the copy below start up to 23 places earlier
        // and pick up its padding. For 1.5 the digits take 20 characters, so it starts 3 blanks
        // ahead.
        std::memset(field, ' ', 32);
        char* const digits = field + 32;
        const auto [end, ec] =
            std::to_chars(digits, field + sizeof field, value, std::chars_format::scientific, 14);
        const size_t length = static_cast<size_t>(end - digits);
        if (ec == std::errc() && length <= 23) {
            for (char* c = end; c-- > digits;)
                if (*c == 'e') {
                    *c = 'E';
                    break;
                }
            const size_t pad = 23 - length;
            // A fixed 32 bytes are copied, but staged_ moves on by 23 only, so the surplus is
            // overwritten by the next piece or never flushed.
            std::memcpy(stage(32), digits - pad, 32);
            staged_ += 23;
            return;
        }
    }
    // Values that are not finite or do not fit the field are formatted straight into text_, behind
    // the flushed stage.
    flush();
    platform::AppendExponent(text_, value, 23, 14);
}

void DocumentTextWriter::fixedInt(int width, long long value) {
    // Written straight into the stage: blanks first, then the digits from
    // the right, two at a time.
    static constexpr char kPairs[] = "00010203040506070809"
                                     "10111213141516171819"
                                     "20212223242526272829"
                                     "30313233343536373839"
                                     "40414243444546474849"
                                     "50515253545556575859"
                                     "60616263646566676869"
                                     "70717273747576777879"
                                     "80818283848586878889"
                                     "90919293949596979899";
    const bool negative = value < 0;
    // The magnitude is formed in unsigned arithmetic because negating the smallest long long would
    // overflow.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    // The number of digits from the highest bit: log10(2) is about 1233/4096.
    static constexpr unsigned long long kPowers[20] = {1ULL,
                                                       10ULL,
                                                       100ULL,
                                                       1000ULL,
                                                       10000ULL,
                                                       100000ULL,
                                                       1000000ULL,
                                                       10000000ULL,
                                                       100000000ULL,
                                                       1000000000ULL,
                                                       10000000000ULL,
                                                       100000000000ULL,
                                                       1000000000000ULL,
                                                       10000000000000ULL,
                                                       100000000000000ULL,
                                                       1000000000000000ULL,
                                                       10000000000000000ULL,
                                                       100000000000000000ULL,
                                                       1000000000000000000ULL,
                                                       10000000000000000000ULL};
    // The guess is the digit count or one below it, and the power table settles which. Both 999
    // and 1000 have 10 bits, and 10 * 1233 >> 12 is 3; 1000 reaches kPowers[3] and gets 4 digits,
    // 999 stays at 3. The u | 1 gives zero one bit, since 0 has no highest bit, and the max then
    // gives it one digit.
    const unsigned bits = 64u - static_cast<unsigned>(std::countl_zero(u | 1));
    const unsigned guess = (bits * 1233u) >> 12;
    const size_t digits = std::max<size_t>(1, guess + (u >= kPowers[guess] ? 1 : 0));
    const size_t length = digits + (negative ? 1 : 0);
    // One blank at least before a value as wide as its field or wider.
    const size_t pad = length >= static_cast<size_t>(width) || width > 24
                           ? 1
                           : static_cast<size_t>(width) - length;
    // At most 24 bytes: a field of 24, or a blank and 20 characters.
    char* const out = stage(32);
    std::memset(out, ' ', 32);
    // p starts just past the last digit and moves left, so the blanks already set remain as
    // padding. For 42 in a field of 6, pad is 4 and p starts at out + 6.
    char* p = out + pad + length;
    while (u >= 100) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (u % 100), 2);
        u /= 100;
    }
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * u, 2);
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (negative) *--p = '-';
    staged_ += pad + length;
}

// Checks the text held so far against the expected text from offset compared_ on, then drops it.
// Once a difference is known, later chunks are only counted.
void DocumentTextWriter::compareChunk() {
    flush();
    if (difference_ == std::string_view::npos) {
        // Zero once the written text has outrun the expected one, which keeps the offset below
        // from passing its end.
        const size_t left = compared_ < expected_.size() ? expected_.size() - compared_ : 0;
        const size_t n = std::min(left, text_.size());
        if (std::memcmp(text_.data(), expected_.data() + compared_, n) != 0) {
            size_t k = 0;
            // Needs no bound, because memcmp has just shown that a byte within n differs.
            while (text_[k] == expected_[compared_ + k])
                ++k;
            difference_ = compared_ + k;
        } else if (n < text_.size()) {
            // All bytes in common agree but the written text goes on, so the difference lies at
            // the end of the expected text.
            difference_ = compared_ + n;
        }
    }
    compared_ += text_.size();
    text_.clear();
    // Line starts are offsets into what is held, and that is now empty.
    lineStart_ = 0;
}

size_t DocumentTextWriter::firstDifference() {
    compareChunk();
    // A written text that is longer was already noticed by compareChunk, so this catches the one
    // that stops short.
    if (difference_ == std::string_view::npos && compared_ != expected_.size())
        difference_ = std::min(compared_, expected_.size());
    return difference_;
}

// Writes no blank before the number, so the caller has to separate it from the field before.
void DocumentTextWriter::integer(long long value) {
    char* const out = stage(24); // 24 characters hold every long long
    staged_ += static_cast<size_t>(std::to_chars(out, out + 24, value).ptr - out);
}

bool DocumentTextWriter::holdsLineBreak(std::string_view text) {
    return std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size());
}

// Keeps the first fault only. With a record set as ("user-added scalar", 2) and the field "u0" the
// message begins "the u0 of user-added scalar 2"; a negative index leaves the number out. The
// padding of the shown value is cut off.
void DocumentTextWriter::noteFault(double value, const char* field) {
    if (!fault_.empty()) return;
    const std::string shown = Real23(value);
    fault_.append("the ").append(field).append(" of ").append(recordKind_);
    if (recordIndex_ >= 0) fault_.append(" ").append(std::to_string(recordIndex_));
    // A finite value here is one whose 15 digits round past the largest double.
    fault_.append(std::isfinite(value) ? " is too large to be stored (" : " is not a finite number (")
        .append(shown, shown.find_first_not_of(' '))
        .append(")");
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool IsEndLine(std::string_view raw) {
    // The length is tested first, so that ordinary lines are not copied just to be upper-cased.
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
    if (!platform::TryStrToStoredReal(ItemText(items, k), value))
        throw DocumentReadError{"not a number: " + items[k]};
    return value;
}

int32_t ItemInt(const std::vector<std::string_view>& items, size_t k) {
    const std::string_view item = ItemText(items, k);
    // The common case, a sign and at most nine digits, read in place; it
    // reads as TryStrToInt reads it, which takes every other item.
    if (!item.empty() && item.size() <= 10) {
        const bool negative = item[0] == '-';
        size_t i = negative ? 1 : 0;
        if (i < item.size() && item.size() - i <= 9) {
            int32_t small = 0;
            for (; i < item.size(); ++i) {
                // The subtraction is unsigned: a character below '0' wraps to a large number, so
                // the one comparison rejects both sides of the digit range.
                const unsigned d = static_cast<unsigned char>(item[i]) - unsigned{'0'};
                if (d > 9) break;
                small = small * 10 + static_cast<int32_t>(d);
            }
            if (i == item.size()) return negative ? -small : small;
        }
    }
    int value = 0;
    if (!platform::TryStrToInt(item, value))
        throw DocumentReadError{"not an integer: " + std::string(items[k])};
    return value;
}

double ItemReal(const std::vector<std::string_view>& items, size_t k) {
    const std::string_view item = ItemText(items, k);
    // The common case, a plain decimal number well inside the range, read in
    // place; TryStrToStoredReal reads it the same and takes every other item.
    if (!item.empty() && item.size() <= 32) {
        bool plain = true;
        for (const char c : item)
            plain &= (c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e' || c == '-' ||
                     c == '+';
        // from_chars does not accept a leading plus, so such an item takes the general way. The
        // character test has already kept out words such as inf and nan, which from_chars would
        // accept.
        if (plain && item[0] != '+') {
            double value = 0;
            const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value,
                                                   std::chars_format::general);
            // The whole item has to be used up: "1-2" passes the character test but stops after
            // the 1 and is left to TryStrToStoredReal. So are values at the top of the range,
            // where the limit on what the writer can store matters.
            if (ec == std::errc() && end == item.data() + item.size() &&
                std::fabs(value) < 1.7976931348623e308)
                return value;
        }
    }
    double value = 0;
    if (!platform::TryStrToStoredReal(item, value))
        throw DocumentReadError{"not a number: " + std::string(items[k])};
    return value;
}

// The end line is consumed too, so the reader then stands at the line after the section. Lines are
// compared before RawLineRead, as a line written with an extra blank would look like the end once
// that blank is gone.
RStringList ReadRawSection(DocumentLineReader& in) {
    RStringList lines;
    for (;;) {
        std::string raw = in.nextRaw();
        if (IsEndLine(raw)) return lines;
        lines.push_back(RawLineRead(std::move(raw)));
    }
}

namespace {
// "$END" in any case followed by one blank or more.
bool isEndWithBlanks(std::string_view raw) {
    // Only blanks count; "$END" followed by a tab or other text is an ordinary line and needs no
    // change.
    return raw.size() > 4 && IsEndLine(raw.substr(0, 4)) &&
           raw.find_first_not_of(' ', 4) == std::string_view::npos;
}
} // namespace

std::string RawLineText(const std::string& line) {
    // A text line that reads as the end line would end its section early on
    // reading and leave the rest of the document unreadable; a trailing blank
    // keeps it a text line. Lines that already end so get one more, so that
    // the reader can take one off every such line.
    return IsEndLine(line) || isEndWithBlanks(line) ? line + " " : line;
}

// Undoes RawLineText: "$END" is written with one trailing blank and comes back bare, and one that
// had a blank is written with two and comes back with one.
std::string RawLineRead(std::string raw) {
    if (isEndWithBlanks(raw)) raw.pop_back();
    return raw;
}

void WriteRawSection(DocumentTextWriter& out, std::string_view keyword, const RStringList& lines) {
    out.line(keyword);
    // The lambda builds its name for the line only if textLine finds the first line break, so
    // ordinary lines do not pay for it.
    for (size_t i = 0; i < lines.size(); ++i)
        out.textLine(RawLineText(lines[i]),
                     [&] { return "line " + std::to_string(i) + " of " + std::string(keyword); });
    out.line("$END");
}

std::string Real23(double value) {
    std::string out;
    platform::AppendExponent(out, value, 23, 14);
    return out;
}

std::string TooManyText(long long limit, const char* what) {
    return "more than " + std::to_string(limit) + " " + what;
}

// With width 6, 42 gets four blanks before it, while 123456 fills the field and gets one, making
// seven characters.
std::string FixedInt(int width, long long value) {
    std::string digits = platform::Format("%lld", value);
    if (digits.size() >= static_cast<size_t>(width)) return " " + digits;
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

} // namespace tarvo
