// The property dialog: tabs map to their equation groups and back, the
// reserved-name window types into the current tab, OK only while editing.
#include "document/Document.h"
#include "conditions/ui/PropertyDialog.h"
#include "equation/ui/ExtraMemo.h"
#include "equation/ui/ReservedNameWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every group gets a text with its own number, so a tab wired to the wrong group shows at once.
// accepted starts at 3 to prove that opening the dialog resets it to 0. The dialog asks for
// editing through a lambda, so a test can change the flag before opening.
class PropertyDialog : public ::testing::Test {
protected:
    void SetUp() override {
        for (int g = 0; g < 10; ++g)
            doc.equationList[g] = {"group" + std::to_string(g) + " = 1",
                                   "x = " + std::to_string(g)};
    }
    void open() {
        form = std::make_unique<TForm8>(nullptr, doc, accepted, [this] { return editing; });
        form->show();
        QApplication::processEvents();
    }
    RDocument doc;
    std::unique_ptr<TForm8> form;
    int32_t accepted = 3;
    bool editing = true;
};

TEST_F(PropertyDialog, TabsEditTheirGroupsAndOkWritesThemBack) {
    open();
    EXPECT_EQ(form->windowTitle(), "Property");
    EXPECT_EQ(accepted, 0);
    const char* captions[] = {
        "Density (rho)",    "Viscousity (mu)",    "Thermal conductivity (lambda)",
        "Enthalpy (H)",     "Porosity (epsilon)", "Force (force{2})",
        "Fluid source (S)", "Heat source (q)"};
    // Entry i is the equation group behind tab i. The orders differ: tab 2, conductivity, edits
    // group 5, while tab 4, porosity, edits group 2. Groups 8 and 9 have no tab here.
    const int groups[] = {0, 1, 5, 6, 2, 3, 4, 7};
    ASSERT_EQ(form->PageControl1->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(form->PageControl1->tabText(i), captions[i]);
        ASSERT_NE(form->memo[i], nullptr);
        EXPECT_EQ(form->memo[i]->Text(),
                  "group" + std::to_string(groups[i]) + " = 1\nx = " + std::to_string(groups[i]));
        form->memo[i]->SetText("tab" + std::to_string(i));
    }
    form->Button1->click();
    EXPECT_EQ(accepted, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(doc.equationList[groups[i]], (RStringList{"tab" + std::to_string(i)})) << i;
    EXPECT_EQ(doc.equationList[8], (RStringList{"group8 = 1", "x = 8"})); // scalar groups untouched
    EXPECT_EQ(form->memo[0], nullptr);                                    // freed on close
}

TEST_F(PropertyDialog, ReservedNameGoesToTheCurrentTabAndCanBeUndone) {
    open();
    form->PageControl1->setCurrentIndex(3); // Enthalpy (H), group 6
    RExtraMemo* enthalpy = form->memo[3];
    // textCursor() returns a copy, so the moved cursor has to be set back. At position 0 the
    // picked name lands in front of "group6".
    QTextCursor c = enthalpy->textCursor();
    c.setPosition(0);
    enthalpy->setTextCursor(c);
    form->SpeedButton1->click();
    TForm26* names = form->reservedNameWindow;
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->isVisible());
    // For this dialog the context is the tab index, 3, and not the equation group, 6.
    EXPECT_EQ(names->context, 3);
    EXPECT_EQ(names->target, enthalpy);
    ASSERT_GT(names->ListBox1->count(), 0);
    names->ListBox1->setCurrentRow(0);
    names->ListBox1DblClick();
    ASSERT_FALSE(names->pickedName.empty());
    EXPECT_EQ(enthalpy->Text(), names->pickedName + "group6 = 1\nx = 6");
    EXPECT_EQ(form->memo[0]->Text(), "group0 = 1\nx = 0");
    // One Undo removes the whole inserted name, so the insertion counts as a single editing step.
    ASSERT_TRUE(enthalpy->Undo());
    EXPECT_EQ(enthalpy->Text(), "group6 = 1\nx = 6");
    // Changing the tab moves the target without showing anything new.
    form->PageControl1->setCurrentIndex(5);
    // The window stays open and follows the tab; otherwise the next pick would go into a memo that
    // is no longer in view.
    EXPECT_EQ(names->context, 5);
    EXPECT_EQ(names->target, form->memo[5]);
}

TEST_F(PropertyDialog, CancelAndARunOnDisplayStoreNothing) {
    open();
    form->memo[2]->SetText("lambda = 5");
    form->Button2->click();
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(doc.equationList[5], (RStringList{"group5 = 1", "x = 5"}));
    editing = false;
    open();
    EXPECT_FALSE(form->Button1->isEnabled());
    form->memo[2]->SetText("lambda = 5");
    // Calls the handler directly, because click() does nothing on a disabled button. The handler
    // itself must also refuse to store while editing is not allowed.
    form->Button1Click();
    EXPECT_EQ(doc.equationList[5], (RStringList{"group5 = 1", "x = 5"}));
}

} // namespace
