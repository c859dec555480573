#pragma once
// "Preference": the document browser's root folder and order, the plot
// window's initial size, plot fonts 1-4, the contour and vector pens and the
// plot line width. OK stores them in the settings members and writes them.
#include "document/Settings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TForm31 : public QDialog {
    Q_OBJECT
public:
    // `settings` are the main window's settings members; `store` the
    // settings key's store (the user's settings file when null).
    TForm31(QWidget* owner, RSettings& settings, RSettingsStore* store = nullptr);
    ~TForm31() override;

    TColor contourColor = 0;
    TColor vectorColor = 0;

    QLineEdit* LabeledEdit1 = nullptr; // "TVL Browser Root Folder :"
    QPushButton* SpeedButton1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // "Default Sort Type :"
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;    // "Graphic plot"
    QLineEdit* LabeledEdit2 = nullptr; // "Plot line width"
    QLineEdit* LabeledEdit3 = nullptr; // "Contour line width"
    QLineEdit* LabeledEdit4 = nullptr; // "Vector arrow width"
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The font rows, made by FormShow and freed by FormClose.
    std::array<QLabel*, 4> fontLabels{};
    std::array<QComboBox*, 4> fontCombos{};
    std::array<QCheckBox*, 4> boldBoxes{};
    std::array<QCheckBox*, 4> italicBoxes{};
    std::array<QLineEdit*, 4> psFontEdits{};

    static QColor ToQColor(TColor color);
    static TColor FromQColor(const QColor& color);

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void FormClose();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void RadioButton1Click();
    void Edit1Change();
    void LabeledEdit2Change();
    void LabeledEdit3Change();
    void LabeledEdit4Change();
    void FontComboChange();
    void BoldClick();
    void ItalicClick();

    void DisplayFont(int row);
    void DisplayColoredButton(QPushButton* button, TColor color);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void realChange(QLineEdit* edit);
    int senderRow() const;

    RSettings& settings_;
    RSettingsStore* store_;
    std::unique_ptr<RSettingsStore> ownStore_;
    QGridLayout* plotGrid_ = nullptr; // GroupBox1's layout; the font rows go in rows 2 to 5
};

extern TForm31* Form31;
