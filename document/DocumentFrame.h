#pragma once
// The frame of the project document (".TVL") that every section reader and
// writer shares: status codes and bounds, the line reader and text writer,
// item conversion, raw-line sections and the fixed number fields.
#include "document/Document.h"
#include "mesh/AdjustMeshSize.h"
#include "mesh/MeshLimits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// Status codes of the writer.
enum SaveCode : int { saveOK = 0, saveCannotCreate = 1, saveWriteError = 2 };
// Status codes of the reader.
enum LoadCode : int {
    loadOK = 0,
    loadCannotOpen = 1,
    loadNotDocument = 2,
    loadTooNew = 3,
    loadReadError = 4,
};

// Documents of this version or above are refused (code 3).
constexpr int32_t kFirstRefusedVersion = 1020000;
// The largest document the program makes: a drawing and a mesh at the
// domain model's bounds, and room for the text the user writes (equations,
// descriptions, plot settings, labels). The reader's bounds on bytes and
// lines follow from the widest line the writer gives each record, so that
// whatever the program saves it opens again, and a file far beyond it is
// refused unread.
struct RDocumentLimits {
    long long drawingPoints = kMaxDrawingPoints;
    long long drawingSegments = kMaxDrawingSegments;
    long long gridPoints = kMaxMeshGridPoints + 3; // with the enclosing corners
    long long cells = kMaxMeshCells;
    long long textBytes = 256LL * 1024 * 1024;
    long long textLines = 4LL * 1024 * 1024;

    // Cross references: a segment has two ends and borders two outlines at
    // most; a grid point's links are the edges of a triangulation, at most
    // three per point, each seen from both ends; a boundary grid point may
    // open the run of each of two labelled segments; a cell gives each of
    // its corners to its region's list.
    constexpr long long pointSegmentRefs() const { return 2 * drawingSegments; }
    constexpr long long outlines() const { return drawingSegments; }
    constexpr long long outlineSegmentRefs() const { return 2 * drawingSegments; }
    constexpr long long gridLinks() const { return 6 * gridPoints; }
    constexpr long long integral1Values() const { return gridPoints + 2 * drawingSegments; }
    constexpr long long integral2Values() const { return 3 * cells; }
    // Names of the integral tables: one per label or region.
    constexpr long long integralNames() const { return drawingSegments + outlines(); }

    // Widest fields: an int32 in a fixed field ("%6d" and the like, a blank
    // before a value as wide as the field) and a "%23.14E" real.
    static constexpr long long kInt = 12, kReal = 23, kEnd = 2;
    constexpr long long bytes() const {
        const long long points =
            drawingPoints * (2 * kReal + 3 * kInt + kEnd) + pointSegmentRefs() * kInt;
        const long long segments = drawingSegments * (5 * kInt + 4 * kReal + 1 + kEnd);
        const long long paths =
            outlines() * (2 * kInt + 3 * kReal + 1 + kEnd) + outlineSegmentRefs() * kInt;
        const long long grid = gridPoints * (4 * kReal + 3 * kInt + kEnd) + gridLinks() * kInt;
        const long long triangles = cells * (15 * kInt + kReal + kEnd);
        // An integral entry is its name (a longer one counts as text), its
        // count and its values, a line each.
        const long long integrals =
            (integral1Values() + integral2Values() + 2 * integralNames()) * (kInt + kEnd);
        return points + segments + paths + grid + triangles + integrals + textBytes + kFrame;
    }
    constexpr long long lines() const {
        return drawingPoints + drawingSegments + outlines() + gridPoints + cells +
               integral1Values() + integral2Values() + 2 * integralNames() + textLines + kFrame;
    }
    // The longest line: the widest record the counts allow, a point or an
    // outline listing every segment end there may be, or a grid point linked
    // to every other, and room for a text as long as a text line may be (an
    // outline's label, a line of a text section).
    constexpr long long lineBytes() const {
        const long long point = 2 * kReal + 3 * kInt + pointSegmentRefs() * kInt;
        const long long outline = 2 * kInt + 3 * kReal + 1 + outlineSegmentRefs() * kInt;
        const long long grid = 4 * kReal + 3 * kInt + gridPoints * kInt;
        const long long widest = point > outline ? point : outline;
        return (widest > grid ? widest : grid) + kTextLine;
    }
    // Keywords, control values and section ends, in bytes and in lines.
    static constexpr long long kFrame = 64 * 1024;
    static constexpr long long kTextLine = 4 * 1024 * 1024;
};
inline constexpr RDocumentLimits kDocumentLimits{};
constexpr size_t kMaxDocumentBytes = static_cast<size_t>(kDocumentLimits.bytes());
constexpr size_t kMaxDocumentLineBytes = static_cast<size_t>(kDocumentLimits.lineBytes());
// Lines are counted too: a file of empty lines would otherwise cost far more
// memory as a list than as bytes.
constexpr size_t kMaxDocumentLines = static_cast<size_t>(kDocumentLimits.lines());

