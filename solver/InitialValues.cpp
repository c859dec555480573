/*
 * Turns the initial text of a region into per-cell starting values. GetInitialFileName splits a
 * text into a number or a file name with a column, and SetInitialValueSub writes the result into
 * the records that MakeInitialValues zeroed beforehand. A number goes straight to each cell of the
 * region; a file is resolved against the document's folder, given an encoding (chosen or detected
 * from its first bytes) and read row by row. Cells the file leaves out keep what their record
 * held, and a note about them goes to the evaluator's message list.
 */
#include "solver/InitialValues.h"

#include "document/CommaText.h"
#include "document/Document.h"
#include "equation/EquationEval.h"
#include "platform/EncodingDetect.h"
#include "platform/NumberFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How much of a file the code-page guess looks at.
constexpr std::size_t kDetectSample = 1024;

// Control characters count as blank along with the space, but NUL does not, so trimming stops at
// an embedded NUL.
bool isBlank(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

std::string trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return std::string(s.substr(a, b - a));
}

bool isBase64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// True for 7-bit text with at least one shift sequence that decodes as
// UTF-7: "+-" or a base-64 run whose leftover bits are fewer than six and
// zero. Plain ASCII numbers such as "1.0E+00" do not pass ("+00" leaves
// twelve bits), so a text output in UTF-7 tells itself apart from ASCII.
bool looksLikeUtf7(std::string_view s) {
    bool shifted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80 || c == 0) return false;
        if (s[i] != '+') continue;
        std::size_t j = i + 1;
        if (j < s.size() && s[j] == '-') {
            shifted = true;
            i = j;
            continue;
        }
        // `bits` counts the bits left over after whole 16-bit units, and `value` holds just those
        // bits. In "+MEI-" the digits 12, 4 and 8 give 18 bits: one unit and two leftover zero
        // bits, so the run passes.
        unsigned bits = 0, value = 0, count = 0;
        while (j < s.size() && isBase64(s[j])) {
            const char d = s[j];
            const unsigned v = d >= 'A' && d <= 'Z'   ? unsigned(d - 'A')
                               : d >= 'a' && d <= 'z' ? unsigned(d - 'a' + 26)
                               : d >= '0' && d <= '9' ? unsigned(d - '0' + 52)
                               : d == '+'             ? 62u
                                                      : 63u;
            value = (value << 6) | v;
            bits += 6;
            if (bits >= 16) bits -= 16;
            value &= (1u << bits) - 1u;
            ++count;
            ++j;
        }
        // A run cut off here counts neither for nor against UTF-7; the answer rests on the
        // sequences completed before it.
        if (j >= s.size()) break; // the sample may end inside a run
        if (count == 0 || bits >= 6 || value != 0) return false;
        shifted = true;
        // A closing '-' belongs to the sequence and is skipped. Any other terminator is ordinary
        // text, so `i` steps back one and the loop's increment lands on it, putting it through the
        // 8-bit and NUL test.
        i = (s[j] == '-') ? j : j - 1;
    }
    return shifted;
}

// At most `limit` bytes from the start of a regular file; nothing when the
// file cannot be read.
std::optional<std::string> readStart(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the
    // regular-file test below then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string buf(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        // A read may deliver fewer bytes than asked for, so the loop goes on until the limit or
        // the end of the file. An interrupted call is repeated rather than taken as a failure.
        const ssize_t n = ::read(fd, buf.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buf.resize(got);
    return buf;
}

// Type 0 has no entry because the caller handles it by detection; it and unknown numbers give
// nullopt.
std::optional<platform::TextEncoding> chosenEncoding(int type) {
    switch (type) {
    case 1:
        return platform::TextEncoding::ANSI();
    case 2:
        return platform::TextEncoding::ASCII();
    case 3:
        return platform::TextEncoding::Unicode();
    case 4:
        return platform::TextEncoding::BigEndianUnicode();
    case 5:
        return platform::TextEncoding::UTF8();
    case 6:
        return platform::TextEncoding::UTF7();
    default:
        return std::nullopt;
    }
}

} // namespace

