// The initial-condition dialog: stepping through, appending and deleting
// regions on working copies, captions and hidden edits, the encoding stored
// only on OK, and the picture's AND-mode colours.
#include "document/Document.h"
#include "conditions/InitialConditions.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/BoundaryConditionDialog.h"
#include "conditions/ui/InitialConditionDialog.h"
#include "solver/InitialValues.h"
#include "tests/mesh/domain_support.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace {

// The tables hold their scalar texts through shared pointers, so a plain struct copy would let an
// edit in a dialog's working copy reach the document. That is why the pointers are compared as
// well as the contents.
TEST(InitialTables, CopiesShareNothingAndDeleteStepsBack) {
    std::vector<RFLUID> fluid(2);
    fluid[1].u = "<init.txt> 3";
    fluid[1].phi = std::make_shared<std::vector<std::string>>(1, "7");
    // The second argument is the number of scalars the copy must have room for. Region 1 holds
    // {"7"} and gets {"7", "0"}, region 0 has no list and is given one, and a count of 0 leaves
    // phi null.
    const auto copy = CopyFluidTable(fluid, 2);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1].u, "<init.txt> 3");
    ASSERT_TRUE(copy[0].phi && copy[1].phi);
    EXPECT_EQ(*copy[1].phi, (std::vector<std::string>{"7", "0"}));
    EXPECT_NE(copy[1].phi.get(), fluid[1].phi.get());
    EXPECT_FALSE(CopyFluidTable(fluid, 0)[1].phi);

    std::vector<RSOLID> solid(3);
    solid[2].T = "c";
    int ix = 2;
    // The index is passed by reference and comes back on a region that still exists. Deleting
    // entry 2 of three gives 1, and emptying the table gives -1, the value for "no region shown".
    DeleteRegion(solid, ix);
    EXPECT_EQ(ix, 1);
    EXPECT_EQ(solid.size(), 2u);
    ix = 0;
    DeleteRegion(solid, ix);
    DeleteRegion(solid, ix);
    EXPECT_TRUE(solid.empty());
    EXPECT_EQ(ix, -1);
    DeleteRegion(solid, ix); // nothing left: nothing happens
    // Solid regions are captioned from 1000 upward, so 1000 is entry 0 of the solid table, while
    // fluid regions are captioned from 0.
    EXPECT_EQ(RegionCaption(1000), "Region code:1000");
    EXPECT_EQ(NewSolidRegion(1).T, "0");
}

TEST(InitialTables, SummaryShowsTheFileTheRunReads) {
    RDocument doc;
    doc.docFolder = "/home/user/Tarvo/";
    // The cases cover a relative name, which gets the document folder in front and loses its
    // blanks, an absolute name, a plain number, and a bracket that is never closed. The last three
    // come back exactly as typed.
    struct Case {
        std::string typed, shown;
    } cases[] = {
        {" < data/init.txt > 4 ", "</home/user/Tarvo/data/init.txt>4"},
        {"</abs/init.txt>2", "</abs/init.txt>2"},
        {"0.5", "0.5"},
        {"<broken", "<broken"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InitialTextForSummary(doc, c.typed), c.shown) << c.typed;
    }
    EXPECT_EQ(ResolveInitialFile(doc, "a.txt"), "/home/user/Tarvo/a.txt");
    // Without a document folder the name stays relative, with no slash put in front of it.
    doc.docFolder.clear();
    EXPECT_EQ(ResolveInitialFile(doc, "a.txt"), "a.txt");
}

// The dialog writes its result into doc and accepted, so doc is declared before form and outlives
// it. The starting value 4 differs from the 1 that OK stores.
class InitialDialog : public ::testing::Test {
protected:
    // May be called again within one test: the new form loads from the document as it then stands,
    // and the assignment destroys the previous one. Pending events are processed so that the
    // layout is settled before positions are read or the picture is grabbed.
    void open() {
        form = std::make_unique<TForm9>(nullptr, doc, accepted, [] { return true; });
        form->show();
        QApplication::processEvents();
    }
    RDocument doc;
    std::unique_ptr<TForm9> form;
    int32_t accepted = 4;
};

