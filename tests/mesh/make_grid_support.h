#pragma once
// A document meshed as "make grid" and tarvo-run mesh it: the path check,
// then the generation at the document's mesh type and angle.
#include "document/Document.h"
#include "mesh/Delaunay.h"

#include <exception>
#include <string>

namespace meshtest {

struct Made {
    bool ok = false;
    std::string fail; // the refusal in words, or "path check"
};

inline Made meshDocument(RDocument& doc) {
    Made out;
    RDelaunay& g = *doc.delaunay;
    if (g.CheckPath() != 0) {
        out.fail = "path check";
        return out;
    }
    g.clearCancel();
    try {
        out.ok = g.generate({doc.meshType, doc.meshAngle});
        out.fail = g.failMessage();
    } catch (const std::exception& e) {
        out.ok = false;
        out.fail = e.what();
    }
    return out;
}

} // namespace meshtest
