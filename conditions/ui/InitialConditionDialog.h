#pragma once
// "Initial Condition": the initial texts of every fluid and solid region,
// one region at a time, with a picture of the domain in which the shown
// region's outlines are drawn thick and red, and the encoding of
// initial-value files. Works on copies; OK replaces the tables.
#include "document/Document.h"
#include "mesh/Coord.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TBCPaintBox;
class TLabeledEdit;

class TForm9 : public QDialog {
    Q_OBJECT
public:
    TForm9(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
           std::function<bool()> editingCard);
    ~TForm9() override;

    QTabWidget* PageControl1 = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // fluid New
    QToolButton* SpeedButton2 = nullptr; // fluid <
    QToolButton* SpeedButton3 = nullptr; // fluid >
    QToolButton* SpeedButton4 = nullptr; // fluid Delete
    TBCPaintBox* PaintBox1 = nullptr;
    TLabeledEdit* LabeledEdit10 = nullptr; // u
    TLabeledEdit* LabeledEdit11 = nullptr; // v
    TLabeledEdit* LabeledEdit12 = nullptr; // temperature
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton5 = nullptr; // solid New
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    TBCPaintBox* PaintBox2 = nullptr;
    TLabeledEdit* LabeledEdit13 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The working copies and the regions shown (from show to close).
    std::vector<RFLUID> tfc;
    std::vector<RSOLID> tsolid;
    int ix1 = 0;
    int ix2 = 0;
    std::vector<TLabeledEdit*> fluidPhiEdits, solidPhiEdits;
    std::unique_ptr<RCoord> coord;

public Q_SLOTS:
    void FormShow();
    void DisplayData();
    int SaveData1();
    int SaveData2();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void Button1Click();
    void Button2Click();
    void FormClose();
    void PaintBox1Paint(QPainter& canvas);
    void PaintBox2Paint(QPainter& canvas);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void paintRegion(QPainter& canvas, int region);
    RDocument& document_;
    int32_t& dialogAccepted_;
    std::function<bool()> editingCard_;
};

extern TForm9* Form9;
