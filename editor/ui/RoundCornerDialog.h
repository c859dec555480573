#pragma once
// "Round corner": replaces the corners at the selected points by tangent arcs.
#include <QDialog>

class QLineEdit;
class QPushButton;
class RTriangleMesh;
class TTarvoMain;

class TForm14 : public QDialog {
    Q_OBJECT
public:
    TForm14(QWidget* owner, TTarvoMain& main);
    ~TForm14() override;

    RTriangleMesh* mesh = nullptr;
    QLineEdit* LabeledEdit1; // Radius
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

// The dialog while it exists.
extern TForm14* Form14;