// A new document already has one fluid region and no solid region, so the fluid side starts with a
// caption and the solid side starts hidden.
TEST_F(InitialDialog, OneFluidRegionAndNoSolid) {
    open();
    EXPECT_EQ(form->windowTitle(), "Initial Condition");
    EXPECT_EQ(form->Label1->text(), "Region code:0");
    EXPECT_FALSE(form->SpeedButton2->isEnabled());
    EXPECT_FALSE(form->SpeedButton3->isEnabled());
    EXPECT_FALSE(form->SpeedButton4->isEnabled()); // region 0 is never deleted
    EXPECT_TRUE(form->Label2->isHidden());
    EXPECT_TRUE(form->LabeledEdit13->isHidden());
    EXPECT_FALSE(form->SpeedButton8->isEnabled());
    EXPECT_TRUE(form->ScrollBox1->isHidden()); // no scalars
    // Adds the first solid region, which brings the hidden solid caption and edit into view.
    form->SpeedButton5->click();
    EXPECT_EQ(form->Label2->text(), "Region code:1000");
    EXPECT_EQ(form->LabeledEdit13->text(), "0");
    EXPECT_TRUE(form->SpeedButton8->isEnabled());
    form->SpeedButton8->click(); // the only solid region
    EXPECT_TRUE(form->LabeledEdit13->isHidden());
    EXPECT_FALSE(form->SpeedButton8->isEnabled());
    EXPECT_EQ(form->ix2, -1);
}

TEST_F(InitialDialog, NewStepDeleteAndOk) {
    doc.initialFileEncodingType = 2;
    open();
    EXPECT_EQ(form->ComboBox1->currentIndex(), 2);
    form->LabeledEdit10->setText("0.5");
    // New stores the shown texts before it adds a region. The two clicks therefore leave "0.5" in
    // region 0 and "1" in region 1, with region 2 on display.
    form->SpeedButton1->click();
    form->LabeledEdit10->setText("1");
    form->SpeedButton1->click();
    EXPECT_EQ(form->Label1->text(), "Region code:2");
    form->LabeledEdit12->setText(" < data/init.txt > 4 ");
    form->SpeedButton2->click(); // "<" keeps what was typed for region 2
    EXPECT_EQ(form->LabeledEdit10->text(), "1");
    ASSERT_EQ(form->tfc.size(), 3u);
    // Stepping away writes the edits into the working table tfc, blanks included. Blanks are
    // dropped only in the summary text, not in what is stored.
    EXPECT_EQ(form->tfc[2].T, " < data/init.txt > 4 ");
    form->ComboBox1->setCurrentIndex(5);
    EXPECT_EQ(doc.initialFileEncodingType, 2); // only on OK
    form->Button1->click();
    EXPECT_EQ(accepted, 1);
    ASSERT_EQ(doc.fluid.size(), 3u);
    EXPECT_EQ(doc.fluid[0].u, "0.5");
    EXPECT_EQ(doc.fluid[1].u, "1");
    EXPECT_EQ(doc.fluid[2].T, " < data/init.txt > 4 "); // stored as typed
    EXPECT_EQ(doc.initialFileEncodingType, 5);

    // Deleting region 1 of three moves region 2 down.
    open();
    form->SpeedButton3->click();
    EXPECT_EQ(form->Label1->text(), "Region code:1");
    form->LabeledEdit10->setText("dropped");
    // Deleting entry 1 of three keeps the index at 1, where the former region 2 now sits. The text
    // "dropped" must go with the deleted region; storing the edits after the removal would write
    // it over the region that moved down.
    form->SpeedButton4->click();
    EXPECT_EQ(form->Label1->text(), "Region code:1");
    EXPECT_EQ(form->LabeledEdit12->text(), " < data/init.txt > 4 ");
    form->Button2->click(); // Cancel
    // The deletion touched only the working copy, so the document still has its three regions.
    EXPECT_EQ(doc.fluid.size(), 3u);
    EXPECT_EQ(doc.fluid[1].u, "1");
}

TEST_F(InitialDialog, ScalarEditsTwentySevenPixelsApart) {
    // The dialog makes one scalar edit per entry of doc.uas, so the scalars must exist before it
    // is opened.
    doc.uas.assign(2, RUAS{});
    doc.fluid[0].phi =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b"});
    open();
    ASSERT_EQ(form->fluidPhiEdits.size(), 2u);
    EXPECT_FALSE(form->ScrollBox1->isHidden());
    EXPECT_EQ(form->fluidPhiEdits[0]->EditLabel->text(), "phi{1}");
    EXPECT_EQ(form->fluidPhiEdits[1]->EditLabel->text(), "phi{2}");
    EXPECT_EQ(form->fluidPhiEdits[1]->y() - form->fluidPhiEdits[0]->y(), 27);
    EXPECT_EQ(form->fluidPhiEdits[1]->text(), "b");
    form->fluidPhiEdits[0]->setText("c");
    // The new solid region gets as many "0" texts as there are scalars, here two, although no
    // solid region existed before.
    form->SpeedButton5->click(); // a solid region with scalar texts "0"
    form->Button1->click();
    ASSERT_TRUE(doc.fluid[0].phi);
    EXPECT_EQ(*doc.fluid[0].phi, (std::vector<std::string>{"c", "b"}));
    ASSERT_EQ(doc.solid.size(), 1u);
    ASSERT_TRUE(doc.solid[0].phi);
    EXPECT_EQ(*doc.solid[0].phi, (std::vector<std::string>{"0", "0"}));
}

