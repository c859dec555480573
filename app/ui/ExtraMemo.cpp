/*
 * Keeps whole-text snapshots as the undo history of a plain-text editor. Each change signal from
 * the document reaches textEdited, which pushes the previous text and caret onto ring_ and then
 * remembers the new text for the next edit. Undo pops the newest snapshot and puts it back.
 * SetText and Undo replace the text themselves, so they raise restoring_ meanwhile to stop their
 * own change from being recorded as an edit.
 */
#include "app/ui/ExtraMemo.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>

#include <algorithm>

RExtraMemo::RExtraMemo(QWidget* owner, const std::string& fontName, int fontSize, int undoDepth)
    : QPlainTextEdit(owner), undoDepth(undoDepth > 0 ? undoDepth : 0) {
    QFont face(QString::fromStdString(fontName));
    face.setPointSize(fontSize > 0 ? fontSize : 9);
    face.setStyleHint(QFont::TypeWriter);
    setFont(face);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The ring below replaces the document's own unbounded undo.
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, &RExtraMemo::textEdited);
    // Emitted after textChanged, so lastCaret_ still holds the caret before an edit.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { lastCaret_ = textCursor().position(); });
}

std::string RExtraMemo::Text() const {
    return toPlainText().toStdString();
}

void RExtraMemo::SetText(const std::string& text) {
    restoring_ = true;
    setPlainText(QString::fromStdString(text));
    restoring_ = false;
    // Cleared after the replacement, so Undo can't step back into the text that was shown before.
    ring_.clear();
    lastText_ = toPlainText();
    lastCaret_ = textCursor().position();
}

void RExtraMemo::textEdited() {
    const QString now = toPlainText();
    // A change signal may come without a change of text, for example from formatting, hence the
    // comparison.
    if (!restoring_ && now != lastText_ && undoDepth > 0) {
        ring_.push_back({lastText_, lastCaret_});
        // Drops the oldest steps first: with depth 2, typing "a", "b", "c" leaves "a" and "ab",
        // and the empty start is gone.
        while (static_cast<int>(ring_.size()) > undoDepth)
            ring_.pop_front();
    }
    lastText_ = now;
}

void RExtraMemo::EMType(const std::string& text) {
    QTextCursor cursor = textCursor();
    // The edit block joins removing the selection and inserting into one change signal, so the
    // ring gets one step.
    cursor.beginEditBlock();
    cursor.insertText(QString::fromStdString(text));
    cursor.endEditBlock();
    setTextCursor(cursor);
    document()->setModified(true);
}

bool RExtraMemo::Undo() {
    if (ring_.empty()) return false;
    const Step step = ring_.back();
    ring_.pop_back();
    restoring_ = true;
    setPlainText(step.before);
    restoring_ = false;
    lastText_ = step.before;
    QTextCursor cursor = textCursor();
    // setPosition rejects a position beyond the end, so the stored caret is capped at the text's
    // length.
    cursor.setPosition(std::min(step.caret, static_cast<int>(step.before.size())));
    setTextCursor(cursor);
    document()->setModified(true);
    return true;
}

void RExtraMemo::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo)) {
        Undo();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RExtraMemo::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* undo = menu.addAction(QStringLiteral("Undo"), this, [this] { Undo(); });
    undo->setEnabled(!ring_.empty() && !isReadOnly());
    menu.addSeparator();
    QAction* cutAction = menu.addAction(QStringLiteral("Cut"), this, &QPlainTextEdit::cut);
    QAction* copyAction = menu.addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy);
    menu.addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste)
        ->setEnabled(!isReadOnly());
    const bool selected = textCursor().hasSelection();
    cutAction->setEnabled(selected && !isReadOnly());
    copyAction->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}
