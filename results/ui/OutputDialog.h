#pragma once
// "Output Text File": output definitions per item, the cell selection, the
// header and footer texts, and the text or Tecplot output of the field file;
// with its "Header / Footer" editor and the completion window.
#include "document/Document.h"
#include "results/TextOutput.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QUrl;
class RExtraMemo;
class TForm26;

// What the output's file-save dialog is asked and answers.
struct RSaveFileRequest {
    QString title, defaultExt, filter, folder, fileName;
    QStringList encodings; // shown names, in order
    QString encoding;      // preselected; the answer's choice
    QString path;          // the answer
};

// Seams that tests replace: running a modal dialog, and the save dialog.
struct ROutputDialogHooks {
    static std::function<int(QDialog&)> exec;
    static std::function<bool(QWidget* owner, RSaveFileRequest&)> saveFile;
};

class TForm16 : public QDialog {
    Q_OBJECT
public:
    TForm16(QWidget* owner, RDocument& doc, RResultModel& model,
            std::function<bool(const QUrl&)> shellOpen);
    ~TForm16() override;

    RDocument& doc;
    RResultModel& model;
    std::function<bool(const QUrl&)> shellOpen;
    RTextOutput output; // the writers and the state they read

    std::vector<RExtraMemo*> memo;
    int32_t currentItem = -1;
    TForm26* reservedNameWindow = nullptr;
    int32_t itemCount = 0;
    std::vector<std::string> itemName;
    bool openTextFile = false;

    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button3 = nullptr; // "Cell selection"
    QPushButton* Button4 = nullptr; // "Header / Footer"
    QCheckBox* CheckBox2 = nullptr; // "Tecplot format"
    QCheckBox* CheckBox1 = nullptr; // "last step only"
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr; // "Output Text File"
    QPushButton* Button2 = nullptr; // "Close"

    ROutputSettings& settings() { return output.settings; }
    void FormShow();
    void DisplayTextOutSetting(int item);
    void ComboBox1Click();
    void SpeedButton1Click();
    void CheckBox2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    // The file name proposed by the save dialog (empty for an untitled
    // document).
    QString ProposedName(bool tecplot) const;

    void reject() override; // Esc: "Close"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool closeBox_ = false;
};

// "Header / Footer".
class TForm28 : public QDialog {
    Q_OBJECT
public:
    explicit TForm28(TForm16& owner);
    TForm16& form16;
    QLineEdit* LabeledEdit[6] = {}; // time H/F, field H/F, segment H/F
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    void FormShow();
    void Button1Click();
};

// The completion window.
class TForm29 : public QDialog {
    Q_OBJECT
public:
    explicit TForm29(TForm16& owner);
    TForm16& form16;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    void Button1Click();
};

extern TForm16* Form16;
extern TForm28* Form28;
extern TForm29* Form29;
