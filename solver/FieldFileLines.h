#pragma once
// Lines and items of the field file. The file is large (tens of megabytes per
// record on a big mesh) and outside input, so it is read in raw blocks without
// a per-line conversion, split without allocating, and every number is
// converted strictly with std::from_chars.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fieldfile {

// Where the lines of a field file come from: a file on disk or a buffer
// (tests and the fuzz target). Lines end with CR LF, LF or a lone CR.
class RLineSource {
public:
    virtual ~RLineSource() = default;
    // The next line without its end; false at the end of the text or after
    // a read error. The view stays valid until the next call.
    virtual bool readLine(std::string_view& line) = 0;
    // True when no further line can be read.
    virtual bool endOfStream() = 0;
    // At least as many bytes as the source holds in all (its size).
    virtual size_t byteBound() const = 0;
    // Bytes passed over so far: the lines handed out with their line ends.
    virtual uint64_t offset() const = 0;
    // Whether a line written behind the text read so far would start a line
    // of its own: the last line ended with LF, or with a CR that more text
    // follows. A CR at the very end is a CR LF cut in two.
    virtual bool lastLineEnded() = 0;
    // Lines handed out so far.
    int64_t lineNumber() const { return lines_; }
    // Why reading stopped before the end (a read error, an overlong line);
    // empty when it did not.
    virtual std::string failure() const { return {}; }

protected:
    int64_t lines_ = 0;
};

// Lines of an in-memory text.
class RMemoryLines : public RLineSource {
public:
    explicit RMemoryLines(std::string text) : text_(std::move(text)) {}
    bool readLine(std::string_view& line) override;
    bool endOfStream() override { return pos_ >= text_.size(); }
    size_t byteBound() const override { return text_.size(); }
    uint64_t offset() const override { return pos_; }
    bool lastLineEnded() override;

private:
    std::string text_;
    size_t pos_ = 0;
    size_t nextLf_ = SIZE_MAX;
};

// Lines of a file, read in large blocks. The field file is "ANSI" text, which
// on this platform is UTF-8 without a byte-order mark: its bytes are its text.
// A line longer than `maxLine` ends the read as an error (the longest line
// the solver writes lists the cells round one grid point: a few hundred bytes).
// Only a regular file is opened, without waiting: a folder, a pipe or a
// device in its place is refused at once rather than read as nonsense or
// blocking the reader.
class RFileLines : public RLineSource {
public:
    explicit RFileLines(const std::string& path, size_t maxLine = 4u << 20);
    ~RFileLines() override;
    RFileLines(const RFileLines&) = delete;
    RFileLines& operator=(const RFileLines&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    // Why the file could not be opened ("it is a folder", the system's
    // reason); empty when it is open.
    const std::string& openError() const { return openError_; }
    // The open file, for a copy of what was read from this very file.
    int descriptor() const { return fd_; }
    bool readLine(std::string_view& line) override;
    bool endOfStream() override;
    size_t byteBound() const override { return size_; }
    uint64_t offset() const override { return base_ + begin_; }
    bool lastLineEnded() override;
    std::string failure() const override { return failure_; }

private:
    bool fill();
    void passCr(); // after a CR at the end of a block: pass its LF, if one follows
    int fd_ = -1;
    std::string openError_;
    std::vector<char> buf_;
    size_t begin_ = 0, end_ = 0;
    uint64_t base_ = 0; // bytes of the file before buf_[0]
    size_t maxLine_;
    size_t size_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    std::string failure_;
    bool skipLf_ = false; // the last line ended with CR at the end of a block
    bool ended_ = false;  // the last line handed out has a line end (see lastLineEnded)
    size_t nextLf_ = SIZE_MAX;
};

// The items of one line, split as the class library's comma text splits:
// separators are commas and runs of blanks (codes 1 to 32); a double quote
// opens a quoted item in which a doubled quote stands for one.
class RItems {
public:
    RItems() = default;
    explicit RItems(std::string_view line) { split(line); }
    // Splits another line; the storage is kept for the next one.
    void split(std::string_view line);
    size_t size() const { return items_.size(); }
    std::string_view operator[](size_t i) const { return items_[i]; }

    // Strict conversions of item i: false when it is missing or does not
    // convert as a whole. Doubles must be finite.
    bool getInt(size_t i, int32_t& value) const;
    bool getDouble(size_t i, double& value) const;

private:
    std::vector<std::string_view> items_;
    std::deque<std::string> unquoted_; // storage of quoted items (stable addresses)
};

// The numbers of one line, read item by item in the order
// they stand, with the same splitting and the same strict conversion as
// RItems; faster, because nothing is collected and each byte is read once.
class RNumberLine {
public:
    explicit RNumberLine(std::string_view line)
        : p_(line.data()), end_(line.data() + line.size()) {}
    // Passes over the next item; false when there is none.
    bool skip();
    // The next item as a finite number; false when it is missing or is not one.
    bool number(double& value);
    // The next item as an integer (ParseInt); false when it is missing or is not one.
    bool integer(int32_t& value);
    // True once an item opened with a quote: the line is left to RItems.
    bool quoted() const { return quoted_; }

private:
    bool start();            // to the start of the next item
    bool open();             // the same, false at a quoted item (marked) or none
    std::string_view rest(); // the item from here, passed over
    const char* p_;
    const char* end_;
    bool started_ = false;
    bool quoted_ = false;
};

// Items 1 .. n of a line as the writer lays them out: the index, then numbers
// in its "%.14E" form, all separated by blanks only. True when the line has
// that layout (items after the n-th are not looked at); false when it has
// not, and then nothing is decided: the general reader takes the line. What
// it gives is what RNumberLine gives for such a line.
bool WriterValues(std::string_view line, int n, double* values);

// Strict conversions of one whole item: optional sign, decimal digits; a
// double also takes a fraction and an exponent. No blanks, no trailing text.
bool ParseInt(std::string_view text, int32_t& value);
bool ParseDouble(std::string_view text, double& value);

} // namespace fieldfile
