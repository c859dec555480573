/*
 * Builds the controls for one boundary code and moves its condition between an RBC and those
 * controls. DisplayBC fills the lists and edits and remembers the loaded kinds; StoreBC reads them
 * back. The click handlers show the edits that the chosen kind uses and end by redrawing the
 * caption from the texts of all the lists. A change of flow kind can also force the temperature
 * kind, so that handler calls the temperature one. The object holds plain pointers to widgets that
 * live and die with its panel.
 */
#include "conditions/ui/BCPanel.h"

#include "conditions/BoundaryConditions.h"
#include "conditions/ui/CategoryPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace {

// The list's parent owns it. Choosing item 0 here does not emit activated, which Qt sends for user
// choices alone.
QComboBox* kindList(QWidget* parent, int left, int top, const char* const* names, int count) {
    auto* combo = new QComboBox(parent);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(names[i]));
    combo->setEditable(false);
    combo->setGeometry(left, top, 73, 21);
    combo->setCurrentIndex(0);
    return combo;
}

// A stored kind shown in a list: out-of-range kinds show no item.
void showKind(QComboBox* combo, int kind) {
    combo->setCurrentIndex(kind >= 0 && kind < combo->count() ? kind : -1);
}

// If a loaded kind of -1 left the list without an item, -1 is returned until the user picks one;
// from then on the list's index counts.
int storedKind(const QComboBox* combo, int loaded) {
    return combo->currentIndex() >= 0 ? combo->currentIndex() : loaded;
}

std::string textOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// The label is a child of the edit's parent, not of the edit, so it can lie outside the edit's
// rectangle. On the left it is centred on the edit's 21 pixels: a label 40 wide and 13 high for an
// edit at (104, 189) goes to (59, 193).
TLabeledEdit::TLabeledEdit(QWidget* parent, int left, int top, const QString& label,
                           const QString& text, int width, bool labelLeft)
    : QLineEdit(text, parent) {
    setGeometry(left, top, width, 21);
    EditLabel = new QLabel(label, parent);
    EditLabel->adjustSize();
    if (labelLeft)
        EditLabel->move(left - 5 - EditLabel->width(), top + (21 - EditLabel->height()) / 2);
    else
        EditLabel->move(left, top - EditLabel->height() - 1);
}

// Qt would not hide the label along with the edit, because the two are siblings; the call is
// passed on here.
void TLabeledEdit::setVisible(bool visible) {
    QLineEdit::setVisible(visible);
    if (EditLabel) EditLabel->setVisible(visible);
}

