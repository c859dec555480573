#pragma once
// The multi-line editor for equations and descriptions: a plain-text editor
// with both scroll bars, no word wrap, an undo ring of a fixed depth and its
// own pop-up menu.
#include <QPlainTextEdit>

#include <deque>
#include <string>

class RExtraMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    RExtraMemo(QWidget* owner, const std::string& fontName, int fontSize, int undoDepth);

    // The whole text, lines separated by "\n". Setting it starts a new ring.
    std::string Text() const;
    void SetText(const std::string& text);

    // Inserts `text` at the caret, replacing the selection, as one undo step,
    // and marks the text as changed.
    void EMType(const std::string& text);

    // Steps back one edit; false when the ring holds none.
    bool Undo();
    int UndoCount() const { return static_cast<int>(ring_.size()); }

    const int undoDepth;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Step {
        QString before; // the text before the edit
        int caret = 0;  // the caret before the edit
    };
    void textEdited();

    std::deque<Step> ring_;
    QString lastText_;
    int lastCaret_ = 0;
    bool restoring_ = false;
};
