// The boundary-condition panel and dialog: captions, the Inlet rule, the
// defaults of new codes, OK and Cancel on the document's table, the picture.
#include "document/Document.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/BoundaryConditionDialog.h"
#include "conditions/ui/CategoryPanel.h"
#include "tests/mesh/domain_support.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QStackedWidget>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Chooses a list item as the user does: the list changes, then its handler runs.
void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

class BCDialog : public ::testing::Test {
protected:
    void SetUp() override { doc = std::make_unique<RDocument>(); }
    void open() {
        form = std::make_unique<TForm7>(nullptr, *doc, accepted, [this] { return editing; });
        form->show();
        QApplication::processEvents();
    }
    RBCPanel& panel(int i) { return *form->bp.at(i); }
    void addScalars(int n) {
        doc->uas.assign(n, RUAS{});
        for (RBC& bc : doc->bc)
            bc.phi = std::make_shared<std::vector<RBoundarySet>>(n);
    }

    std::unique_ptr<RDocument> doc;
    std::unique_ptr<TForm7> form;
    int32_t accepted = 7;
    bool editing = true;
};

TEST_F(BCDialog, FormAndFreshDocument) {
    open();
    EXPECT_EQ(form->windowTitle(), "Boundary Condition");
    EXPECT_EQ(form->size(), QSize(693, 442));
    EXPECT_EQ(form->PaintBox1->geometry(), QRect(456, 56, 233, 337));
    EXPECT_EQ(accepted, 0); // cleared when shown
    ASSERT_EQ(form->bp.size(), 1u);
    EXPECT_FALSE(form->SpeedButton2->isEnabled()); // one code: "-" off
    EXPECT_EQ(panel(0).panel->Caption(), "Code  0 : Flow[No B. C.] Temp[No B. C.]");
    EXPECT_TRUE(panel(0).panel->Collapsed());
    // Code 0: every kind list is disabled.
    EXPECT_FALSE(panel(0).ComboBox1->isEnabled());
    EXPECT_FALSE(panel(0).ComboBox2->isEnabled());
    EXPECT_TRUE(form->Button1->isEnabled());
}

TEST_F(BCDialog, PanelCaptionHeightAndInletRule) {
    addScalars(2);
    doc->bc.resize(2);
    doc->bc[1].phi = std::make_shared<std::vector<RBoundarySet>>(2);
    open();
    RBCPanel& p = panel(1);
    EXPECT_EQ(p.panel->PanelHeight(), 397);
    EXPECT_EQ(p.scalarBoxes[1]->title(), "User Added Scalar field phi{2}");
    EXPECT_EQ(p.panel->Caption(),
              "Code  1 : Flow[No B. C.] Temp[No B. C.] phi1[No B. C.] phi2[No B. C.]");
    EXPECT_TRUE(p.ComboBox1->isEnabled());
    EXPECT_TRUE(p.UCB[0]->isEnabled());
    // Nothing shown for "No B. C.".
    EXPECT_TRUE(p.normalVelocityEdit->isHidden());
    EXPECT_TRUE(p.normalVelocityEdit->EditLabel->isHidden());
    EXPECT_TRUE(p.t0Edit->isHidden());

    choose(p.ComboBox1, 2); // Inlet
    EXPECT_FALSE(p.normalVelocityEdit->isHidden());
    EXPECT_FALSE(p.parallelVelocityEdit->isHidden());
    EXPECT_TRUE(p.pressureEdit->isHidden());
    EXPECT_EQ(p.ComboBox2->currentIndex(), 1);
    EXPECT_FALSE(p.ComboBox2->isEnabled());
    EXPECT_FALSE(p.t0Edit->isHidden());
    EXPECT_TRUE(p.alphaEdit->isHidden());
    EXPECT_TRUE(p.fluxLabel->isHidden());
    EXPECT_EQ(p.panel->Caption(),
              "Code  1 : Flow[Inlet] Temp[Fixed] phi1[No B. C.] phi2[No B. C.]");

    choose(p.ComboBox1, 3); // Outlet: temperature enabled again, still Fixed
    EXPECT_TRUE(p.ComboBox2->isEnabled());
    EXPECT_EQ(p.ComboBox2->currentIndex(), 1);
    EXPECT_FALSE(p.pressureEdit->isHidden());
    EXPECT_TRUE(p.normalVelocityEdit->isHidden());

    choose(p.ComboBox2, 2); // Flux shows everything and the formula
    EXPECT_FALSE(p.alphaEdit->isHidden());
    EXPECT_FALSE(p.betaEdit->isHidden());
    EXPECT_FALSE(p.fluxLabel->isHidden());
    EXPECT_EQ(p.fluxLabel->text(), "Flux = alpha * (T0-T) + beta [W/m2]");
    choose(p.UCB[1], 1);
    EXPECT_FALSE(p.phi0Edits[1]->isHidden());
    EXPECT_TRUE(p.scalarAlphaEdits[1]->isHidden());
    EXPECT_TRUE(p.phi0Edits[0]->isHidden());
    EXPECT_EQ(p.panel->Caption(), "Code  1 : Flow[Outlet] Temp[Flux] phi1[No B. C.] phi2[Fixed]");
}

