/*
 * Edits the document's description in a text editor that exists only while the dialog is in use.
 * FormShow clears the accepted flag, makes the editor and loads the lines joined into one text; OK
 * splits the text back into lines, stores them and sets the flag, while Cancel leaves both alone.
 * Every way of closing passes through done, which deletes the editor.
 */
#include "app/ui/DescriptionDialog.h"

#include "equation/ui/ExtraMemo.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

TForm21* Form21 = nullptr;

TForm21::TForm21(QWidget* owner, RDocument& document, int& dialogAccepted)
    : QDialog(owner), document_(document), dialogAccepted_(dialogAccepted) {
    setWindowTitle(QStringLiteral("File Description"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(320, 180);
    // Wide and tall enough for a paragraph; the user can make it larger.
    resize(560, 320);
    setSizeGripEnabled(false);

    StatusBar1 = new QStatusBar(this);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    // The editor (made when shown) above, the buttons at the right below it.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 4);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    connect(Button1, &QPushButton::clicked, this, &TForm21::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm21::Button2Click);
}

TForm21::~TForm21() {
    FormClose();
}

std::string TForm21::LinesToText(const RStringList& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

RStringList TForm21::TextToLines(const std::string& text) {
    RStringList lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // A "\r\n" pair is one break, not two: "a\r\n\nb" gives "a", an empty line and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Text after the last break still counts as a line, but "a\n" gives just "a", so lines that
    // went through LinesToText come back unchanged.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void TForm21::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm21::FormShow() {
    dialogAccepted_ = 0;
    // Drops an editor left from an earlier show, so there is at most one.
    FormClose();
    memo = new RExtraMemo(this, "ＭＳ ゴシック", 9, 1000);
    placeControls();
    memo->SetText(LinesToText(document_.fileDescription));
    memo->show();
    memo->setFocus();
}

void TForm21::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

// The editor fills the top and wraps its lines at the window's width; the
// buttons and the status bar stay free below it.
void TForm21::placeControls() {
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    // A resize can arrive before the editor exists. Once the editor is in the column the layout
    // sizes it, so each editor is inserted once.
    if (!memo || !column || column->indexOf(memo) >= 0) return;
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->insertWidget(0, memo, 1);
}

void TForm21::Button1Click() {
    // The text has to be read before accept(), which runs done() and so deletes the editor.
    if (memo) document_.fileDescription = TextToLines(memo->Text());
    dialogAccepted_ = 1;
    accept();
}

void TForm21::Button2Click() {
    reject();
}

void TForm21::done(int result) {
    QDialog::done(result);
    FormClose();
}

void TForm21::FormClose() {
    delete memo;
    memo = nullptr;
}