// A negative scalar count becomes 0, so the loops and vectors below can rely on uasCount. All
// controls must exist before the first handler runs, since DrawCaption reads every list.
RBCPanel::RBCPanel(RCategoryPanelGroup* group, int c, int scalars)
    : code(c), uasCount(scalars > 0 ? scalars : 0) {
    panel = group->AddPanel();
    panel->SetPanelHeight(217);
    QWidget* body = panel->Body();
    const int w = group->ClientWidth();

    flowBox = new QGroupBox(QStringLiteral("Flow field"), body);
    flowBox->setGeometry(4, 2, w, 90);
    ComboBox1 = kindList(flowBox, 16, 32, kFlowKindNames.data(), int(kFlowKindNames.size()));
    // Code 0 has its kind lists disabled, here and in ComboBox1Click; its value edits stay usable.
    ComboBox1->setEnabled(code > 0);
    normalVelocityEdit =
        new TLabeledEdit(flowBox, 136, 32, QStringLiteral("Normal velocity [m/s]"), "1");
    parallelVelocityEdit =
        new TLabeledEdit(flowBox, 280, 32, QStringLiteral("Parallel velocity [m/s]"), "0");
    // Lies at the same place as the normal velocity edit; ComboBox1Click decides by flow kind
    // which of them is visible.
    pressureEdit = new TLabeledEdit(flowBox, 136, 32, QStringLiteral("Pressure [Pa]"), "0");

    temperatureBox = new QGroupBox(QStringLiteral("Temperature field"), body);
    temperatureBox->setGeometry(4, 96, w, 90);
    ComboBox2 = kindList(temperatureBox, 16, 32, kHeatKindNames.data(), int(kHeatKindNames.size()));
    t0Edit = new TLabeledEdit(temperatureBox, 136, 32, QStringLiteral("T0"), "0");
    alphaEdit = new TLabeledEdit(temperatureBox, 240, 32, QStringLiteral("alpha"), "0");
    betaEdit = new TLabeledEdit(temperatureBox, 344, 32, QStringLiteral("beta"), "0");
    fluxLabel = new QLabel(QStringLiteral("Flux = alpha * (T0-T) + beta [W/m2]"), temperatureBox);
    fluxLabel->setGeometry(130, 59, 300, 18);

    loadedScalarTypes_.assign(uasCount, 0);
    for (int i = 0; i < uasCount; ++i) {
        // Each scalar adds one box of 90 pixels. Two scalars give a panel height of 397 and, less
        // the 24 of the header, a body of 373; the last box ends at 188 + 180 = 368.
        panel->SetPanelHeight(panel->PanelHeight() + 90);
        auto* box =
            new QGroupBox(QStringLiteral("User Added Scalar field phi{%1}").arg(i + 1), body);
        box->setGeometry(4, 188 + 90 * i, w, 90);
        scalarBoxes.push_back(box);
        QComboBox* combo = kindList(box, 16, 32, kHeatKindNames.data(), int(kHeatKindNames.size()));
        combo->setProperty("Tag", i);
        UCB.push_back(combo);
        phi0Edits.push_back(new TLabeledEdit(box, 136, 32, QStringLiteral("phi0"), "0"));
        scalarAlphaEdits.push_back(new TLabeledEdit(box, 240, 32, QStringLiteral("alpha"), "0"));
        scalarBetaEdits.push_back(new TLabeledEdit(box, 344, 32, QStringLiteral("beta"), "0"));
    }

    // The lists' user choices; programmatic choices call the handlers themselves.
    QObject::connect(ComboBox1, &QComboBox::activated, panel, [this](int) { ComboBox1Click(); });
    // With the panel as context object the connection ends when the panel is deleted, so the
    // captured pointer is not used beyond that.
    QObject::connect(ComboBox2, &QComboBox::activated, panel, [this](int) { ComboBox2Click(); });
    for (int i = 0; i < uasCount; ++i)
        QObject::connect(UCB[i], &QComboBox::activated, panel, [this, i](int) { UCBClick(i); });

    for (int i = 0; i < uasCount; ++i)
        UCBClick(i);
    // Runs after the scalar handlers and before the temperature one, because the flow kind may set
    // the temperature kind.
    ComboBox1Click();
    ComboBox2Click();
    panel->SetCollapsed(true);
}

// Deleting the panel also deletes the boxes, lists, edits and labels inside it and takes it out of
// the column. The group must still exist at this point, otherwise it would already have deleted
// the panel.
RBCPanel::~RBCPanel() {
    delete panel;
}

void RBCPanel::ComboBox1Click() {
    const RFlowKindView view = FlowKindView(ComboBox1->currentIndex());
    normalVelocityEdit->setVisible(view.normalVelocity);
    parallelVelocityEdit->setVisible(view.parallelVelocity);
    pressureEdit->setVisible(view.pressure);
    if (view.temperatureForcedFixed) {
        // setCurrentIndex does not emit activated, so ComboBox2Click is called below to update the
        // edits. The previous temperature kind is not remembered.
        ComboBox2->setCurrentIndex(kHeatFixed);
        ComboBox2->setEnabled(false);
        ComboBox2Click();
    } else {
        ComboBox2->setEnabled(code > 0);
    }
    // The scalar lists depend on the code alone, whatever the flow kind.
    for (QComboBox* combo : UCB)
        combo->setEnabled(code > 0);
    DrawCaption();
}

