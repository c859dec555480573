/*
 * Converts text between UTF-8 and the file encodings, and puts line-based reading and buffered
 * writing on top of that. ANSI, UTF-8 and ASCII are handled by hand, while the other kinds go
 * through a streaming iconv wrapper that carries a cut character over from one call to the next. A
 * writer passes text through encodeInto into a pending buffer and from there to an AtomicFile or a
 * descriptor; it has to be closed for a replacement to take effect. A reader fixes its encoding
 * from the first three bytes, then fill() decodes further chunks into a shared buffer from which
 * readLine() cuts lines. The first error is kept in the object and stops further work.
 */
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Size of one read in fill(), and the amount of converted text at which a Replace writer hands its
// buffer on.
constexpr size_t kChunk = 64 * 1024;
const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are
// not one (overlong forms, surrogates and values above U+10FFFF included).
size_t validUtf8Length(std::string_view s, size_t i) {
    // The cast matters where char is signed: byte 0xC3 would otherwise be negative and pass for
    // ASCII in the comparisons below.
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t len;
    unsigned lo = 0x80, hi = 0xBF; // range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of characters below
    // 0x80.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // E0 80 80 would be an overlong zero, so the second byte must be at least A0. In the same
        // way ED A0 80 would be the surrogate U+D800, so after ED it may not exceed 9F.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        // F0 needs 90 or more to reach U+10000, the first value that takes four bytes. F4 90 80 80
        // would be U+110000, one past the last character, hence the upper bound 8F.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid. The test must come before the
    // reads of b(i + 1) and beyond, which would otherwise leave the view.
    if (i + len > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return len;
}

// Replaces every byte that is not part of valid UTF-8 by U+FFFD.
void sanitizeUtf8(std::string& s) {
    size_t i = 0;
    // Plain ASCII text returns from here without a copy being built.
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    if (i == s.size()) return;
    std::string out = s.substr(0, i);
    while (i < s.size()) {
        size_t n = validUtf8Length(s, i);
        if (n == 0) {
            out += kReplacement;
            // Going on by a single byte lets a valid character right after a bad lead byte
            // survive. A cut E2 82 at the end becomes two U+FFFD, one for each byte.
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    s.swap(out);
}

// Length of the (possibly invalid) UTF-8 sequence starting at s[i], at least 1.
size_t utf8SkipLength(std::string_view s, size_t i) {
    // Lets a caller step over a character it cannot encode: the two bytes C3 A9 are skipped
    // together, a stray FF alone. The minimum of 1 keeps the callers' loops moving.
    size_t n = validUtf8Length(s, i);
    return n ? n : 1;
}

// The kinds left out here are converted by hand, so writers and readers hold no Converter for
// them. This list has to agree with the switches in encodeInto, DecodeText and TextReader::decode,
// whose default branches use one.
bool isIconvKind(TextEncoding::Kind k) {
    return k != TextEncoding::Kind::ANSI && k != TextEncoding::Kind::UTF8 &&
           k != TextEncoding::Kind::ASCII;
}

// A streaming iconv conversion that never stops on a bad character: it writes
// `substitute` in its place and goes on.
class Converter {
public:
    // iconv_open takes the target first. A failed open is kept as the handle value -1, so ok()
    // must be asked before run().
    Converter(const std::string& to, const std::string& from, size_t unit)
        : cd_(iconv_open(to.c_str(), from.c_str())), unit_(unit) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    // The descriptor is closed by the destructor, so a copy would close it twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` (after any tail kept from the last call) and appends to
    // `out`. An incomplete sequence at the end is kept for the next call,
    // unless `atEnd`. `skip(i)` tells how many input bytes a bad character
    // takes; `substitute` is appended in its place (already converted).
    template <typename Skip>
    void run(std::string_view in, bool atEnd, std::string& out, const std::string& substitute,
             Skip skip) {
        // Joining the tail with the new bytes lets a split character convert as a whole: E2 82
        // from one call and AC from the next give one euro sign.
        std::string input = tail_;
        input.append(in);
        tail_.clear();
        char* src = input.data();
        size_t left = input.size();
        char buf[4096];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            // iconv moves src and dst and lowers left and room as it goes, also when it stops on
            // an error, so the part already converted is appended before the result is looked at.
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r != static_cast<size_t>(-1)) break;
            // The output buffer was merely full; it has been emptied into `out`, and the next
            // round goes on from src.
            if (errno == E2BIG) continue;
            size_t at = static_cast<size_t>(src - input.data());
            if (errno == EINVAL && !atEnd) {
                // EINVAL means that the input ends inside a character. The rest is put in front of
                // the next call's input and nothing is written for it yet.
                tail_.assign(src, left);
                return;
            }
            // A bad or unrepresentable character, or an incomplete one at the end.
            size_t n = errno == EINVAL ? left : std::min(left, skip(std::string_view(input), at));
            // An incomplete end takes all remaining bytes for one substitute. For a bad character
            // the skip length is capped at `left`, so the subtraction below cannot wrap around.
            out += substitute;
            src += n;
            left -= n;
        }
        // Without this, text that ends in a shifted state would lack its closing sequence. It runs
        // for empty input too, which is how a closing writer ends its stream.
        if (atEnd) finish(out);
    }

    // Writes the closing shift sequence of a stateful encoding (UTF-7, ISO-2022-JP).
    void finish(std::string& out) {
        char buf[64];
        char* dst = buf;
        size_t room = sizeof buf;
        // A null input makes iconv write the return to the initial state and also reset the
        // descriptor, so a later run() starts afresh.
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
    }

    size_t unit() const { return unit_; }

private:
    iconv_t cd_;
    size_t unit_;
    std::string tail_;
};

// Bytes to skip per bad character when decoding. UTF-16 must advance by two, or all following
// units would be read from the wrong half.
size_t unitOf(const TextEncoding& e) {
    return e.kind() == TextEncoding::Kind::Unicode ||
                   e.kind() == TextEncoding::Kind::BigEndianUnicode
               ? 2
               : 1;
}

// UTF-8 to the encoding, appended to `out`.
void encodeInto(std::string_view utf8, const TextEncoding& enc, Converter* conv, bool atEnd,
                std::string& out, const std::string& question) {
    // `conv` may be null for the three kinds treated by hand. For these `atEnd` has no effect, as
    // no state is kept between calls.
    switch (enc.kind()) {
    case TextEncoding::Kind::ANSI:
    case TextEncoding::Kind::UTF8:
        out.append(utf8);
        return;
    case TextEncoding::Kind::ASCII:
        for (size_t i = 0; i < utf8.size();) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++i;
            } else {
                out += '?';
                i += utf8SkipLength(utf8, i);
            }
        }
        return;
    default:
        conv->run(utf8, atEnd, out, question,
                  [](std::string_view s, size_t i) { return utf8SkipLength(s, i); });
    }
}

} // namespace

