#include "results/FieldLines.h"

#include "platform/numfmt.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace results {

namespace {

// Takes the line that starts at `pos` of `text[0, size)`; `complete` is false
// when no line end was found before `size`.
size_t lineEnd(const char* text, size_t pos, size_t size) {
    const void* lf = std::memchr(text + pos, '\n', size - pos);
    const size_t nl = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : size;
    // A lone CR also ends a line; look for one before the LF.
    const void* cr = std::memchr(text + pos, '\r', nl - pos);
    return cr ? static_cast<size_t>(static_cast<const char*>(cr) - text) : nl;
}

} // namespace

bool RMemoryLines::readLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const size_t e = lineEnd(text_.data(), pos_, text_.size());
    line = std::string_view(text_).substr(pos_, e - pos_);
    pos_ = e;
    if (pos_ < text_.size()) {
        if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        } else {
            ++pos_; // '\n'
        }
    }
    return true;
}

RFileLines::RFileLines(const std::string& path, size_t maxLine) : maxLine_(maxLine) {
    // Only regular files: a folder or a device would read as nonsense or block.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return;
    buf_.resize(1u << 20);
}

RFileLines::~RFileLines() {
    if (file_) std::fclose(file_);
}

bool RFileLines::fill() {
    if (eof_ || failed_) return false;
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size()) {
        if (buf_.size() >= maxLine_ + 2) {
            failed_ = true;
            return false;
        }
        buf_.resize(std::min(buf_.size() * 2, maxLine_ + 2));
    }
    const size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
    if (n == 0) {
        if (std::ferror(file_)) failed_ = true;
        eof_ = true;
        return false;
    }
    end_ += n;
    return true;
}

bool RFileLines::readLine(std::string_view& line) {
    if (!file_ || failed_) return false;
    for (;;) {
        if (skipLf_) {
            if (begin_ == end_ && !fill()) return false;
            if (begin_ < end_) {
                if (buf_[begin_] == '\n') ++begin_;
                skipLf_ = false;
            }
            continue;
        }
        const size_t e = begin_ < end_ ? lineEnd(buf_.data(), begin_, end_) : end_;
        if (e < end_) {
            line = std::string_view(buf_.data() + begin_, e - begin_);
            if (buf_[e] == '\r') {
                if (e + 1 < end_) {
                    begin_ = e + 1 + (buf_[e + 1] == '\n' ? 1 : 0);
                } else {
                    begin_ = e + 1;
                    skipLf_ = true;
                }
            } else {
                begin_ = e + 1;
            }
            return true;
        }
        // No line end in the buffer: read more, or hand out the last line.
        if (!fill()) {
            if (failed_) return false;
            if (begin_ == end_) return false;
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            begin_ = end_;
            return true;
        }
    }
}

bool RFileLines::endOfStream() {
    if (!file_ || failed_) return true;
    for (;;) {
        if (skipLf_) {
            if (begin_ == end_ && !fill()) return true;
            if (buf_[begin_] == '\n') ++begin_;
            skipLf_ = false;
        }
        if (begin_ < end_) return false;
        if (!fill()) return true;
    }
}

void RItems::split(std::string_view line) {
    items_.clear();
    if (!unquoted_.empty()) unquoted_.clear();
    const size_t n = line.size();
    size_t i = 0;
    auto blank = [](char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; };
    while (i < n && blank(line[i]))
        ++i;
    while (i < n) {
        if (line[i] == '"') {
            // A quoted item: up to the closing quote, doubled quotes kept once.
            std::string& s = unquoted_.emplace_back();
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        s += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += line[i++];
            }
            // Text glued to the closing quote belongs to the item.
            while (i < n && line[i] != ',' && !blank(line[i]))
                s += line[i++];
            items_.emplace_back(s);
        } else {
            const size_t start = i;
            while (i < n && line[i] != ',' && !blank(line[i]))
                ++i;
            items_.push_back(line.substr(start, i - start));
        }
        // Blanks, then at most one comma, then blanks separate two items.
        while (i < n && blank(line[i]))
            ++i;
        if (i < n && line[i] == ',') {
            ++i;
            while (i < n && blank(line[i]))
                ++i;
            if (i == n) items_.emplace_back(); // a line ending in a comma
        }
    }
}

bool RItems::getInt(size_t i, int32_t& value) const {
    return i < items_.size() && ParseInt(items_[i], value);
}

bool RItems::getDouble(size_t i, double& value) const {
    return i < items_.size() && ParseDouble(items_[i], value);
}

bool ParseInt(std::string_view text, int32_t& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p < '0' || *p > '9') return false;
    int64_t v = 0;
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || next != end) return false;
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ParseDouble(std::string_view text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    const char* start = p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    // Digits or a point and a digit must follow: no "inf", "nan" or hex.
    if (p == end) return false;
    if (!(*p >= '0' && *p <= '9') && !(*p == '.' && p + 1 < end && p[1] >= '0' && p[1] <= '9'))
        return false;
    double v = 0;
    const char* from = *start == '+' ? start + 1 : start;
    auto [next, ec] = std::from_chars(from, end, v, std::chars_format::general);
    if (next != end) return false;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest value, overflow does not convert.
        return platform::TryStrToFloat(text, value);
    }
    if (ec != std::errc() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

} // namespace results
