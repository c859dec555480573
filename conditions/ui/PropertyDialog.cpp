/*
 * Edits the document's eight property equation groups, one tab each, in memos that exist only from
 * show to close. FormShow fills the memos, OK writes all eight back, and done discards them
 * together with the reserved-name window. That window types into whichever memo PageControl1Change
 * last gave it.
 */
#include "conditions/ui/PropertyDialog.h"

#include "equation/ui/ExtraMemo.h"
#include "equation/ui/ReservedNameWindow.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TForm8* Form8 = nullptr;

// Captions follow tab order, not group order, so they must stay in step with kTabGroup: tab 2
// shows group 5 and tab 4 shows group 2.
const std::array<const char*, 8> TForm8::kTabCaption = {
    "Density (rho)",    "Viscousity (mu)",    "Thermal conductivity (lambda)",
    "Enthalpy (H)",     "Porosity (epsilon)", "Force (force{2})",
    "Fluid source (S)", "Heat source (q)"};

TForm8::TForm8(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
               std::function<bool()> editingCard)
    : QDialog(owner), document_(document), dialogAccepted_(dialogAccepted),
      editingCard_(std::move(editingCard)) {
    setWindowTitle(QStringLiteral("Property"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont face(QStringLiteral("Tahoma"));
    face.setPixelSize(11);
    setFont(face);
    setFixedSize(645, 490);
    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 645, 441);
    for (const char* caption : kTabCaption) {
        auto* sheet = new QWidget;
        // The empty layout is needed later, when FormShow adds a memo to it.
        auto* fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        PageControl1->addTab(sheet, QString::fromUtf8(caption));
    }
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("reserved name"));
    SpeedButton1->setGeometry(48, 456, 113, 25);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(416, 447, 105, 33);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(536, 447, 105, 33);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm8::SpeedButton1Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm8::PageControl1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
}

TForm8::~TForm8() {
    FormClose();
}

void TForm8::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the program's own show reloads; restoring a minimised window must not discard edits.
    if (!event->spontaneous()) FormShow();
}

void TForm8::FormShow() {
    dialogAccepted_ = 0;
    FormClose();
    for (int i = 0; i < 8; ++i) {
        QWidget* sheet = PageControl1->widget(i);
        memo[i] = new RExtraMemo(sheet, "ＭＳ ゴシック", 9, 1000);
        sheet->layout()->addWidget(memo[i]);
        memo[i]->SetLines(document_.equationList[kTabGroup[i]]);
    }
    // The count is passed as a function, so it is read from the document whenever the window asks.
    reservedNameWindow = new TForm26(this, [this] { return document_.uasCount(); });
    const bool editing = !editingCard_ || editingCard_();
    Button1->setEnabled(editing);
    if (editing) Button1->setFocus();
}

void TForm8::SpeedButton1Click() {
    if (!reservedNameWindow) return;
    // No tab change may have happened since the window was created, so its context and target are
    // set here before it appears.
    PageControl1Change();
    reservedNameWindow->show();
}

void TForm8::PageControl1Change() {
    if (!reservedNameWindow) return;
    const int tab = PageControl1->currentIndex();
    if (tab < 0 || tab >= 8) return;
    // The context is the tab index, not the equation group number.
    reservedNameWindow->context = tab;
    reservedNameWindow->target = memo[tab];
}

void TForm8::Button1Click() {
    // The memo check covers a call made outside a session, when there is nothing to read.
    if (!Button1->isEnabled() || !memo[0]) return;
    // Must finish before accept(), because done deletes the memos.
    for (int i = 0; i < 8; ++i)
        document_.equationList[kTabGroup[i]] = memo[i]->Lines();
    dialogAccepted_ = 1;
    accept();
}

void TForm8::Button2Click() {
    reject();
}

void TForm8::done(int result) {
    QDialog::done(result);
    FormClose();
}

void TForm8::FormClose() {
    // The window goes first because its target points at one of the memos. Pointers are nulled so
    // that a repeated call, as from the destructor, deletes nothing twice.
    delete reservedNameWindow;
    reservedNameWindow = nullptr;
    for (RExtraMemo*& m : memo) {
        delete m;
        m = nullptr;
    }
}
