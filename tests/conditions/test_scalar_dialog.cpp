// The user-added-scalar dialog: New/Delete/</> on a working copy that
// carries each scalar's boundary sets and region texts, the visibility
// rules, and OK rebuilding every per-scalar array at once.
#include "document/Document.h"
#include "conditions/ScalarSet.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/BoundaryConditionDialog.h"
#include "conditions/ui/ScalarDialog.h"
#include "equation/ui/ExtraMemo.h"
#include "equation/ui/ReservedNameWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/Prompt.h"

#include <memory>

namespace {

// Three boundary codes, one solid region and the default fluid region give a new scalar several
// places it has to reach. Groups 8 and 9 are the scalar equations, and accepted starts at 9 so
// that its reset to 0 on opening can be seen.
class ScalarDialog : public ::testing::Test {
protected:
    void SetUp() override {
        doc.bc.resize(3);
        doc.solid.resize(1);
        doc.equationList[8] = {"c = 1"};
        doc.equationList[9] = {"s = 0"};
    }
    void open() {
        form = std::make_unique<TForm12>(nullptr, doc, accepted, [] { return true; });
        form->show();
        QApplication::processEvents();
    }
    RDocument doc;
    std::unique_ptr<TForm12> form;
    int32_t accepted = 9;
};

TEST_F(ScalarDialog, WithoutScalars) {
    // Undoes part of the fixture, leaving a document with only code 0 and no solid region.
    doc.bc.resize(1);
    doc.solid.clear();
    open();
    EXPECT_EQ(form->windowTitle(), "User Added Scalar");
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
    EXPECT_FALSE(form->SpeedButton2->isEnabled());
    EXPECT_FALSE(form->SpeedButton3->isEnabled());
    EXPECT_FALSE(form->SpeedButton4->isEnabled());
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_TRUE(form->SpeedButton5->isHidden());
    form->Button1->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(doc.uas.empty());
    // With no scalars, OK leaves the lists null instead of storing empty ones.
    EXPECT_FALSE(doc.bc[0].phi);
    EXPECT_FALSE(doc.fluid[0].phi);
}

TEST_F(ScalarDialog, NewScalarReachesEveryCodeAndRegionAndTheBoundaryDialog) {
    open();
    form->SpeedButton1->click();
    EXPECT_EQ(form->Label1->text(), "phi{1}");
    EXPECT_EQ(form->Edit1->text(), "phi1");
    EXPECT_FALSE(form->Panel1->isHidden());
    ASSERT_EQ(form->u.size(), 1u);
    // Each scalar in the working copy u carries its own boundary sets, one per code, so deleting
    // or moving a scalar takes them along.
    EXPECT_EQ(form->u[0].bc.size(), 3u);
    form->memo[1]->SetText("s = phi{1}");
    form->Button1->click();
    EXPECT_EQ(accepted, 1);
    ASSERT_EQ(doc.uas.size(), 1u);
    const RUAS& s = doc.uas[0];
    EXPECT_EQ(s.name, "phi1");
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.convection, 1);
    EXPECT_EQ(s.timeDependency, 1);
    EXPECT_EQ(s.u0, 0);
    EXPECT_EQ(s.v0, 0);
    EXPECT_EQ(s.omega, 1.0);
    EXPECT_EQ(s.calcMethod, -1);
    // OK turns the working copy round: there the sets are grouped by scalar, here by code. Each
    // code must end up with exactly one set per scalar, type 0 and every expression "0".
    for (const RBC& bc : doc.bc) {
        ASSERT_TRUE(bc.phi);
        ASSERT_EQ(bc.phi->size(), 1u);
        EXPECT_EQ((*bc.phi)[0].type, 0);
        for (const std::string& e : (*bc.phi)[0].expr)
            EXPECT_EQ(e, "0");
    }
    ASSERT_TRUE(doc.fluid[0].phi && doc.solid[0].phi);
    EXPECT_EQ(*doc.fluid[0].phi, (std::vector<std::string>{"0"}));
    EXPECT_EQ(*doc.solid[0].phi, (std::vector<std::string>{"0"}));
    EXPECT_EQ(doc.equationList[8], (RStringList{"c = 1"}));
    EXPECT_EQ(doc.equationList[9], (RStringList{"s = phi{1}"}));