// 51932 has to be in the set although it is never returned: the set is tested before the code is
// mapped to 20932.
CDetectCodepage::CDetectCodepage()
    : accepted{932, 51932, 20932, 50220, 1200, 1201, 65000, 65001, 20127} {}

CDetectCodepage::~CDetectCodepage() = default;

int CDetectCodepage::DetectCodepage(const void* bytes, long long length) {
    if (!multiLanguage) return -1;
    if (length < 0) length = 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), kDetectSample);
    // A null buffer becomes an empty sample whatever length was passed.
    const std::string_view sample(static_cast<const char*>(bytes), bytes ? n : 0);
    // Candidates in order of confidence.
    std::vector<int> candidates;
    // UTF-7 text consists of 7-bit bytes only, so its test goes ahead of the general guess; the
    // first accepted candidate wins.
    if (looksLikeUtf7(sample)) candidates.push_back(65000);
    const platform::DetectedEncoding guess = platform::DetectTextEncoding(sample);
    if (guess.codePage != 0) candidates.push_back(guess.codePage);
    if (candidates.empty()) return ansiCodePage;
    for (int cp : candidates) {
        if (!accepted.count(cp)) continue;
        if (cp == 51932) return 20932;
        // Only the start of the file was sampled, and 8-bit characters may follow further on. With
        // the default ANSI code page, UTF-8, the ASCII part reads the same and those characters
        // still decode.
        if (cp == 20127) return ansiCodePage;
        return cp;
    }
    return ansiCodePage;
}

platform::TextEncoding EncodingOfCodePage(int codePage) {
    if (auto e = platform::TextEncoding::FromCodePage(codePage)) return *e;
    return platform::TextEncoding::ANSI();
}

const platform::TextEncoding* CDetectCodepage::DetectEncoding(const std::string& path) {
    // The encoding of the previous call is freed here, even if this detection then fails, so a
    // caller that needs it longer must copy it.
    encoding.reset();
    const std::optional<std::string> start = readStart(path, kDetectSample);
    if (!start || start->empty()) return nullptr;
    const int cp = DetectCodepage(start->data(), static_cast<long long>(start->size()));
    encoding = std::make_unique<platform::TextEncoding>(EncodingOfCodePage(cp));
    return encoding.get();
}

std::string CDetectCodepage::GetCodepageName(int codePage) const {
    if (!multiLanguage) return "Unknown";
    switch (codePage) {
    case 932:
        return "Japanese (Shift-JIS)";
    case 20932:
        return "Japanese (JIS 0208-1990 and 0212-1990)";
    case 51932:
        return "Japanese (EUC)";
    case 50220:
        return "Japanese (JIS)";
    case 1200:
        return "Unicode";
    case 1201:
        return "Unicode (Big-Endian)";
    case 65000:
        return "Unicode (UTF-7)";
    case 65001:
        return "Unicode (UTF-8)";
    case 20127:
        return "US-ASCII";
    default:
        return "Unknown";
    }
}

// Absolute names, empty names and documents without a folder leave the name as it is.
std::string ResolveInitialFile(const RDocument& doc, const std::string& file) {
    std::filesystem::path path(file);
    if (!file.empty() && path.is_relative() && !doc.docFolder.empty())
        path = std::filesystem::path(doc.docFolder) / path;
    return path.string();
}

// With the folder "/d", "<a.txt>2" becomes "</d/a.txt>2", and "<a.txt>" becomes "</d/a.txt>0"
// because the column is always written out. Invalid texts come back unchanged.
std::string InitialTextForSummary(const RDocument& doc, const std::string& text) {
    int isFile = 0, column = 0;
    double value = 0;
    std::string file;
    if (GetInitialFileName(text, isFile, value, file, column) || isFile != 1) return text;
    std::string summary = "<";
    summary += ResolveInitialFile(doc, file);
    summary += '>';
    summary += std::to_string(column);
    return summary;
}

