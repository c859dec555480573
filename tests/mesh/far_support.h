#pragma once
// Example drawings moved away from the origin, saved as documents of their own.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "document/ScaleData.h"
#include "tests/mesh/scale_support.h"

#include <cmath>
#include <string>

namespace fartest {

// Every position of the drawing moved by (dx, dy): points, segment handles
// and the outlines' handles (the document's path centres).
inline void moveDrawing(RDocument& doc, double dx, double dy) {
    RTriangleMesh& m = *doc.mesh;
    for (RPoint& p : m.points) {
        p.x += dx;
        p.y += dy;
    }
    for (RSegment& s : m.segments) {
        s.hx += dx;
        s.hy += dy;
    }
    for (ROutline& o : m.outlines) {
        o.hx += dx;
        o.hy += dy;
    }
}

// examples/Cavity.TVL (a unit square, 20 divisions a side) scaled by `scale`
// about the origin, then moved by (dx, dy), saved as to/as and run for two
// steps only; false when loading or saving fails.
inline bool saveMovedCavity(double scale, double dx, double dy, const std::string& to,
                            const std::string& as) {
    RDocument doc;
    if (tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/", "Cavity.TVL") !=
        tarvo::loadOK)
        return false;
    scaletest::scaleDrawing(doc, scale);
    moveDrawing(doc, dx, dy);
    doc.tend = doc.tstart + 2.0 * doc.delt;
    return tarvo::SaveDocument(doc, to, as, 1010101) == 0;
}

// The drawing turned by `degrees` about the origin: points, handles and the
// outlines' handles.
inline void turnDrawing(RDocument& doc, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0, c = std::cos(a), s = std::sin(a);
    auto turn = [&](double& x, double& y) {
        const double tx = c * x - s * y;
        y = s * x + c * y;
        x = tx;
    };
    RTriangleMesh& m = *doc.mesh;
    for (RPoint& p : m.points)
        turn(p.x, p.y);
    for (RSegment& g : m.segments)
        turn(g.hx, g.hy);
    for (ROutline& o : m.outlines)
        turn(o.hx, o.hy);
}

// examples/Cavity.TVL turned by `degrees` about the origin (points, handles
// and path centres), every side's division multiplied by `times`, moved by
// (dx, dy) and meshed as `meshType`, saved as to/as for two steps only;
// false when loading or saving fails.
inline bool saveTiltedCavity(double degrees, int times, double dx, double dy, int meshType,
                             const std::string& to, const std::string& as) {
    RDocument doc;
    if (tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/", "Cavity.TVL") !=
        tarvo::loadOK)
        return false;
    turnDrawing(doc, degrees);
    for (RSegment& g : doc.mesh->segments)
        g.division *= times;
    moveDrawing(doc, dx, dy);
    doc.meshType = meshType;
    doc.tend = doc.tstart + 2.0 * doc.delt;
    return tarvo::SaveDocument(doc, to, as, 1010101) == 0;
}

// examples/Cavity.TVL squashed to a rectangle 1 across and `height` high,
// every side in `divisions`, then moved by (dx, dy), in memory: far out the
// document's digits do not carry every such drawing. False when loading
// fails.
inline bool thinCavity(RDocument& doc, double height, int divisions, double dx, double dy) {
    if (tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/", "Cavity.TVL") !=
        tarvo::loadOK)
        return false;
    RTriangleMesh& m = *doc.mesh;
    for (RPoint& p : m.points)
        p.y *= height;
    for (RSegment& g : m.segments) {
        g.hy *= height;
        g.division = divisions;
    }
    for (ROutline& o : m.outlines) {
        o.hy *= height;
        o.area *= height;
    }
    moveDrawing(doc, dx, dy);
    m.setTolerance(drawingTolerance(m));
    return true;
}

} // namespace fartest
