#pragma once
// The multi-line editor for equations and descriptions: a plain-text editor
// with both scroll bars, no word wrap, its own undo and pop-up menu.
#include <QPlainTextEdit>

#include <string>

class RExtraMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    RExtraMemo(QWidget* owner, const std::string& fontName, int fontSize, int undoDepth);

    // The whole text, lines separated by "\n".
    std::string Text() const;
    void SetText(const std::string& text);

    // Inserts `text` at the caret, replacing the selection, as one undo step,
    // and marks the text as changed.
    void EMType(const std::string& text);

    int undoDepth = 0;
};
