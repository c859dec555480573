/*
 * Couples a Qt plain text widget to an RMemoEdit core that holds its own copy of the text, the
 * selection and the undo ring. An edit runs through apply: pullSelection brings the core up to
 * date with the widget, the operation changes the core, and pushResult writes the difference back
 * to the document. Keys, input methods, paste and drops are caught in the event handlers and sent
 * down that path. Changes that reach the document another way are found by documentChanged and
 * recorded afterwards. Core offsets and document positions must agree one to one, and applying_
 * marks the widget's own writes.
 */
#include "equation/ui/ExtraMemo.h"

#include "equation/ui/MemoFindDialog.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Both sides are UTF-16, so no index shifts in the conversion and a core offset can be used
// directly as a QTextCursor position.
QString toQ(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

std::u16string fromQ(const QString& s) {
    return s.toStdU16String();
}

// Keys of the numeric pad carry an extra modifier bit. Without removing it, the exact comparisons
// in handleShortcut and event would miss Ctrl+Insert or Shift+Insert typed there.
Qt::KeyboardModifiers plainModifiers(const QKeyEvent* e) {
    return e->modifiers() & ~Qt::KeypadModifier;
}

} // namespace

RExtraMemo::RExtraMemo(QWidget* owner, const std::string& fontName, int fontSize, int depth)
    : QPlainTextEdit(owner), undoDepth(depth > 1 ? depth : 1), edit_(depth) {
    // The Windows face named by callers rarely exists here; the system's
    // fixed-width face stands in behind it.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont face(fixed);
    if (!fontName.empty()) face.setFamilies({QString::fromStdString(fontName), fixed.family()});
    face.setStyleHint(QFont::TypeWriter);
    face.setPointSize(fontSize > 0 ? fontSize : 9);
    setFont(face);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The ring below is the only undo.
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    popupMenu = new QMenu(this);
    // Each entry is tied to a member function of the memo, so the menu and the keyboard end in the
    // same operations. The menu is a child of the memo and is deleted with it.
    auto item = [this](const char* caption, const QKeySequence& key, void (RExtraMemo::*slot)()) {
        QAction* a = popupMenu->addAction(QString::fromUtf8(caption));
        a->setShortcut(key);
        // The memo's own key handling does the work; the menu only shows the keys.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    PMUndo = item("Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), &RExtraMemo::EMUndo);
    PMRedo = item("Redo", QKeySequence(Qt::CTRL | Qt::Key_B), &RExtraMemo::EMRedo);
    popupMenu->addSeparator();
    PMCut = item("Cut", QKeySequence(Qt::CTRL | Qt::Key_X), &RExtraMemo::EMCut);
    PMCopy = item("Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &RExtraMemo::EMCopy);
    PMPaste = item("Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &RExtraMemo::EMPaste);
    PMSelectAll = item("SelectAll", QKeySequence(Qt::CTRL | Qt::Key_A), &RExtraMemo::EMSelectAll);
    popupMenu->addSeparator();
    PMFind = item("Find...", QKeySequence(Qt::CTRL | Qt::Key_F), &RExtraMemo::ShowFindDialog);
    PMFindSame =
        item("Find Same", QKeySequence(Qt::CTRL | Qt::Key_G), &RExtraMemo::PMFindSameClick);
    PMReplace = item("Replace...", QKeySequence(), &RExtraMemo::ShowReplaceDialog);
    PMReplaceSame =
        item("Replace Same", QKeySequence(Qt::CTRL | Qt::Key_T), &RExtraMemo::PMReplaceSameClick);
    connect(popupMenu, &QMenu::aboutToShow, this, &RExtraMemo::PopupMenu1Popup);

    // Both dialogs are built once and kept for the memo's life, so their texts and options are
    // still there for Find Same and Replace Same after they are closed.
    EMFindDialog = new TMemoFindDialog(this, false);
    EMReplaceDialog = new TMemoFindDialog(this, true);
    connect(EMFindDialog, &TMemoFindDialog::findNext, this, &RExtraMemo::FindDialogFind);
    connect(EMReplaceDialog, &TMemoFindDialog::findNext, this, &RExtraMemo::ReplaceDialogFind);
    connect(EMReplaceDialog, &TMemoFindDialog::replaceClicked, this,
            &RExtraMemo::ReplaceDialogReplace);

    // Anything that still reaches the document past the handlers below (a
    // drag moved out of the editor, for one) is recorded as an edit.
    connect(document(), &QTextDocument::contentsChanged, this, &RExtraMemo::documentChanged);
    // Messages are left in edit_.message, so EMReplace can show them once the window has the new
    // text and selection.
    edit_.deferMessages = true;
}

RExtraMemo::~RExtraMemo() {
    // Members are destroyed before the QPlainTextEdit base. A late contentsChanged signal would
    // otherwise call documentChanged on an edit_ that is already gone.
    disconnect(document(), nullptr, this, nullptr);
}

// ---- text

std::u16string RExtraMemo::documentText() const {
    std::u16string s = fromQ(document()->toRawText());
    for (char16_t& c : s)
        if (c == 0x2029 || c == 0x2028 || c == 0xFDD0 || c == 0xFDD1) c = u'\n';
    return s;
}

std::string RExtraMemo::Text() const {
    return MemoToUtf8(edit_.text);
}

void RExtraMemo::SetText(const std::string& text) {
    edit_.Load(MemoFromUtf8(text));
    // While applying_ is set, documentChanged returns at once, so a load is not compared and
    // recorded as an edit.
    applying_ = true;
    setPlainText(toQ(edit_.text));
    applying_ = false;
    // Read back from the document, because Qt may have turned other line ends into its own
    // separators and the core's offsets must fit what the document really holds.
    edit_.text = documentText();
    moveCursor(QTextCursor::Start);
}

// A newline ends a line, so a final one adds no empty entry: "a\n\nb\n" gives "a", "" and "b".
// Empty text gives no lines at all.
std::vector<std::string> RExtraMemo::Lines() const {
    std::vector<std::string> lines;
    const std::string text = Text();
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void RExtraMemo::SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    SetText(text);
}

// Finds a single replaced stretch by comparing the core's text with the document from both ends,
// then hands it to the core as an external edit. For old text abcd and new text abXcd, prefix and
// suffix are both 2, so nothing was removed and X was inserted at 2. Several separate changes are
// recorded as one stretch that covers them all.
void RExtraMemo::documentChanged() {
    if (applying_) return;
    std::u16string now = documentText();
    const std::u16string& old = edit_.text;
    if (now == old) return;
    size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    size_t suffix = 0;
    // The suffix may not run into the prefix. Going from aaa to aa, the prefix is 2 and the suffix
    // must stay 0, or the lengths below would go negative and wrap around.
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    std::u16string removed = old.substr(prefix, old.size() - prefix - suffix);
    std::u16string inserted = now.substr(prefix, now.size() - prefix - suffix);
    edit_.RecordExternal(static_cast<int>(prefix), std::move(removed), std::move(inserted));
    // The old text is replaced only after the recording, since the reference old refers to this
    // same string.
    edit_.text = std::move(now);
}

// Has to run before the core is used on the selection: arrow keys, the mouse and selectAll move
// only the widget's cursor. Text is compared first, because a selection offset means nothing
// against outdated text. Start and end come in ascending order whichever way the user selected.
void RExtraMemo::pullSelection() {
    const std::u16string now = documentText();
    if (now != edit_.text) documentChanged();
    const QTextCursor c = textCursor();
    edit_.SetSelection(c.selectionStart(), c.selectionEnd() - c.selectionStart());
}

// Expects before to be exactly what the document shows now. Only the stretch that differs is
// replaced, which leaves the rest of the document untouched; afterwards the core's selection is
// shown, even if the text is unchanged, as after a find.
void RExtraMemo::pushResult(const std::u16string& before) {
    const std::u16string& now = edit_.text;
    if (now != before) {
        size_t prefix = 0;
        while (prefix < before.size() && prefix < now.size() && before[prefix] == now[prefix])
            ++prefix;
        size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < now.size() - prefix &&
               before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
            ++suffix;
        QTextCursor c(document());
        applying_ = true;
        c.setPosition(static_cast<int>(prefix));
        // Positions here belong to the document, which still has the old text; hence before.size()
        // and not now.size().
        c.setPosition(static_cast<int>(before.size() - suffix), QTextCursor::KeepAnchor);
        c.insertText(toQ(now.substr(prefix, now.size() - prefix - suffix)));
        applying_ = false;
        document()->setModified(true);
    }
    QTextCursor c = textCursor();
    c.setPosition(edit_.selStart);
    // The anchor is put at the start and the caret at the end, so a backward selection comes back
    // as a forward one after an operation.
    c.setPosition(edit_.selStart + edit_.selLength, QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

// The return type is deduced, so this definition must stand above its callers. The operation has
// to return something, which is why lambdas with no result of their own return 0.
template <class Op> auto RExtraMemo::apply(Op op) {
    pullSelection();
    // Copied after pullSelection, which may itself replace edit_.text; an earlier copy might not
    // match the document that pushResult edits.
    const std::u16string before = edit_.text;
    auto result = op(edit_);
    pushResult(before);
    return result;
}

// ---- operations

void RExtraMemo::EMType(const std::string& text) {
    if (isReadOnly()) return;
    apply([&](RMemoEdit& e) {
        e.Type(MemoFromUtf8(text));
        return 0;
    });
}

// Finds, or replaces when replace is nonzero, and returns the core's count. An empty search text
// gives 0 at once.
int RExtraMemo::EMReplace(int replace, const QString& find, const QString& replaceText,
                          int matchCase, int wholeWord, int replaceAll) {
    if (find.isEmpty()) return 0;
    // A read-only memo can still be searched: the request is turned into a plain find.
    if (isReadOnly()) replace = 0;
    const int count = apply([&](RMemoEdit& e) {
        return e.Replace(replace, fromQ(find), fromQ(replaceText), matchCase, wholeWord,
                         replaceAll);
    });
    const std::string message = edit_.message;
    // Cleared before it is shown, so the same message does not come up again on the next call.
    edit_.message.clear();
    if (!message.empty()) platform::ShowMessage(message);
    setFocus();
    return count;
}

void RExtraMemo::EMCut() {
    if (isReadOnly()) return;
    std::u16string cut;
    // The clipboard is written only when the core reports a cut, so a cut that did nothing leaves
    // its old content in place.
    const bool done = apply([&](RMemoEdit& e) { return e.Cut(cut); });
    if (done) QGuiApplication::clipboard()->setText(toQ(MemoToCrLf(cut)));
}

void RExtraMemo::EMCopy() {
    pullSelection();
    if (edit_.selLength > 0)
        QGuiApplication::clipboard()->setText(toQ(MemoToCrLf(edit_.SelText())));
}

void RExtraMemo::EMPaste() {
    if (isReadOnly()) return;
    const QString clip = QGuiApplication::clipboard()->text();
    apply([&](RMemoEdit& e) { return e.Paste(fromQ(clip)); });
}

void RExtraMemo::EMSelectAll() {
    // Changes only the widget's selection; the core picks it up at the next pullSelection.
    selectAll();
}

void RExtraMemo::EMUndo() {
    Undo();
}

// The ring is asked first, so false means that nothing was there to undo or the memo is read-only.
bool RExtraMemo::Undo() {
    if (isReadOnly() || !edit_.CanUndo()) return false;
    return apply([](RMemoEdit& e) { return e.Undo(); });
}

void RExtraMemo::EMRedo() {
    if (isReadOnly() || !edit_.CanRedo()) return;
    apply([](RMemoEdit& e) { return e.Redo(); });
}

// ---- popup menu and find/replace

void RExtraMemo::PopupMenu1Popup() {
    pullSelection();
    const bool editable = !isReadOnly();
    PMUndo->setEnabled(editable && edit_.CanUndo());
    PMRedo->setEnabled(editable && edit_.CanRedo());
    PMCut->setEnabled(editable && edit_.selLength > 0);
    PMCopy->setEnabled(edit_.selLength > 0);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    PMPaste->setEnabled(editable && clip && clip->hasText() && !clip->formats().isEmpty());
}

void RExtraMemo::ShowFindDialog() {
    EMFindDialog->show();
    EMFindDialog->raise();
    EMFindDialog->activateWindow();
}

void RExtraMemo::ShowReplaceDialog() {
    EMReplaceDialog->show();
    EMReplaceDialog->raise();
    EMReplaceDialog->activateWindow();
}

// Repeats the last search with the find dialog's present settings and opens the dialog if no text
// has been entered yet. Dialog searches started from Replace are copied there too, so they can be
// repeated from here.
void RExtraMemo::PMFindSameClick() {
    if (EMFindDialog->FindText().isEmpty()) {
        ShowFindDialog();
        return;
    }
    EMReplace(0, EMFindDialog->FindText(), QString(), EMFindDialog->MatchCase(),
              EMFindDialog->WholeWord(), 0);
}

void RExtraMemo::PMReplaceSameClick() {
    if (EMReplaceDialog->FindText().isEmpty()) {
        ShowReplaceDialog();
        return;
    }
    // Replaces once and does not look for the next match, unlike the dialog's Replace button.
    EMReplace(1, EMReplaceDialog->FindText(), EMReplaceDialog->ReplaceText(),
              EMReplaceDialog->MatchCase(), EMReplaceDialog->WholeWord(), 0);
}

void RExtraMemo::FindDialogFind() {
    // Closing only hides the dialog, so its fields can still be read below.
    EMFindDialog->close();
    EMReplace(0, EMFindDialog->FindText(), QString(), EMFindDialog->MatchCase(),
              EMFindDialog->WholeWord(), 0);
}

void RExtraMemo::ReplaceDialogFind() {
    TMemoFindDialog* d = EMReplaceDialog;
    EMReplace(0, d->FindText(), d->ReplaceText(), d->MatchCase(), d->WholeWord(), d->replaceAll);
    EMFindDialog->SetFindText(d->FindText());
    EMFindDialog->SetOptions(d->MatchCase(), d->WholeWord());
}

// The fields are copied before anything else happens, so the replace, the following find and the
// find dialog all use the same values. Replace All closes the dialog; a single Replace keeps it
// open and selects the next match by a second call.
void RExtraMemo::ReplaceDialogReplace(bool all) {
    TMemoFindDialog* d = EMReplaceDialog;
    const QString find = d->FindText();
    const QString with = d->ReplaceText();
    const int mc = d->MatchCase(), ww = d->WholeWord();
    if (all) d->close();
    EMReplace(1, find, with, mc, ww, all);
    if (!all) EMReplace(0, find, with, mc, ww, 0);
    EMFindDialog->SetFindText(find);
    EMFindDialog->SetOptions(mc, ww);
}

// ---- keyboard

bool RExtraMemo::isNavigationKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Modifiers must match exactly, so Ctrl+Shift+Z is not an undo. True means the key is used up even
// if the operation did nothing, for example a paste into a read-only memo.
bool RExtraMemo::handleShortcut(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = plainModifiers(e);
    if (mods == Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_Z:
            EMUndo();
            return true;
        case Qt::Key_B:
            EMRedo();
            return true;
        case Qt::Key_X:
            EMCut();
            return true;
        case Qt::Key_C:
        case Qt::Key_Insert:
            EMCopy();
            return true;
        case Qt::Key_V:
            EMPaste();
            return true;
        case Qt::Key_A:
            EMSelectAll();
            return true;
        case Qt::Key_F:
            ShowFindDialog();
            return true;
        case Qt::Key_G:
            PMFindSameClick();
            return true;
        case Qt::Key_T:
            PMReplaceSameClick();
            return true;
        default:
            return false;
        }
    }
    if (mods == Qt::ShiftModifier && e->key() == Qt::Key_Insert) {
        EMPaste();
        return true;
    }
    return false;
}

// Qt asks with ShortcutOverride before it fires a shortcut. Accepting makes the key arrive in
// keyPressEvent, so a menu or window shortcut on the same key does not take it. Keep this list in
// step with handleShortcut.
bool RExtraMemo::event(QEvent* ev) {
    if (ev->type() == QEvent::ShortcutOverride) {
        auto* e = static_cast<QKeyEvent*>(ev);
        const Qt::KeyboardModifiers mods = plainModifiers(e);
        const bool ours = (mods == Qt::ControlModifier &&
                           QList<int>{Qt::Key_Z, Qt::Key_B, Qt::Key_X, Qt::Key_C, Qt::Key_V,
                                      Qt::Key_A, Qt::Key_F, Qt::Key_G, Qt::Key_T, Qt::Key_Insert}
                               .contains(e->key())) ||
                          (mods == Qt::ShiftModifier && e->key() == Qt::Key_Insert) ||
                          e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
        if (ours) {
            e->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(ev);
}

// The order of the tests matters: shortcuts and navigation come before the read-only check, so
// copying, finding and moving still work there, while everything that types comes after it.
void RExtraMemo::keyPressEvent(QKeyEvent* e) {
    // Text is deleted by Backspace only.
    if (e->key() == Qt::Key_Delete) {
        e->accept();
        return;
    }
    if (handleShortcut(e)) {
        e->accept();
        return;
    }
    if (isNavigationKey(e)) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    const Qt::KeyboardModifiers mods = plainModifiers(e);
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    if (isReadOnly()) {
        e->ignore();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !ctrl) {
        EMType("\n");
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Backspace) {
        // Ctrl+Backspace (a word) is not ours: refused.
        if (!ctrl && !(mods & Qt::AltModifier)) apply([](RMemoEdit& m) { return m.Backspace(); });
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Tab && !ctrl && !(mods & Qt::ShiftModifier)) {
        EMType("\t");
        e->accept();
        return;
    }
    const QString text = e->text();
    bool printable = !text.isEmpty() && !ctrl;
    // Control characters are turned down, so Escape, whose text is code 27, falls through to
    // ignore and can reach the parent dialog.
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127) printable = false;
    if (printable) {
        apply([&](RMemoEdit& m) {
            m.Type(fromQ(text));
            return 0;
        });
        e->accept();
        return;
    }
    // Any other key edits nothing here; the dialog may want it (Escape).
    e->ignore();
}

void RExtraMemo::inputMethodEvent(QInputMethodEvent* e) {
    if (isReadOnly()) {
        e->ignore();
        return;
    }
    const QString commit = e->commitString();
    if (!commit.isEmpty() || e->replacementLength() > 0) {
        apply([&](RMemoEdit& m) {
            if (e->replacementLength() > 0 && m.selLength == 0) {
                // replacementStart counts from the cursor and may be negative. Selecting that
                // range makes the Type below replace it in the same operation.
                const int start = m.selStart + e->replacementStart();
                m.SetSelection(start, e->replacementLength());
            }
            m.Type(fromQ(commit));
            return 0;
        });
    }
    // Starting a composition over a selection makes the base class delete that selection by
    // itself; running the core's Backspace first keeps this step in the ring.
    if (!e->preeditString().isEmpty() && textCursor().hasSelection())
        apply([](RMemoEdit& m) { return m.Backspace(); });
    // The composition itself is shown by the editor; it is no text yet.
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    e->accept();
}

// ---- mouse, clipboard and drops

void RExtraMemo::contextMenuEvent(QContextMenuEvent* e) {
    popupMenu->popup(e->globalPos());
    e->accept();
}

void RExtraMemo::mousePressEvent(QMouseEvent* e) {
    // Ctrl with any mouse button opens the menu. The base class does not see the click, so caret
    // and selection stay where they were.
    if (e->modifiers() & Qt::ControlModifier) {
        popupMenu->popup(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
}

bool RExtraMemo::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText() && !isReadOnly();
}

// Paste by any route (the middle button's selection paste included).
void RExtraMemo::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source)) return;
    const QString clip = source->text();
    apply([&](RMemoEdit& m) { return m.Paste(fromQ(clip)); });
}

QMimeData* RExtraMemo::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QTextCursor c = textCursor();
    const int start = c.selectionStart();
    const int length = c.selectionEnd() - start;
    // The start is limited to the text length because substr throws beyond it. Lines are joined
    // with CR LF, as in EMCut and EMCopy.
    data->setText(toQ(MemoToCrLf(
        edit_.text.substr(std::min<size_t>(start, edit_.text.size()), std::max(0, length)))));
    return data;
}

void RExtraMemo::dragEnterEvent(QDragEnterEvent* e) {
    if (canInsertFromMimeData(e->mimeData())) {
        // Offering only a copy tells the source of the drag not to delete its own text afterwards.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void RExtraMemo::dragMoveEvent(QDragMoveEvent* e) {
    if (canInsertFromMimeData(e->mimeData())) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

// A drop inserts a copy at the drop point as one recorded edit; text dragged
// inside the editor is copied, never moved unrecorded.
void RExtraMemo::dropEvent(QDropEvent* e) {
    if (!canInsertFromMimeData(e->mimeData())) {
        e->ignore();
        return;
    }
    const QString clip = e->mimeData()->text();
    QTextCursor at = cursorForPosition(e->position().toPoint());
    at.clearSelection();
    // The caret must be moved before apply, which takes the place of the insertion from the
    // widget's cursor.
    setTextCursor(at);
    apply([&](RMemoEdit& m) { return m.Paste(fromQ(clip)); });
    e->setDropAction(Qt::CopyAction);
    e->accept();
    setFocus();
}
