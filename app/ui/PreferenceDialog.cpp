#include "app/ui/PreferenceDialog.h"

#include "app/ui/SettingsStore.h"
#include "platform/numfmt.h"
#include "platform/prompt.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <cmath>

TForm31* Form31 = nullptr;

namespace {

QLabel* captionFor(QWidget* parent, const char* text, int x, int y, int w) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y, w, 17);
    return label;
}

QString qstr(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TForm31::TForm31(QWidget* owner, RSettings& settings, RSettingsStore* store)
    : QDialog(owner), settings_(settings), store_(store) {
    if (!store_) {
        ownStore_ = std::make_unique<RUserSettingsStore>();
        store_ = ownStore_.get();
    }
    setWindowTitle(QStringLiteral("Preference"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(460, 470);

    captionFor(this, "TVL Browser Root Folder :", 16, 8, 300);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setGeometry(16, 26, 340, 21);
    SpeedButton1 = new QPushButton(QStringLiteral("Select ..."), this);
    SpeedButton1->setGeometry(364, 24, 80, 25);
    captionFor(this, "Default Sort Type :", 16, 58, 130);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(150, 56, 160, 21);
    for (const char* name : kThumbnailSortNames)
        ComboBox1->addItem(QString::fromUtf8(name));

    captionFor(this, "Plot window size :", 16, 90, 130);
    RadioButton1 = new QRadioButton(QStringLiteral("fit screen"), this);
    RadioButton1->setGeometry(150, 90, 90, 17);
    RadioButton2 = new QRadioButton(QStringLiteral("ratio (%)"), this);
    RadioButton2->setGeometry(250, 90, 80, 17);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(334, 88, 60, 21);

    GroupBox1 = new QGroupBox(QStringLiteral("Graphic plot"), this);
    GroupBox1->setGeometry(8, 120, 444, 290);
    captionFor(GroupBox1, "Plot line width", 16, 24, 140);
    LabeledEdit2 = new QLineEdit(GroupBox1);
    LabeledEdit2->setGeometry(158, 22, 89, 21);
    captionFor(GroupBox1, "Bold", 262, 56, 30);
    captionFor(GroupBox1, "Italic", 292, 56, 34);
    captionFor(GroupBox1, "PostScript font", 332, 56, 100);
    captionFor(GroupBox1, "Contour line width", 16, 196, 140);
    LabeledEdit3 = new QLineEdit(GroupBox1);
    LabeledEdit3->setGeometry(158, 194, 89, 21);
    SpeedButton2 = new QPushButton(GroupBox1);
    SpeedButton2->setGeometry(262, 190, 60, 29);
    captionFor(GroupBox1, "Vector arrow width", 16, 232, 140);
    LabeledEdit4 = new QLineEdit(GroupBox1);
    LabeledEdit4->setGeometry(158, 230, 89, 21);
    SpeedButton3 = new QPushButton(GroupBox1);
    SpeedButton3->setGeometry(262, 226, 60, 29);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(252, 424, 90, 30);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(352, 424, 90, 30);

    connect(Button1, &QPushButton::clicked, this, &TForm31::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm31::Button2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm31::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm31::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TForm31::SpeedButton3Click);
    connect(RadioButton1, &QRadioButton::toggled, this, &TForm31::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::toggled, this, &TForm31::RadioButton1Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm31::Edit1Change);
    connect(LabeledEdit2, &QLineEdit::textChanged, this, &TForm31::LabeledEdit2Change);
    connect(LabeledEdit3, &QLineEdit::textChanged, this, &TForm31::LabeledEdit3Change);
    connect(LabeledEdit4, &QLineEdit::textChanged, this, &TForm31::LabeledEdit4Change);
}

TForm31::~TForm31() {
    FormClose();
}

QColor TForm31::ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor TForm31::FromQColor(const QColor& color) {
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

void TForm31::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm31::FormShow() {
    LabeledEdit1->setText(qstr(settings_.treeRootFolder));
    const int sort = settings_.thumbnailSortType;
    ComboBox1->setCurrentIndex(sort >= 0 && sort < ComboBox1->count() ? sort : -1);

    if (settings_.fitWindow != 0)
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);
    RadioButton1Click();
    const double ratio = std::floor(settings_.startupRatio);
    Edit1->setText(std::isfinite(ratio) && std::fabs(ratio) < 1e15
                       ? qstr(platform::IntToStr(static_cast<long long>(ratio)))
                       : qstr(platform::FloatToStr(ratio)));

    FormClose();
    const QStringList families = QFontDatabase::families();
    for (int i = 0; i < 4; ++i) {
        const TFontAttr& font = settings_.plotFonts[i];
        QLabel* label = new QLabel(QString::fromUtf8(kPlotFontCaptions[i]), GroupBox1);
        label->setGeometry(16, 78 + 27 * i, 140, 17);
        label->setProperty("tag", i);
        fontLabels[i] = label;

        QComboBox* combo = new QComboBox(GroupBox1);
        combo->setEditable(true);
        combo->setGeometry(158, 75 + 27 * i, 89, 21);
        combo->setProperty("tag", i);
        combo->addItems(families);
        combo->setEditText(qstr(font.FaceName));
        connect(combo, &QComboBox::currentTextChanged, this, &TForm31::FontComboChange);
        fontCombos[i] = combo;

        QCheckBox* bold = new QCheckBox(GroupBox1);
        bold->setGeometry(267, 77 + 27 * i, 25, 17);
        bold->setProperty("tag", i);
        bold->setChecked(font.Weight > 500);
        connect(bold, &QCheckBox::clicked, this, &TForm31::BoldClick);
        boldBoxes[i] = bold;

        QCheckBox* italic = new QCheckBox(GroupBox1);
        italic->setGeometry(295, 77 + 27 * i, 25, 17);
        italic->setProperty("tag", i);
        italic->setChecked(font.Italic);
        connect(italic, &QCheckBox::clicked, this, &TForm31::ItalicClick);
        italicBoxes[i] = italic;

        QLineEdit* ps = new QLineEdit(GroupBox1);
        ps->setGeometry(332, 76 + 27 * i, 97, 21);
        ps->setText(qstr(font.PSFont));
        psFontEdits[i] = ps;

        for (QWidget* w : std::initializer_list<QWidget*>{label, combo, bold, italic, ps})
            w->show();
        DisplayFont(i);
    }

    LabeledEdit2->setText(qstr(platform::FloatToStr(settings_.plotLineWidth)));
    contourColor = settings_.plotPens[2].Color;
    LabeledEdit3->setText(qstr(platform::FloatToStr(settings_.plotPens[2].Width)));
    DisplayColoredButton(SpeedButton2, contourColor);
    vectorColor = settings_.plotPens[3].Color;
    LabeledEdit4->setText(qstr(platform::FloatToStr(settings_.plotPens[3].Width)));
    DisplayColoredButton(SpeedButton3, vectorColor);
    Button1->setFocus();
}

int TForm31::senderRow() const {
    const QObject* from = sender();
    const int row = from ? from->property("tag").toInt() : 0;
    return row >= 0 && row < 4 ? row : 0;
}

void TForm31::DisplayFont(int row) {
    if (row < 0 || row > 3 || !fontLabels[row]) return;
    QFont face(fontCombos[row]->currentText());
    face.setPointSize(11);
    face.setBold(boldBoxes[row]->isChecked());
    face.setItalic(italicBoxes[row]->isChecked());
    fontLabels[row]->setFont(face);
}

void TForm31::FontComboChange() {
    DisplayFont(senderRow());
}
void TForm31::BoldClick() {
    DisplayFont(senderRow());
}
void TForm31::ItalicClick() {
    DisplayFont(senderRow());
}

void TForm31::DisplayColoredButton(QPushButton* button, TColor color) {
    const QSize size = button->contentsRect().size() - QSize(10, 10);
    if (size.width() <= 0 || size.height() <= 0) return;
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(QRect(1, 1, size.width() - 2, size.height() - 2), ToQColor(color));
    painter.end();
    button->setIcon(QIcon(swatch));
    button->setIconSize(size);
}

void TForm31::SpeedButton1Click() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select default root folder"), LabeledEdit1->text());
    if (!folder.isEmpty()) LabeledEdit1->setText(folder);
}

void TForm31::SpeedButton2Click() {
    const QColor chosen = QColorDialog::getColor(ToQColor(contourColor), this);
    if (!chosen.isValid()) return;
    contourColor = FromQColor(chosen);
    DisplayColoredButton(SpeedButton2, contourColor);
}

void TForm31::SpeedButton3Click() {
    const QColor chosen = QColorDialog::getColor(ToQColor(vectorColor), this);
    if (!chosen.isValid()) return;
    vectorColor = FromQColor(chosen);
    DisplayColoredButton(SpeedButton3, vectorColor);
}

void TForm31::RadioButton1Click() {
    Edit1->setEnabled(RadioButton2->isChecked());
}

void TForm31::Edit1Change() {
    int value = 0;
    Button1->setEnabled(platform::TryStrToInt(Edit1->text().toStdString(), value) && value > 0);
}

void TForm31::realChange(QLineEdit* edit) {
    double value = 0;
    Button1->setEnabled(platform::TryStrToFloat(edit->text().toStdString(), value) && value > 0);
}

void TForm31::LabeledEdit2Change() {
    realChange(LabeledEdit2);
}
void TForm31::LabeledEdit3Change() {
    realChange(LabeledEdit3);
}
void TForm31::LabeledEdit4Change() {
    realChange(LabeledEdit4);
}

void TForm31::Button1Click() {
    try {
        settings_.treeRootFolder = LabeledEdit1->text().trimmed().toStdString();
        settings_.thumbnailSortType = ComboBox1->currentIndex();
        settings_.fitWindow = RadioButton1->isChecked() ? 1 : 0;
        if (RadioButton2->isChecked())
            settings_.startupRatio = platform::StrToFloat(Edit1->text().toStdString());
        for (int i = 0; i < 4; ++i) {
            if (!fontCombos[i]) continue;
            TFontAttr& font = settings_.plotFonts[i];
            font.FaceName = fontCombos[i]->currentText().toStdString();
            font.Weight = boldBoxes[i]->isChecked() ? 800 : 400;
            font.Italic = italicBoxes[i]->isChecked();
            font.PSFont = psFontEdits[i]->text().toStdString();
        }
        settings_.plotPens[2].Width = platform::StrToFloat(LabeledEdit3->text().toStdString());
        settings_.plotPens[2].Color = contourColor;
        settings_.plotPens[3].Width = platform::StrToFloat(LabeledEdit4->text().toStdString());
        settings_.plotPens[3].Color = vectorColor;
        settings_.plotLineWidth = platform::StrToFloat(LabeledEdit2->text().toStdString());
    } catch (const platform::ConvertError& error) {
        // Values stored before the bad field stay; nothing is written.
        platform::MessageDlg(error.message, platform::PromptIcon::Error, platform::btnOK);
        return;
    }
    if (!settings_.WritePreferences(*store_)) platform::ShowMessage("Registry error");
    accept();
}

void TForm31::Button2Click() {
    reject();
}

void TForm31::done(int result) {
    QDialog::done(result);
    FormClose();
}

void TForm31::FormClose() {
    for (int i = 0; i < 4; ++i) {
        delete fontLabels[i];
        delete fontCombos[i];
        delete boldBoxes[i];
        delete italicBoxes[i];
        delete psFontEdits[i];
        fontLabels[i] = nullptr;
        fontCombos[i] = nullptr;
        boldBoxes[i] = nullptr;
        italicBoxes[i] = nullptr;
        psFontEdits[i] = nullptr;
    }
}
