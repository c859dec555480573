// The reserved-name list window: its items per context and the typing of a
// picked name into the target editor.
#include "equation/ui/ExtraMemo.h"
#include "equation/ui/ReservedNameWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the list window with two editors as possible targets. Editors and window get owner as
// their Qt parent, so the raw pointers below own nothing and become invalid together with owner.
class ReservedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        owner = std::make_unique<QWidget>();
        owner->resize(600, 400);
        page0 = new RExtraMemo(owner.get(), "Monospace", 9, 100);
        page1 = new RExtraMemo(owner.get(), "Monospace", 9, 100);
        // The window asks for the number of scalars through this callback, so a test can change
        // the count after construction.
        window = new TForm26(owner.get(), [this] { return scalars; });
    }

    // Shows the window for a context and returns its item texts.
    QStringList listFor(int context, int scalarCount) {
        scalars = scalarCount;
        // The list is built when the window is shown. Hiding it first makes the next show a real
        // one; on a window already visible, the new context and scalar count would not reach the
        // items.
        window->hide();
        window->context = context;
        window->show();
        QApplication::processEvents();
        QStringList texts;
        for (int i = 0; i < window->ListBox1->count(); ++i)
            texts << window->ListBox1->item(i)->text();
        return texts;
    }

    // Sends real mouse events, so the connection from the list to the window's handler is tested
    // as well. The row must exist in the list as it was last shown.
    void doubleClickRow(int row) {
        QListWidget* list = window->ListBox1;
        list->setCurrentRow(row);
        // visualItemRect gives viewport coordinates, which is why the events below go to the
        // viewport and not to the list widget.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        const QPoint global = list->viewport()->mapToGlobal(at);
        // The view takes a double-click only on the item its press landed on.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &dbl);
    }

    // Declared before owner, so it is destroyed after the window whose callback reads it.
    int scalars = 0;
    std::unique_ptr<QWidget> owner;
    RExtraMemo* page0 = nullptr;
    RExtraMemo* page1 = nullptr;
    TForm26* window = nullptr;
};

} // namespace

// Having scalars adds one fixed block of five items, however many there are: two scalars turn 25
// into 30, not 35.
TEST_F(ReservedWindow, CountsPerContextWithAndWithoutScalars) {
    struct Case {
        int context;
        int without;
    } cases[] = {{0, 25}, {7, 25}, {8, 25}, {9, 25}, {10, 26}, {11, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(listFor(c.context, 0).size(), c.without) << c.context;
        EXPECT_EQ(listFor(c.context, 2).size(), c.without + 5) << c.context;
    }
}

// The scalar block goes in front of "region", which moves from 17 to 22. A field list (context 10)
// loses DivGradRho and gains two items at its end: 25 - 1 + 2 = 26.
TEST_F(ReservedWindow, ItemsAndTheirOrder) {
    const QStringList solver = listFor(3, 0);
    EXPECT_EQ(solver.front(), "time : time");
    EXPECT_EQ(solver[7], "mu : vicousity");
    EXPECT_EQ(solver[16], "q : heat source");
    EXPECT_EQ(solver[17], "region : region number");
    EXPECT_EQ(solver.back(), "DivGradRho : div(grad(rho))");
    EXPECT_FALSE(solver.contains("omega : vorticity"));

    const QStringList withScalars = listFor(8, 1);
    EXPECT_EQ(withScalars[17], "phi{1} : user defined scalar");
    EXPECT_EQ(withScalars[21], "dphidy{1} : dphi/dy");
    EXPECT_EQ(withScalars[22], "region : region number");

    const QStringList field = listFor(10, 0);
    EXPECT_FALSE(field.contains("DivGradRho : div(grad(rho))"));
    EXPECT_EQ(field[field.size() - 2], "omega : vorticity");
    EXPECT_EQ(field.back(), "area : element area");

    const QStringList segment = listFor(11, 0);
    // The segment list has 30 items, so mid(24) is its last six.
    EXPECT_EQ(segment.mid(24),
              (QStringList{"omega : vorticity", "flux : volume flux", "dface : face length",
                           "distance : distance from segment origin",
                           "xnorm : normal vector (X-axis)", "ynorm : normal vector (Y-axis)"}));
}

TEST_F(ReservedWindow, WindowFrame) {
    // The window has to be shown once before its title and geometry can be checked.
    listFor(0, 0);
    EXPECT_EQ(window->windowTitle(), "variable name");
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->ListBox1->geometry(), window->rect());
}

// The typed name is the part of the item in front of " : ". It goes in at the cursor of whichever
// editor is the target at the moment of the click.
TEST_F(ReservedWindow, DoubleClickTypesTheNameIntoTheTarget) {
    listFor(0, 0);
    window->target = page0;
    page0->SetText("a = ");
    page0->moveCursor(QTextCursor::End);
    doubleClickRow(9); // force{1} : volume force (X-axis)
    EXPECT_EQ(window->pickedName, "force{1}");
    EXPECT_EQ(page0->Text(), "a = force{1}");
    EXPECT_TRUE(page0->document()->isModified());
    // Undo must return to the text set before the click, not to an empty editor.
    EXPECT_TRUE(page0->Undo()) << "one undoable edit";
    EXPECT_EQ(page0->Text(), "a = ");

    // The owner dialog changes page: context and target change, the items stay.
    window->context = 11;
    window->target = page1;
    doubleClickRow(24); // the last item of a solver page: DivGradRho
    // Setting the context alone does not rebuild the list: it still has the 25 solver items and
    // not the 30 of context 11, so row 24 is DivGradRho.
    EXPECT_EQ(window->ListBox1->count(), 25);
    EXPECT_EQ(window->pickedName, "DivGradRho");
    EXPECT_EQ(page1->Text(), "DivGradRho");
    EXPECT_EQ(page0->Text(), "a = ");
}

TEST_F(ReservedWindow, SelectedTextReplacedAndNothingWithoutASelection) {
    listFor(10, 0);
    window->target = page0;
    page0->SetText("x + y");
    QTextCursor c = page0->textCursor();
    // Positions 4 to 5 cover the "y", which the picked name replaces.
    c.setPosition(4);
    c.setPosition(5, QTextCursor::KeepAnchor);
    page0->setTextCursor(c);
    doubleClickRow(0); // time
    EXPECT_EQ(page0->Text(), "x + time");

    window->ListBox1->clearSelection();
    // clearSelection leaves the current row in place, so both are reset to have really nothing
    // picked.
    window->ListBox1->setCurrentRow(-1);
    // A marker that would be overwritten if the handler took some row anyway. The handler is
    // called directly because a click would select a row again.
    window->pickedName = "unchanged";
    window->ListBox1DblClick();
    EXPECT_EQ(window->pickedName, "unchanged");
    EXPECT_EQ(page0->Text(), "x + time");

    // No target: the name is picked, nothing is typed.
    window->target = nullptr;
    doubleClickRow(1);
    EXPECT_EQ(window->pickedName, "x");
    EXPECT_EQ(page0->Text(), "x + time");
}
