#include "solver/FieldFileLines.h"

#include "platform/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fieldfile {

namespace {

inline bool isBlank(char c) {
    return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// End of the line that starts at `pos` of `text[0, size)`: the first CR or
// LF, or `size`. `nextLf` caches where the next LF lies (or `size` when there
// is none), so a file whose lines end with a lone CR is not searched to the
// end of the buffer for every line.
size_t lineEnd(const char* text, size_t pos, size_t size, size_t& nextLf) {
    if (nextLf < pos || nextLf > size) {
        const void* lf = std::memchr(text + pos, '\n', size - pos);
        nextLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : size;
    }
    const void* cr = std::memchr(text + pos, '\r', nextLf - pos);
    return cr ? static_cast<size_t>(static_cast<const char*>(cr) - text) : nextLf;
}

} // namespace

bool RMemoryLines::readLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const size_t e = lineEnd(text_.data(), pos_, text_.size(), nextLf_);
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
    ++lines_;
    return true;
}

bool RMemoryLines::lastLineEnded() {
    if (pos_ == 0) return false;
    const char last = text_[pos_ - 1];
    return last == '\n' || (last == '\r' && pos_ < text_.size());
}

RFileLines::RFileLines(const std::string& path, size_t maxLine) : maxLine_(maxLine) {
    // Opened without waiting, and kept only when it is a regular file: a pipe
    // would block the open (and the window) until some writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        openError_ = std::strerror(errno);
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        openError_ =
            S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        ::close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    // The size only bounds what the arrays reserve: a file that grows while
    // it is read still reads to its end.
    size_ = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    buf_.resize(1u << 20);
}

RFileLines::~RFileLines() {
    if (fd_ >= 0) ::close(fd_);
}

bool RFileLines::fill() {
    if (eof_ || failed_) return false;
    nextLf_ = SIZE_MAX; // the buffer moves and grows: search again
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        base_ += begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size()) {
        if (buf_.size() >= maxLine_ + 2) {
            failed_ = true;
            failure_ =
                "line " + std::to_string(lines_ + 1) + " is longer than any line a run writes";
            return false;
        }
        buf_.resize(std::min(buf_.size() * 2, maxLine_ + 2));
    }
    ssize_t n = 0;
    do {
        n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) {
            failed_ = true;
            failure_ = std::string("it cannot be read: ") + std::strerror(errno);
        }
        eof_ = true;
        return false;
    }
    end_ += static_cast<size_t>(n);
    return true;
}

void RFileLines::passCr() {
    if (begin_ == end_ && !fill()) {
        // Nothing follows the CR (or nothing more can be read).
        ended_ = false;
        skipLf_ = false;
        return;
    }
    if (buf_[begin_] == '\n') ++begin_;
    ended_ = true;
    skipLf_ = false;
}

bool RFileLines::readLine(std::string_view& line) {
    if (fd_ < 0 || failed_) return false;
    if (skipLf_) {
        passCr();
        if (failed_) return false;
    }
    for (;;) {
        const size_t e = begin_ < end_ ? lineEnd(buf_.data(), begin_, end_, nextLf_) : end_;
        if (e < end_) {
            line = std::string_view(buf_.data() + begin_, e - begin_);
            ended_ = true;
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
            ++lines_;
            return true;
        }
        // No line end in the buffer: read more, or hand out the last line.
        if (!fill()) {
            if (failed_) return false;
            if (begin_ == end_) return false;
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            begin_ = end_;
            ended_ = false;
            ++lines_;
            return true;
        }
    }
}

bool RFileLines::endOfStream() {
    if (fd_ < 0 || failed_) return true;
    if (skipLf_) passCr();
    for (;;) {
        if (failed_) return true;
        if (begin_ < end_) return false;
        if (!fill()) return true;
    }
}

bool RFileLines::lastLineEnded() {
    if (skipLf_) passCr();
    return ended_;
}

