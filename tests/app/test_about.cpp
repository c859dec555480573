// About window, file description window and the description editor.
#include "equation/ui/ExtraMemo.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/DescriptionDialog.h"
#include "app/ui/ProgramIcon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

TEST(AboutWindow, VersionTextSplitsTheNumber) {
    EXPECT_EQ(TForm20::VersionText(1010101), "Version 1.1.1.1");
    EXPECT_EQ(TForm20::VersionText(12345678), "Version 12.34.56.78");
    EXPECT_EQ(TForm20::VersionText(1020000), "Version 1.2.0.0");
    EXPECT_EQ(TForm20::VersionText(99999999), "Version 99.99.99.99");
}

TEST(AboutWindow, ShowsTheRunningVersionAndSiteLink) {
    TForm20 about(nullptr);
    // The same packing in reverse: each part below the major number has two digits, so it must
    // stay under 100 or it would carry into its neighbour.
    const int expected = TARVO_VERSION_MAJOR * 1000000 + TARVO_VERSION_MINOR * 10000 +
                         TARVO_VERSION_PATCH * 100 + TARVO_VERSION_TWEAK;
    EXPECT_EQ(about.programVersion, expected);
    // Overwritten between construction and show(), so the expected label text does not change with
    // the version of the build. It works because the label takes its text from this field after
    // the constructor has run.
    about.programVersion = 1010101;
    about.show();
    EXPECT_EQ(about.windowTitle().toStdString(), "About Tarvo");
    EXPECT_EQ(about.Label3->text().toStdString(), "Version 1.1.1.1");
    EXPECT_EQ(about.Label1->text().toStdString(), "Tarvo");
    EXPECT_EQ(about.Label2->text().toStdString(), "2D Dynamic Flow Calculator");
    EXPECT_TRUE(about.LinkLabel1->text().contains("Visit website ..."));
    EXPECT_EQ(about.LinkLabel1->toolTip().toStdString(), about.siteAddress);
    EXPECT_FALSE(about.siteAddress.empty());
    about.Button1->click();
    EXPECT_FALSE(about.isVisible());
}

// The window shows the program's picture, drawn from its own icon, at
// 128 x 128 in the top left corner, the texts to its right.
TEST(AboutWindow, ShowsTheProgramsPicture) {
    // Whatever icon the application object carries, the picture is the
    // program's own.
    QApplication::setWindowIcon(QIcon());
    TForm20 about(nullptr);
    about.show();
    ASSERT_TRUE(about.Image1->isVisible());
    const QPixmap shown = about.Image1->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The device independent size divides out the screen's pixel ratio, so 128 x 128 holds on a
    // scaled display as well.
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(128, 128));
    // QImage compares unequal when the pixel formats differ, so both pictures are converted to the
    // same format before the comparison.
    const QImage picture = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picture, ProgramPicture(128).toImage().convertToFormat(QImage::Format_ARGB32));
    // A drawing, not an empty square: opaque in the middle, several colours.
    EXPECT_EQ(qAlpha(picture.pixel(64, 64)), 255);
    // Every fourth pixel in both directions gives 32 x 32 = 1024 samples. A plain or two-coloured
    // square would yield far fewer than the distinct values asked for.
    QSet<QRgb> colours;
    for (int y = 0; y < 128; y += 4)
        for (int x = 0; x < 128; x += 4)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
    EXPECT_LE(about.Image1->x(), 20);
    EXPECT_LE(about.Image1->y(), 16);
    EXPECT_GE(about.Label1->x(), about.Image1->x() + 128);
    // Every size a desktop asks for.
    for (int size : {16, 32, 48, 128, 256})
        EXPECT_EQ(ProgramIcon().pixmap(size, size).size(), QSize(size, size)) << size;
    about.close();
}

