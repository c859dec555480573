#pragma once
// The move and copy dialog: a parallel shift, a mirror image or a rotation
// of the selection; its caption ("Move" or "Copy") selects the command.
#include "editor/Copy.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class RTriangleMesh;
class TTarvoMain;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    TForm6(QWidget* owner, TTarvoMain& main);
    ~TForm6() override;

    RTriangleMesh* mesh = nullptr;
    // The joining segments of the last auto-connected copy.
    std::vector<RAutoConnect> autoConnect;

    QRadioButton* RadioButton1; // "Pararell"
    QRadioButton* RadioButton2; // "Mirror"
    QRadioButton* RadioButton3; // "Rotate"
    QStackedWidget* CardPanel1;
    QLineEdit* LabeledEdit1;  // delta x
    QLineEdit* LabeledEdit2;  // delta y
    QLineEdit* LabeledEdit3;  // repeat (shift)
    QLineEdit* LabeledEdit4;  // x start
    QLineEdit* LabeledEdit5;  // y start
    QLineEdit* LabeledEdit6;  // x end
    QLineEdit* LabeledEdit7;  // y end
    QLineEdit* LabeledEdit8;  // x center
    QLineEdit* LabeledEdit9;  // y center
    QLineEdit* LabeledEdit10; // angle (degree)
    QLineEdit* LabeledEdit11; // repeat (rotate)
    QLabel* Label3;           // the labels of the two repeat edits
    QLabel* Label11;
    QCheckBox* CheckBox1; // "auto connect"
    QPushButton* Button1; // OK
    QPushButton* Button2; // Cancel

    void FormShow();
    void RadioButton1Click();
    void Button1Click();
    void Button2Click();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void run();
    TTarvoMain& main;
};

// The dialog while it exists.
extern TForm6* Form6;
