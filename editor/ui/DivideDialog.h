#pragma once
// "Divide selected segments": cuts the selected segments where they cross a
// line through two points or a circle; the two points can be picked on the
// canvas.
#include <QDialog>

class QLineEdit;
class QPushButton;
class RTriangleMesh;
struct RCut;
class TTarvoMain;

class TForm13 : public QDialog {
    Q_OBJECT
public:
    TForm13(QWidget* owner, TTarvoMain& main);
    ~TForm13() override;

    double startX = 0.0, startY = 0.0; // S
    double endX = 0.0, endY = 0.0;     // E
    double radius = 0.0;               // 0: the line through S and E
    RTriangleMesh* mesh = nullptr;

    QLineEdit* LabeledEdit1;   // start x
    QLineEdit* LabeledEdit2;   // start y
    QLineEdit* LabeledEdit3;   // end x
    QLineEdit* LabeledEdit4;   // end y
    QLineEdit* LabeledEdit5;   // radius
    QPushButton* SpeedButton1; // "Click on 2 points"
    QPushButton* Button2;      // OK
    QPushButton* Button1;      // Cancel

    void FormShow();
    void Button1Click();
    void Button2Click();
    void SpeedButton1Click();
    void DivideSegment();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The cut as the fields hold it.
    RCut typedCut() const;

    TTarvoMain& main;
};

// The dialog while it exists.
extern TForm13* Form13;
