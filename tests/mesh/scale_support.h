#pragma once
// Example drawings scaled by a factor about the origin, in memory or saved
// as a document of their own.
#include "document/Document.h"
#include "document/DocumentIO.h"

#include <string>

namespace scaletest {

inline std::string examplesFolder() {
    return std::string(TARVO_SOURCE_DIR) + "/examples/";
}

// Every length of the drawing times s: points, handles, radii, the
// outlines' handles and areas, and the standard element length.
inline void scaleDrawing(RDocument& doc, double s) {
    RTriangleMesh& m = *doc.mesh;
    for (RPoint& p : m.points) {
        p.x *= s;
        p.y *= s;
    }
    for (RSegment& g : m.segments) {
        g.hx *= s;
        g.hy *= s;
        g.radius *= s;
    }
    for (ROutline& o : m.outlines) {
        o.hx *= s;
        o.hy *= s;
        o.area *= s * s;
    }
    doc.delp *= s;
}

// folder/name scaled by s, saved as to/as; false when either fails. Loading
// makes the current folder the example's; the caller passes absolute paths.
inline bool saveScaled(const std::string& folder, const std::string& name, double s,
                       const std::string& to, const std::string& as,
                       void (*change)(RDocument&) = nullptr) {
    RDocument doc;
    if (tarvo::LoadDocument(doc, folder, name) != tarvo::loadOK) return false;
    scaleDrawing(doc, s);
    if (change) change(doc);
    return tarvo::SaveDocument(doc, to, as, 1010101) == 0;
}

} // namespace scaletest
