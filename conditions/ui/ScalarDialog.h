#pragma once
// "User Added Scalar": the document's user-added scalars, one at a time,
// with the two scalar equation groups. Works on a copy that carries each
// scalar's boundary sets and initial texts; OK rebuilds them all at once.
#include "document/Document.h"
#include "conditions/ScalarSet.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class RExtraMemo;
class TForm26;
class TLabeledEdit;

class TForm12 : public QDialog {
    Q_OBJECT
public:
    TForm12(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
            std::function<bool()> editingCard);
    ~TForm12() override;

    QToolButton* SpeedButton1 = nullptr; // New
    QToolButton* SpeedButton2 = nullptr; // Delete
    QToolButton* SpeedButton3 = nullptr; // <
    QToolButton* SpeedButton4 = nullptr; // >
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;           // name
    TLabeledEdit* LabeledEdit3 = nullptr; // Omega :
    QCheckBox* CheckBox1 = nullptr;       // convection
    QCheckBox* CheckBox2 = nullptr;       // time rate
    TLabeledEdit* LabeledEdit1 = nullptr; // drift velocity u :
    TLabeledEdit* LabeledEdit2 = nullptr; // v :
    QRadioButton* RadioButton1 = nullptr; // first form
    QRadioButton* RadioButton2 = nullptr; // second form
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    TLabeledEdit* LabeledEdit4 = nullptr; // Calculation method
    QTabWidget* PageControl1 = nullptr;
    QToolButton* SpeedButton5 = nullptr; // reserved name
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    std::vector<TMPUAS> u; // the working copy, from show to close
    int ix = 0;
    std::array<RExtraMemo*, 2> memo{};
    TForm26* reservedNameWindow = nullptr;

public Q_SLOTS:
    void FormShow();
    void DisplayUAS();
    int SaveData();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void PageControl1Change();
    void RadioButton1Click();
    void RadioButton2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void Button1Click();
    void Button2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showPictures();
    RDocument& document_;
    int32_t& dialogAccepted_;
    std::function<bool()> editingCard_;
};

extern TForm12* Form12;