// The most divisions a segment may have is the domain model's own limit.
using ::kMaxSegmentDivision;

// Thrown by section readers for a missing item, an item that does not
// convert, or a truncated section; the reader turns it into code 4.
struct DocumentReadError {
    std::string what;
};

// The lines of a document held in memory; a leading UTF-8 byte-order mark
// is skipped, and CR LF, LF and a lone CR all end a line.
class DocumentLineReader {
public:
    explicit DocumentLineReader(std::string_view text);
    // The next line without its end; false at the end of the text.
    bool next(std::string& line);
    // The same as a view into the text, valid while the text is.
    bool next(std::string_view& line);
    // The next line; throws DocumentReadError at the end of the text.
    std::string nextRaw();
    // The next line split as comma text under the document's rules (quoted
    // pieces joined by \n and \r codes make one item); throws at the end of
    // the text.
    std::vector<std::string> nextItems(char quote = '"');
    // The same as views, valid until the next call: the many records of the
    // drawing and the mesh are read without a string per item.
    const std::vector<std::string_view>& nextItemViews(char quote = '"');
    bool atEnd() const { return pos_ >= text_.size(); }
    // The lines taken so far.
    size_t lineCount() const { return lines_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t lines_ = 0;
    size_t nextLf_ = std::string_view::npos; // the next LF at or after pos_, or the end
    std::vector<std::string_view> items_;
    std::string scratch_;
};

// The document text being written; every line ends with CR LF. Numbers are
// appended field by field; a real that would not read back (INF, NAN, or a
// value that rounds past the largest double) is written as printf writes it
// and remembered, with the record it belongs to, as the first fault.
class DocumentTextWriter {
public:
    void reserve(size_t bytes) { text_.reserve(bytes); }
    void line(std::string_view text);
    // Pieces of the line being built; end() closes it with CR LF.
    void text(std::string_view piece);
    void real23(double value, const char* field); // "%23.14E"
    void fixedInt(int width, long long value);    // see FixedInt
    void integer(long long value);                // "%d"
    void end() {
        const size_t length = size() - lineStart_;
        if (length > longestLine_) longestLine_ = length;
        if (staged_ + 2 > kStage) flush();
        stage_[staged_] = '\r';
        stage_[staged_ + 1] = '\n';
        staged_ += 2;
        lineStart_ = size();
        ++lines_;
        if (comparing_ && lineStart_ >= kCompareChunk) compareChunk();
    }
    // Compares what is written with `expected` as it is written, instead
    // of keeping it: the text is checked and dropped a chunk at a time, so
    // that proving a large text costs no second copy of it. Call before
    // anything is written; `expected` must outlive the writer's use.
    void compareWith(std::string_view expected) {
        comparing_ = true;
        expected_ = expected;
        text_.reserve(kCompareChunk + kCompareChunk / 4);
    }
    // In compare mode, once everything is written: the offset of the first
    // byte where the written text and the expected one differ (the length of
    // the shorter when one is the start of the other), or npos when they are
    // the same.
    size_t firstDifference();
    // Names the record the following numbers belong to in a fault, for
    // example ("segment", 12) or ("the control value $DELT", -1).
    void record(const char* kind, long long index = -1) {
        recordKind_ = kind;
        recordIndex_ = index;
    }

