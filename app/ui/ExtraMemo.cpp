#include "app/ui/ExtraMemo.h"

#include <QTextCursor>

RExtraMemo::RExtraMemo(QWidget* owner, const std::string& fontName, int fontSize, int undoDepth)
    : QPlainTextEdit(owner), undoDepth(undoDepth) {
    QFont face(QString::fromStdString(fontName));
    face.setPointSize(fontSize > 0 ? fontSize : 9);
    face.setStyleHint(QFont::TypeWriter);
    setFont(face);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(undoDepth > 0);
}

std::string RExtraMemo::Text() const {
    return toPlainText().toStdString();
}

void RExtraMemo::SetText(const std::string& text) {
    setPlainText(QString::fromStdString(text));
}

void RExtraMemo::EMType(const std::string& text) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(QString::fromStdString(text));
    cursor.endEditBlock();
    setTextCursor(cursor);
    document()->setModified(true);
}