TEST_F(BCDialog, PlusMinusAndOkReplaceTheTable) {
    addScalars(1);
    doc->bc[0].flow.type = 3; // code 0 keeps its kinds: its lists are disabled
    doc->bc[0].flow.expr[5] = "101325";
    (*doc->bc[0].phi)[0].type = 2;
    const auto oldPhi = doc->bc[0].phi;
    open();
    form->SpeedButton1->click();
    ASSERT_EQ(form->bp.size(), 2u);
    EXPECT_TRUE(form->SpeedButton2->isEnabled());
    EXPECT_EQ(panel(1).panel->Caption(), "Code  1 : Flow[No B. C.] Temp[No B. C.] phi1[No B. C.]");
    form->SpeedButton1->click();
    form->SpeedButton2->click(); // removes only the last
    ASSERT_EQ(form->bp.size(), 2u);
    // Texts are stored trimmed, hidden ones too.
    panel(1).parallelVelocityEdit->setText("  0.25 ");
    form->Button1->click();
    EXPECT_EQ(accepted, 1);
    ASSERT_EQ(doc->bc.size(), 2u);
    EXPECT_EQ(doc->bc[0].flow.type, 3);
    EXPECT_EQ(doc->bc[0].flow.expr[5], "101325");
    ASSERT_TRUE(doc->bc[0].phi);
    EXPECT_EQ((*doc->bc[0].phi)[0].type, 2);
    EXPECT_NE(doc->bc[0].phi.get(), oldPhi.get()); // a new array, not the old one
    const RBC& fresh = doc->bc[1];
    EXPECT_EQ(fresh.flow.type, 0);
    EXPECT_EQ(fresh.flow.expr[0], "1");
    EXPECT_EQ(fresh.flow.expr[1], "0.25");
    EXPECT_EQ(fresh.temp.type, 0);
    ASSERT_TRUE(fresh.phi);
    ASSERT_EQ(fresh.phi->size(), 1u);
    EXPECT_EQ((*fresh.phi)[0].type, 0);
    for (int i = 0; i < 10; ++i) {
        if (i != 0 && i != 1) {
            EXPECT_EQ(fresh.flow.expr[i], "0") << i;
        }
        EXPECT_EQ(fresh.temp.expr[i], "0") << i;
        EXPECT_EQ((*fresh.phi)[0].expr[i], "0") << i;
    }
}

TEST_F(BCDialog, CancelLeavesTheTableAndItsScalarArraysUntouched) {
    addScalars(1);
    doc->bc.resize(2);
    doc->bc[1].flow.type = 2;
    doc->bc[1].flow.expr[0] = "u_in";
    doc->bc[1].phi = std::make_shared<std::vector<RBoundarySet>>(1);
    (*doc->bc[1].phi)[0].expr[2] = "c_in";
    const auto phi = doc->bc[1].phi;
    open();
    EXPECT_EQ(panel(1).normalVelocityEdit->text(), "u_in");
    EXPECT_EQ(panel(1).phi0Edits[0]->text(), "c_in");
    panel(1).normalVelocityEdit->setText("9");
    panel(1).phi0Edits[0]->setText("8");
    choose(panel(1).ComboBox1, 4);
    form->SpeedButton1->click();
    form->Button2->click();
    EXPECT_EQ(accepted, 0);
    ASSERT_EQ(doc->bc.size(), 2u);
    EXPECT_EQ(doc->bc[1].flow.type, 2);
    EXPECT_EQ(doc->bc[1].flow.expr[0], "u_in");
    EXPECT_EQ(doc->bc[1].phi.get(), phi.get());
    EXPECT_EQ((*phi)[0].expr[2], "c_in");
}

