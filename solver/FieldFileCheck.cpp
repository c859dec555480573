// Reading an existing field file back, line by line, before a restarted run
// appends to it: readers stop at the first bad record, so records appended
// behind one would be lost to every reader.
#include "solver/FieldFileCheck.h"

#include "document/CommaText.h"
#include "platform/NumberFormat.h"
#include "solver/Vela.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

using platform::Format;

namespace {

// Lines of a file with the byte offset after each; a line longer than any
// line the writer makes ends the reading as a fault.
class LineScanner {
public:
    explicit LineScanner(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~LineScanner() {
        if (file_) std::fclose(file_);
    }
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    // The next line without its line end; false when no byte is left.
    // `terminated` says whether a line feed ended it.
    bool next(std::string& line, bool& terminated) {
        line.clear();
        terminated = false;
        for (;;) {
            if (pos_ == len_ && !fill()) return !line.empty();
            const char* start = buffer_.data() + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            const size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start)
                                   : len_ - pos_;
            if (line.size() + take > kMaxLine) {
                tooLong_ = true;
                return true;
            }
            line.append(start, take);
            pos_ += take;
            offset_ += take;
            if (nl) {
                ++pos_;
                ++offset_;
                terminated = true;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                ++number_;
                return true;
            }
        }
    }
    // True when no byte follows the line read last.
    bool atEnd() { return pos_ == len_ && !fill(); }
    bool tooLong() const { return tooLong_; }
    uint64_t offset() const { return offset_; }
    int number() const { return number_; }
    uint64_t size() const {
        if (!file_) return 0;
        const long here = std::ftell(file_);
        std::fseek(file_, 0, SEEK_END);
        const long end = std::ftell(file_);
        std::fseek(file_, here, SEEK_SET);
        return end < 0 ? 0 : static_cast<uint64_t>(end);
    }

private:
    static constexpr size_t kMaxLine = 1u << 20;
    bool fill() {
        if (!file_ || eof_) return false;
        pos_ = 0;
        len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        if (len_ == 0) eof_ = true;
        return len_ > 0;
    }
    std::FILE* file_;
    std::vector<char> buffer_ = std::vector<char>(1u << 16);
    size_t pos_ = 0, len_ = 0;
    bool eof_ = false;
    bool tooLong_ = false;
    uint64_t offset_ = 0;
    int number_ = 0;
};

// The file is not what the writer makes at line `line`.
struct Broken {
    int line;
};
// The file is the field file of another mesh or run.
struct Other {
    std::string what;
};
// The file ends before the structure does.
struct EndsEarly {};

class Reader {
public:
    explicit Reader(LineScanner& in) : in_(in) {}

