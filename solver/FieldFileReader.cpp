#include "solver/FieldFileReader.h"

#include "mesh/TriangleGradient.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sys/mman.h>

using fieldfile::RItems;

namespace {

// Arrays are reserved for what the file can hold: a line of a grid point or a
// face has at least six items, a cell line fourteen, each item a byte and a
// separator. A header that announces more than its file carries allocates no
// more than the file's size allows; beyond a few million entries the arrays
// grow with what is really read.
constexpr size_t kReserveCap = size_t(1) << 22;

size_t reserveFor(int32_t count, size_t fileBytes, size_t minLineBytes) {
    return std::min(
        {static_cast<size_t>(std::max(count, 0)), fileBytes / minLineBytes, kReserveCap});
}

// Large arrays are filled once, page by page; asking for huge pages spares
// most of the page faults (which cost more than the parsing in a virtual
// machine). Only the whole huge pages inside the array are advised.
void adviseHugePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    if (bytes < 2 * huge) return;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const uintptr_t e = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    if (e > b) madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

template <class T> void reserveLarge(std::vector<T>& v, size_t n) {
    if (v.capacity() >= n) return;
    v.reserve(n);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// `n` values, reusing the array's storage when it has some.
void sizeValues(std::vector<double>& v, size_t n) {
    reserveLarge(v, n);
    v.resize(n);
}

// The items of a line split by the comma-text splitter, read in order.
struct ItemCursor {
    const RItems& items;
    size_t i = 0;
    bool skip() { return i++ < items.size(); }
    bool integer(int32_t& v) { return items.getInt(i++, v); }
    bool number(double& v) { return items.getDouble(i++, v); }
};

// A neighbour or face index that may be negative (none): any negative value
// reads as -1; a value at or above `count` is refused.
template <class In> bool optionalIndex(In& in, int32_t count, int32_t& value) {
    int32_t v = 0;
    if (!in.integer(v) || v >= count) return false;
    value = v < 0 ? -1 : v;
    return true;
}

template <class In> bool index(In& in, int32_t count, int32_t& value) {
    int32_t v = 0;
    if (!in.integer(v) || v < 0 || v >= count) return false;
    value = v;
    return true;
}

// Items 1 .. n of a value line (item 0, the index, is not read).
bool lineValues(std::string_view line, int n, double* v, RItems& items) {
    if (fieldfile::WriterValues(line, n, v)) return true;
    fieldfile::RNumberLine it(line);
    bool ok = it.skip();
    for (int i = 0; ok && i < n; ++i)
        ok = it.number(v[i]);
    if (ok || !it.quoted()) return ok;
    // A quoted item: the comma-text rules of RItems decide what it holds.
    items.split(line);
    for (int i = 0; i < n; ++i)
        if (!items.getDouble(static_cast<size_t>(i) + 1, v[i])) return false;
    return true;
}

} // namespace

RFieldFileReader::RFieldFileReader() = default;
RFieldFileReader::~RFieldFileReader() = default;

void RFieldFileReader::DeleteFileResult() {
    CloseReader();
    resultGrids.clear();
    resultGrids.shrink_to_fit();
    resultCells.clear();
    resultCells.shrink_to_fit();
    resultFaces.clear();
    resultFaces.shrink_to_fit();
    cx_.clear();
    cy_.clear();
    resultScalars.clear();
    spareScalars_.clear();
    resultGridCount = 0;
    resultCellCount = 0;
    resultFaceCount = 0;
    meshRead_ = false;
}

void RFieldFileReader::CloseReader() {
    resultReader.reset();
    recordFailed_ = false;
}

bool RFieldFileReader::nextLine(std::string_view& line) {
    return resultReader && resultReader->readLine(line);
}

bool RFieldFileReader::nextItems(RItems& items) {
    std::string_view line;
    if (!nextLine(line)) return false;
    items.split(line);
    return true;
}

int RFieldFileReader::ReadFigData(std::unique_ptr<fieldfile::RLineSource> source) {
    DeleteFileResult();
    if (!source) return figCannotOpen;
    resultReader = std::move(source);
    const int code = readHeader();
    if (code != figOK) {
        // Nothing of a bad header stays: no half-read mesh can be used.
        DeleteFileResult();
        return code;
    }
    meshRead_ = true;
    return figOK;
}

int RFieldFileReader::readHeader() {
    RItems& it = items_;
    int32_t v = 0;
    // Version line: read, not used.
    if (!nextItems(it) || !it.getInt(0, v)) return figInvalid;
    // Flags: flow, heat, coordinate mode, number of scalars.
    int32_t flow = 0, heat = 0, mode = 0, uas = 0;
    if (!nextItems(it) || !it.getInt(0, flow) || !it.getInt(1, heat) || !it.getInt(2, mode) ||
        !it.getInt(3, uas))
        return figInvalid;
    if (mode < 0 || mode > 2 || uas < 0) return figInvalid;
    resultHasFlow = flow != 0;
    resultHasHeat = heat != 0;
    resultAxisMode = mode;
    resultUASCount = uas;
    // Counts.
    int32_t nGrid = 0, nCell = 0, nFace = 0;
    if (!nextItems(it) || !it.getInt(0, nGrid) || !it.getInt(1, nCell) || !it.getInt(2, nFace))
        return figInvalid;
    if (nGrid < 0 || nCell < 0 || nFace < 0) return figInvalid;

    const size_t bytes = resultReader->byteBound();
    std::string_view line;
    // Each line is read item by item; a line with a quoted item goes through
    // the comma-text splitter, which decides what the quotes hold.
    const auto parse = [&](auto&& read) {
        fieldfile::RNumberLine fast(line);
        if (read(fast)) return true;
        if (!fast.quoted()) return false;
        it.split(line);
        ItemCursor slow{it};
        return read(slow);
    };

    reserveLarge(resultGrids, reserveFor(nGrid, bytes, 12));
    for (int32_t i = 0; i < nGrid; ++i) {
        if (!nextLine(line)) return figInvalid;
        RGridResult& g = resultGrids.emplace_back();
        const bool ok = parse([&](auto& in) {
            int32_t m = 0;
            if (!in.skip() || !in.number(g.x) || !in.number(g.y) || !in.number(g.area) ||
                !in.integer(g.interior) || !in.integer(m))
                return false;
            // Two items a cell, each at least a byte and a separator.
            if (m < 0 || m > nCell || static_cast<size_t>(m) > line.size() / 4) return false;
            g.cellCount = m;
            g.cells.resize(static_cast<size_t>(m));
            g.corners.resize(static_cast<size_t>(m));
            for (size_t j = 0; j < static_cast<size_t>(m); ++j)
                if (!index(in, nCell, g.cells[j]) || !index(in, 3, g.corners[j])) return false;
            return true;
        });
        if (!ok) return figInvalid;
    }
    resultGridCount = nGrid;

    reserveLarge(resultCells, reserveFor(nCell, bytes, 28));
    for (int32_t i = 0; i < nCell; ++i) {
        if (!nextLine(line)) return figInvalid;
        RCellResult& c = resultCells.emplace_back();
        const bool ok = parse([&](auto& in) {
            if (!in.skip()) return false;
            for (int k = 0; k < 3; ++k)
                if (!index(in, nGrid, c.node[k])) return false;
            for (int k = 0; k < 3; ++k)
                if (!optionalIndex(in, nCell, c.neighbor[k])) return false;
            for (int k = 0; k < 3; ++k)
                if (!index(in, nFace, c.face[k])) return false;
            // Region -1 marks a cell outside every outline; nothing lower exists.
            return in.skip() && in.skip() && in.number(c.area) && in.integer(c.region) &&
                   c.region >= -1;
        });
        if (!ok) return figInvalid;
        c.regionValue = c.region;
    }
    resultCellCount = nCell;

    reserveLarge(resultFaces, reserveFor(nFace, bytes, 12));
    for (int32_t i = 0; i < nFace; ++i) {
        if (!nextLine(line)) return figInvalid;
        RFaceResult& f = resultFaces.emplace_back();
        const bool ok = parse([&](auto& in) {
            return in.skip() && index(in, nGrid, f.node[0]) && index(in, nGrid, f.node[1]) &&
                   in.skip() && index(in, nCell, f.owner) && optionalIndex(in, nCell, f.neighbor);
        });
        if (!ok) return figInvalid;
    }
    resultFaceCount = nFace;

    sizeValues(cx_, static_cast<size_t>(nCell));
    sizeValues(cy_, static_cast<size_t>(nCell));
    for (int32_t i = 0; i < nCell; ++i) {
        const RCellResult& c = resultCells[static_cast<size_t>(i)];
        double sx = 0, sy = 0;
        for (int k = 0; k < 3; ++k) {
            sx += resultGrids[static_cast<size_t>(c.node[k])].x;
            sy += resultGrids[static_cast<size_t>(c.node[k])].y;
        }
        cx_[static_cast<size_t>(i)] = sx / 3.0;
        cy_[static_cast<size_t>(i)] = sy / 3.0;
    }
    return figOK;
}

int RFieldFileReader::ReadOutData() {
    if (!resultReader || !meshRead_ || recordFailed_) return outIncomplete;
    if (resultReader->endOfStream()) return outEndOfFile;
    releaseScalars();
    const auto fail = [this] {
        // A partial group list would bind names to groups that do not exist.
        releaseScalars();
        recordFailed_ = true;
        return outIncomplete;
    };

    // Time line: "time=" and the time.
    std::string_view line;
    if (!nextLine(line)) return fail();
    std::string timeLine(line);
    std::replace(timeLine.begin(), timeLine.end(), '=', ' ');
    RItems timeItems(timeLine);
    double time = 0;
    if (!timeItems.getDouble(1, time)) return fail();
    resultTime = time;

    resultMaxFlux = 0;
    RItems kindLine;
    // The groups come as the solver writes them: flow, temperature, then one
    // per user-added scalar, then the end marker.
    const int64_t groups = 2 + static_cast<int64_t>(resultUASCount);
    for (int64_t g = 0;; ++g) {
        int32_t kind = 0;
        if (!nextItems(kindLine) || !kindLine.getInt(0, kind)) return fail();
        if (kind < 0) {
            if (g != groups) return fail();
            return outOK;
        }
        const int32_t expected = g == 0 ? 0 : g == 1 ? 1 : 2;
        if (g >= groups || kind != expected) return fail();
        std::string_view name;
        if (!nextLine(name)) return fail();
        if (kind == 0) {
            if (!readFlowGroup(kindLine)) return fail();
        } else {
            if (!readScalarGroup(kind, kindLine, name)) return fail();
        }
    }
}

bool RFieldFileReader::readFlowGroup(const RItems& kindLine) {
    double block = 0;
    if (!kindLine.getDouble(3, block)) return false;
    resultBlockFlag = block;
    std::string_view line;
    double v[10];
    for (RCellResult& c : resultCells) {
        if (!nextLine(line) || !lineValues(line, 10, v, items_)) return false;
        c.p = v[0];
        c.rho = v[1];
        c.u = v[2];
        c.v = v[3];
        c.S = v[4];
        c.omega = v[5];
        c.epsilon = v[6];
        c.mu = v[7];
        c.force[0] = v[8];
        c.force[1] = v[9];
    }
    for (RFaceResult& f : resultFaces) {
        if (!nextLine(line) || !lineValues(line, 4, v, items_)) return false;
        f.uf = v[0];
        f.vf = v[1];
        f.gf = v[2];
        f.hf = v[3];
        const RGridResult& a = resultGrids[static_cast<size_t>(f.node[0])];
        const RGridResult& b = resultGrids[static_cast<size_t>(f.node[1])];
        const double flux = std::fabs((b.x - a.x) * f.hf - (b.y - a.y) * f.gf);
        if (flux > resultMaxFlux) resultMaxFlux = flux;
    }
    flowGradients();
    return true;
}

void RFieldFileReader::releaseScalars() {
    // The groups' arrays serve the next record: every entry is written again.
    for (RCellResultScalar& g : resultScalars)
        spareScalars_.push_back(std::move(g));
    resultScalars.clear();
}

bool RFieldFileReader::readScalarGroup(int kind, const RItems& kindLine, std::string_view name) {
    RCellResultScalar group;
    if (!spareScalars_.empty()) {
        group = std::move(spareScalars_.back());
        spareScalars_.pop_back();
    }
    group.attr1 = group.attr2 = 0;
    if (!kindLine.getInt(1, group.attr1) || !kindLine.getInt(2, group.attr2)) return false;
    group.name = platform::DecodeText(name, platform::TextEncoding::ANSI());
    const size_t n = static_cast<size_t>(resultCellCount);
    sizeValues(group.phi, n);
    sizeValues(group.cphi, n);
    sizeValues(group.Sphi, n);
    if (kind == 1) {
        sizeValues(group.H, n);
        sizeValues(group.Cp, n);
        group.dphidx.clear();
        group.dphidy.clear();
    } else {
        sizeValues(group.dphidx, n);
        sizeValues(group.dphidy, n);
        group.H.clear();
        group.Cp.clear();
    }
    std::string_view line;
    double v[5];
    const int count = kind == 1 ? 5 : 3;
    for (size_t i = 0; i < n; ++i) {
        if (!nextLine(line) || !lineValues(line, count, v, items_)) return false;
        group.phi[i] = v[0];
        group.cphi[i] = v[1];
        group.Sphi[i] = v[2];
        if (kind == 1) {
            group.H[i] = v[3];
            group.Cp[i] = v[4];
        }
    }
    if (kind == 2) scalarGradients(group);
    resultScalars.push_back(std::move(group));
    return true;
}

namespace {

// The point whose value stands for the far side of edge k of a cell: the
// neighbour's centroid, or at the boundary the cell's own centroid mirrored
// across the edge.
struct EdgePoints {
    double x[3], y[3];
    int32_t from[3]; // cell whose value is taken
};

} // namespace

static void edgePoints(const RFieldFileReader& m, const std::vector<double>& cx,
                       const std::vector<double>& cy, int32_t cell, EdgePoints& e) {
    const RCellResult& c = m.resultCells[static_cast<size_t>(cell)];
    const double x0 = cx[static_cast<size_t>(cell)], y0 = cy[static_cast<size_t>(cell)];
    for (int k = 0; k < 3; ++k) {
        const int32_t nb = c.neighbor[k];
        if (nb >= 0) {
            e.x[k] = cx[static_cast<size_t>(nb)];
            e.y[k] = cy[static_cast<size_t>(nb)];
            e.from[k] = nb;
            continue;
        }
        const RGridResult& a = m.resultGrids[static_cast<size_t>(c.node[(k + 1) % 3])];
        const RGridResult& b = m.resultGrids[static_cast<size_t>(c.node[(k + 2) % 3])];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        e.from[k] = cell;
        if (!(len > 0)) {
            e.x[k] = x0;
            e.y[k] = y0;
            continue;
        }
        const double nx = (b.y - a.y) / len, ny = (a.x - b.x) / len;
        const double d = (a.x - x0) * nx + (a.y - y0) * ny;
        e.x[k] = x0 + 2 * d * nx;
        e.y[k] = y0 + 2 * d * ny;
    }
}

void RFieldFileReader::flowGradients() {
    for (size_t i = 0; i < resultCells.size(); ++i) {
        RCellResult& c = resultCells[i];
        double x[3], y[3], uf[3], vf[3];
        for (int k = 0; k < 3; ++k) {
            const RFaceResult& f = resultFaces[static_cast<size_t>(c.face[k])];
            const RGridResult& a = resultGrids[static_cast<size_t>(f.node[0])];
            const RGridResult& b = resultGrids[static_cast<size_t>(f.node[1])];
            x[k] = (a.x + b.x) * 0.5;
            y[k] = (a.y + b.y) * 0.5;
            uf[k] = f.uf;
            vf[k] = f.vf;
        }
        gradient(x, y, uf, c.dudx, c.dudy);
        gradient(x, y, vf, c.dvdx, c.dvdy);
        if (c.regionValue < 999.9) {
            EdgePoints e;
            edgePoints(*this, cx_, cy_, static_cast<int32_t>(i), e);
            double p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = resultCells[static_cast<size_t>(e.from[k])].p;
            gradient(e.x, e.y, p, c.dpdx, c.dpdy);
        } else {
            c.dpdx = 0;
            c.dpdy = 0;
        }
    }
}

void RFieldFileReader::scalarGradients(RCellResultScalar& group) {
    for (size_t i = 0; i < resultCells.size(); ++i) {
        EdgePoints e;
        edgePoints(*this, cx_, cy_, static_cast<int32_t>(i), e);
        double f[3];
        for (int k = 0; k < 3; ++k)
            f[k] = group.phi[static_cast<size_t>(e.from[k])];
        gradient(e.x, e.y, f, group.dphidx[i], group.dphidy[i]);
    }
}
