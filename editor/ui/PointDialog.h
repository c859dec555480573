#pragma once
// "Point data": adds one point at the position in its two edits.
#include <QDialog>

class QLineEdit;
class QPushButton;
class RTriangleMesh;
class TTarvoMain;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(QWidget* owner, TTarvoMain& main);
    ~TForm2() override;

    RTriangleMesh* mesh = nullptr;
    QLineEdit* LabeledEdit1; // x
    QLineEdit* LabeledEdit2; // y
    QPushButton* Button1;    // OK
    QPushButton* Button2;    // Cancel

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TTarvoMain& main;
};

// The dialog while it is open.
extern TForm2* Form2;