void RBCPanel::ComboBox2Click() {
    const int kind = ComboBox2->currentIndex();
    // Without a chosen item the edits keep the visibility they had.
    if (kind >= 0) {
        const RHeatKindView view = HeatKindView(kind);
        t0Edit->setVisible(view.value);
        alphaEdit->setVisible(view.alpha);
        betaEdit->setVisible(view.beta);
        fluxLabel->setVisible(view.flux);
    }
    DrawCaption();
}

void RBCPanel::UCBClick(int i) {
    if (i < 0 || i >= uasCount) return;
    const int kind = UCB[i]->currentIndex();
    if (kind >= 0) {
        const RHeatKindView view = HeatKindView(kind);
        phi0Edits[i]->setVisible(view.value);
        scalarAlphaEdits[i]->setVisible(view.alpha);
        scalarBetaEdits[i]->setVisible(view.beta);
    }
    DrawCaption();
}

// A list without a chosen item contributes an empty text to the caption.
void RBCPanel::DrawCaption() {
    std::vector<std::string> scalars;
    for (QComboBox* combo : UCB)
        scalars.push_back(combo->currentText().toStdString());
    panel->SetCaption(q(BCCaption(code, ComboBox1->currentText().toStdString(),
                                  ComboBox2->currentText().toStdString(), scalars)));
    flowBox->update();
    temperatureBox->update();
    for (QGroupBox* box : scalarBoxes)
        box->update();
}

void RBCPanel::DisplayBC(const RBC& bc) {
    loadedFlowType_ = bc.flow.type;
    showKind(ComboBox1, bc.flow.type);
    normalVelocityEdit->setText(q(bc.flow.expr[0]));
    parallelVelocityEdit->setText(q(bc.flow.expr[1]));
    pressureEdit->setText(q(bc.flow.expr[5]));
    // Must come before the temperature kind is shown: it may set that list to the fixed kind, and
    // the stored kind then replaces it.
    ComboBox1Click();
    loadedTempType_ = bc.temp.type;
    showKind(ComboBox2, bc.temp.type);
    // Slots 2, 3 and 4 of a set hold value, alpha and beta, for temperature and scalars alike; the
    // flow set uses 0, 1 and 5.
    t0Edit->setText(q(bc.temp.expr[2]));
    alphaEdit->setText(q(bc.temp.expr[3]));
    betaEdit->setText(q(bc.temp.expr[4]));
    ComboBox2Click();
    for (int k = 0; k < uasCount; ++k) {
        // A document may carry fewer scalar sets than scalars: the rest show defaults.
        const RBoundarySet fallback;
        const RBoundarySet& set =
            bc.phi && k < static_cast<int>(bc.phi->size()) ? (*bc.phi)[k] : fallback;
        loadedScalarTypes_[k] = set.type;
        showKind(UCB[k], set.type);
        phi0Edits[k]->setText(q(set.expr[2]));
        scalarAlphaEdits[k]->setText(q(set.expr[3]));
        scalarBetaEdits[k]->setText(q(set.expr[4]));
        UCBClick(k);
    }
}

// Hands over the texts of hidden edits too; StoreFlowSet and StoreHeatSet receive them together
// with the kind.
void RBCPanel::StoreBC(RBC* bc) const {
    StoreFlowSet(bc->flow, storedKind(ComboBox1, loadedFlowType_), textOf(normalVelocityEdit),
                 textOf(parallelVelocityEdit), textOf(pressureEdit));
    StoreHeatSet(bc->temp, storedKind(ComboBox2, loadedTempType_), textOf(t0Edit),
                 textOf(alphaEdit), textOf(betaEdit));
    if (uasCount == 0) return;
    // A missing or shorter array is replaced by a fresh one, which drops its old sets. A longer
    // array stays, and its sets from uasCount on are untouched.
    if (!bc->phi || static_cast<int>(bc->phi->size()) < uasCount)
        bc->phi = std::make_shared<std::vector<RBoundarySet>>(uasCount);
    for (int k = 0; k < uasCount; ++k)
        StoreHeatSet((*bc->phi)[k], storedKind(UCB[k], loadedScalarTypes_[k]), textOf(phi0Edits[k]),
                     textOf(scalarAlphaEdits[k]), textOf(scalarBetaEdits[k]));
}
