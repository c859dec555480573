#pragma once
// "Graphic Plot Styles": edits the style working copies of the plot settings
// dialog. Page 0 is the flow-field and stream-line style, pages 1 ... n the
// user styles. Cancel belongs to the plot settings dialog.
#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QPainter;
class QRect;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TForm17;

// Owner-drawn items of the curve lists into the item rectangle `r`: dash
// item 0 a solid line, item k the line writer's pattern k at 1.5 pixels per
// unit; marker item 0 "None", item k glyph k - 1. Black, silver when disabled.
void DrawDashItem(QPainter& p, const QRect& r, int item, bool enabled);
void DrawMarkerItem(QPainter& p, const QRect& r, int item, bool enabled);

class TForm27 : public QDialog {
    Q_OBJECT
public:
    explicit TForm27(TForm17& owner);

    int styleIndex = 0;
    int curveIndex = 0;

    // One level group: "auto", the list, max, min, "# of division", Add, Remove.
    struct LevelGroup {
        QCheckBox* autoBox = nullptr;
        QListWidget* list = nullptr;
        QLineEdit* maxEdit = nullptr;
        QLineEdit* minEdit = nullptr;
        QLineEdit* division = nullptr;
        QToolButton* add = nullptr;
        QToolButton* remove = nullptr;
    };
    struct AxisGroup {
        QCheckBox* grid = nullptr;
        QCheckBox* outside = nullptr;
        QCheckBox* minor = nullptr;
        QCheckBox* log = nullptr;
        QCheckBox* fixed = nullptr;
        QLineEdit* edits[5] = {}; // Min, Interval, Interval(minor), ticks, exponent
    };

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // Field Plot
    QRadioButton* RadioButton2 = nullptr; // Segment Plot
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr,
                *SpeedButton4 = nullptr;
    QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;  // Arrow length ratio
    QLineEdit* LabeledEdit21 = nullptr; // Max velocity
    QRadioButton *RadioButton3 = nullptr, *RadioButton4 = nullptr;
    QCheckBox *CheckBox18 = nullptr, *CheckBox16 = nullptr, *CheckBox17 = nullptr;
    LevelGroup flowLevels, streamLevels, fieldLevels;
    QCheckBox* CheckBox3 = nullptr; // Contour line
    QRadioButton *RadioButton5 = nullptr, *RadioButton6 = nullptr, *RadioButton7 = nullptr;
    QRadioButton *RadioButton8 = nullptr, *RadioButton9 = nullptr, *RadioButton10 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    AxisGroup xAxis, yAxis;
    QComboBox* ComboBox1 = nullptr; // curves
    QToolButton *SpeedButton11 = nullptr, *SpeedButton12 = nullptr;
    QComboBox* ColorBox1 = nullptr;
    QLabel* StyleLabel = nullptr;    // caption of the "Style" list
    QComboBox* ComboBox2 = nullptr;  // Style
    QComboBox* ComboBox3 = nullptr;  // Marker
    QCheckBox* CheckBox15 = nullptr; // Line
    QComboBox* ComboBox4 = nullptr;  // Label position
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // Close

    int SavePlotStyle();
    void DisplayPlotStyle();
    void SaveCurveOption();
    void DisplayCurveOption();
    void SetButtonEnabled();

    void Button1Click();
    void SpeedButton1Click(); // New
    void SpeedButton2Click(); // Delete
    void SpeedButton3Click(); // <
    void SpeedButton4Click(); // >
    void KindClick(bool segment);
    void CurveChosen();
    void SpeedButton11Click(); // +
    void SpeedButton12Click(); // -

    void LevelRule(LevelGroup& g);
    void LevelAdd(LevelGroup& g);
    void LevelRemove(LevelGroup& g);

private:
    LevelGroup makeLevelGroup(QWidget* parent, int x, int y, const char* autoName);
    AxisGroup makeAxisGroup(QWidget* parent);
    void paintRule();
    void axisRule(AxisGroup& a);
    void lineRule();
    void markerChosen();
    bool navigateAllowed();
    TForm17& owner_;
};