TEST_F(BCDialog, WithoutScalarsNoCodeGetsAScalarArray) {
    doc->bc.resize(3);
    open();
    form->Button1->click();
    ASSERT_EQ(doc->bc.size(), 3u);
    for (const RBC& bc : doc->bc)
        EXPECT_FALSE(bc.phi);
}

TEST_F(BCDialog, OkOnlyWhileTheEditingCardShows) {
    editing = false;
    open();
    EXPECT_FALSE(form->Button1->isEnabled());
    form->Button1Click(); // even a direct call stores nothing
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(doc->bc.size(), 1u);
}

TEST_F(BCDialog, PictureColoursSegmentsByTheirPanels) {
    RTriangleMesh& m = *doc->mesh;
    const int a = domaintest::addPoint(m, 0, 0);
    const int b = domaintest::addPoint(m, 4, 0);
    const int c = domaintest::addPoint(m, 4, 6);
    const int d = domaintest::addPoint(m, 0, 6);
    const int s0 = domaintest::connect(m, a, b);
    const int s1 = domaintest::connect(m, b, c);
    const int s2 = domaintest::connect(m, c, d);
    // An arc whose radius is below half its chord: drawn as the half circle
    // over its chord, bulging left of d -> a, as the editor's canvas draws it.
    const int s3 = domaintest::connect(m, d, a, 0, 1.0);
    m.segments[s0].boundaryCode = 0;
    m.segments[s1].boundaryCode = 1;
    m.segments[s2].boundaryCode = 2;
    m.segments[s3].boundaryCode = 1;
    doc->bc.resize(2);
    open();

    auto colourAt = [&](int s) {
        const RSegment& seg = m.segments[s];
        double x = (m.points[seg.start].x + m.points[seg.end].x) / 2;
        double y = (m.points[seg.start].y + m.points[seg.end].y) / 2;
        if (s == s3) { // the top of the half circle from (0, 6) to (0, 0)
            x = 3;
            y = 3;
        }
        const QImage image = form->PaintBox1->grab().toImage();
        const QPoint at(form->coord->calcPX(x), form->coord->calcPY(y));
        return image.pixelColor(at).rgb() & 0xFFFFFF;
    };
    const QRgb lime = 0x00FF00, red = 0xFF0000, grey = 0x808080;
    EXPECT_EQ(colourAt(s0), lime);
    EXPECT_EQ(colourAt(s1), lime);
    EXPECT_EQ(colourAt(s2), grey); // code 2 has no panel
    EXPECT_EQ(colourAt(s3), lime);

    panel(1).panel->SetCollapsed(false);
    EXPECT_EQ(colourAt(s1), red);
    EXPECT_EQ(colourAt(s3), red);
    EXPECT_EQ(colourAt(s0), lime);
    form->SpeedButton1->click(); // code 2 now has a (collapsed) panel
    EXPECT_EQ(colourAt(s2), lime);
    form->SpeedButton2->click();
    EXPECT_EQ(colourAt(s2), grey);
    panel(1).panel->SetCollapsed(true);
    EXPECT_EQ(colourAt(s1), lime);
}

TEST_F(BCDialog, ArcsAreDrawnOnTheirBulgingSide) {
    RTriangleMesh& m = *doc->mesh;
    const int a = domaintest::addPoint(m, 0, 0);
    const int b = domaintest::addPoint(m, 4, 0);
    const int c = domaintest::addPoint(m, 4, 4);
    const int d = domaintest::addPoint(m, 0, 4);
    // Half circles of radius 2, both bulging up: a positive radius bulges to
    // the left of a -> b, a negative one to the right of c -> d. Drawn the
    // wrong way round, each would pass the other half of its circle instead.
    const int bottom = domaintest::connect(m, a, b, 0, 2.0);
    domaintest::connect(m, b, c);
    const int top = domaintest::connect(m, c, d, 0, -2.0);
    domaintest::connect(m, d, a);
    open();
    const QImage image = form->PaintBox1->grab().toImage();
    auto limeNear = [&](int s) {
        const QPoint at(form->coord->calcPX(m.segments[s].hx),
                        form->coord->calcPY(m.segments[s].hy));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((image.pixelColor(at + QPoint(dx, dy)).rgb() & 0xFFFFFF) == 0x00FF00)
                    return true;
        return false;
    };
    EXPECT_TRUE(limeNear(bottom));
    EXPECT_TRUE(limeNear(top));
}

