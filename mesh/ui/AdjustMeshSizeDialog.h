#pragma once
// "Adjust Mesh Size": sets every segment's division count from a standard
// element length or a ratio to the present element lengths.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class RTriangleMesh;

class TForm18 : public QDialog {
    Q_OBJECT
public:
    // `documentMesh` is the document's domain model (not owned), `delp` the
    // document's standard element length and `dialogAccepted` the main
    // window's flag of the dialog protocol.
    TForm18(QWidget* owner, RTriangleMesh* documentMesh, double& delp, int& dialogAccepted);

    RTriangleMesh* mesh = nullptr; // taken in FormShow

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

public Q_SLOTS:
    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    RTriangleMesh* documentMesh_;
    double& delp_;
    int& dialogAccepted_;
};

extern TForm18* Form18;
