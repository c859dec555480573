/*
 * Runs two mesh generators on separate copies of one drawing and names, as text, the first place
 * where their results part, or returns an empty string when they agree. compare drives both
 * through the same steps: path check, mesh type and angle, generation. It settles the fail
 * message, the cell order and the refused splits before it hands the meshes and integral tables to
 * difference, which goes through grid points, cells and tables in that order.
 */
#pragma once
// Both generators on one drawing, compared bit for bit.
#include "OracleDelaunay.h"
#include "mesh/DelaunayKernel.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace oraclecheck {

// Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the same bits count as
// equal.
inline bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// First difference between two generated meshes and their tables, or "".
inline std::string difference(const RTriangleMesh& a, const RTriangleMesh& b,
                              const std::vector<RIntegral>& a1, const std::vector<RIntegral>& b1,
                              const std::vector<RIntegral>& a2, const std::vector<RIntegral>& b2) {
    std::ostringstream o;
    // Sizes are compared before contents, since the loop below indexes both meshes by the length
    // of the first.
    if (a.gridPoints.size() != b.gridPoints.size()) {
        o << "grid points " << a.gridPoints.size() << " vs " << b.gridPoints.size();
        return o.str();
    }
    for (size_t i = 0; i < a.gridPoints.size(); ++i) {
        const RGridPoint& p = a.gridPoints[i];
        const RGridPoint& q = b.gridPoints[i];
        if (!sameBits(p.x, q.x) || !sameBits(p.y, q.y) || !sameBits(p.nx, q.nx) ||
            !sameBits(p.ny, q.ny) || !sameBits(p.size, q.size) || p.code != q.code ||
            p.drawnPoint != q.drawnPoint || p.kind != q.kind || p.links != q.links ||
            p.flag != q.flag) {
            o << "grid point " << i;
            return o.str();
        }
    }
    if (a.cells.size() != b.cells.size()) {
        o << "cells " << a.cells.size() << " vs " << b.cells.size();
        return o.str();
    }
    for (size_t i = 0; i < a.cells.size(); ++i) {
        const RCellTriangle& c = a.cells[i];
        const RCellTriangle& d = b.cells[i];
        bool same = sameBits(c.quality, d.quality) && c.keyEdge == d.keyEdge &&
                    c.aux1 == d.aux1 && c.aux2 == d.aux2;
        for (int k = 0; k < 3; ++k)
            same = same && c.vertex[k] == d.vertex[k] && c.neighbor[k] == d.neighbor[k] &&
                   c.opposite[k] == d.opposite[k] && c.boundary[k] == d.boundary[k];
        if (!same) {
            o << "cell " << i;
            return o.str();
        }
    }
    // The name and the list of each row have to match in the same position, so equal rows in
    // another order are a difference too.
    auto tables = [&](const std::vector<RIntegral>& x, const std::vector<RIntegral>& y,
                      const char* name) {
        if (x.size() != y.size()) return std::string(name) + " rows";
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].name != y[i].name || x[i].list != y[i].list)
                return std::string(name) + " row " + std::to_string(i);
        return std::string();
    };
    std::string t = tables(a1, b1, "segment table");
    if (t.empty()) t = tables(a2, b2, "region table");
    return t;
}

// Generates the drawing with both generators; returns the first difference.
inline std::string compare(const RTriangleMesh& drawing, int meshType, double meshAngle = 0.0,
                           size_t* cells = nullptr, int* refused = nullptr) {
    RTriangleMesh fast = drawing;
    RTriangleMesh slow = drawing;
    RDelaunayKernel g(&fast);
    meshoracle::RDelaunay o(&slow);
    // The numbers of faults are compared, not just pass or fail. When both checks find the same
    // nonzero number, the generators count as agreeing and nothing is meshed; cells and refused
    // then stay as the caller set them.
    const int f1 = g.CheckPath();
    const int f2 = o.CheckPath();
    if (f1 != f2) return "path check";
    if (f1 != 0) return "";
    g.meshType = o.meshType = meshType;
    g.meshAngle = o.meshAngle = meshAngle;
    g.generate();
    o.generate();
    if (g.failMessage != o.failMessage) return "fail message '" + g.failMessage + "'";
    if (g.cellOrder != o.cellOrder) return "cell order";
    if (g.refusedSplits != o.refusedSplits) return "refused splits";
    if (cells) *cells = fast.cells.size();
    if (refused) *refused = g.refusedSplits;
    return difference(fast, slow, g.integTable1, o.integTable1, g.integTable2, o.integTable2);
}

} // namespace oraclecheck