    // Opens the boundary dialog on the same document to show that the stored sets fit it: one
    // panel per code, and one scalar box in each.
    int32_t bcAccepted = 0;
    TForm7 bcForm(nullptr, doc, bcAccepted, [] { return true; });
    bcForm.show();
    ASSERT_EQ(bcForm.bp.size(), 3u);
    for (const auto& panel : bcForm.bp) {
        ASSERT_EQ(panel->scalarBoxes.size(), 1u);
        EXPECT_EQ(panel->scalarBoxes[0]->title(), "User Added Scalar field phi{1}");
    }
}

TEST_F(ScalarDialog, DeleteMovesTheLaterScalarWithItsSetsAndTexts) {
    doc.uas.assign(2, RUAS{});
    doc.uas[0].name = "first";
    doc.uas[1].name = "second";
    // Only the second scalar gets marked sets, and the expression names its code, "b0" to "b2". A
    // set that is lost, or that ends up under another code, is then noticed.
    for (int k = 0; k < 3; ++k) {
        doc.bc[k].phi = std::make_shared<std::vector<RBoundarySet>>(2);
        (*doc.bc[k].phi)[1].type = 2;
        (*doc.bc[k].phi)[1].expr[2] = "b" + std::to_string(k);
    }
    doc.fluid[0].phi =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{"f1", "f2"});
    doc.solid[0].phi =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{"s1", "s2"});
    open();
    EXPECT_TRUE(form->SpeedButton4->isEnabled());
    // Deletes scalar 0 while it is on display. The second scalar moves down to index 0, so the
    // caption stays phi{1} while the name changes to "second".
    form->SpeedButton2->click(); // delete phi1
    ASSERT_EQ(form->u.size(), 1u);
    EXPECT_EQ(form->Label1->text(), "phi{1}");
    EXPECT_EQ(form->Edit1->text(), "second");
    form->Button1->click();
    ASSERT_EQ(doc.uas.size(), 1u);
    EXPECT_EQ(doc.uas[0].name, "second");
    // What was at index 1 for each code must now be at index 0, with type and expression
    // unchanged.
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(doc.bc[k].phi->size(), 1u);
        EXPECT_EQ((*doc.bc[k].phi)[0].type, 2);
        EXPECT_EQ((*doc.bc[k].phi)[0].expr[2], "b" + std::to_string(k));
    }
    EXPECT_EQ(*doc.fluid[0].phi, (std::vector<std::string>{"f2"}));
    EXPECT_EQ(*doc.solid[0].phi, (std::vector<std::string>{"s2"}));
}

TEST_F(ScalarDialog, VisibilityRules) {
    open();
    form->SpeedButton1->click();
    // New: first form, convection and time rate on.
    EXPECT_TRUE(form->RadioButton1->isChecked());
    // isHidden() looks at the widget's own flag and not at whether its parents are on screen, so
    // it tests the rule itself.
    EXPECT_TRUE(form->CheckBox1->isHidden());
    EXPECT_TRUE(form->LabeledEdit1->isHidden());
    EXPECT_TRUE(form->CheckBox2->isHidden());
    EXPECT_FALSE(form->Image2->isHidden());
    form->RadioButton2->click();
    EXPECT_FALSE(form->CheckBox1->isHidden());
    EXPECT_FALSE(form->LabeledEdit1->isHidden());
    EXPECT_FALSE(form->LabeledEdit2->isHidden());
    EXPECT_TRUE(form->CheckBox2->isHidden());
    // The reference velocities matter only with convection, and the time-rate switch is offered
    // only without it, so one click swaps the two.
    form->CheckBox1->click(); // convection off: time rate and picture 3
    EXPECT_TRUE(form->LabeledEdit1->isHidden());
    EXPECT_FALSE(form->CheckBox2->isHidden());
    EXPECT_TRUE(form->Image2->isHidden());
    EXPECT_FALSE(form->Image3->isHidden());
    form->CheckBox2->click(); // time rate off: picture 4
    EXPECT_TRUE(form->Image3->isHidden());
    EXPECT_FALSE(form->Image4->isHidden());
    // Turning convection on hides the time-rate switch but does not check it again; the value
    // stays off until the end of the test.
    form->CheckBox1->click(); // convection on again
    EXPECT_FALSE(form->LabeledEdit1->isHidden());
    EXPECT_TRUE(form->CheckBox2->isHidden());
    EXPECT_FALSE(form->Image2->isHidden());
    // The first form hides the switches but keeps their values.
    form->RadioButton1->click();
    EXPECT_TRUE(form->CheckBox1->isHidden());
    EXPECT_TRUE(form->LabeledEdit1->isHidden());
    form->Button1->click();
    ASSERT_EQ(doc.uas.size(), 1u);
    EXPECT_EQ(doc.uas[0].type, 0);
    EXPECT_EQ(doc.uas[0].convection, 1);
    // Still 0 from the click on CheckBox2, although that switch has been hidden since convection
    // came back on.
    EXPECT_EQ(doc.uas[0].timeDependency, 0);
}

