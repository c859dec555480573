#pragma once
// The plot window's "Export" dialog: pages to BMP, JPEG, GIF (single,
// numbered or animated), AVI video or PostScript, with the folder, base name,
// page range, resolution, JPEG quality and video options, the overwrite
// questions and a progress bar.
#include "plotpage/ImageWriters.h"
#include "plotpage/ui/CompressorDialog.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class TQuillMainForm;
class TQuillExportForm;

// The open export dialog, null while none is open.
extern TQuillExportForm* QuillExportForm;

class TQuillExportForm : public QDialog {
    Q_OBJECT
public:
    enum Format { fmtBMP = 0, fmtJPEG = 1, fmtPostScript = 2, fmtGIF = 3, fmtAVI = 4 };

    explicit TQuillExportForm(TQuillMainForm* owner);
    ~TQuillExportForm() override;

    int ValueCheck();
    std::string PageText();
    int GetPageNumber(int& first, int& last, int& step);
    int CreateBitmap(QImage& bitmap, int pageIndex, int dpi);
    int SaveBMP(const std::string& path, int pageIndex);
    int SaveJPG(const std::string& path, int pageIndex);
    int SaveGIF(const std::string& path, int pageIndex);
    int SaveGIFAnimation(const std::string& path);
    int SaveAVI(const std::string& path);
    int SavePostScript(const std::string& path);

    int FormatIndex() const;
    void SetFormat(int format);
    std::string BaseName() const;

    std::string folder; // ends with "/" once shown
    bool numbered = false;
    bool overwriteAll = false;
    bool overwriteAllAnswer = false; // the Yes/No of the last "to All" answer

    QToolButton* SpeedButton1;
    QLabel* Label7;
    QLineEdit* Edit1;
    QLabel* Label1;
    QButtonGroup* RadioGroup1;
    QRadioButton* formatButtons[5];
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QGroupBox* option1;
    QGroupBox* option2;
    QLineEdit* LabeledEdit1;
    QLabel* Label4;
    QSlider* TrackBar1;
    QLineEdit* Edit5;
    QCheckBox* CheckBox1;
    QLineEdit* LabeledEdit2;
    QLineEdit* LabeledEdit3;
    QLineEdit* LabeledEdit4;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;

    // The "Compressor" choice for AVI (TCompressorDialog) for frames of
    // `frame`; false when cancelled. Tests replace it.
    static std::function<bool(QWidget* parent, QSize frame, RAviChoice& choice)>&
    CompressorChooser();
    // The folder chooser ("Select destination folder"); empty when cancelled.
    static std::function<std::string(QWidget* parent)>& FolderChooser();

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void RadioGroup1Click();
    void RangeClick();
    void SpeedButton1Click();
    void CheckBox1Click();
    void TrackBar1Change(int value);
    void Edit5Change();
    void RangeEditChange();
    void OptionChange();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowFolder();
    void SetProgress(double fraction);
    // Asks before overwriting `path` in a numbered output; false skips it,
    // `cancel` ends the output.
    bool AskNumbered(const std::string& path, bool& cancel);
    int SaveRaster(const std::string& path, int pageIndex, Format format);
    TQuillMainForm* owner_;
    bool shown_ = false;
    bool silentRange_ = false;
    // "Current page" gave way to "All pages" when the video was chosen, and
    // the user has not chosen a range since.
    bool rangeGaveWay_ = false;
};
