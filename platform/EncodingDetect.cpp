/*
 * Guesses the encoding of a text from a sample of its first bytes. DetectFileEncoding reads the
 * sample and passes it to DetectTextEncoding, which tries the surest evidence first: a byte order
 * mark, the zero pattern of UTF-16, plain ASCII, valid UTF-8, and only then the uchardet library.
 * The order matters, because each test relies on the earlier ones having ruled their cases out.
 */
#include "platform/EncodingDetect.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <type_traits>
#include <uchardet/uchardet.h>
#include <unistd.h>

namespace platform {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes from 0x80 up can be where char is signed.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// True when `s` is valid UTF-8, allowing a sequence cut off at the very end
// (the sample may end inside a character).
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned lo = 0x80, hi = 0xBF;
        // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so they
        // fall through to the refusal.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would encode a surrogate.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            // The same for four bytes: F0 needs at least 90 to avoid an overlong form, and F4 at
            // most 8F to stay within U+10FFFF.
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            // A sample ending in E3 81 passes: the second byte is in range and the third lies
            // beyond the end.
            if (i + k >= s.size()) return true; // cut off by the sample's end
            unsigned b = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return false;
        }
        i += len;
    }
    return true;
}

} // namespace

// Matches whole names regardless of case, so "utf-8" gives 65001. An unlisted or empty name gives
// 0.
int CodePageOfCharset(std::string_view charset) {
    std::string n = upper(charset);
    struct Entry {
        const char* name;
        int codePage;
    };
    static const Entry table[] = {
        {"UTF-8", 65001},       {"ASCII", 20127},       {"US-ASCII", 20127},
        {"UTF-16LE", 1200},     {"UTF-16BE", 1201},     {"UTF-7", 65000},
        {"SHIFT_JIS", 932},     {"SHIFT-JIS", 932},     {"CP932", 932},
        {"EUC-JP", 51932},      {"ISO-2022-JP", 50220}, {"WINDOWS-1252", 1252},
        {"WINDOWS-1251", 1251}, {"WINDOWS-1250", 1250}, {"ISO-8859-1", 28591},
        {"GB18030", 54936},     {"EUC-KR", 51949},      {"BIG5", 950},
    };
    for (const auto& e : table)
        if (n == e.name) return e.codePage;
    return 0;
}

DetectedEncoding DetectTextEncoding(std::string_view bytes) {
    if (bytes.size() > kDetectBytes) bytes = bytes.substr(0, kDetectBytes);
    DetectedEncoding d;
    // substr stops at the end of the input, so a text shorter than the mark simply compares
    // unequal.
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) {
        d.encoding = TextEncoding::UTF8();
        d.codePage = 65001;
        d.byteOrderMark = true;
        return d;
    }
    if (starts("\xFF\xFE")) {
        d.encoding = TextEncoding::Unicode();
        d.codePage = 1200;
        d.byteOrderMark = true;
        return d;
    }
    if (starts("\xFE\xFF")) {
        d.encoding = TextEncoding::BigEndianUnicode();
        d.codePage = 1201;
        d.byteOrderMark = true;
        return d;
    }
    bool ascii = true, escape = false, nul = false;
    // In little-endian units the high byte sits at odd offsets, in big-endian ones at even
    // offsets.
    size_t zerosEven = 0, zerosOdd = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) ascii = false;
        if (c == 0x1B) escape = true;
        if (c == 0) {
            nul = true;
            ++(i % 2 ? zerosOdd : zerosEven);
        }
    }
    // UTF-16 without a mark: text in the Latin range has a zero in every
    // other byte, the high byte of each unit.
    size_t units = bytes.size() / 2;
    // At least two units are required; without that, an empty text would pass the test below as 0
    // >= 0 and be called UTF-16.
    if (units >= 2 && bytes.size() % 2 == 0) {
        // Three quarters of the units need a zero high byte and at most an eighth a zero low byte.
        // "Hi" as 48 00 69 00 has 2 units, 2 odd zeros and no even ones: 8 >= 6 and 0 <= 2, so it
        // is little-endian.
        if (zerosOdd * 4 >= units * 3 && zerosEven * 8 <= units) {
            d.encoding = TextEncoding::Unicode();
            d.codePage = 1200;
            d.charset = "UTF-16LE";
            return d;
        }
        if (zerosEven * 4 >= units * 3 && zerosOdd * 8 <= units) {
            d.encoding = TextEncoding::BigEndianUnicode();
            d.codePage = 1201;
            d.charset = "UTF-16BE";
            return d;
        }
    }
    // ISO-2022-JP is 7-bit with escape sequences, and UTF-16 without a mark
    // holds zero bytes: both go to the detector.
    if (ascii && !escape && !nul) {
        // An empty text also ends here, as nothing cleared `ascii`.
        d.encoding = TextEncoding::ANSI();
        d.codePage = 20127;
        d.charset = "ASCII";
        return d;
    }
    // Text in a single-byte encoding seldom passes this check: E9 followed by a space fails, as E9
    // needs a continuation byte.
    if (!ascii && !nul && isUtf8(bytes)) {
        d.encoding = TextEncoding::UTF8();
        d.codePage = 65001;
        d.charset = "UTF-8";
        return d;
    }
    // uchardet_t is itself a pointer type, hence remove_pointer. The deleter frees the detector on
    // every return below.
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> ud(uchardet_new(),
                                                                                uchardet_delete);
    if (!ud) return d;
    if (uchardet_handle_data(ud.get(), bytes.data(), bytes.size()) != 0) return d;
    // Tells the detector that no more data follows, so it settles on a result before the name is
    // asked for.
    uchardet_data_end(ud.get());
    const char* name = uchardet_get_charset(ud.get());
    d.charset = name ? name : "";
    d.codePage = CodePageOfCharset(d.charset);
    // No name means the detector reached no verdict, and the encoding keeps its default.
    if (d.charset.empty()) return d;
    if (d.codePage == 20127) {
        d.encoding = TextEncoding::ANSI();
    } else if (d.codePage == 932) {
        d.encoding = TextEncoding::Named("CP932"); // the Windows superset of Shift-JIS
    } else if (auto e = TextEncoding::FromCodePage(d.codePage)) {
        d.encoding = *e;
    } else {
        // Last resort for names without a usable code page. If the name is not supported,
        // `encoding` keeps its default while `charset` still tells what was detected.
        TextEncoding named = TextEncoding::Named(d.charset);
        if (named.isSupported()) d.encoding = named;
    }
    return d;
}

// Gives nullopt when the file cannot be opened or read or is not a regular file. An empty file
// does get a result, ASCII.
std::optional<DetectedEncoding> DetectFileEncoding(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, before the check
    // below can turn it away.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string buf(std::min(maxBytes, kDetectBytes), '\0');
    size_t got = 0;
    // read() may deliver less than asked, so it is repeated until the sample is full or the file
    // ends.
    while (got < buf.size()) {
        ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // The unread rest of the buffer is zeros, which would otherwise count as zero bytes of the
    // text and spoil the ASCII and UTF-16 tests.
    buf.resize(got);
    return DetectTextEncoding(buf);
}

} // namespace platform