// ---------------------------------------------------------------- encodings

std::optional<TextEncoding> TextEncoding::FromShownName(std::string_view name) {
    // The comparison is exact, including case and blanks. Code page names such as "CP932" give
    // nothing here although shownName() returns them.
    if (name == "ANSI") return ANSI();
    if (name == "ASCII") return ASCII();
    if (name == "Unicode") return Unicode();
    if (name == "Big Endian Unicode") return BigEndianUnicode();
    if (name == "UTF-8") return UTF8();
    if (name == "UTF-7") return UTF7();
    return std::nullopt;
}

// The named results are not checked against iconv at this point; isSupported() or opening a file
// does that. Pages 0 and 65001 both mean UTF-8, but the second yields the kind that has a
// byte-order mark.
std::optional<TextEncoding> TextEncoding::FromCodePage(int codePage) {
    switch (codePage) {
    case 0:
        return ANSI(); // the system's ANSI code page
    case 932:
        return Named("CP932");
    case 936:
        return Named("CP936");
    case 949:
        return Named("CP949");
    case 950:
        return Named("CP950");
    case 1200:
        return Unicode();
    case 1201:
        return BigEndianUnicode();
    case 1250:
        return Named("CP1250");
    case 1251:
        return Named("CP1251");
    case 1252:
        return Named("CP1252");
    case 20127:
        return ASCII();
    // Both numbers share one iconv converter, as do the three ISO-2022-JP pages below, so the
    // number cannot be recovered from the result.
    case 20932:
    case 51932:
        return Named("EUC-JP");
    case 28591:
        return Named("ISO-8859-1");
    case 50220:
    case 50221:
    case 50222:
        return Named("ISO-2022-JP");
    case 65000:
        return UTF7();
    case 65001:
        return UTF8();
    default:
        return std::nullopt;
    }
}

