#pragma once
// "Control data": the solver's control values, the coordinate system, the
// temperature, restart and log switches and the output times. OK converts
// every text first and changes nothing when one does not convert.
#include "document/Document.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TLabeledEdit;
struct RControlTexts;

class TForm10 : public QDialog {
    Q_OBJECT
public:
    TForm10(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
            std::function<bool()> editingCard);

    QCheckBox* CheckBox2 = nullptr;       // Restart
    QCheckBox* CheckBox3 = nullptr;       // Log output
    QCheckBox* CheckBox1 = nullptr;       // Temperature field
    TLabeledEdit* LabeledEdit8 = nullptr; // Omega (temperature)
    TLabeledEdit* LabeledEdit9 = nullptr; // Heat calculation method
    QCheckBox* CheckBox4 = nullptr;       // Flow field from restart file
    QCheckBox* CheckBox6 = nullptr;       // hidden: time step auto adjustment
    QLineEdit* Edit3 = nullptr;           // hidden: its step count
    TLabeledEdit* LabeledEdit7 = nullptr; // hidden: tolerance
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;       // Coordinates
    TLabeledEdit* LabeledEdit3 = nullptr; // Iteration limit
    TLabeledEdit* LabeledEdit4 = nullptr; // Omega
    TLabeledEdit* LabeledEdit5 = nullptr; // Epsilon
    TLabeledEdit* LabeledEdit6 = nullptr; // Steady rate
    TLabeledEdit* LabeledEdit1 = nullptr; // Delta t [s]
    TLabeledEdit* LabeledEdit2 = nullptr; // Simulation time [s]
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox5 = nullptr; // Time interval
    QLineEdit* Edit1 = nullptr;     // its magnitude
    QCheckBox* CheckBox7 = nullptr; // specify
    QListWidget* ListBox1 = nullptr;
    QLineEdit* Edit2 = nullptr;          // a time to add
    QToolButton* SpeedButton1 = nullptr; // Add
    QToolButton* SpeedButton2 = nullptr; // Remove
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

public Q_SLOTS:
    void FormShow();
    void CheckBox1Click();
    void CheckBox5Click();
    void CheckBox6Click();
    void CheckBox7Click();
    void ListBox1Click();
    void Edit2Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    RControlTexts texts() const;
    RDocument& document_;
    int32_t& dialogAccepted_;
    std::function<bool()> editingCard_;
};

extern TForm10* Form10;
