#pragma once
// "About Tarvo": name, one-line description, version and the web site link.
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

class TForm20 : public QDialog {
    Q_OBJECT
public:
    explicit TForm20(QWidget* owner);

    // The running program's version number and the maker's site; both set
    // at construction.
    int programVersion = 0;
    std::string siteAddress;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LinkLabel1 = nullptr;
    QPushButton* Button1 = nullptr;

    // "Version %d.%d.%d.%d" of a version number.
    static std::string VersionText(int version);

public Q_SLOTS:
    void FormShow();
    void LinkLabel1LinkClick(const QString& link);
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm20* Form20;
