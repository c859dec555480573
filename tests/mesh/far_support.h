#pragma once
// Example drawings moved away from the origin, saved as documents of their own.
#include "document/Document.h"
#include "document/DocumentIO.h"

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
    RTriangleMesh& m = *doc.mesh;
    for (RPoint& p : m.points) {
        p.x *= scale;
        p.y *= scale;
    }
    for (RSegment& s : m.segments) {
        s.hx *= scale;
        s.hy *= scale;
    }
    for (ROutline& o : m.outlines) {
        o.hx *= scale;
        o.hy *= scale;
        o.area *= scale * scale;
    }
    moveDrawing(doc, dx, dy);
    doc.tend = doc.tstart + 2.0 * doc.delt;
    return tarvo::SaveDocument(doc, to, as, 1010101) == 0;
}

} // namespace fartest