std::string TextEncoding::shownName() const {
    switch (kind_) {
    case Kind::ANSI:
        return "ANSI";
    case Kind::ASCII:
        return "ASCII";
    case Kind::Unicode:
        return "Unicode";
    case Kind::BigEndianUnicode:
        return "Big Endian Unicode";
    case Kind::UTF8:
        return "UTF-8";
    case Kind::UTF7:
        return "UTF-7";
    case Kind::CodePage:
        break;
    }
    return iconv_;
}

// The views point at string literals and stay valid after the object is gone. No mark contains a
// zero byte, so the length taken from the literal is complete.
std::string_view TextEncoding::preamble() const {
    switch (kind_) {
    case Kind::Unicode:
        return "\xFF\xFE";
    case Kind::BigEndianUnicode:
        return "\xFE\xFF";
    case Kind::UTF8:
        return "\xEF\xBB\xBF";
    default:
        return {};
    }
}

bool TextEncoding::isSupported() const {
    if (!isIconvKind(kind_)) return true;
    // iconv opens each direction separately, so reading and writing are both tried; the
    // descriptors are closed at once.
    iconv_t a = iconv_open(iconv_.c_str(), "UTF-8");
    if (a == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(a);
    iconv_t b = iconv_open("UTF-8", iconv_.c_str());
    if (b == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(b);
    return true;
}

std::string EncodeText(std::string_view utf8, const TextEncoding& encoding) {
    std::string out;
    // These kinds need no converter, hence the null pointer.
    if (!isIconvKind(encoding.kind())) {
        encodeInto(utf8, encoding, nullptr, true, out, "?");
        return out;
    }
    Converter conv(encoding.iconvName(), "UTF-8", 1);
    // An unknown encoding gives an empty result, the same as empty input does; isSupported() tells
    // the two apart.
    if (!conv.ok()) return out;
    std::string question;
    {
        // The substitute must already be in the target encoding, for example 3F 00 in UTF-16LE. A
        // converter of its own keeps the shift state of `conv` untouched.
        Converter q(encoding.iconvName(), "UTF-8", 1);
        q.run("?", true, question, "", [](std::string_view, size_t) { return size_t(1); });
    }
    encodeInto(utf8, encoding, &conv, true, out, question);
    return out;
}

std::string DecodeText(std::string_view bytes, const TextEncoding& encoding) {
    std::string out;
    switch (encoding.kind()) {
    case TextEncoding::Kind::ANSI:
    case TextEncoding::Kind::UTF8:
        out.assign(bytes);
        // ANSI is UTF-8 here, so both kinds are copied and then repaired.
        sanitizeUtf8(out);
        return out;
    case TextEncoding::Kind::ASCII:
        out.assign(bytes);
        for (char& c : out)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        return out;
    default:
        break;
    }
    Converter conv("UTF-8", encoding.iconvName(), unitOf(encoding));
    if (!conv.ok()) return out;
    size_t unit = conv.unit();
    // With `atEnd` set, a cut character at the end of the buffer becomes U+FFFD instead of being
    // kept.
    conv.run(bytes, true, out, kReplacement, [unit](std::string_view, size_t) { return unit; });
    return out;
}

// ---------------------------------------------------------------- writer

struct TextWriter::Impl {
    // At most one of `atomic` and `fd` is in use, and the other methods tell the mode by whether
    // `atomic` is set.
    std::unique_ptr<AtomicFile> atomic; // Replace mode
    int fd = -1;                        // Append mode
    std::unique_ptr<Converter> conv;
    std::string question; // "?" in the target encoding
    std::string out;      // converted bytes not yet handed on
    // Leaves Ok at the first failure, after which convert() refuses further text and close() gives
    // up a replacement.
    WriteStatus status = WriteStatus::Ok;
    std::string error;
    bool closed = false;
};

TextWriter::TextWriter(std::string path, TextEncoding encoding, Mode mode)
    : encoding_(std::move(encoding)), mode_(mode), impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    // The encoding is tried before any file is touched, so an unknown one neither creates nor
    // changes a file.
    if (isIconvKind(encoding_.kind())) {
        d.conv = std::make_unique<Converter>(encoding_.iconvName(), "UTF-8", 1);
        if (!d.conv->ok()) {
            d.status = WriteStatus::CannotCreate;
            d.error = "unknown encoding '" + encoding_.iconvName() + "'";
            return;
        }
        d.question = EncodeText("?", encoding_);
    }
    bool writePreamble = true;
    if (mode_ == Mode::Replace) {
        d.atomic = std::make_unique<AtomicFile>(path);
        if (!d.atomic->open()) {
            d.status = d.atomic->status();
            d.error = d.atomic->errorText();
            return;
        }
    } else {
        // O_APPEND makes each write land at the current end of the file, even if another process
        // has added to it since.
        d.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        struct stat st;
        // Pipes, devices and the like are refused as well, since the size test below makes sense
        // for a regular file.
        if (d.fd < 0 || fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            d.status = WriteStatus::CannotCreate;
            d.error = "cannot open '" + path + "' for appending: " + std::strerror(errno);
            if (d.fd >= 0) ::close(d.fd);
            d.fd = -1;
            return;
        }
        // A mark in the middle of a file would be read as text, so an existing file with content
        // gets none.
        writePreamble = st.st_size == 0;
    }
    // The mark waits in the buffer and goes out with the first text, or on close() when nothing is
    // written.
    if (writePreamble) d.out.append(encoding_.preamble());
}

TextWriter::~TextWriter() {
    // Text already appended cannot be taken back, so Append mode finishes normally. A replacement
    // that nobody closed may be incomplete and is dropped.
    if (!impl_->closed) {
        if (mode_ == Mode::Append)
            close();
        else
            discard();
    }
}

bool TextWriter::isOpen() const {
    return !impl_->closed && (impl_->atomic ? impl_->atomic->isOpen() : impl_->fd >= 0);
}

bool TextWriter::put(const char* data, size_t size) {
    Impl& d = *impl_;
    // AtomicFile keeps its own status, which is copied so that callers see one state whichever way
    // the bytes went.
    if (d.atomic) {
        if (!d.atomic->write(data, size)) {
            d.status = d.atomic->status();
            d.error = d.atomic->errorText();
            return false;
        }
        return true;
    }
    // write() may take fewer bytes than asked: of 1000 it may accept 600, and the next round sends
    // the other 400. An interrupted call is repeated.
    while (size > 0) {
        ssize_t n = ::write(d.fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            d.status = WriteStatus::WriteFailed;
            d.error = std::string("cannot write: ") + std::strerror(errno);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TextWriter::convert(std::string_view text, bool flush) {
    Impl& d = *impl_;
    // An earlier error is left as it was; the message about a closed writer is set just when there
    // was none.
    if (d.status != WriteStatus::Ok || d.closed || !isOpen()) {
        if (d.status == WriteStatus::Ok) {
            d.status = WriteStatus::WriteFailed;
            d.error = "the writer is closed";
        }
        return false;
    }
    // Append mode writes straight through, each piece complete in itself (a
    // stateful encoding is shifted back), so that a log survives a crash.
    encodeInto(text, encoding_, d.conv.get(), flush || mode_ == Mode::Append, d.out, d.question);
    // In Replace mode a true result may mean that the text is merely buffered, and a write error
    // can then show up in a later call or in close().
    if (d.out.size() >= kChunk || flush || mode_ == Mode::Append) {
        bool ok = put(d.out.data(), d.out.size());
        d.out.clear();
        return ok;
    }
    return true;
}

bool TextWriter::write(std::string_view text) {
    return convert(text, false);
}

bool TextWriter::writeLine(std::string_view text) {
    // Text and line end are joined first so that Append mode passes them on as one piece.
    std::string line(text);
    line += "\r\n";
    return convert(line, false);
}

WriteStatus TextWriter::close() {
    Impl& d = *impl_;
    // A repeated close() reports the stored status and does nothing more.
    if (d.closed) return d.status;
    // The flush has to come before `closed` is set, because convert() refuses a closed writer. It
    // ends the shift state and passes on what is left in the buffer.
    if (d.status == WriteStatus::Ok && isOpen()) convert({}, true);
    d.closed = true;
    if (d.atomic) {
        // The flush itself may have failed, so the status is looked at again before the target is
        // replaced.
        if (d.status != WriteStatus::Ok) {
            d.atomic->discard();
        } else {
            d.status = d.atomic->commit();
            d.error = d.atomic->errorText();
        }
    } else if (d.fd >= 0) {
        // Some file systems report a failed write as late as close(), so its result counts, but it
        // does not hide an earlier error.
        if (::close(d.fd) != 0 && d.status == WriteStatus::Ok) {
            d.status = WriteStatus::WriteFailed;
            d.error = std::string("cannot close: ") + std::strerror(errno);
        }
        d.fd = -1;
    }
    return d.status;
}

void TextWriter::discard() {
    Impl& d = *impl_;
    if (d.closed) return;
    d.closed = true;
    if (d.atomic) {
        d.atomic->discard();
    } else if (d.fd >= 0) {
        // In Append mode there is nothing to undo. Pending bytes, such as a mark not yet written,
        // still go out.
        if (!d.out.empty()) put(d.out.data(), d.out.size());
        ::close(d.fd);
        d.fd = -1;
    }
}

WriteStatus TextWriter::status() const {
    return impl_->status;
}
const std::string& TextWriter::errorText() const {
    return impl_->error;
}

// ---------------------------------------------------------------- reader

struct TextReader::Impl {
    int fd = -1;
    Limits limits;
    std::unique_ptr<Converter> conv;
    std::string text; // decoded UTF-8 not yet returned
    // Start of the unread part of `text`. What lies before it has been returned and is erased
    // later by fill().
    size_t pos = 0;
    uint64_t bytesRead = 0;
    bool started = false; // the byte-order mark has been looked at
    // Set once the input has ended and the converter has been flushed; unread lines may still be
    // in `text`.
    bool eof = false;
    bool failed = false;
    std::string error;
    std::string raw; // bytes of the first read, until the mark is decided
};

TextReader::TextReader(const std::string& path, TextEncoding encoding, bool detectBom)
    : TextReader(path, std::move(encoding), detectBom, Limits{}) {}

TextReader::TextReader(const std::string& path, TextEncoding encoding, bool detectBom,
                       Limits limits)
    : encoding_(std::move(encoding)), impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.limits = limits;
    // Non-blocking open so that a FIFO cannot hang us; only regular files are read.
    d.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (d.fd < 0) {
        d.error = "cannot open '" + path + "': " + std::strerror(errno);
        return;
    }
    struct stat st;
    if (fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        d.error = "'" + path + "' is not a regular file";
        ::close(d.fd);
        d.fd = -1;
        return;
    }
    fcntl(d.fd, F_SETFL, fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);

    // Decide on the byte-order mark from the first bytes.
    char head[3];
    // A read may return fewer bytes than asked, so the loop goes on until three are there or the
    // input ends.
    size_t got = 0;
    while (got < sizeof head) {
        ssize_t n = ::read(d.fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            d.failed = true;
            d.error = std::string("read error: ") + std::strerror(errno);
        }
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    std::string_view h(head, got);
    size_t skip = 0;
    // A head shorter than the mark compares unequal, so tiny files need no special case.
    auto starts = [&](std::string_view mark) { return h.substr(0, mark.size()) == mark; };
    if (detectBom) {
        if (starts("\xEF\xBB\xBF"))
            encoding_ = TextEncoding::UTF8();
        else if (starts("\xFF\xFE"))
            encoding_ = TextEncoding::Unicode();
        else if (starts("\xFE\xFF"))
            encoding_ = TextEncoding::BigEndianUnicode();
    }
    std::string_view mark = encoding_.preamble();
    // The ANSI kind has no mark of its own, but a UTF-8 one in front is dropped so that it does
    // not end up in the first line.
    if (encoding_.kind() == TextEncoding::Kind::ANSI) mark = "\xEF\xBB\xBF";
    if (!mark.empty() && starts(mark)) skip = mark.size();

    // Detection may have replaced the encoding, so the converter cannot be made any earlier.
    if (isIconvKind(encoding_.kind())) {
        d.conv = std::make_unique<Converter>("UTF-8", encoding_.iconvName(), unitOf(encoding_));
        if (!d.conv->ok()) {
            d.error = "unknown encoding '" + encoding_.iconvName() + "'";
            ::close(d.fd);
            d.fd = -1;
            return;
        }
    }
    d.bytesRead = got;
    if (got < sizeof head) d.eof = true;
    // The bytes after the mark are already text. In UTF-16LE the head FF FE 41 leaves half a
    // character; the converter keeps 41 until the next read brings 00, which completes "A".
    decode(head + skip, got - skip, d.eof);
}

TextReader::~TextReader() {
    if (impl_->fd >= 0) ::close(impl_->fd);
}

bool TextReader::isOpen() const {
    return impl_->fd >= 0;
}
bool TextReader::failed() const {
    return impl_->failed;
}
const std::string& TextReader::errorText() const {
    return impl_->error;
}

void TextReader::decode(const char* data, size_t size, bool atEnd) {
    Impl& d = *impl_;
    std::string_view in(data, size);
    switch (encoding_.kind()) {
    case TextEncoding::Kind::ANSI:
    case TextEncoding::Kind::UTF8:
        // Repairing here would damage a character split between two reads. Line ends cannot occur
        // inside a UTF-8 character, so readLine() can safely cut first.
        d.text.append(in); // checked line by line
        break;
    case TextEncoding::Kind::ASCII:
        for (char c : in)
            d.text += static_cast<unsigned char>(c) >= 0x80 ? '?' : c;
        break;
    default: {
        size_t unit = d.conv->unit();
        d.conv->run(in, atEnd, d.text, kReplacement,
                    [unit](std::string_view, size_t) { return unit; });
    }
    }
}

bool TextReader::fill() {
    Impl& d = *impl_;
    if (d.eof || d.failed || d.fd < 0) return false;
    // Erasing only when at least half of the buffer has been consumed keeps the total cost of
    // moving bytes in proportion to the file size.
    if (d.pos > 0 && d.pos * 2 >= d.text.size()) {
        d.text.erase(0, d.pos);
        d.pos = 0;
    }
    char buf[kChunk];
    ssize_t n;
    do {
        n = ::read(d.fd, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        d.failed = true;
        d.error = std::string("read error: ") + std::strerror(errno);
        return false;
    }
    d.bytesRead += static_cast<uint64_t>(n);
    // The count is of raw bytes, the mark included, and is tested before the new chunk is decoded.
    if (d.bytesRead > d.limits.maxFileBytes) {
        d.failed = true;
        d.error = "the file is larger than allowed";
        return false;
    }
    // Decoding still runs on an empty last read, so that a character cut off by the end of the
    // file comes out as U+FFFD. The true result makes the caller look at the buffer once more.
    if (n == 0) d.eof = true;
    decode(buf, static_cast<size_t>(n), d.eof);
    return true;
}

bool TextReader::readLine(std::string& line) {
    Impl& d = *impl_;
    if (d.fd < 0 || d.failed) return false;
    // Counted from `pos` and not from the start of the buffer, because fill() may erase the
    // consumed part and move `pos`.
    size_t scanned = 0; // bytes after pos known to hold no line end
    for (;;) {
        size_t end = d.text.find_first_of("\r\n", d.pos + scanned);
        // A CR at the end of what is decoded may be the first half of CR LF.
        bool needMore =
            end == std::string::npos || (d.text[end] == '\r' && end + 1 == d.text.size());
        if (!needMore || d.eof) {
            // A last line without a line end is returned like others. If nothing is left there is
            // no line, so a file ending in CR LF yields no extra empty one.
            if (end == std::string::npos) {
                if (d.pos >= d.text.size()) return false;
                line.assign(d.text, d.pos, std::string::npos);
                d.pos = d.text.size();
            } else {
                line.assign(d.text, d.pos, end - d.pos);
                size_t next = end + 1;
                // CR LF counts as one line end. With "a\r" decoded and "\nb" still to come, the
                // wait above prevents an empty line between "a" and "b".
                if (d.text[end] == '\r' && next < d.text.size() && d.text[next] == '\n') ++next;
                d.pos = next;
            }
            break;
        }
        // Stops at a trailing CR, not after it, so that the next search finds it again together
        // with what follows.
        scanned = (end == std::string::npos ? d.text.size() : end) - d.pos;
        if (scanned > d.limits.maxLineBytes) {
            d.failed = true;
            d.error = "a line is longer than allowed";
            return false;
        }
        if (!fill()) return false;
    }
    // A line found complete in the buffer never passed the test in the loop, so it is measured
    // here.
    if (line.size() > d.limits.maxLineBytes) {
        d.failed = true;
        d.error = "a line is longer than allowed";
        return false;
    }
    // Comes after the size test, so the limit applies to the bytes as read, before a bad byte
    // grows to the three of U+FFFD.
    if (encoding_.kind() == TextEncoding::Kind::ANSI ||
        encoding_.kind() == TextEncoding::Kind::UTF8)
        sanitizeUtf8(line);
    return true;
}

bool TextReader::endOfStream() {
    Impl& d = *impl_;
    if (d.fd < 0 || d.failed) return true;
    // A loop is needed because a read may yield no text, for instance when it brings just half a
    // character. Errors count as the end; failed() tells them apart.
    while (d.pos >= d.text.size()) {
        if (d.eof) return true;
        if (!fill()) return true;
    }
    return false;
}

bool ReadTextLines(const std::string& path, const TextEncoding& encoding,
                   std::vector<std::string>& lines, bool detectBom, TextReader::Limits limits) {
    lines.clear();
    TextReader reader(path, encoding, detectBom, limits);
    if (!reader.isOpen()) return false;
    std::string line;
    while (reader.readLine(line))
        lines.push_back(line);
    // readLine() also returns false on an error, so the flag decides whether the list is complete.
    return !reader.failed();
}

WriteStatus WriteTextLines(const std::string& path, const TextEncoding& encoding,
                           const std::vector<std::string>& lines) {
    TextWriter writer(path, encoding);
    if (!writer.isOpen()) return writer.status();
    // After a failed line close() discards the new file and returns the error, so leaving the loop
    // is enough.
    for (const auto& l : lines)
        if (!writer.writeLine(l)) break;
    return writer.close();
}

} // namespace platform
