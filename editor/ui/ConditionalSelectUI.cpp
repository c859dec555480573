/*
 * Builds the conditional-select controls in code and turns their state into one selection request
 * on the mesh. The attribute combo belongs to the main window; the mode, the kind boxes, the
 * operator and the value are held here. ComboBox2Click fits the operator list and the hint to the
 * attribute, and SpeedButton2Click gathers everything into an RCondition, applies it and repaints.
 * InstallSelectionPanels must run after the main window's own widgets exist, because it skips
 * those that are null.
 */
#include "editor/ui/ConditionalSelectUI.h"

#include "editor/CondSelect.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/PropertyListUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

TConditionalSelect::TConditionalSelect(TDomainEditor& ed) : QObject(&ed) {
    TTarvoMain& m = ed.main;
    QGroupBox* panel = m.CategoryPanel1;
    auto* body = new QWidget(panel);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = new QComboBox(body);
    ComboBox1->addItems(
        {"Clear current selection", "Current selection AND", "Current selection OR"});
    ComboBox1->setCurrentIndex(0);
    form->addRow(ComboBox1);
    CheckBox1 = new QCheckBox("Point", body);
    CheckBox2 = new QCheckBox("Segment", body);
    CheckBox3 = new QCheckBox("Closed path", body);
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3}) {
        b->setChecked(true);
        form->addRow(b);
    }
    // The order of these items is a contract: the bare index, 0 for x up to 8 for label, goes to
    // ConditionHint, ConditionIsText and RCondition::attribute.
    if (m.ComboBox2) {
        m.ComboBox2->clear();
        m.ComboBox2->addItems({"x", "y", "radius", "bias", "number of mesh", "boundary code",
                               "segment type", "region", "label"});
        m.ComboBox2->setCurrentIndex(0);
    }
    ComboBox3 = new QComboBox(body);
    form->addRow(ComboBox3);
    Edit2 = new QLineEdit(body);
    form->addRow(Edit2);
    SpeedButton2 = new QPushButton("Select", body);
    form->addRow(SpeedButton2);
    if (panel->layout()) panel->layout()->addWidget(body);
    // toggled reports only later changes, so the first visibility is set by hand.
    body->setVisible(!panel->isCheckable() || panel->isChecked());
    connect(panel, &QGroupBox::toggled, body, &QWidget::setVisible);
    // The editor is the context object, so the connection ends with it and the captured reference
    // cannot dangle.
    connect(SpeedButton2, &QPushButton::clicked, &ed, [&ed] { ed.SpeedButton2Click(); });
}

void TDomainEditor::ComboBox2Click() {
    if (!conditionalSelect || !main.ComboBox2) return;
    const int a = main.ComboBox2->currentIndex();
    const QString hint = editor::ConditionHint(a);
    conditionalSelect->Edit2->setToolTip(hint);
    conditionalSelect->Edit2->setPlaceholderText(hint);
    QComboBox* ops = conditionalSelect->ComboBox3;
    ops->clear();
    // Text has no useful order here, so only equality and inequality are offered.
    if (editor::ConditionIsText(a))
        ops->addItems({"=", "<>"});
    else
        ops->addItems({">", ">=", "=", "<=", "<", "<>"});
    ops->setCurrentIndex(0);
}

void TDomainEditor::SpeedButton2Click() {
    if (!conditionalSelect || !main.doc.mesh || main.RunShown() || meshViewShown()) return;
    const TConditionalSelect& p = *conditionalSelect;
    editor::RCondition c;
    c.mode = p.ComboBox1->currentIndex();
    c.points = p.CheckBox1->isChecked();
    c.segments = p.CheckBox2->isChecked();
    c.paths = p.CheckBox3->isChecked();
    c.attribute = main.ComboBox2 ? main.ComboBox2->currentIndex() : 0;
    // The operator travels as its displayed text, so the strings filled in by ComboBox2Click are
    // also its codes.
    c.op = p.ComboBox3->currentText().toStdString();
    c.value = p.Edit2->text().toStdString();
    try {
        if (!editor::ConditionalSelect(*main.doc.mesh, c)) return;
    } catch (const std::exception&) {
        return;
    }
    Repaint();
}

void InstallSelectionPanels(TDomainEditor& ed) {
    if (ed.main.ValueListEditor1) {
        ed.propertyList = new TPropertyList(ed, ed.main.ValueListEditor1);
        ed.RefillPropertyList = [](TDomainEditor& e) {
            if (e.propertyList) e.propertyList->Refill();
        };
    }
    if (ed.main.CategoryPanel1) {
        ed.conditionalSelect = new TConditionalSelect(ed);
        // Runs after the pointer is set, since ComboBox2Click returns at once without it; the
        // operator list is empty until then.
        ed.ComboBox2Click();
    }
}
