#pragma once
// The multi-line editor in which equations, expressions and descriptions are
// typed: no word wrap, both scroll bars, an undo ring of a fixed depth, a
// popup menu with fixed shortcuts, and find/replace whose whole-word mode
// compares the equation language's tokens. Every change of the text goes
// through the ring (RMemoEdit) or is refused.
#include "equation/MemoEdit.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

class QAction;
class QMenu;
class TMemoFindDialog;

class RExtraMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    RExtraMemo(QWidget* owner, const std::string& fontName, int fontSize, int undoDepth);
    ~RExtraMemo() override;

    QMenu* popupMenu = nullptr;
    QAction* PMUndo = nullptr;
    QAction* PMRedo = nullptr;
    QAction* PMCut = nullptr;
    QAction* PMCopy = nullptr;
    QAction* PMPaste = nullptr;
    QAction* PMSelectAll = nullptr;
    QAction* PMFind = nullptr;
    QAction* PMFindSame = nullptr;
    QAction* PMReplace = nullptr;
    QAction* PMReplaceSame = nullptr;
    TMemoFindDialog* EMFindDialog = nullptr;
    TMemoFindDialog* EMReplaceDialog = nullptr;
    const int undoDepth;

    // The whole text (UTF-8, lines separated by "\n") and the lines. Setting
    // either loads the text; the ring is not touched.
    std::string Text() const;
    void SetText(const std::string& text);
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);

    void EMType(const std::string& text);
    int EMReplace(int replace, const QString& find, const QString& replaceText, int matchCase,
                  int wholeWord, int replaceAll);
    void EMCut();
    void EMCopy();
    void EMPaste();
    void EMSelectAll();
    void EMUndo();
    void EMRedo();
    bool CanUndo() const { return edit_.CanUndo(); }
    bool CanRedo() const { return edit_.CanRedo(); }

    // Undo one step; false when there was none to undo.
    bool Undo();
    int UndoCount() const { return edit_.UndoCount(); }
    const RMemoEdit& Core() const { return edit_; }

    // The popup's open event: sets the items' enabled states.
    void PopupMenu1Popup();
    void PMFindSameClick();
    void PMReplaceSameClick();
    void ShowFindDialog();
    void ShowReplaceDialog();
    void FindDialogFind();
    void ReplaceDialogFind();
    void ReplaceDialogReplace(bool all);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs one operation of the core on the present selection and shows its
    // result in the window.
    template <class Op> auto apply(Op op);
    void pullSelection();
    void pushResult(const std::u16string& before);
    void documentChanged();
    std::u16string documentText() const;
    // A key of the ring's own keyboard (shortcuts, typing); true when handled.
    bool handleShortcut(QKeyEvent* event);
    static bool isNavigationKey(const QKeyEvent* event);

    RMemoEdit edit_;
    bool applying_ = false;
};
