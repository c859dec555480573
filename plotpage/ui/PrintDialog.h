#pragma once
// The plot window's "Print" dialog: a thumbnail per page on a miniature of
// the printer's paper, the pages to print (current, all, a range, or clicked
// thumbnails), and printing each picked page on its own sheet at true size.
#include <QDialog>
#include <QImage>
#include <QPoint>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TQuillMainForm;
class TQuillPrintForm;

// The open print dialog, null while none is open.
extern TQuillPrintForm* QuillPrintForm;

class TQuillPrintForm : public QDialog {
    Q_OBJECT
public:
    TQuillPrintForm(TQuillMainForm* owner, QPrinter& printer);
    ~TQuillPrintForm() override;

    void setPage(int index);
    void resetPage(int index);

    int pageCount = 0;
    std::vector<QLabel*> thumbnails;
    std::vector<QImage> thumbnailImages;
    std::vector<int> picked;
    std::vector<std::array<QPoint, 4>> frames;

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QScrollArea* ScrollBox1;
    QPushButton* Button1;
    QPushButton* Button2;

    // Asked for a PDF file when no printer is installed; empty cancels.
    static std::function<std::string()>& PdfFileChooser();

public Q_SLOTS:
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void RadioButton1Click(int tag);
    void ImClick(int index);
    void Edit1Change();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawFrame(int index, const QColor& colour);
    void UpdatePrintEnabled();
    TQuillMainForm* owner_;
    QPrinter& printer_;
    QWidget* strip_ = nullptr;
};
