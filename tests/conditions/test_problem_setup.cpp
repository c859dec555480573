// A whole problem set up only through the problem-definition dialogs (the
// drawing made as the editor makes it): the document saves, reads back equal
// and runs through the headless driver.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/BoundaryConditionDialog.h"
#include "conditions/ui/ControlDataDialog.h"
#include "conditions/ui/InitialConditionDialog.h"
#include "conditions/ui/PropertyDialog.h"
#include "conditions/ui/ScalarDialog.h"
#include "equation/ui/ExtraMemo.h"
#include "tests/mesh/domain_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Qt emits activated only when the user picks an entry, not on setCurrentIndex. The signal is
// emitted by hand so that handlers connected to it run as they would after a real choice.
void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Works for any dialog whose constructor takes a parent, the document, the accepted flag and the
// editing predicate. The caller owns the form, and the blocks below let each one go before the
// next dialog opens.
template <class Form> std::unique_ptr<Form> open(RDocument& doc, int32_t& accepted) {
    auto form = std::make_unique<Form>(nullptr, doc, accepted, [] { return true; });
    form->show();
    QApplication::processEvents();
    return form;
}

// The scalar dialog comes first because the boundary and initial-condition dialogs build their
// scalar fields from doc.uas; opened earlier, they would have none to fill in.
TEST(ProblemSetup, DialogsAloneMakeADocumentThatSavesReadsBackAndRuns) {
    RDocument doc;
    int32_t accepted = 0;
    // A channel 4 x 1: walls code 1, inflow code 2 at the left, outflow code 3.
    RTriangleMesh& m = *doc.mesh;
    const double corners[4][2] = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    const int divisions[4] = {16, 4, 16, 4};
    const int codes[4] = {1, 3, 1, 2};
    int pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = domaintest::addPoint(m, corners[i][0], corners[i][1]);
    // The modulo closes the outline: side 3 runs from point 3 back to point 0 and is the left end,
    // code 2. With 16 divisions on length 4 and 4 on length 1, every piece is 0.25 long.
    for (int i = 0; i < 4; ++i) {
        const int s = domaintest::connect(m, pts[i], pts[(i + 1) % 4], 0, 0.0, divisions[i]);
        m.segments[s].boundaryCode = codes[i];
    }

    { // One scalar, "dye", with its diffusion coefficient and source.
        auto f = open<TForm12>(doc, accepted);
        f->SpeedButton1->click();
        f->Edit1->setText("dye");
        f->memo[0]->SetText("cphi{1} = 1.0e-3");
        f->memo[1]->SetText("Sphi{1} = 0.0");
        f->Button1->click();
        ASSERT_EQ(accepted, 1);
    }
    { // Boundary codes 0..3.
        // The document starts with code 0 alone, so three clicks on New give the four panels 0 to
        // 3.
        auto f = open<TForm7>(doc, accepted);
        for (int i = 0; i < 3; ++i)
            f->SpeedButton1->click();
        ASSERT_EQ(f->bp.size(), 4u);
        RBCPanel& wall = *f->bp[1];
        choose(wall.ComboBox1, 4); // Free Slip
        choose(wall.UCB[0], 2);    // scalar flux 0: closed wall
        RBCPanel& in = *f->bp[2];
        choose(in.ComboBox1, 2);
        in.normalVelocityEdit->setText("1.0");
        choose(in.UCB[0], 1);
        in.phi0Edits[0]->setText("1.0");
        RBCPanel& out = *f->bp[3];
        choose(out.ComboBox1, 3);
        choose(out.UCB[0], 2);
        f->Button1->click();
        ASSERT_EQ(accepted, 1);
    }
    {
        auto f = open<TForm8>(doc, accepted);
        // The texts follow the order of the tabs, not that of the equation groups: "H = T" is tab
        // 3 but is stored in group 6. The two force components share one memo, a line each.
        const char* texts[] = {"rho = 1.0", "mu = 0.01",     "lambda = 0.0",
                               "H = T",     "epsilon = 1.0", "force{1} = 0.0\nforce{2} = 0.0",
                               "S = 0.0",   "q = 0.0"};
        for (int i = 0; i < 8; ++i)
            f->memo[i]->SetText(texts[i]);
        f->Button1->click();
        ASSERT_EQ(accepted, 1);
    }
    {
        auto f = open<TForm10>(doc, accepted);
        f->LabeledEdit1->setText("0.05");
        f->LabeledEdit2->setText("0.1");
        // A click toggles the box, so it is clicked only when it is not yet checked.
        if (!f->CheckBox5->isChecked()) f->CheckBox5->click();
        f->Edit1->setText("0.05");
        f->Button1->click();
        ASSERT_EQ(accepted, 1);
    }
    {
        auto f = open<TForm9>(doc, accepted);
        ASSERT_EQ(f->fluidPhiEdits.size(), 1u);
        f->fluidPhiEdits[0]->setText("0");
        f->Button1->click();
        ASSERT_EQ(accepted, 1);
    }
    EXPECT_EQ(doc.delt, 0.05);
    EXPECT_EQ(doc.tgridA, 0.05);
    ASSERT_EQ(doc.bcCount(), 4);
    EXPECT_EQ(doc.bc[2].flow.type, 2);
    EXPECT_EQ(doc.bc[2].temp.type, 1); // the inlet fixed it

    TempFolder folder;
    ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Setup.TVL", 1010101), 0);
    RDocument back;
    ASSERT_EQ(tarvo::LoadDocument(back, folder.path() + "/", "Setup.TVL"), tarvo::loadOK);
    // Comparing the written texts covers whatever the format stores without listing fields. Both
    // calls take the same number, so it cannot cause a difference.
    EXPECT_EQ(tarvo::WriteDocumentText(back, 1010101), tarvo::WriteDocumentText(doc, 1010101));
    EXPECT_EQ(back.equationList, doc.equationList);
    ASSERT_EQ(back.uasCount(), 1);
    EXPECT_EQ(back.uas[0].name, "dye");
    ASSERT_TRUE(back.bc[2].phi);
    EXPECT_EQ((*back.bc[2].phi)[0].expr[2], "1.0");

    QProcess driver;
    // The driver is expected one folder above the test program, so it must be built before this
    // test runs.
    driver.start(QCoreApplication::applicationDirPath() + "/../tarvo-run",
                 {QString::fromStdString(folder.file("Setup.TVL"))});
    // Waits up to 300000 ms, five minutes, for the solver to finish.
    ASSERT_TRUE(driver.waitForFinished(300000));
    const std::string out = driver.readAllStandardOutput().toStdString();
    EXPECT_EQ(driver.exitCode(), 0) << out << driver.readAllStandardError().toStdString();
    // The exit code alone does not tell how the run ended; this line shows that it stopped by
    // reaching its end time.
    EXPECT_NE(out.find("> Normal end (time)"), std::string::npos) << out;
}

} // namespace
