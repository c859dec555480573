#pragma once
// "Graphic Plot Settings": the plot definitions per item, the plotting
// switches and interval, and the "Style ..." button. Works on an
// RPlotSettingsEdit; the document changes only on OK.
#include "results/PlotSettings.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class RExtraMemo;
class TForm26;
class TTarvoMain;

class TForm17 : public QDialog {
    Q_OBJECT
public:
    // `hasFlow`: whether the result read last has a flow field.
    TForm17(TTarvoMain& main, bool hasFlow);
    ~TForm17() override;

    std::vector<RExtraMemo*> memo;
    int32_t currentItem = -1;
    TForm26* reservedNameWindow = nullptr;
    RPlotSettingsEdit edit; // definitions, switches and style working copies

    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;      // "velocity and pressure"
    QToolButton* SpeedButton2 = nullptr; // "Style ..."
    QCheckBox* CheckBox1 = nullptr;      // "last step only"
    QLineEdit* LabeledEdit1 = nullptr;   // "interval"
    QToolButton* SpeedButton1 = nullptr; // "reserved name"
    QPushButton* Button1 = nullptr;      // OK
    QPushButton* Button2 = nullptr;      // Cancel

    void DisplayGraphicSetting(int item);
    void ComboBox1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void CheckBox1Click();
    void LabeledEdit1Change();
    void Button1Click();

    // Opens the style dialog on this dialog's working copies; tests replace it.
    static std::function<void(TForm17&)>& StyleDialogFactory();

    TTarvoMain& mainWindow() { return main_; }

private:
    void storeShownMemo();
    TTarvoMain& main_;
    bool hasFlow_;
};

// The main window's "Configure Graphic Plot ..." (showPlotSettingsDialog).
void ShowPlotSettingsDialog(TTarvoMain& main);
