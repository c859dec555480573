#pragma once
// "File Description": edits the document's free-text description.
#include "document/Document.h"

#include <QDialog>

#include <string>

class QPushButton;
class QStatusBar;
class RExtraMemo;

class TForm21 : public QDialog {
    Q_OBJECT
public:
    // `document` holds the description; `dialogAccepted` is the main
    // window's flag of the dialog protocol.
    TForm21(QWidget* owner, RDocument& document, int& dialogAccepted);
    ~TForm21() override;

    RExtraMemo* memo = nullptr; // lives from FormShow to FormClose
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The description's lines as the editor shows them (each line followed
    // by a line break) and back (a last line break starts no new line).
    static std::string LinesToText(const RStringList& lines);
    static RStringList TextToLines(const std::string& text);

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    RDocument& document_;
    int& dialogAccepted_;
};

extern TForm21* Form21;
