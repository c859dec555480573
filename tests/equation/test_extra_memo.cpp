// The equation editor window: every way text can change goes through its
// undo ring (or is refused), its popup menu, and its find/replace dialogs.
#include "equation/ui/ExtraMemo.h"
#include "equation/ui/MemoFindDialog.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace {

// sendEvent delivers at once, so the effect can be checked as soon as this returns, and it does
// not take ownership, so the events may live on the stack. Typing needs the text argument;
// shortcuts need only the key and modifiers.
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

void typeText(QWidget* w, const QString& text) {
    // Letters map onto consecutive Qt key codes, so x becomes Key_A + 23. This holds for A to Z
    // only. Other characters go out as Key_unknown and rely on the event text.
    for (QChar c : text)
        key(w, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_unknown,
            Qt::NoModifier, QString(c));
}

void select(RExtraMemo& memo, int from, int to) {
    QTextCursor c = memo.textCursor();
    // The first setPosition moves the anchor along with the caret, and the second keeps the anchor
    // and spans the selection. textCursor() returns a copy, so nothing changes in the editor until
    // setTextCursor.
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
}

void caretAt(RExtraMemo& memo, int pos) {
    select(memo, pos, pos);
}

class ExtraMemoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        memo = std::make_unique<RExtraMemo>(nullptr, "ＭＳ ゴシック", 9, 1000);
        // The window gets a size and is shown because some tests send mouse and drop events to
        // points in the viewport.
        memo->resize(400, 200);
        memo->show();
        memo->setFocus();
    }
    std::unique_ptr<RExtraMemo> memo;
    // Constructed with the fixture, so it exists before SetUp creates the memo. Tests queue their
    // answers here and can check that unexpected stayed 0.
    platform::ScriptedPrompt prompts;
};

