// Save refuses a label that a line of the document cannot hold (a line
// break, only in a hand-made file, reaching an integral table's raw name
// line) naming the label and the segment or outline the user renames it on,
// where it is drawn.
#include "document/DocumentIO.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvo;

namespace {

constexpr int32_t kVersion = 1010101;
const std::string kBreaks = " holds a line break, which a line of the document cannot hold";

// Two segments, the second from (2, 0) to (2, 3) labelled `label`, closing
// no outline; one outline labelled `region` whose mark is at (1.5, -0.25);
// a mesh of one cell and integral tables keyed by `names1` and `names2`.
void meshedDocument(RDocument& doc, const std::string& label, const std::string& region,
                    const std::vector<std::string>& names1,
                    const std::vector<std::string>& names2) {
    RTriangleMesh& m = *doc.mesh;
    const double xy[3][2] = {{0, 0}, {2, 0}, {2, 3}};
    for (const auto& p : xy) {
        RPoint pt;
        pt.x = p[0];
        pt.y = p[1];
        m.points.push_back(pt);
    }
    for (int s = 0; s < 2; ++s) {
        RSegment seg;
        seg.start = s;
        seg.end = s + 1;
        seg.hx = (xy[s][0] + xy[s + 1][0]) / 2;
        seg.hy = (xy[s][1] + xy[s + 1][1]) / 2;
        seg.division = 4;
        seg.label = s == 1 ? label : "first";
        m.points[s].segments.push_back(s);
        m.points[s + 1].segments.push_back(s);
        m.segments.push_back(seg);
    }
    ROutline o;
    o.hx = 1.5;
    o.hy = -0.25;
    o.segments = {0, 1};
    o.label = region;
    m.outlines.push_back(o);
    for (const auto& p : xy) {
        RGridPoint g;
        g.x = p[0];
        g.y = p[1];
        m.gridPoints.push_back(g);
    }
    RCellTriangle c;
    for (int k = 0; k < 3; ++k) {
        c.vertex[k] = k;
        c.opposite[k] = -1;
        c.neighbor[k] = -1;
        c.boundary[k] = -1;
    }
    c.keyEdge = -1;
    m.cells.push_back(c);
    m.state = 2;
    for (const std::string& n : names1)
        doc.integTable1().push_back(RIntegral{n, {0, -1}});
    for (const std::string& n : names2)
        doc.integTable2().push_back(RIntegral{n, {0, 1, 2}});
}

TEST(DocumentSaveLabels, RefusalNamesTheLabelAndWhereItIsDrawn) {
    const std::string longLabel = std::string(59, 'a') + "\xC3\xBC" + "\n" + std::string(30, 'b');
    struct Case {
        const char* name;
        std::string label, region;
        std::vector<std::string> names1, names2;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"segment label",
         "in\nlet",
         "",
         {"first", "in\nlet"},
         {},
         "the label \"in\nlet\" of segment 1 from (2, 0) to (2, 3)"},
        {"matched regardless of case, shown as the table spells it",
         "in\rlet",
         "",
         {"IN\rLET"},
         {},
         "the label \"IN\rLET\" of segment 1 from (2, 0) to (2, 3)"},
        {"a long label, cut after a whole character",
         longLabel,
         "",
         {longLabel},
         {},
         "the label \"" + std::string(59, 'a') + "...\" of segment 1 from (2, 0) to (2, 3)"},
        {"region label",
         "",
         "cav\r\nity",
         {},
         {"cav\r\nity"},
         "the label \"cav\r\nity\" of outline 0 at (1.5, -0.25)"},
        {"a name no label carries", "", "", {"gone\nnow"}, {}, "the name of $INTEGRAL1 entry 0"},
    };
    TempFolder folder;
    const std::string dir = folder.path() + "/";
    const std::string old = "old bytes\r\n";
    writeBytes(dir + "t.TVL", old);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        meshedDocument(doc, c.label, c.region, c.names1, c.names2);
        std::string why;
        SaveOptions options;
        options.reason = &why;
        EXPECT_EQ(SaveDocument(doc, dir, "t.TVL", kVersion, options), saveWriteError);
        EXPECT_EQ(why, c.why + kBreaks);
        EXPECT_EQ(readBytes(dir + "t.TVL"), old);
    }
}

} // namespace