    // The next line split into items; `count` items exactly, or at least
    // `count` with `atLeast`.
    const std::vector<std::string>& items(size_t count, bool atLeast = false) {
        line();
        items_ = tarvo::SplitCommaText(text_);
        if (atLeast ? items_.size() < count : items_.size() != count) throw Broken{in_.number()};
        return items_;
    }
    const std::string& line() {
        bool terminated = false;
        if (!in_.next(text_, terminated)) throw EndsEarly{};
        if (in_.tooLong()) throw Broken{in_.number() + 1};
        lastTerminated_ = terminated;
        return text_;
    }
    int toInt(size_t i) const {
        int v = 0;
        if (i >= items_.size() || !platform::TryStrToInt(items_[i], v)) throw Broken{in_.number()};
        return v;
    }
    double toFloat(size_t i) const {
        double v = 0.0;
        if (i >= items_.size() || !platform::TryStrToFloat(items_[i], v) || !std::isfinite(v))
            throw Broken{in_.number()};
        return v;
    }
    bool lastTerminated() const { return lastTerminated_; }

private:
    LineScanner& in_;
    std::string text_;
    std::vector<std::string> items_;
    bool lastTerminated_ = false;
};

// Written with 15 significant digits: equal to the mesh's value within that.
bool sameCoordinate(double written, double mesh, double scale) {
    return std::fabs(written - mesh) <= 1e-12 * scale;
}

void checkHeader(Reader& r, const RVela& vela) {
    r.items(1, true);
    r.toInt(0);
    r.items(4);
    const int nUAS = r.toInt(3);
    if (nUAS != vela.nUAS)
        throw Other{Format("it holds %d user-added scalar(s), this run has %d", nUAS, vela.nUAS)};
    r.items(3);
    const int nNode = r.toInt(0), nCell = r.toInt(1), nFace = r.toInt(2);
    if (nNode != vela.nNode || nCell != vela.nCell || nFace != vela.nFace)
        throw Other{Format("it holds a mesh of %d cells, %d nodes and %d faces; this mesh has "
                           "%d cells, %d nodes and %d faces",
                           nCell, nNode, nFace, vela.nCell, vela.nNode, vela.nFace)};
    double scale = 0.0;
    for (const auto& xy : vela.nodeXY)
        scale = std::max({scale, std::fabs(xy[0]), std::fabs(xy[1])});
    for (int i = 0; i < nNode; ++i) {
        const size_t items = r.items(6, true).size();
        const int cells = r.toInt(5);
        if (r.toInt(0) != i || cells < 0 || items != 6 + 2 * static_cast<size_t>(cells))
            throw Broken{0};
        const auto& xy = vela.nodeXY[static_cast<size_t>(i)];
        if (!sameCoordinate(r.toFloat(1), xy[0], scale) ||
            !sameCoordinate(r.toFloat(2), xy[1], scale))
            throw Other{Format("node %d lies elsewhere than in this mesh", i)};
    }
    for (int c = 0; c < nCell; ++c) {
        r.items(14);
        const RVelaCell& cell = vela.cell[static_cast<size_t>(c)];
        bool same = r.toInt(0) == c && r.toInt(13) == cell.region;
        for (int k = 0; k < 3; ++k)
            same = same && r.toInt(1 + k) == cell.node[k] && r.toInt(4 + k) == cell.neighbor[k] &&
                   r.toInt(7 + k) == cell.face[k];
        if (!same) throw Other{Format("cell %d differs from this mesh", c)};
    }
    for (int f = 0; f < nFace; ++f) {
        r.items(6);
        const RVelaFace& face = vela.face[static_cast<size_t>(f)];
        if (r.toInt(0) != f || r.toInt(1) != face.node[0] || r.toInt(2) != face.node[1] ||
            r.toInt(4) != face.cell || r.toInt(5) != face.neighbor)
            throw Other{Format("face %d differs from this mesh", f)};
    }
}

// `count` lines of `items` items: an index, then numbers.
void checkValueLines(Reader& r, int count, size_t items) {
    for (int i = 0; i < count; ++i) {
        r.items(items);
        if (r.toInt(0) != i) throw Broken{0};
        for (size_t k = 1; k < items; ++k)
            r.toFloat(k);
    }
}

// One record; its time.
double checkRecord(Reader& r, const RVela& vela) {
    const std::string& head = r.line();
    double time = 0.0;
    if (head.rfind("time=", 0) != 0 || !platform::TryStrToFloat(head.substr(5), time) ||
        !std::isfinite(time))
        throw Broken{0};
    for (;;) {
        r.items(4);
        const int kind = r.toInt(0);
        if (kind == -1) return time;
        r.line(); // the block's name
        switch (kind) {
        case 0:
            checkValueLines(r, vela.nCell, 11);
            checkValueLines(r, vela.nFace, 5);
            break;
        case 1:
            checkValueLines(r, vela.nCell, 6);
            break;
        case 2:
            checkValueLines(r, vela.nCell, 4);
            break;
        default:
            throw Broken{0};
        }
    }
}

} // namespace

RFieldFileCheck CheckFieldFile(const RVela& vela, const std::string& path) {
    RFieldFileCheck out;
    LineScanner in(path);
    if (!in.isOpen()) {
        out.status = RFieldFileCheck::Status::Missing;
        out.reason = "it cannot be opened";
        return out;
    }
    out.fileBytes = in.size();
    Reader r(in);
    auto brokenAt = [&](int line) { return line > 0 ? line : in.number(); };
    try {
        checkHeader(r, vela);
    } catch (const Other& o) {
        out.status = RFieldFileCheck::Status::Foreign;
        out.reason = o.what;
        return out;
    } catch (const Broken& b) {
        out.status = RFieldFileCheck::Status::Damaged;
        out.reason = Format("line %d of its mesh part is damaged", brokenAt(b.line));
        return out;
    } catch (const EndsEarly&) {
        out.status = RFieldFileCheck::Status::Damaged;
        out.reason = "its mesh part ends early";
        return out;
    }
    out.wholeBytes = in.offset();
    for (;;) {
        if (in.atEnd()) {
            out.status = RFieldFileCheck::Status::Whole;
            return out;
        }
        try {
            const double time = checkRecord(r, vela);
            // A record without the line end of its last line is not whole:
            // the next record would run into it.
            if (!r.lastTerminated()) throw EndsEarly{};
            out.wholeBytes = in.offset();
            out.records += 1;
            out.lastTime = time;
        } catch (const EndsEarly&) {
            out.status = RFieldFileCheck::Status::CutShort;
            return out;
        } catch (const Broken& b) {
            // A fault in the very last line is where the writing stopped.
            if (!r.lastTerminated() || in.atEnd()) {
                out.status = RFieldFileCheck::Status::CutShort;
                return out;
            }
            out.status = RFieldFileCheck::Status::Damaged;
            out.reason = Format("line %d, in record %d, is damaged", brokenAt(b.line),
                                out.records + 1);
            return out;
        }
    }
}
