#pragma once
// The equation editor's small modeless find and replace dialogs: a find text
// (and a replace text), match case and whole word. The buttons stay disabled
// while the find text is empty.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TMemoFindDialog : public QDialog {
    Q_OBJECT
public:
    // `withReplace` builds the replace dialog.
    TMemoFindDialog(QWidget* owner, bool withReplace);

    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    bool MatchCase() const;
    bool WholeWord() const;
    void SetOptions(bool matchCase, bool wholeWord);
    // Set by the last Replace All, cleared by Replace (the dialog's option).
    bool replaceAll = false;

    const bool withReplace;
    QLineEdit* FindEdit = nullptr;
    QLineEdit* ReplaceEdit = nullptr;
    QCheckBox* MatchCaseBox = nullptr;
    QCheckBox* WholeWordBox = nullptr;
    QPushButton* FindNextButton = nullptr;
    QPushButton* ReplaceButton = nullptr;
    QPushButton* ReplaceAllButton = nullptr;
    QPushButton* CancelButton = nullptr;

Q_SIGNALS:
    void findNext();
    void replaceClicked(bool all);

private:
    void updateButtons();
};