void RItems::split(std::string_view line) {
    items_.clear();
    if (!unquoted_.empty()) unquoted_.clear();
    const size_t n = line.size();
    size_t i = 0;
    auto blank = [](char c) {
        return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32;
    };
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

namespace {

// Eight ASCII digits at p as a number, or false (the digit test and
// conversion of eight bytes at once, little-endian).
bool eightDigits(const char* p, uint64_t& out) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if ((((v & 0xF0F0F0F0F0F0F0F0ull) |
          (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4))) != 0x3333333333333333ull)
        return false;
    v -= 0x3030303030303030ull;
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    out = v;
    return true;
}

constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// m x 10^e10 in one correctly rounded operation, where m is exact in a double
// and the power within 22; false beyond that fast path.
[[gnu::always_inline]] inline bool scaledByPow10(uint64_t m, int e10, bool negative,
                                                 double& value) {
    double v = static_cast<double>(m);
    if (m == 0) {
        v = 0;
    } else if (e10 >= 0 && e10 <= 22) {
        v *= kPow10[e10];
    } else if (e10 < 0 && e10 >= -22) {
        v /= kPow10[-e10];
    } else {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

// The writer's own form "d.ddddddddddddddE+dd" (printf's %.14E), the bulk of
// every field file: sixteen digits read as two overlapping groups of eight.
[[gnu::always_inline]] inline bool writerForm(const char*& p, const char* end, bool negative,
                                              double& value) {
    if (end - p < 20 || p[1] != '.' || p[16] != 'E' || !isDigit(p[0])) return false;
    uint64_t a = 0, b = 0;
    if (!eightDigits(p + 2, a) || !eightDigits(p + 8, b)) return false;
    const char sign = p[17];
    if ((sign != '+' && sign != '-') || !isDigit(p[18]) || !isDigit(p[19])) return false;
    int e = (p[18] - '0') * 10 + (p[19] - '0');
    const char* q = p + 20;
    if (q < end && isDigit(*q)) e = e * 10 + (*q++ - '0');
    if (q < end && isDigit(*q)) return false;
    const uint64_t m =
        static_cast<uint64_t>(p[0] - '0') * 100000000000000ull + a * 1000000ull + b % 1000000ull;
    if (!scaledByPow10(m, (sign == '-' ? -e : e) - 14, negative, value)) return false;
    p = q;
    return true;
}

// A number at p in the fast form (see fastDouble); p is moved behind it.
// False, with p unspecified, when the text is not in that form.
bool fastNumberAt(const char*& p, const char* end, double& value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (writerForm(p, end, negative, value)) return true;
    uint64_t m = 0;
    int digits = 0, fraction = 0;
    while (p < end && isDigit(*p)) {
        m = m * 10 + static_cast<uint64_t>(*p++ - '0');
        ++digits;
    }
    if (p < end && *p == '.') {
        ++p;
        uint64_t eight = 0;
        while (end - p >= 8 && digits <= 11 && eightDigits(p, eight)) {
            m = m * 100000000ull + eight;
            p += 8;
            digits += 8;
            fraction += 8;
        }
        while (p < end && isDigit(*p)) {
            m = m * 10 + static_cast<uint64_t>(*p++ - '0');
            ++digits;
            ++fraction;
        }
    }
    if (digits == 0 || digits > 19) return false;
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negExp = false;
        if (p < end && (*p == '+' || *p == '-')) negExp = *p++ == '-';
        if (p == end || !isDigit(*p)) return false;
        int e = 0;
        while (p < end && isDigit(*p)) {
            e = e * 10 + (*p++ - '0');
            if (e > 100000) return false;
        }
        exponent = negExp ? -e : e;
    }
    if (m > (uint64_t(1) << 53)) return false;
    return scaledByPow10(m, exponent - fraction, negative, value);
}

// Decimal numbers of at most 2^53 in their digits and a power of ten within
// 22 convert with one correctly rounded operation (Clinger's fast path), so
// this gives exactly what from_chars gives, much faster; it declines all
// other texts, which then go through from_chars.
bool fastDouble(const char* p, const char* end, double& value) {
    return fastNumberAt(p, end, value) && p == end;
}

} // namespace

bool ParseDouble(std::string_view text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    const char* start = p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    // Digits or a point and a digit must follow: no "inf", "nan" or hex.
    if (p == end) return false;
    if (!(*p >= '0' && *p <= '9') && !(*p == '.' && p + 1 < end && p[1] >= '0' && p[1] <= '9'))
        return false;
    if (fastDouble(start, end, value)) return std::isfinite(value);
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

bool WriterValues(std::string_view line, int n, double* values) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && isBlank(*p))
        ++p;
    if (p == end || *p == '"') return false;
    while (p < end && *p != ',' && !isBlank(*p))
        ++p;
    for (int i = 0; i < n; ++i) {
        const char* const before = p;
        while (p < end && isBlank(*p))
            ++p;
        if (p == before || p == end) return false; // a comma, or no item
        bool negative = false;
        if (*p == '-' || *p == '+') negative = *p++ == '-';
        if (!writerForm(p, end, negative, values[i])) return false;
        if (p < end && !isBlank(*p)) return false;
    }
    return true;
}

bool RNumberLine::start() {
    if (!started_) {
        started_ = true;
        while (p_ < end_ && isBlank(*p_))
            ++p_;
        return p_ < end_;
    }
    // Behind an item: blanks, at most one comma, blanks.
    while (p_ < end_ && isBlank(*p_))
        ++p_;
    if (p_ < end_ && *p_ == ',') {
        ++p_;
        while (p_ < end_ && isBlank(*p_))
            ++p_;
        return true; // an empty item at the end of the line is still an item
    }
    return p_ < end_;
}

bool RNumberLine::open() {
    if (!start()) return false;
    if (p_ < end_ && *p_ == '"') {
        quoted_ = true;
        return false;
    }
    return true;
}

std::string_view RNumberLine::rest() {
    const char* itemStart = p_;
    while (p_ < end_ && *p_ != ',' && !isBlank(*p_))
        ++p_;
    return std::string_view(itemStart, static_cast<size_t>(p_ - itemStart));
}

bool RNumberLine::skip() {
    if (!open()) return false;
    rest();
    return true;
}

bool RNumberLine::integer(int32_t& value) {
    return open() && ParseInt(rest(), value);
}

bool RNumberLine::number(double& value) {
    if (!open()) return false;
    const char* q = p_;
    double v = 0;
    // First digit or a point and a digit, as ParseDouble demands.
    const char* f = q < end_ && (*q == '+' || *q == '-') ? q + 1 : q;
    const bool numeric = f < end_ && (isDigit(*f) || (*f == '.' && f + 1 < end_ && isDigit(f[1])));
    if (numeric && fastNumberAt(q, end_, v) && (q == end_ || *q == ',' || isBlank(*q))) {
        p_ = q;
        value = v;
        return true;
    }
    return ParseDouble(rest(), value);
}

} // namespace fieldfile
