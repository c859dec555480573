// A half circle over a chord whose end points hold digits the document does
// not store: an edit leaves its handle where Save writes it and Open reads it
// back, so that the saved drawing opens again as the drawing edited.
#include "document/DocumentFrame.h"
#include "document/DocumentIO.h"
#include "editor/EditCommands.h"
#include "editor/PropertyList.h"
#include "editor/Selection.h"
#include "mesh/Coord.h"
#include "tests/editor/editor_fixtures_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace edtest;

namespace {

constexpr int kVersion = 1010101;

} // namespace

// The chord (12, -1e200)-(7.07e150, -1e200 +- one last digit) is stored
// horizontal, its last digit lost: the half circle's midpoint is then half
// the chord above or below it, lost in -1e200's digits, so hx is the chord's
// midpoint. Worked from the unstored digit, the chord stands nearly upright
// and hx lay half an ending digit of 1e200 (about 8.5e183) off.
TEST(HalfCircleReadBack, RadiusEditOverAnUnstoredDigitReopensAsEdited) {
    for (double toward : {0.0, -HUGE_VAL}) {
        for (const char* radius : {"-27.5", "27.5"}) {
            SCOPED_TRACE(std::string(radius) + (toward == 0.0 ? " up" : " down"));
            RDocument doc;
            doc.NewDomainModel();
            RTriangleMesh& m = *doc.mesh;
            const int a = addPoint(m, 12, -1e200);
            const int b = addPoint(m, 7.069869532e150, std::nextafter(-1e200, toward));
            join(m, a, b, 0, 0);
            m.segments[0].selected = true;
            editor::RebuildSelection(m);
            editor::RRollbackSnapshot snapshot;
            editor::PropertyApply(m, snapshot, "radius", radius);
            RCoord coord{640, 480};
            editor::EditDoneModel(doc, coord);
            ASSERT_EQ(m.segments[0].radius, std::stod(radius));

            const std::string text = tarvo::WriteDocumentText(doc, kVersion);
            RDocument back;
            ASSERT_EQ(tarvo::ReadDocumentText(back, text), 0) << tarvo::LastLoadErrorText();
            const RSegment& s = m.segments[0];
            const RSegment& t = back.mesh->segments[0];
            EXPECT_EQ(tarvo::Real23(s.hx), tarvo::Real23(t.hx));
            EXPECT_EQ(tarvo::Real23(s.hy), tarvo::Real23(t.hy));
            // The stored chord is horizontal: its half circle's midpoint
            // lies above its own midpoint, within the digits of 1e200.
            EXPECT_NEAR(t.hx, (12 + 7.069869532e150) / 2, 1e136);
            EXPECT_EQ(tarvo::WriteDocumentText(back, kVersion), text);
        }
    }
}