// An empty list and a list of one empty line must come back as different values, so their texts
// have to differ. A final line break adds no line of its own, which means {"trailing empty", ""}
// survives only if its last, empty line has a break too.
TEST(DescriptionText, LinesRoundTrip) {
    const RStringList cases[] = {
        {},
        {""},
        {"one"},
        {"one", "", "three"},
        {"trailing empty", ""},
        {"ünïcode ＭＳ", "tab\there"},
    };
    for (const RStringList& lines : cases)
        EXPECT_EQ(TForm21::TextToLines(TForm21::LinesToText(lines)), lines);
    // A CR LF pair counts as one break, while a lone CR or a lone LF is a break by itself.
    EXPECT_EQ(TForm21::TextToLines("a\r\nb\rc\nd"), (RStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(TForm21::TextToLines("a\n"), (RStringList{"a"}));
}

class DescriptionWindow : public ::testing::Test {
protected:
    RDocument doc;
    // Starts at a value that is neither 0 nor 1, so a test that finds 0 after show() knows that
    // the form wrote it.
    int accepted = 7;
};

// OK stores the editor's text even when nothing was typed. The text shown ends in a line break,
// and turning it back into lines must not add an empty third one.
TEST_F(DescriptionWindow, OkWithoutChangeIsStillAccepted) {
    doc.fileDescription = {"Lid-driven cavity", "Re = 100"};
    TForm21 form(nullptr, doc, accepted);
    form.show();
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(form.windowTitle().toStdString(), "File Description");
    ASSERT_NE(form.memo, nullptr);
    EXPECT_EQ(form.memo->Text(), "Lid-driven cavity\nRe = 100\n");
    EXPECT_EQ(form.memo->font().family().toStdString(), "ＭＳ ゴシック");
    // Lines wrap at the window's width.
    EXPECT_EQ(form.memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    form.Button1->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(doc.fileDescription, (RStringList{"Lid-driven cavity", "Re = 100"}));
    EXPECT_EQ(form.memo, nullptr); // freed on close
    EXPECT_FALSE(form.isVisible());
}

// The text set here has no final break, yet "fourth" must still be stored, and the blank line in
// the middle must be kept as an empty string.
TEST_F(DescriptionWindow, EditedTextIsStoredAsLines) {
    TForm21 form(nullptr, doc, accepted);
    form.show();
    form.memo->SetText("first\nsecond line\n\nfourth");
    form.Button1->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(doc.fileDescription, (RStringList{"first", "second line", "", "fourth"}));
}

// An empty editor has to store an empty list, not a list holding one empty string.
TEST_F(DescriptionWindow, EmptyDescriptionStaysEmpty) {
    TForm21 form(nullptr, doc, accepted);
    form.show();
    EXPECT_EQ(form.memo->Text(), "");
    form.Button1->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(doc.fileDescription.empty());
}

// Button2 and close() are the two ways out that must leave the document alone. Each needs its own
// form, since the editor is gone once a form has closed. The description is compared after both,
// so a store by either one would show.
TEST_F(DescriptionWindow, CancelAndCloseStoreNothing) {
    doc.fileDescription = {"keep"};
    {
        TForm21 form(nullptr, doc, accepted);
        form.show();
        form.memo->SetText("changed");
        form.Button2->click();
        EXPECT_EQ(accepted, 0);
        EXPECT_EQ(form.memo, nullptr);
    }
    {
        TForm21 form(nullptr, doc, accepted);
        form.show();
        form.memo->SetText("changed again");
        form.close();
        EXPECT_EQ(accepted, 0);
    }
    EXPECT_EQ(doc.fileDescription, RStringList{"keep"});
}

TEST_F(DescriptionWindow, EditorKeepsButtonsFreeWhenResized) {
    TForm21 form(nullptr, doc, accepted);
    form.show();
    QApplication::processEvents();
    // The editor fills the top; the buttons and the status bar below it take
    // what their font needs.
    const int below = form.height() - form.memo->height();
    EXPECT_EQ(form.memo->geometry().topLeft(), QPoint(0, 0));
    EXPECT_GT(below, 0);
    form.resize(600, 400);
    QApplication::processEvents();
    // The height under the editor was measured before the resize and must stay the same, so the
    // editor alone takes up the change in height.
    EXPECT_EQ(form.memo->height(), 400 - below);
    EXPECT_EQ(form.memo->width(), 600);
    // QRect's bottom() and right() name the last pixel inside the rectangle, so a strict "less
    // than" means that the two widgets share no pixel, though they may touch.
    EXPECT_LT(form.memo->geometry().bottom(), form.Button1->geometry().top());
    EXPECT_LT(form.Button1->geometry().bottom(), form.StatusBar1->geometry().top());
    EXPECT_EQ(form.Button1->geometry().top(), form.Button2->geometry().top());
    EXPECT_LT(form.Button1->geometry().right(), form.Button2->geometry().left());
    EXPECT_GE(form.Button2->geometry().right(), 600 - 30); // at the right
    EXPECT_LE(form.Button1->geometry().bottom(), 400);
    EXPECT_GE(form.minimumWidth(), 320);
}

// "rho = " is six characters long, so the selection runs from 6 to 9. The seven characters typed
// over it leave the caret at 6 + 7 = 13. Removing the old text and inserting the new one must
// count as a single step, so one undo restores both.
TEST(ExtraMemo, TypeReplacesSelectionAsOneUndoStep) {
    RExtraMemo memo(nullptr, "Monospace", 9, 1000);
    memo.SetText("rho = 1.0");
    // Cleared so that the modified flag checked below can only come from EMType.
    memo.document()->setModified(false);
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(6);
    cursor.setPosition(9, QTextCursor::KeepAnchor); // "1.0"
    memo.setTextCursor(cursor);
    memo.EMType("dens{1}");
    EXPECT_EQ(memo.Text(), "rho = dens{1}");
    EXPECT_TRUE(memo.document()->isModified());
    EXPECT_EQ(memo.textCursor().position(), 13);
    EXPECT_EQ(memo.UndoCount(), 1);
    EXPECT_TRUE(memo.Undo());
    EXPECT_EQ(memo.Text(), "rho = 1.0");
    EXPECT_EQ(memo.textCursor().position(), 9); // the caret before the edit
    EXPECT_FALSE(memo.Undo());
}

// A depth of 4 keeps three steps. After five pieces the steps for "3", "4" and "5" remain, so
// three undos lead back to "x12" and a fourth reports false and changes nothing.
TEST(ExtraMemo, UndoRingKeepsOnlyItsDepth) {
    RExtraMemo memo(nullptr, "Monospace", 9, 4); // 3 usable records
    memo.SetText("x");
    EXPECT_EQ(memo.UndoCount(), 0); // setting the text is no step
    // Puts the caret behind the "x" so that the pieces are appended to it.
    memo.moveCursor(QTextCursor::End);
    for (const char* piece : {"1", "2", "3", "4", "5"})
        memo.EMType(piece);
    EXPECT_EQ(memo.Text(), "x12345");
    EXPECT_EQ(memo.UndoCount(), 3);
    EXPECT_TRUE(memo.Undo());
    EXPECT_TRUE(memo.Undo());
    EXPECT_TRUE(memo.Undo());
    EXPECT_EQ(memo.Text(), "x12"); // older steps fell out of the ring
    EXPECT_FALSE(memo.Undo());
    EXPECT_EQ(memo.Text(), "x12");
}

// sendEvent delivers a key at once, without the event loop, so the text can be checked on the next
// line. Two typed characters are two steps, and one Ctrl+Z therefore takes back just the "b".
TEST(ExtraMemo, TypedKeysAreStepsAndCtrlZUndoes) {
    RExtraMemo memo(nullptr, "Monospace", 9, 1000);
    memo.SetText("");
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(&memo, &a);
    QApplication::sendEvent(&memo, &b);
    EXPECT_EQ(memo.Text(), "ab");
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(&memo, &undo);
    EXPECT_EQ(memo.Text(), "a");
}

} // namespace
