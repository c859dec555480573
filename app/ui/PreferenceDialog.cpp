/*
 * Edits a group of plot and browser settings through a dialog that works on its own widgets until
 * OK is pressed. Showing the dialog runs FormShow, which fills the fixed fields from settings_ and
 * builds four font rows. While it is open, the change slots refresh the previews and enable or
 * disable OK. Button1Click converts the fields into a copy, assigns that to settings_, writes it
 * to the store and accepts. Closing by either button goes through done, which frees the font rows,
 * so they must be read before accept is called.
 */
#include "app/ui/PreferenceDialog.h"

#include "app/ui/SettingsStore.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TForm31* Form31 = nullptr;

namespace {

QLabel* caption(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

QString qstr(const std::string& text) {
    return QString::fromStdString(text);
}

// Edits for numbers: wide enough for a few digits at the present font.
void numberWidth(QLineEdit* edit) {
    // The sample text's width plus 12 counts only above 89: a sample 70 pixels wide gives 82, so
    // 89 is used, while 100 gives 112.
    edit->setMinimumWidth(std::max(89, edit->fontMetrics().horizontalAdvance(
                                           QStringLiteral("0.0000000")) + 12));
}

} // namespace

TForm31::TForm31(QWidget* owner, RSettings& settings, RSettingsStore* store)
    : QDialog(owner), settings_(settings), store_(store) {
    // Without a caller's store the dialog makes one and owns it through ownStore_, so store_ stays
    // valid as long as the dialog. A store passed in is only borrowed and has to outlive the
    // dialog.
    if (!store_) {
        ownStore_ = std::make_unique<RUserSettingsStore>();
        store_ = ownStore_.get();
    }
    setWindowTitle(QStringLiteral("Preference"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Everything sits in layouts sized by the texts, so no caption is cut
    // at any font size.
    auto* general = new QGridLayout;
    general->setHorizontalSpacing(8);
    general->addWidget(caption(this, "TVL Browser Root Folder :"), 0, 0, 1, 5);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setMinimumWidth(LabeledEdit1->fontMetrics().averageCharWidth() * 40);
    general->addWidget(LabeledEdit1, 1, 0, 1, 4);
    SpeedButton1 = new QPushButton(QStringLiteral("Select ..."), this);
    general->addWidget(SpeedButton1, 1, 4);
    general->addWidget(caption(this, "Default Sort Type :"), 2, 0);
    ComboBox1 = new QComboBox(this);
    for (const char* name : kThumbnailSortNames)
        ComboBox1->addItem(QString::fromUtf8(name));
    general->addWidget(ComboBox1, 2, 1, 1, 3, Qt::AlignLeft);
    general->addWidget(caption(this, "Plot window size :"), 3, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("fit screen"), this);
    general->addWidget(RadioButton1, 3, 1);
    RadioButton2 = new QRadioButton(QStringLiteral("ratio (%)"), this);
    general->addWidget(RadioButton2, 3, 2);
    Edit1 = new QLineEdit(this);
    Edit1->setMaximumWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    general->addWidget(Edit1, 3, 3, Qt::AlignLeft);
    general->setColumnStretch(3, 1);

    GroupBox1 = new QGroupBox(QStringLiteral("Graphic plot"), this);
    // Rows 2 to 5 of this grid are left empty here, between the headings in row 1 and the contour
    // line in row 6. FormShow puts font i in row 2 + i, so moving the fixed rows means changing
    // that offset too.
    plotGrid_ = new QGridLayout(GroupBox1);
    plotGrid_->setHorizontalSpacing(10);
    plotGrid_->addWidget(caption(GroupBox1, "Plot line width"), 0, 0);
    LabeledEdit2 = new QLineEdit(GroupBox1);
    numberWidth(LabeledEdit2);
    plotGrid_->addWidget(LabeledEdit2, 0, 1, Qt::AlignLeft);
    plotGrid_->addWidget(caption(GroupBox1, "Bold"), 1, 2, Qt::AlignHCenter);
    plotGrid_->addWidget(caption(GroupBox1, "Italic"), 1, 3, Qt::AlignHCenter);
    plotGrid_->addWidget(caption(GroupBox1, "PostScript font"), 1, 4);
    plotGrid_->addWidget(caption(GroupBox1, "Contour line width"), 6, 0);
    LabeledEdit3 = new QLineEdit(GroupBox1);
    numberWidth(LabeledEdit3);
    plotGrid_->addWidget(LabeledEdit3, 6, 1, Qt::AlignLeft);
    SpeedButton2 = new QPushButton(GroupBox1);
    SpeedButton2->setFixedSize(60, 29);
    plotGrid_->addWidget(SpeedButton2, 6, 2, 1, 2);
    plotGrid_->addWidget(caption(GroupBox1, "Vector arrow width"), 7, 0);
    LabeledEdit4 = new QLineEdit(GroupBox1);
    numberWidth(LabeledEdit4);
    plotGrid_->addWidget(LabeledEdit4, 7, 1, Qt::AlignLeft);
    SpeedButton3 = new QPushButton(GroupBox1);
    SpeedButton3->setFixedSize(60, 29);
    plotGrid_->addWidget(SpeedButton3, 7, 2, 1, 2);
    plotGrid_->setColumnStretch(4, 1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* button : {Button1, Button2})
        button->setMinimumSize(90, 30);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 14);
    layout->setSpacing(12);
    layout->addLayout(general);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    // The dialog can't be resized by hand and follows its size hint, so it adapts when FormShow
    // adds the font rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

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

// The rows may be gone already if the dialog was closed normally; FormClose then finds null
// pointers and does nothing.
TForm31::~TForm31() {
    FormClose();
}

// Red sits in the lowest byte, then green, then blue, the reverse of the usual RRGGBB notation.
// 0x0080FF gives red 255, green 128 and blue 0. Bits above the third byte are ignored.
QColor TForm31::ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The inverse of ToQColor for the three colour bytes: red 255, green 128, blue 0 becomes 255 + 128
// * 256 = 33023, which is 0x0080FF. Alpha is dropped.
TColor TForm31::FromQColor(const QColor& color) {
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

void TForm31::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Filling the fields again then would discard what the user has typed.
    if (!event->spontaneous()) FormShow();
}

void TForm31::FormShow() {
    LabeledEdit1->setText(qstr(settings_.treeRootFolder));
    const int sort = settings_.thumbnailSortType;
    // An index outside the list shows no choice instead of a wrong one.
    ComboBox1->setCurrentIndex(sort >= 0 && sort < ComboBox1->count() ? sort : -1);

    if (settings_.fitWindow != 0)
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);
    // Called directly because toggled is emitted only when a button's state changes; showing the
    // dialog again with the same choice would emit nothing.
    RadioButton1Click();
    // Edit1Change accepts whole numbers only, so the fraction is cut off first: 75.9 is shown as
    // 75. The limit of 1e15 keeps the cast to long long in range, and values that are infinite or
    // not a number take the floating-point path.
    const double ratio = std::floor(settings_.startupRatio);
    Edit1->setText(std::isfinite(ratio) && std::fabs(ratio) < 1e15
                       ? qstr(platform::IntToStr(static_cast<long long>(ratio)))
                       : qstr(platform::FloatToStr(ratio)));

    // Removes the rows of an earlier call, since FormShow may run more than once. Otherwise the
    // new widgets would lie over the old ones in the same cells, and the old pointers would be
    // lost.
    FormClose();
    const QStringList families = QFontDatabase::families();
    for (int i = 0; i < 4; ++i) {
        const TFontAttr& font = settings_.plotFonts[i];
        const int row = 2 + i;
        QLabel* label = new QLabel(QString::fromUtf8(kPlotFontCaptions[i]), GroupBox1);
        // The row number travels with the widget, so one slot can serve all four rows; senderRow
        // reads it back.
        label->setProperty("tag", i);
        fontLabels[i] = label;
        plotGrid_->addWidget(label, row, 0);

        QComboBox* combo = new QComboBox(GroupBox1);
        combo->setEditable(true);
        // As wide as a usual family name, not as the longest installed one.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(16);
        combo->setProperty("tag", i);
        plotGrid_->addWidget(combo, row, 1);
        combo->addItems(families);
        combo->setEditText(qstr(font.FaceName));
        // Connected only after the list and text are set. A signal during filling would reach
        // DisplayFont while the row's label exists but fontCombos[i] is still null, and it would
        // dereference that null pointer.
        connect(combo, &QComboBox::currentTextChanged, this, &TForm31::FontComboChange);
        fontCombos[i] = combo;

        QCheckBox* bold = new QCheckBox(GroupBox1);
        bold->setProperty("tag", i);
        plotGrid_->addWidget(bold, row, 2, Qt::AlignHCenter);
        bold->setChecked(font.Weight > 500);
        // The clicked signal answers the user's clicks but not setChecked, so filling the box
        // doesn't trigger the slot.
        connect(bold, &QCheckBox::clicked, this, &TForm31::BoldClick);
        boldBoxes[i] = bold;

        QCheckBox* italic = new QCheckBox(GroupBox1);
        italic->setProperty("tag", i);
        plotGrid_->addWidget(italic, row, 3, Qt::AlignHCenter);
        italic->setChecked(font.Italic);
        connect(italic, &QCheckBox::clicked, this, &TForm31::ItalicClick);
        italicBoxes[i] = italic;

        QLineEdit* ps = new QLineEdit(GroupBox1);
        ps->setMinimumWidth(ps->fontMetrics().horizontalAdvance(QStringLiteral("Helvetica-Bold")) +
                            12);
        ps->setText(qstr(font.PSFont));
        plotGrid_->addWidget(ps, row, 4);
        psFontEdits[i] = ps;

        // The parent is already visible when this runs from showEvent, and a child added to a
        // visible parent stays hidden until it is shown explicitly.
        for (QWidget* w : std::initializer_list<QWidget*>{label, combo, bold, italic, ps})
            w->show();
        // Comes last because the preview reads the combo box and both check boxes of the row.
        DisplayFont(i);
    }

    LabeledEdit2->setText(qstr(platform::FloatToStr(settings_.plotLineWidth)));
    // The two colours are kept in members until OK, as the buttons show them only as pictures. Pen
    // 2 is the contour pen and pen 3 the vector pen, here and in Button1Click.
    contourColor = settings_.plotPens[2].Color;
    LabeledEdit3->setText(qstr(platform::FloatToStr(settings_.plotPens[2].Width)));
    DisplayColoredButton(SpeedButton2, contourColor);
    vectorColor = settings_.plotPens[3].Color;
    LabeledEdit4->setText(qstr(platform::FloatToStr(settings_.plotPens[3].Width)));
    DisplayColoredButton(SpeedButton3, vectorColor);
    Button1->setFocus();
}

// Works only while a slot is running in response to a signal. With a direct call sender() is null
// and the result is row 0, as it is for a tag outside 0 to 3.
int TForm31::senderRow() const {
    const QObject* from = sender();
    const int row = from ? from->property("tag").toInt() : 0;
    return row >= 0 && row < 4 ? row : 0;
}

void TForm31::DisplayFont(int row) {
    // The label stands for the whole row in this test, because FormClose clears all five pointers
    // of a row together.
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
    // A 60 x 29 button without contents margins gives a 50 x 19 picture, of which 48 x 17 is
    // coloured inside a transparent edge of one pixel.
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
    // A cancelled folder dialog returns an empty string, and the present folder stays.
    if (!folder.isEmpty()) LabeledEdit1->setText(folder);
}

void TForm31::SpeedButton2Click() {
    const QColor chosen = QColorDialog::getColor(ToQColor(contourColor), this);
    // Cancelling the colour dialog gives an invalid colour, which must not replace the current
    // one.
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
    // Zero and negative numbers convert but are refused as well, as is a text with a fraction such
    // as "75.5".
    Button1->setEnabled(platform::TryStrToInt(Edit1->text().toStdString(), value) && value > 0);
}

void TForm31::realChange(QLineEdit* edit) {
    double value = 0;
    // Unlike the ratio, a width may have a fraction: a value of 0.5 enables OK, while 0 or -1
    // disables it.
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
    // Every field is converted into a copy first: a field that does not
    // convert leaves the window's settings as they were.
    RSettings next = settings_;
    try {
        next.treeRootFolder = LabeledEdit1->text().trimmed().toStdString();
        next.thumbnailSortType = ComboBox1->currentIndex();
        next.fitWindow = RadioButton1->isChecked() ? 1 : 0;
        // With "fit screen" chosen the ratio edit is disabled and not read, so the copy keeps the
        // ratio stored earlier.
        if (RadioButton2->isChecked())
            next.startupRatio = platform::StrToFloat(Edit1->text().toStdString());
        for (int i = 0; i < 4; ++i) {
            if (!fontCombos[i]) continue;
            TFontAttr& font = next.plotFonts[i];
            font.FaceName = fontCombos[i]->currentText().toStdString();
            // Only two weights are written back, on either side of the limit of 500 used by
            // FormShow: a stored 600 is shown as bold and becomes 800, and a stored 500 is shown
            // as not bold and becomes 400.
            font.Weight = boldBoxes[i]->isChecked() ? 800 : 400;
            font.Italic = italicBoxes[i]->isChecked();
            font.PSFont = psFontEdits[i]->text().toStdString();
        }
        next.plotPens[2].Width = platform::StrToFloat(LabeledEdit3->text().toStdString());
        next.plotPens[2].Color = contourColor;
        next.plotPens[3].Width = platform::StrToFloat(LabeledEdit4->text().toStdString());
        next.plotPens[3].Color = vectorColor;
        next.plotLineWidth = platform::StrToFloat(LabeledEdit2->text().toStdString());
    } catch (const platform::ConvertError& error) {
        platform::MessageDlg(error.message, platform::PromptIcon::Error, platform::btnOK);
        // Returns without accept, so the dialog stays open with the user's entries and the field
        // can be corrected.
        return;
    }
    settings_ = next;
    // A failed write is reported but not undone: the new settings stay in effect in memory, and
    // the dialog still closes as accepted.
    if (!settings_.WritePreferences(*store_)) platform::ShowMessage(RegistryErrorText(*store_));
    accept();
}

void TForm31::Button2Click() {
    reject();
}

void TForm31::done(int result) {
    // The base call hides the dialog and emits its result signals first, so handlers of those
    // signals can still read the font rows and the rows don't vanish from a visible window. Both
    // accept and reject arrive here.
    QDialog::done(result);
    FormClose();
}

void TForm31::FormClose() {
    for (int i = 0; i < 4; ++i) {
        // Deleting a widget also takes it out of its parent and layout, so nothing is freed twice
        // when GroupBox1 goes. Resetting the pointers lets this method run again without harm, as
        // it does when the destructor follows done.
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
