#pragma once
// "Segment data": joins the two picked points by a straight or arc segment.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RTriangleMesh;
class TTarvoMain;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(QWidget* owner, TTarvoMain& main);
    ~TForm3() override;

    RTriangleMesh* mesh = nullptr;
    // The change handlers act only while set: the opener's filling and the
    // proposal's own write do not count as the user's edits.
    bool ready = false;

    QLineEdit* LabeledEdit1; // radius
    QLineEdit* LabeledEdit2; // bias
    QLineEdit* LabeledEdit3; // division
    QComboBox* ComboBox1;    // type: "Inner border", "Outline"
    QLabel* Label1;
    QLineEdit* LabeledEdit4; // boundary code
    QCheckBox* CheckBox1;    // standard
    QPushButton* Button1;    // OK
    QPushButton* Button2;    // Cancel

    void FormShow();
    void LabeledEdit1Change();
    void LabeledEdit3Change();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TTarvoMain& main;
};

// The dialog while it is open.
extern TForm3* Form3;
