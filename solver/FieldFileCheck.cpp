// Reading an existing field file back before a restarted run appends to it:
// readers stop at the first bad record, so records appended behind one would
// be lost to every reader. The reading is the result readers' own, and what
// the check adds is only what appending needs: the mesh must be this run's,
// and the last line kept must end, or the first appended line would run
// into it.
#include "solver/FieldFileCheck.h"

#include "platform/AtomicFile.h"
#include "platform/NumberFormat.h"
#include "solver/FieldFileReader.h"
#include "solver/Vela.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

using platform::Format;

namespace {

// Hands the reader the lines of a source the check keeps, so that the
// check still sees where the reader stopped after it let go.
class Borrowed : public fieldfile::RLineSource {
public:
    explicit Borrowed(fieldfile::RLineSource& s) : s_(s) {}
    bool readLine(std::string_view& line) override { return s_.readLine(line); }
    bool endOfStream() override { return s_.endOfStream(); }
    size_t byteBound() const override { return s_.byteBound(); }
    uint64_t offset() const override { return s_.offset(); }
    bool lastLineEnded() override { return s_.lastLineEnded(); }
    std::string failure() const override { return s_.failure(); }

private:
    fieldfile::RLineSource& s_;
};

// Written with 15 significant digits: equal to the mesh's value within that.
bool sameCoordinate(double written, double mesh, double scale) {
    return std::fabs(written - mesh) <= 1e-12 * scale;
}

// What differs between the mesh read and the solver's; empty when nothing.
std::string otherMesh(const RFieldFileReader& r, const RVela& vela) {
    if (r.resultUASCount != vela.nUAS)
        return Format("it holds %d user-added scalar(s), this run has %d", r.resultUASCount,
                      vela.nUAS);
    if (r.resultGridCount != vela.nNode || r.resultCellCount != vela.nCell ||
        r.resultFaceCount != vela.nFace)
        return Format("it holds a mesh of %d cells, %d nodes and %d faces; this mesh has "
                      "%d cells, %d nodes and %d faces",
                      r.resultCellCount, r.resultGridCount, r.resultFaceCount, vela.nCell,
                      vela.nNode, vela.nFace);
    double scale = 0.0;
    for (const auto& xy : vela.nodeXY)
        scale = std::max({scale, std::fabs(xy[0]), std::fabs(xy[1])});
    for (int i = 0; i < vela.nNode; ++i) {
        const RGridResult& g = r.resultGrids[static_cast<size_t>(i)];
        const auto& xy = vela.nodeXY[static_cast<size_t>(i)];
        if (!sameCoordinate(g.x, xy[0], scale) || !sameCoordinate(g.y, xy[1], scale))
            return Format("node %d lies elsewhere than in this mesh", i);
    }
    for (int c = 0; c < vela.nCell; ++c) {
        const RCellResult& read = r.resultCells[static_cast<size_t>(c)];
        const RVelaCell& cell = vela.cell[static_cast<size_t>(c)];
        bool same = read.region == cell.region;
        for (int k = 0; k < 3; ++k)
            same = same && read.node[k] == cell.node[k] &&
                   read.neighbor[k] == (cell.neighbor[k] < 0 ? -1 : cell.neighbor[k]) &&
                   read.face[k] == cell.face[k];
        if (!same) return Format("cell %d differs from this mesh", c);
    }
    for (int f = 0; f < vela.nFace; ++f) {
        const RFaceResult& read = r.resultFaces[static_cast<size_t>(f)];
        const RVelaFace& face = vela.face[static_cast<size_t>(f)];
        if (read.node[0] != face.node[0] || read.node[1] != face.node[1] ||
            read.owner != face.cell || read.neighbor != (face.neighbor < 0 ? -1 : face.neighbor))
            return Format("face %d differs from this mesh", f);
    }
    return {};
}

RFieldFileCheck fault(RFieldFileCheck out, RFieldFileCheck::Status status, std::string reason) {
    out.status = status;
    out.reason = std::move(reason);
    return out;
}

} // namespace