// The result is inverted: true means failure. `isFile` is set even then, and a bad column leaves
// `file` already overwritten, so use the outputs only after false.
bool GetInitialFileName(const std::string& text, int& isFile, double& value, std::string& file,
                        int& column) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i >= text.size() || text[i] != '<') {
        isFile = 0;
        double v = 0.0;
        if (!platform::TryStrToFloat(text, v)) return true;
        value = v;
        return false;
    }
    isFile = 1;
    // Searching from the end lets the file name itself contain '>': "<a>b.txt>2" gives the file
    // "a>b.txt" and column 2.
    const std::size_t close = text.rfind('>');
    if (close == std::string::npos || close < i) return true;
    // "<>" parses as a reference with an empty name; it is readInitialFile that refuses it.
    file = trimmed(std::string_view(text).substr(i + 1, close - i - 1));
    if (close + 1 == text.size()) {
        column = 0;
        return false;
    }
    int c = 0;
    if (!platform::TryStrToInt(std::string_view(text).substr(close + 1), c)) return true;
    column = c;
    return false;
}

// Negative counts are treated as 0. The length given to `phi` here decides which scalar kinds
// fieldOf can reach.
std::vector<RInitialValue> MakeInitialValues(int nCell, int uasCount) {
    std::vector<RInitialValue> values(static_cast<std::size_t>(std::max(0, nCell)));
    for (RInitialValue& v : values)
        v.phi.assign(static_cast<std::size_t>(std::max(0, uasCount)), 0.0);
    return values;
}

namespace {

// Points into the record itself, so the caller assigns through it. Kind 4 is phi[0]; a kind below
// 1 or past the end of `phi` gives null.
double* fieldOf(RInitialValue& v, int kind) {
    switch (kind) {
    case 1:
        return &v.u;
    case 2:
        return &v.v;
    case 3:
        return &v.T;
    default: {
        const int s = kind - 4;
        if (s < 0 || static_cast<std::size_t>(s) >= v.phi.size()) return nullptr;
        return &v.phi[static_cast<std::size_t>(s)];
    }
    }
}

// Scalars are numbered from 1 in messages but from 0 in `phi`: kind 4 is shown as phi{1} and
// stored in phi[0].
std::string quantityName(int kind) {
    switch (kind) {
    case 1:
        return "u";
    case 2:
        return "v";
    case 3:
        return "T";
    default:
        return "phi{" + std::to_string(kind - 3) + "}";
    }
}

// Values are stored as rows are read, so a return of 1 halfway leaves the earlier rows' cells
// changed.
int readInitialFile(const RDocument& doc, const RVela& vela,
                    std::vector<RInitialValue>& initialValue, int kind, int region,
                    const std::string& file, int column) {
    if (file.empty()) return 1;
    const std::filesystem::path path(ResolveInitialFile(doc, file));
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return 1;

    CDetectCodepage detector;
    std::optional<platform::TextEncoding> enc;
    if (doc.initialFileEncodingType == 0) {
        const platform::TextEncoding* detected = detector.DetectEncoding(path.string());
        if (!detected) return 1;
        enc = *detected;
    } else {
        enc = chosenEncoding(doc.initialFileEncodingType);
        if (!enc) return 1;
    }
    platform::TextReader::Limits limits;
    limits.maxLineBytes = 1u << 20;
    platform::TextReader r(path.string(), *enc, false, limits);
    if (!r.isOpen()) return 1;

    const std::size_t nCell = static_cast<std::size_t>(std::max(0, vela.nCell));
    // Cell numbers from the file are checked against nCell alone, so both arrays must reach that
    // far before any row is used.
    if (initialValue.size() < nCell || vela.cell.size() < nCell) return 1;
    // Cells of the region that a data line gave a value.
    std::vector<char> named(nCell, 0);
    auto noteGaps = [&] {
        int cells = 0, missing = 0;
        for (std::size_t c = 0; c < nCell; ++c) {
            if (vela.cell[c].region != region) continue;
            ++cells;
            if (!named[c]) ++missing;
        }
        // A file from another mesh is still used, as stored documents expect,
        // but the run says which cells it left at 0.
        if (missing > 0 && vela.eval)
            vela.eval->message.push_back(
                InitialValueGapNote(path.string(), quantityName(kind), region, missing, cells));
    };
    const std::string endMark = "</field_data>";
    // The end of the file is presented as the end mark, so a table without a closing tag finishes
    // normally, while a read error still gives false.
    auto next = [&](std::string& line) {
        if (r.readLine(line)) return true;
        line = endMark;
        return !r.failed();
    };

    std::string line;
    if (!r.readLine(line)) return 1; // empty or unreadable
    // A file with this header is skipped forward to its first data row. In any other file the line
    // just read is already data and goes to the loop as it is.
    if (line.compare(0, 8, "<result ") == 0) {
        do {
            if (!r.readLine(line)) return 1; // no "<field_data>" before the end
        } while (line != "<field_data>");
        if (!next(line)) return 1; // the column titles
        if (!next(line)) return 1;
    }
    for (;;) {
        if (line == endMark) {
            noteGaps();
            return 0;
        }
        const std::vector<std::string> items = tarvo::SplitCommaText(line);
        int n = -1;
        if (items.empty() || !platform::TryStrToInt(items[0], n)) return 1;
        if (n < 0 || static_cast<std::size_t>(n) >= nCell) return 1;
        // Rows of other regions need only a valid cell number; their remaining fields are not
        // looked at.
        if (vela.cell[static_cast<std::size_t>(n)].region == region) {
            // Item 0 is the cell number, so column 0 is item 1. The sum is done in long long
            // because column may be the largest int.
            const long long item = static_cast<long long>(column) + 1;
            if (item < 0 || static_cast<std::size_t>(item) >= items.size()) return 1;
            double v = 0.0;
            if (!platform::TryStrToFloat(items[static_cast<std::size_t>(item)], v)) return 1;
            double* target = fieldOf(initialValue[static_cast<std::size_t>(n)], kind);
            if (!target) return 1;
            *target = v;
            // A cell listed twice takes the later row's value but counts once in the note.
            named[static_cast<std::size_t>(n)] = 1;
        }
        if (!next(line)) return 1;
    }
}

} // namespace