TEST_F(ExtraMemoWindow, EveryRouteOfChangeIsUndoneBackToTheOriginal) {
    const std::string original = "rho = 1.0\nmu = 2";
    memo->SetText(original);
    caretAt(*memo, 9);

    // Typing, Enter, Tab and Backspace.
    typeText(memo.get(), "+x");
    // Return leaves a new empty line; the tab goes into it and Backspace takes it out again, so
    // only the second line break remains in the text.
    key(memo.get(), Qt::Key_Return, Qt::NoModifier, "\r");
    key(memo.get(), Qt::Key_Tab, Qt::NoModifier, "\t");
    key(memo.get(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(memo->Text(), "rho = 1.0+x\n\nmu = 2");

    // Paste by Ctrl+V and by Shift+Insert, CR LF from the clipboard.
    QGuiApplication::clipboard()->setText("a\r\nb");
    // Each paste inserts "a\nb" at the caret, with CR LF reduced to one line break. The second
    // starts right behind the first, which gives the line "ba".
    key(memo.get(), Qt::Key_V, Qt::ControlModifier);
    key(memo.get(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(memo->Text(), "rho = 1.0+x\na\nba\nb\nmu = 2");

    // A drop inserts at the drop point.
    {
        // The drag events only borrow the data, so the test owns it and deletes it after the last
        // event.
        auto* data = new QMimeData;
        data->setText("DROP");
        // A new cursor on the document stands at position 0, so the drop point is the start of the
        // text. Drag events go to the viewport, which is where a scroll area receives them.
        const QPointF at = memo->cursorRect(QTextCursor(memo->document())).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &drop);
        // The drag offers both actions. Reporting a move would tell the source to delete its own
        // text.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction); // copied, never moved
        delete data;
    }
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(memo->Text().rfind("DROP", 0), 0u) << memo->Text();

    // An input method's commit, replacing a selection.
    select(*memo, 4, 7); // "rho" behind the drop
    {
        QInputMethodEvent commit;
        commit.setCommitString("dens");
        QApplication::sendEvent(memo.get(), &commit);
    }
    EXPECT_EQ(memo->Text().rfind("DROPdens = 1.0", 0), 0u) << memo->Text();

    // The context paste (Qt's own paste() ends in insertFromMimeData).
    caretAt(*memo, 0);
    // The clipboard still holds the text set for the keyboard pastes, so "a\nb" arrives in front
    // of DROP.
    memo->paste();
    EXPECT_EQ(memo->Text().rfind("a\nbDROP", 0), 0u) << memo->Text();

    // Qt's own editing shortcuts edit nothing.
    const std::string before = memo->Text();
    const int records = memo->UndoCount();
    caretAt(*memo, 6);
    // With a selection in place, a shortcut that did get through would have text to delete, and
    // both the text and the record count would show it.
    select(*memo, 2, 6);
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
    } refused[] = {
        {Qt::Key_Delete, Qt::NoModifier},      {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_Delete, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_Y, Qt::ControlModifier},      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_K, Qt::ControlModifier},      {Qt::Key_U, Qt::ControlModifier},
        {Qt::Key_W, Qt::ControlModifier},      {Qt::Key_H, Qt::ControlModifier}};
    for (const Key& k : refused)
        key(memo.get(), k.key, k.mods);
    EXPECT_EQ(memo->Text(), before);
    EXPECT_EQ(memo->UndoCount(), records);

    // Ctrl+Z undoes every step back to the original; Ctrl+B redoes them.
    int undone = 0;
    while (memo->CanUndo()) {
        key(memo.get(), Qt::Key_Z, Qt::ControlModifier);
        ++undone;
        // Stops the test if undoing never empties the ring, which would otherwise loop forever.
        ASSERT_LT(undone, 100);
    }
    EXPECT_EQ(memo->Text(), original);
    // Each key press must undo exactly one record, so the number of presses equals the record
    // count taken earlier.
    EXPECT_EQ(undone, records);
    while (memo->CanRedo())
        key(memo.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), before);
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(ExtraMemoWindow, AChangeOutsideTheHandlersIsStillOneUndoStep) {
    memo->SetText("abc");
    // What a drag moved out of the editor does to the document.
    QTextCursor c(memo->document());
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    EXPECT_EQ(memo->Text(), "ac");
    // The cursor edits the document directly, past the key, paste and drop handlers, yet the
    // change must be recorded. A count of 1 also shows that SetText left no record of its own.
    EXPECT_EQ(memo->UndoCount(), 1);
    ASSERT_TRUE(memo->Undo());
    EXPECT_EQ(memo->Text(), "abc");
}

TEST_F(ExtraMemoWindow, PositionsCountALineBreakOnceAndTheClipboardCarriesCrLf) {
    memo->SetText("ab\r\ncd");
    EXPECT_EQ(memo->Text(), "ab\ncd");
    // Two letters, one line break and two letters make 5. Position 3 is therefore just behind the
    // break, and Backspace there joins the lines.
    EXPECT_EQ(memo->Core().text.size(), 5u);
    caretAt(*memo, 3);
    key(memo.get(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(memo->Text(), "abcd");
    ASSERT_TRUE(memo->Undo());
    EXPECT_EQ(memo->Text(), "ab\ncd");
    select(*memo, 1, 4);
    key(memo.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "b\r\nc");
    // The selection from 1 to 4 survives the copy, so the cut removes "b", the break and "c" and
    // leaves "ad".
    key(memo.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), "ad");
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"ad"}));
    memo->SetLines({"a", "b"});
    EXPECT_EQ(memo->Text(), "a\nb");
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ExtraMemoWindow, PopupItemsAndTheirStates) {
    // An empty caption marks a separator. The two arrays run in parallel by index, so an item
    // added to the menu needs an entry in both.
    const char* captions[] = {"Undo",    "Redo",      "",           "Cut",
                              "Copy",    "Paste",     "SelectAll",  "",
                              "Find...", "Find Same", "Replace...", "Replace Same"};
    const char* keys[] = {"Ctrl+Z", "Ctrl+B", "",       "Ctrl+X", "Ctrl+C", "Ctrl+V",
                          "Ctrl+A", "",       "Ctrl+F", "Ctrl+G", "",       "Ctrl+T"};
    const QList<QAction*> items = memo->popupMenu->actions();
    ASSERT_EQ(items.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(items[i]->isSeparator(), captions[i][0] == 0) << i;
        if (!items[i]->isSeparator()) {
            EXPECT_EQ(items[i]->text(), captions[i]);
            EXPECT_EQ(items[i]->shortcut().toString(), keys[i]);
        }
    }
    memo->SetText("abc");
    QGuiApplication::clipboard()->clear();
    // The enabled states are worked out in this handler, so it is called again after each change
    // of text, selection or clipboard before the items are checked.
    memo->PopupMenu1Popup();
    EXPECT_FALSE(memo->PMUndo->isEnabled());
    EXPECT_FALSE(memo->PMRedo->isEnabled());
    EXPECT_FALSE(memo->PMCut->isEnabled());
    EXPECT_FALSE(memo->PMCopy->isEnabled());
    EXPECT_FALSE(memo->PMPaste->isEnabled());
    EXPECT_TRUE(memo->PMSelectAll->isEnabled());
    select(*memo, 0, 1);
    QGuiApplication::clipboard()->setText("x");
    // Typing replaces the selected "a" and makes one undo record. It also drops the selection,
    // which is why Cut is disabled while Undo is enabled.
    memo->EMType("z");
    memo->PopupMenu1Popup();
    EXPECT_TRUE(memo->PMUndo->isEnabled());
    EXPECT_FALSE(memo->PMCut->isEnabled()); // EMType left nothing selected
    EXPECT_TRUE(memo->PMPaste->isEnabled());
    memo->EMUndo();
    select(*memo, 0, 2);
    memo->PopupMenu1Popup();
    EXPECT_TRUE(memo->PMRedo->isEnabled());
    EXPECT_TRUE(memo->PMCut->isEnabled());
    EXPECT_TRUE(memo->PMCopy->isEnabled());
}