// The canvas draws an arc whose radius is below half its chord as the half
// circle over the chord; the picture here shows the same shape, not the chord.
TEST_F(BCDialog, ShortRadiusIsTheHalfCircleTheCanvasDraws) {
    RTriangleMesh& m = *doc->mesh;
    const int a = domaintest::addPoint(m, 0, 0);
    const int b = domaintest::addPoint(m, 4, 0);
    const int c = domaintest::addPoint(m, 4, 4);
    const int d = domaintest::addPoint(m, 0, 4);
    // Chord 4, radius 1 and -1: half circles of radius 2 about (2, 0) and
    // (2, 4), the first bulging left of a -> b, the second right of c -> d:
    // both up.
    domaintest::connect(m, a, b, 0, 1.0);
    domaintest::connect(m, b, c);
    domaintest::connect(m, c, d, 0, -1.0);
    domaintest::connect(m, d, a);
    open();
    const QImage image = form->PaintBox1->grab().toImage();
    auto limeNear = [&](double x, double y) {
        const QPoint at(form->coord->calcPX(x), form->coord->calcPY(y));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((image.pixelColor(at + QPoint(dx, dy)).rgb() & 0xFFFFFF) == 0x00FF00)
                    return true;
        return false;
    };
    // On the half circles, not on their chords.
    EXPECT_TRUE(limeNear(2, 2));
    EXPECT_TRUE(limeNear(2 - std::sqrt(2.0), std::sqrt(2.0)));
    EXPECT_FALSE(limeNear(2, 0));
    EXPECT_FALSE(limeNear(1, 0));
    EXPECT_TRUE(limeNear(2 + std::sqrt(2.0), 4 + std::sqrt(2.0)));
    EXPECT_FALSE(limeNear(3, 4));
}

} // namespace

// ---- through the main window's command

#include "app/ui/TarvoMain.h"
#include "tests/app/temp_home_support.h"

#include <QTimer>

namespace {

class BCCommand : public TempHomeTest {
protected:
    BCCommand() : TempHomeTest("/tmp/tarvo-bc") {}
};

// Runs `act` on the boundary-condition dialog once its modal loop runs.
void onForm7(std::function<void(TForm7*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<TForm7*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

TEST_F(BCCommand, MenuCommandOpensTheDialogAndOkMarksTheDocument) {
    auto w = std::make_unique<TTarvoMain>();
    ASSERT_TRUE(w->showBoundaryConditionDialog) << "installed with the program's subsystems";
    w->doc.modified = false;
    onForm7([](TForm7* form) {
        EXPECT_EQ(Form7, form);
        form->Button2->click();
    });
    w->DefineBoundaryCondition1Click();
    EXPECT_FALSE(w->doc.modified);
    EXPECT_EQ(Form7, nullptr);
    EXPECT_EQ(w->doc.bc.size(), 1u);

    onForm7([](TForm7* form) {
        form->SpeedButton1->click();
        form->Button1->click();
    });
    w->DefineBoundaryCondition1Click();
    EXPECT_TRUE(w->doc.modified);
    EXPECT_EQ(w->StatusBar1.Text(0), "Changed");
    EXPECT_EQ(w->doc.bc.size(), 2u);
    EXPECT_EQ(w->doc.bc[1].flow.expr[0], "1");

    // With the run monitor on display OK is off: the dialog can only be cancelled.
    w->CardPanel1->setCurrentIndex(1);
    bool okEnabled = true;
    onForm7([&okEnabled](TForm7* form) {
        okEnabled = form->Button1->isEnabled();
        form->Button2->click();
    });
    w->DefineBoundaryCondition1Click();
    EXPECT_FALSE(okEnabled);
    w->CardPanel1->setCurrentIndex(0);
}

} // namespace