// Two squares of side 2 stand side by side and share the segment from b to c, which both regions
// therefore draw.
TEST_F(InitialDialog, PictureDrawsTheShownRegionRedAndASharedSegmentInTheAndOfBoth) {
    RTriangleMesh& m = *doc.mesh;
    const int a = domaintest::addPoint(m, 0, 0);
    const int b = domaintest::addPoint(m, 2, 0);
    const int c = domaintest::addPoint(m, 2, 2);
    const int d = domaintest::addPoint(m, 0, 2);
    const int e = domaintest::addPoint(m, 4, 0);
    const int f = domaintest::addPoint(m, 4, 2);
    const int left = domaintest::connect(m, d, a, 0);
    domaintest::connect(m, a, b, 0);
    const int shared = domaintest::connect(m, b, c, 0);
    domaintest::connect(m, c, d, 0);
    domaintest::connect(m, b, e, 1);
    const int right = domaintest::connect(m, e, f, 1);
    domaintest::connect(m, f, c, 1);
    ASSERT_EQ(m.outlines.size(), 2u);
    // The order in which the outlines are found is not relied on: the one that contains the
    // segment d to a is the left square and gets region 0.
    for (ROutline& o : m.outlines) // region 0 holds the left square, region 1 the right
        o.region = std::count(o.segments.begin(), o.segments.end(), left) ? 0 : 1;
    doc.fluid.resize(2);
    open();
    const QImage image = form->PaintBox1->grab().toImage();
    // Gives the pixel at the middle of a segment, away from its end points, where neighbouring
    // segments also draw.
    auto at = [&](int s) {
        const RSegment& seg = m.segments[s];
        return QPoint(form->coord->calcPX((m.points[seg.start].x + m.points[seg.end].x) / 2),
                      form->coord->calcPY((m.points[seg.start].y + m.points[seg.end].y) / 2));
    };
    // A corner pixel stands for the background, and the mask removes the alpha byte so that only
    // the colour is compared.
    const QRgb bg = image.pixel(1, 1) & 0xFFFFFF;
    EXPECT_EQ(image.pixel(at(left)) & 0xFFFFFF, bg & 0xFF0000);
    EXPECT_EQ(image.pixel(at(right)) & 0xFFFFFF, bg & 0x808080);
    // On a white background the shown region is FF0000 and the other one 808080, so the shared
    // segment becomes 800000, whichever region is drawn first.
    EXPECT_EQ(image.pixel(at(shared)) & 0xFFFFFF, bg & 0xFF0000 & 0x808080);
    // Guards the checks above: on a black background, for example, every AND would give black and
    // they would pass without proving anything.
    EXPECT_NE(bg & 0xFF0000 & 0x808080, bg & 0xFF0000); // the AND is visible
}

// An arc whose radius is below half its chord is shown as the half circle
// the editor's canvas draws, in the region's colour, not as its chord.
TEST_F(InitialDialog, ShortRadiusIsTheHalfCircleTheCanvasDraws) {
    RTriangleMesh& m = *doc.mesh;
    const int a = domaintest::addPoint(m, 0, 0);
    const int b = domaintest::addPoint(m, 4, 0);
    const int c = domaintest::addPoint(m, 4, 4);
    const int d = domaintest::addPoint(m, 0, 4);
    // Chord 4, radius 0.5: the half circle of radius 2 about (2, 0), bulging
    // left of a -> b, into the square.
    domaintest::connect(m, a, b, 0, 0.5);
    domaintest::connect(m, b, c, 0);
    domaintest::connect(m, c, d, 0);
    domaintest::connect(m, d, a, 0);
    ASSERT_EQ(m.outlines.size(), 1u);
    m.outlines[0].region = 0;
    doc.fluid.resize(1);
    open();
    const QImage image = form->PaintBox1->grab().toImage();
    const QRgb bg = image.pixel(1, 1) & 0xFFFFFF;
    // Looks at the 3 x 3 pixels around the point, since rounding to whole pixels can move a curve
    // by one.
    auto redNear = [&](double x, double y) {
        const QPoint at(form->coord->calcPX(x), form->coord->calcPY(y));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((image.pixel(at + QPoint(dx, dy)) & 0xFFFFFF) == (bg & 0xFF0000)) return true;
        return false;
    };
    // Both points lie at distance 2 from (2, 0): the top of the half circle, and the point at 45
    // degrees, about (3.41, 1.41).
    EXPECT_TRUE(redNear(2, 2));
    EXPECT_TRUE(redNear(2 + std::sqrt(2.0), std::sqrt(2.0)));
    // A point just above the middle of the chord, well inside the half circle, where nothing may
    // be drawn.
    EXPECT_FALSE(redNear(2, 0.3));
    EXPECT_TRUE(redNear(4, 2)); // a straight side as before
}

} // namespace