TEST_F(ScalarDialog, ABadNumberStopsNewStepAndOk) {
    open();
    form->SpeedButton1->click();
    form->LabeledEdit1->setText("fast");
    // New stores the shown scalar first. "fast" is not a number, so that fails and no second
    // scalar is added.
    form->SpeedButton1->click();
    EXPECT_EQ(form->u.size(), 1u);
    form->Button1->click();
    // A refused OK keeps the dialog open, so the entry can be corrected.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(doc.uas.empty());
    form->LabeledEdit1->setText("0.5");
    form->LabeledEdit4->setText("2");
    form->SpeedButton1->click();
    EXPECT_EQ(form->u.size(), 2u);
    // Steps back to the first scalar, which shows that New stored the corrected number.
    form->SpeedButton3->click();
    EXPECT_EQ(form->LabeledEdit1->text(), "0.5");
    form->Button2->click(); // Cancel: nothing reaches the document
    EXPECT_TRUE(doc.uas.empty());
    EXPECT_FALSE(doc.bc[0].phi);
    EXPECT_EQ(accepted, 0);
}

// A drift velocity or relaxation factor whose 15 digits round past the
// largest double cannot be stored back: New, the steps and OK refuse it with
// a word, and nothing reaches the document.
TEST_F(ScalarDialog, ANumberTheDocumentCannotStoreIsRefusedWithInvalidValue) {
    for (int field = 0; field < 3; ++field) {
        SCOPED_TRACE(field);
        // A function and not a stored pointer, because open() replaces the form on every pass and
        // a pointer from an earlier pass would dangle.
        auto edit = [&] {
            return field == 0 ? form->LabeledEdit1 : field == 1 ? form->LabeledEdit2 : form->LabeledEdit3;
        };
        open();
        form->SpeedButton1->click();
        // This is the largest double. Written with 15 digits it becomes 1.79769313486232e308,
        // which is above the limit and cannot be read back as a finite number.
        edit()->setText("1.7976931348623157e308");
        platform::ScriptedPrompt prompts;
        // One answer for each refusal, the first for New and the second for OK.
        prompts.answer(platform::resOK);
        prompts.answer(platform::resOK);
        form->SpeedButton1->click(); // New
        EXPECT_EQ(form->u.size(), 1u);
        form->Button1->click();
        EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Invalid Value", "Invalid Value"}));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(doc.uas.empty());
        // The largest number that stores back is taken.
        edit()->setText("-1.79769313486231e308");
        form->Button1->click();
        // Still two, so the accepted value raised no further message.
        EXPECT_EQ(prompts.asked.size(), 2u);
        ASSERT_EQ(doc.uas.size(), 1u);
        const RUAS& s = doc.uas[0];
        const double taken = field == 0 ? s.u0 : field == 1 ? s.v0 : s.omega;
        EXPECT_EQ(taken, -1.79769313486231e308);
        // OK has stored a scalar by now. It is removed, and the equation groups are set again, so
        // that the next pass can check for an empty list.
        doc.uas.clear();
        SetUp();
    }
}

TEST_F(ScalarDialog, ReservedNamesFollowTheScalarTabs) {
    open();
    form->SpeedButton1->click();
    // The tab is chosen before the window is opened, so the window must pick up the current tab
    // and not start from the first.
    form->PageControl1->setCurrentIndex(1);
    form->SpeedButton5->click();
    TForm26* names = form->reservedNameWindow;
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->isVisible());
    // Here the context is the equation group, 8 plus the tab index, whereas the property dialog
    // passes its tab index alone.
    EXPECT_EQ(names->context, 9);
    EXPECT_EQ(names->target, form->memo[1]);
    form->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(names->context, 8);
    EXPECT_EQ(names->target, form->memo[0]);
    // The memos load the two scalar groups, and Cancel leaves them.
    EXPECT_EQ(form->memo[0]->Text(), "c = 1");
    EXPECT_EQ(form->memo[1]->Text(), "s = 0");
    form->memo[0]->SetText("c = 2");
    form->Button2->click();
    EXPECT_EQ(doc.equationList[8], (RStringList{"c = 1"}));
    // Closing the dialog also clears its pointer to the reserved-name window, so nothing is left
    // aiming at a memo of the closed dialog.
    EXPECT_EQ(form->reservedNameWindow, nullptr);
}

} // namespace