TEST_F(ExtraMemoWindow, CtrlClickOpensThePopupAndChangesNothing) {
    memo->SetText("abc");
    const QPoint at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, memo->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(memo->viewport(), &press);
    // The test goes on while the menu is visible, so the menu must open without blocking; a modal
    // call would not return from sendEvent here.
    EXPECT_TRUE(memo->popupMenu->isVisible());
    memo->popupMenu->hide();
    EXPECT_EQ(memo->Text(), "abc");
    EXPECT_FALSE(memo->CanUndo());
}

TEST_F(ExtraMemoWindow, FindAndReplaceDialogs) {
    memo->SetText("a = rho*xrho + rho");
    // The buttons wait for a find text.
    TMemoFindDialog* rd = memo->EMReplaceDialog;
    EXPECT_FALSE(rd->FindNextButton->isEnabled());
    EXPECT_FALSE(rd->ReplaceAllButton->isEnabled());
    EXPECT_FALSE(memo->EMFindDialog->FindNextButton->isEnabled());
    // An empty find text must return 0 replacements without asking the user anything.
    EXPECT_EQ(memo->EMReplace(1, QString(), "x", 0, 0, 1), 0);
    EXPECT_TRUE(prompts.asked.empty());

    // Find Same without a find text opens the find dialog.
    EXPECT_FALSE(memo->EMFindDialog->isVisible());
    key(memo.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(memo->EMFindDialog->isVisible());
    memo->EMFindDialog->FindEdit->setText("rho");
    memo->EMFindDialog->WholeWordBox->setChecked(true);
    EXPECT_TRUE(memo->EMFindDialog->FindNextButton->isEnabled());
    caretAt(*memo, 0);
    memo->EMFindDialog->FindNextButton->click();
    EXPECT_FALSE(memo->EMFindDialog->isVisible());
    EXPECT_EQ(memo->textCursor().selectionStart(), 4);
    // The search goes on behind the match at 4. The "rho" at 9 belongs to xrho and fails the whole
    // word test, so the next match is at 15.
    key(memo.get(), Qt::Key_G, Qt::ControlModifier); // silently on: xrho is passed over
    EXPECT_EQ(memo->textCursor().selectionStart(), 15);

    // Replace All in the dialog: one record, the count through the prompt service.
    memo->ShowReplaceDialog();
    rd->FindEdit->setText("rho");
    rd->ReplaceEdit->setText("dens");
    rd->WholeWordBox->setChecked(true);
    caretAt(*memo, 0);
    // The answer must be queued before the click, because the count is reported while the click is
    // being handled.
    prompts.answer(platform::resOK);
    rd->ReplaceAllButton->click();
    EXPECT_EQ(memo->Text(), "a = dens*xrho + dens");
    EXPECT_EQ(prompts.texts().back(), "2 replaced.");
    EXPECT_FALSE(rd->isVisible());
    // Both replacements share one record, so a single Ctrl+Z brings back the text from before
    // Replace All.
    EXPECT_EQ(memo->UndoCount(), 1);
    key(memo.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), "a = rho*xrho + rho");

    // Replace: one replacement, then the next match is selected.
    caretAt(*memo, 0);
    // The dialog is hidden by now but keeps its texts, and click() still works. Replacing the
    // match at 4 makes the text one character longer, so the next match moves from 15 to 16.
    rd->ReplaceButton->click();
    EXPECT_EQ(memo->Text(), "a = dens*xrho + rho");
    EXPECT_EQ(memo->textCursor().selectionStart(), 16);
    EXPECT_EQ(memo->textCursor().selectedText(), "rho");
    EXPECT_EQ(memo->EMFindDialog->FindText(), "rho");
    // Replace Same (Ctrl+T) replaces the selected match.
    key(memo.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), "a = dens*xrho + dens");
    EXPECT_EQ(prompts.unexpected, 0);
}

} // namespace
