#pragma once
// Text files in the class library's encodings, over iconv. Text in and out is
// UTF-8; lines are written with CR LF; the encoding's byte-order mark comes
// first where it has one; the reader takes CR LF, LF and a lone CR.
#include "platform/AtomicFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextEncoding {
public:
    enum class Kind { ANSI, ASCII, Unicode, BigEndianUnicode, UTF8, UTF7, CodePage };

    // The six encodings offered to the user. "ANSI", the system code page, is
    // UTF-8 without a byte-order mark.
    static TextEncoding ANSI() { return TextEncoding(Kind::ANSI, "UTF-8"); }
    static TextEncoding ASCII() { return TextEncoding(Kind::ASCII, "ASCII"); }
    static TextEncoding Unicode() { return TextEncoding(Kind::Unicode, "UTF-16LE"); }
    static TextEncoding BigEndianUnicode() {
        return TextEncoding(Kind::BigEndianUnicode, "UTF-16BE");
    }
    static TextEncoding UTF8() { return TextEncoding(Kind::UTF8, "UTF-8"); }
    static TextEncoding UTF7() { return TextEncoding(Kind::UTF7, "UTF-7"); }
    // Any code page iconv knows ("CP932", "EUC-JP", "ISO-2022-JP", ...); no
    // byte-order mark. Whether iconv knows it shows when a file is opened.
    static TextEncoding Named(std::string iconvName) {
        return TextEncoding(Kind::CodePage, std::move(iconvName));
    }
    // The shown names "ANSI", "ASCII", "Unicode", "Big Endian Unicode",
    // "UTF-8", "UTF-7"; nothing for any other text.
    static std::optional<TextEncoding> FromShownName(std::string_view name);
    // Windows code page numbers as a detector reports them: 932, 20932/51932,
    // 50220, 1200, 1201, 65000, 65001, 20127, and a few single-byte pages;
    // nothing for a number without an iconv equivalent.
    static std::optional<TextEncoding> FromCodePage(int codePage);

    Kind kind() const { return kind_; }
    const std::string& iconvName() const { return iconv_; }
    // "ANSI", ..., or the iconv name for a code page.
    std::string shownName() const;
    // The byte-order mark written first (empty where the encoding has none).
    std::string_view preamble() const;
    // True when iconv can convert between UTF-8 and this encoding.
    bool isSupported() const;

    bool operator==(const TextEncoding& o) const { return kind_ == o.kind_ && iconv_ == o.iconv_; }

private:
    TextEncoding(Kind kind, std::string iconvName) : kind_(kind), iconv_(std::move(iconvName)) {}
    Kind kind_;
    std::string iconv_;
};

// Writes UTF-8 text in an encoding. Replace mode goes through an AtomicFile:
// close() puts the file in place, and a writer destroyed without close(), or
// one whose write failed, leaves the old file as it was. Append mode adds to
// the file (created when missing; the byte-order mark only into an empty file).
// Characters the encoding cannot hold are written as "?".
class TextWriter {
public:
    enum class Mode { Replace, Append };
    TextWriter(std::string path, TextEncoding encoding, Mode mode = Mode::Replace);
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // False when the file could not be created (status CannotCreate).
    bool isOpen() const;
    bool write(std::string_view text);
    bool writeLine(std::string_view text = {}); // text then CR LF
    // Ends the write: flushes, and in Replace mode renames over the target.
    WriteStatus close();
    // Replace mode: abandons the write, the target stays as it was.
    void discard();

    WriteStatus status() const;
    const std::string& errorText() const;
    const TextEncoding& encoding() const { return encoding_; }

private:
    struct Impl;
    bool put(const char* data, size_t size);
    bool convert(std::string_view text, bool flush);
    TextEncoding encoding_;
    Mode mode_;
    std::unique_ptr<Impl> impl_;
};

// Reads a text file line by line as UTF-8. Bytes that do not decode become
// U+FFFD ("?" for ASCII). A byte-order mark of the given encoding at the start
// is skipped; with detectBom, a UTF-8, UTF-16LE or UTF-16BE byte-order mark
// chooses the encoding instead. The limits keep a huge or binary file from
// exhausting memory: a longer line or a larger file ends the read with an error.
class TextReader {
public:
    struct Limits {
        size_t maxLineBytes = 16u << 20;
        uint64_t maxFileBytes = UINT64_MAX;
    };
    TextReader(const std::string& path, TextEncoding encoding, bool detectBom = false);
    TextReader(const std::string& path, TextEncoding encoding, bool detectBom, Limits limits);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // False when the file could not be opened (missing, not a regular file,
    // no permission) or iconv does not know the encoding.
    bool isOpen() const;
    // The next line without its line end; false at the end or after an error.
    bool readLine(std::string& line);
    // True when no further line can be read.
    bool endOfStream();
    // True when the read stopped on an error (read error, limit exceeded).
    bool failed() const;
    const std::string& errorText() const;
    // The encoding in use, after byte-order-mark detection.
    const TextEncoding& encoding() const { return encoding_; }

private:
    struct Impl;
    bool fill();
    void decode(const char* data, size_t size, bool atEnd);
    TextEncoding encoding_;
    std::unique_ptr<Impl> impl_;
};

// Reads a whole file into lines; false when it cannot be opened or the read
// failed. `lines` holds what was read up to a failure.
bool ReadTextLines(const std::string& path, const TextEncoding& encoding,
                   std::vector<std::string>& lines, bool detectBom = false,
                   TextReader::Limits limits = {});
// Writes lines (each ended by CR LF) through the atomic replace.
WriteStatus WriteTextLines(const std::string& path, const TextEncoding& encoding,
                           const std::vector<std::string>& lines);

// Converts bytes in an encoding to UTF-8 and back, whole buffers at a time
// (no byte-order mark handling).
std::string DecodeText(std::string_view bytes, const TextEncoding& encoding);
std::string EncodeText(std::string_view utf8, const TextEncoding& encoding);

} // namespace platform
