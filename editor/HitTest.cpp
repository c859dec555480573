/*
 * Turns a mouse release, given in pixels, into selected flags on points, segments and outlines.
 * SelectRelease decides between band and click: a band goes to findObjectInRange, which sets the
 * flags itself, while a click asks findObject for one kind and index and then sets that flag. Both
 * paths project world positions through RCoord and compare pixels, so the reach of a hit is the
 * same at every zoom. RebuildSelection is not called here.
 */
#include "editor/HitTest.h"

#include "editor/SegmentPicture.h"

#include <cstdlib>

namespace editor {

namespace {
bool near(const RCoord& c, double x, double y, int X, int Y) {
    // Compare in wide integers: a pixel far off screen must not overflow.
    const long long dx = static_cast<long long>(c.calcPX(x)) - X;
    const long long dy = static_cast<long long>(c.calcPY(y)) - Y;
    return std::llabs(dx) <= 5 && std::llabs(dy) <= 5;
}
} // namespace

void findObject(const RTriangleMesh& mesh, const RCoord& coord, bool meshView, int X, int Y,
                int& kind, int& index) {
    kind = hitNothing;
    if (meshView) return;
    // The loops have no break because a later hit must overwrite an earlier one; that is how a
    // point under a handle stays pickable.
    for (size_t k = 0; k < mesh.outlines.size(); ++k)
        if (near(coord, mesh.outlines[k].hx, mesh.outlines[k].hy, X, Y)) {
            kind = hitOutline;
            index = static_cast<int>(k);
        }
    for (size_t s = 0; s < mesh.segments.size(); ++s) {
        double hx, hy;
        // The spot comes from HandleSpot, not from the stored hx and hy. findObjectInRange does
        // the same, so click and band agree on where a segment is picked.
        HandleSpot(mesh, static_cast<int>(s), hx, hy);
        if (near(coord, hx, hy, X, Y)) {
            kind = hitSegment;
            index = static_cast<int>(s);
        }
    }
    for (size_t p = 0; p < mesh.points.size(); ++p)
        if (near(coord, mesh.points[p].x, mesh.points[p].y, X, Y)) {
            kind = hitPoint;
            index = static_cast<int>(p);
        }
}

bool InBand(int x0, int y0, int x1, int y1, int px, int py) {
    // Each pair runs from the first corner to the point and from the point to the second, so the
    // signs agree only in between, whichever corner is larger. With x0 = 10 and x1 = 4, px = 6
    // gives -4 and -2, inside; px = 12 gives 2 and -8, outside.
    const long long ax = static_cast<long long>(px) - x0, bx = static_cast<long long>(x1) - px;
    const long long ay = static_cast<long long>(py) - y0, by = static_cast<long long>(y1) - py;
    // Signs only: the products of two such differences could overflow.
    auto sameSide = [](long long a, long long b) {
        return a == 0 || b == 0 || ((a > 0) == (b > 0));
    };
    return sameSide(ax, bx) && sameSide(ay, by);
}

void findObjectInRange(RTriangleMesh& mesh, const RCoord& coord, bool meshView, int x0, int y0,
                       int x1, int y1, bool shift) {
    if (meshView) return;
    auto in = [&](double x, double y) {
        return InBand(x0, y0, x1, y1, coord.calcPX(x), coord.calcPY(y));
    };
    for (RPoint& p : mesh.points)
        if (in(p.x, p.y)) p.selected = shift ? !p.selected : true;
    for (size_t k = 0; k < mesh.segments.size(); ++k) {
        double hx, hy;
        HandleSpot(mesh, static_cast<int>(k), hx, hy);
        RSegment& s = mesh.segments[k];
        if (in(hx, hy)) s.selected = shift ? !s.selected : true;
    }
    for (ROutline& o : mesh.outlines)
        if (in(o.hx, o.hy)) o.selected = shift ? !o.selected : true;
}

bool IsBandDrag(int x0, int y0, int x1, int y1) {
    // Both axes must pass, so a drag of 40 by 6 pixels is handled as a click at the release
    // position.
    return std::llabs(static_cast<long long>(x1) - x0) > 6 &&
           std::llabs(static_cast<long long>(y1) - y0) > 6;
}

void SelectRelease(RTriangleMesh& mesh, const RCoord& coord, bool meshView, bool dragging, int x0,
                   int y0, int X, int Y, bool shift) {
    if (dragging && IsBandDrag(x0, y0, X, Y)) {
        if (!shift) mesh.deselect(7);
        findObjectInRange(mesh, coord, meshView, x0, y0, X, Y, shift);
        return;
    }
    int kind = hitNothing, index = -1;
    findObject(mesh, coord, meshView, X, Y, kind, index);
    // This must come before apply, or it could undo the flag just set. A click that hits nothing
    // still deselects unless Shift is held.
    if (!shift) mesh.deselect(7);
    auto apply = [shift](bool& flag) { flag = shift ? !flag : true; };
    switch (kind) {
    case hitPoint:
        apply(mesh.points[index].selected);
        break;
    case hitSegment:
        apply(mesh.segments[index].selected);
        break;
    case hitOutline:
        apply(mesh.outlines[index].selected);
        break;
    default:
        break;
    }
}

} // namespace editor