namespace {
// Shared by the function that builds the note and the one that recognises it, so a change of
// wording keeps the two in step.
constexpr const char* kGapNoteStart = "> Initial data file '";
} // namespace

// With 3 missing of 10 cells in region 2 and quantity T, the note says that the file names 7 of
// the 10 cells and that the other 3 take no T.
std::string InitialValueGapNote(const std::string& path, const std::string& quantity, int region,
                                int missing, int cells) {
    return std::string(kGapNoteStart) + path + "' names " + std::to_string(cells - missing) +
           " of the " + std::to_string(cells) + " cells of region " + std::to_string(region) +
           ": the other " + std::to_string(missing) + " take no " + quantity +
           " from it and start at 0.";
}

bool IsInitialValueNote(const std::string& message) {
    return message.rfind(kGapNoteStart, 0) == 0;
}

int SetInitialValueSub(const RDocument& doc, const RVela& vela,
                       std::vector<RInitialValue>& initialValue, int kind, int region, int isFile,
                       double value, const std::string& file, int column) {
    // With nUAS 2, kinds 1 to 5 pass and 6 is refused. For u, v and T the difference is negative,
    // so they pass even without scalars.
    if (kind < 1 || kind - 4 >= vela.nUAS) return 1;
    if (isFile == 0) {
        // A number fills just the cells both arrays have, whereas a file is refused when either
        // array is shorter than nCell.
        const std::size_t n = std::min(initialValue.size(), vela.cell.size());
        for (std::size_t c = 0; c < n; ++c) {
            if (vela.cell[c].region != region) continue;
            double* target = fieldOf(initialValue[c], kind);
            if (!target) return 1;
            *target = value;
        }
        return 0;
    }
    return readInitialFile(doc, vela, initialValue, kind, region, file, column);
}