RFieldFileCheck CheckFieldFile(const RVela& vela, fieldfile::RLineSource& lines) {
    using Status = RFieldFileCheck::Status;
    RFieldFileCheck out;
    out.fileBytes = lines.byteBound();
    RFieldFileReader reader;
    if (reader.ReadFigData(std::make_unique<Borrowed>(lines)) != figOK) {
        if (!lines.failure().empty()) return fault(out, Status::Damaged, lines.failure());
        if (lines.endOfStream()) return fault(out, Status::Damaged, "its mesh part ends early");
        return fault(out, Status::Damaged,
                     Format("line %lld of its mesh part is damaged",
                            static_cast<long long>(lines.lineNumber())));
    }
    const std::string other = otherMesh(reader, vela);
    if (!other.empty()) return fault(out, Status::Foreign, other);
    // A mesh part whose last line lacks its end is cut inside the mesh: a
    // record written behind it would run into that line.
    if (!lines.lastLineEnded()) return fault(out, Status::Damaged, "its mesh part ends early");
    out.wholeBytes = lines.offset();
    for (;;) {
        if (lines.endOfStream()) {
            if (!lines.failure().empty()) return fault(out, Status::Damaged, lines.failure());
            out.status = Status::Whole;
            return out;
        }
        const int code = reader.ReadOutData();
        if (!lines.failure().empty()) return fault(out, Status::Damaged, lines.failure());
        if (code == outOK) {
            // A record whose last line has no end is not whole: the next
            // record would run into it.
            if (!lines.lastLineEnded()) {
                out.status = Status::CutShort;
                return out;
            }
            out.wholeBytes = lines.offset();
            out.records += 1;
            out.lastTime = reader.resultTime;
            continue;
        }
        // The reader stopped inside the record: where the text ends there
        // (the lines ran out, or its very last line is cut), the writing
        // stopped; anywhere else the file is damaged.
        if (code != outEndOfFile && !lines.endOfStream())
            return fault(out, Status::Damaged,
                         Format("line %lld, in record %d, is damaged",
                                static_cast<long long>(lines.lineNumber()), out.records + 1));
        if (!lines.failure().empty()) return fault(out, Status::Damaged, lines.failure());
        out.status = code == outEndOfFile ? Status::Whole : Status::CutShort;
        return out;
    }
}

namespace {

RFieldFileCheck cannotOpen(const fieldfile::RFileLines& lines) {
    RFieldFileCheck out;
    out.status = RFieldFileCheck::Status::Missing;
    const std::string& why = lines.openError();
    // The file lines name what stands in the file's place; the system's
    // reasons read as the reason it cannot be opened.
    out.reason = why.rfind("it ", 0) == 0 ? why : "it cannot be opened: " + why;
    return out;
}

// Writes the first `bytes` bytes of the open file `fd` to `copy`; empty, or
// why not.
std::string copyPrefix(int fd, uint64_t bytes, const std::string& copy) {
    platform::AtomicFile out(copy);
    if (!out.open()) return out.errorText();
    std::vector<char> block(1u << 20);
    uint64_t at = 0;
    while (at < bytes) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), bytes - at));
        const ssize_t n = ::pread(fd, block.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::string("it cannot be read again: ") + std::strerror(errno);
        if (n == 0) return "it became shorter while it was checked";
        if (!out.write(block.data(), static_cast<size_t>(n))) break;
        at += static_cast<uint64_t>(n);
    }
    if (out.commit() != platform::WriteStatus::Ok) {
        const std::string& text = out.errorText();
        for (int full : {ENOSPC, EDQUOT})
            if (text.find(std::strerror(full)) != std::string::npos)
                return "the disk is full (" + std::string(std::strerror(full)) + ")";
        return text;
    }
    return {};
}

} // namespace

std::string CopyCheckedPart(const fieldfile::RFileLines& lines, const RFieldFileCheck& check,
                            const std::string& copy) {
    if (!lines.isOpen() || !check.continuable()) return "it was not checked as whole";
    return copyPrefix(lines.descriptor(), check.wholeBytes, copy);
}

RFieldFileCheck CheckFieldFile(const RVela& vela, const std::string& path) {
    fieldfile::RFileLines lines(path);
    if (!lines.isOpen()) return cannotOpen(lines);
    return CheckFieldFile(vela, lines);
}

RFieldFileCheck CheckAndCopyFieldFile(const RVela& vela, const std::string& path,
                                      const std::string& copy, std::string& copyError) {
    copyError.clear();
    fieldfile::RFileLines lines(path);
    if (!lines.isOpen()) return cannotOpen(lines);
    RFieldFileCheck out = CheckFieldFile(vela, lines);
    if (out.continuable()) copyError = CopyCheckedPart(lines, out, copy);
    return out;
}