    // A line of text as it stands. A text holding a line break cannot be
    // one line: the first such text is remembered as a text fault, named by
    // `where()` ("line 2 of $FILEDESCRIPTION").
    template <class Where> void textLine(std::string_view text, Where&& where) {
        if (textFault_.empty() && holdsLineBreak(text))
            textFault_ = where() + " holds a line break, which a line of the document cannot hold";
        line(text);
    }

    const std::string& text() const {
        flush();
        return text_;
    }
    std::string takeText() {
        flush();
        return std::move(text_);
    }
    // Empty while every real written reads back.
    const std::string& fault() const { return fault_; }
    // Empty while no text line held a line break.
    const std::string& textFault() const { return textFault_; }
    // The lines ended so far and the longest of them without its end, as
    // the reader counts them while no text piece held a line break of its own.
    size_t lines() const { return lines_; }
    size_t longestLine() const { return longestLine_; }
    bool piecesHeldLineBreaks() const { return piecesHeldBreaks_; }

private:
    void noteFault(double value, const char* field);
    static bool holdsLineBreak(std::string_view text);
    void compareChunk();
    static constexpr size_t kCompareChunk = 1 << 20;
    // The text written so far, staged bytes included.
    size_t size() const { return text_.size() + staged_; }
    // Numbers and short pieces are staged and go into the text a few
    // kilobytes at a time, rather than one small append each.
    void flush() const {
        if (staged_) {
            text_.append(stage_, staged_);
            staged_ = 0;
        }
    }
    // Room for `bytes` more staged bytes.
    char* stage(size_t bytes) {
        if (staged_ + bytes > kStage) flush();
        return stage_ + staged_;
    }
    static constexpr size_t kStage = 8192;
    mutable std::string text_;
    mutable char stage_[kStage];
    mutable size_t staged_ = 0;
    bool comparing_ = false;
    std::string_view expected_;
    size_t compared_ = 0; // bytes of the text already compared and dropped
    size_t difference_ = std::string_view::npos;
    size_t lineStart_ = 0, lines_ = 0, longestLine_ = 0;
    bool piecesHeldBreaks_ = false;
    const char* recordKind_ = "the document";
    long long recordIndex_ = -1;
    std::string fault_;
    std::string textFault_;
};

// A raw line counts as the end line when it reads "$END" in any case, with
// nothing before or after it.
bool IsEndLine(std::string_view raw);
// Upper-cases ASCII letters only.
std::string UpperAscii(std::string_view text);

// Item k of a split line as text, integer or real; throws when it is missing
// or does not convert. A real as platform::TryStrToStoredReal takes it: the
// largest numbers come back as the largest value the writer can store.
const std::string& ItemText(const std::vector<std::string>& items, size_t k);
int32_t ItemInt(const std::vector<std::string>& items, size_t k);
double ItemReal(const std::vector<std::string>& items, size_t k);
inline std::string_view ItemText(const std::vector<std::string_view>& items, size_t k) {
    if (k >= items.size()) throw DocumentReadError{"missing item"};
    return items[k];
}
int32_t ItemInt(const std::vector<std::string_view>& items, size_t k);
double ItemReal(const std::vector<std::string_view>& items, size_t k);

// Raw lines up to the end line (not included), each as RawLineRead gives it;
// throws at the end of the text.
RStringList ReadRawSection(DocumentLineReader& in);
// A text line of a raw-line section as written: unchanged, but for a line
// that reads as the end line, "$END" in any case with blanks after it or not,
// which gets one more trailing blank; RawLineRead takes that blank off again.
std::string RawLineText(const std::string& line);
std::string RawLineRead(std::string raw);
// A keyword line, the list's lines as raw lines, the end line.
void WriteRawSection(DocumentTextWriter& out, std::string_view keyword, const RStringList& lines);

// "%23.14E".
std::string Real23(double value);
// The reader's refusal of one record of a kind more than `limit`.
std::string TooManyText(long long limit, const char* what);
// A "%<width>d" field; a value as wide as the field or wider gets one blank
// before it, so that neighbouring fields never run together.
std::string FixedInt(int width, long long value);

} // namespace tarvo
