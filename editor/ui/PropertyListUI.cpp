#include "editor/ui/PropertyListUI.h"

#include "editor/Selection.h"
#include "editor/ui/DomainEditor.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/ui/WaitCursor.h"
#include "platform/Prompt.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTableWidget>
#include <QTimer>
#include <QValidator>

#include <exception>

namespace {

const char* kEdited = "tarvoEdited";
const char* kEnter = "tarvoEnter";

// The key filter: a typed or pasted text with a discarded character is not
// taken at all.
class TKeyFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (char32_t c : input.toUcs4())
            if (!editor::PropertyCharAllowed(c)) return Invalid;
        return Acceptable;
    }
};

} // namespace

TPropertyList::TPropertyList(TDomainEditor& editor, QTableWidget* g)
    : QObject(&editor), ed(editor), grid(g) {
    grid->setItemDelegateForColumn(1, new TPropertyDelegate(*this));
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->installEventFilter(this);
}

bool TPropertyList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grid || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    // Enter on a row that is not being edited applies the row's value as
    // it stands; an open cell editor commits through its delegate instead
    // (its Enter reaches the grid too, ignored by the editor).
    const int row = grid->currentRow();
    if (row < 0 || !grid->isEnabled()) return QObject::eventFilter(watched, event);
    const QModelIndex keyIndex = grid->model()->index(row, 0);
    const QModelIndex valueIndex = grid->model()->index(row, 1);
    if (grid->indexWidget(keyIndex) || grid->indexWidget(valueIndex))
        return QObject::eventFilter(watched, event);
    const QTableWidgetItem* key = grid->item(row, 0);
    const QTableWidgetItem* value = grid->item(row, 1);
    if (!key || !value || !(value->flags() & Qt::ItemIsEditable))
        return QObject::eventFilter(watched, event);
    const std::string k0 = key->text().toStdString();
    const std::string v0 = value->text().toStdString();
    try {
        ed.ValueListEditor1Validate(k0, v0);
    } catch (const std::exception& e) {
        platform::ShowMessage(e.what());
    }
    return true;
}

QStringList TPropertyList::GetPickList(const QString& key) {
    if (key == "type") return {"InnerBorder", "Outline"};
    return {};
}

void TPropertyList::Refill() {
    // The divide pick keeps the list disabled until it ends.
    const int mode = ed.main.mouseMode;
    grid->setEnabled(mode != 4 && mode != 5);
    if (!ed.main.doc.mesh) return;
    const RTriangleMesh& m = *ed.main.doc.mesh;
    std::vector<editor::RPropertyRow> rows = ed.segmentInLoop.size() == m.segments.size()
                                                 ? editor::PropertyRows(m, ed.segmentInLoop)
                                                 : editor::PropertyRows(m);
    if (rows == rows_ && grid->rowCount() == static_cast<int>(rows.size())) return;
    rows_ = std::move(rows);
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(rows_.size()));
    const QColor grey = grid->palette().color(QPalette::Disabled, QPalette::Text);
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const editor::RPropertyRow& row = rows_[static_cast<size_t>(r)];
        auto* key = new QTableWidgetItem(QString::fromStdString(row.key));
        key->setFlags(Qt::ItemIsEnabled);
        grid->setItem(r, 0, key);
        auto* value = new QTableWidgetItem(QString::fromStdString(row.value));
        // "type" is read-only as text: it is chosen from its pick list.
        const bool editable = !row.readOnly || row.pickList;
        value->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (!editable) value->setForeground(grey);
        grid->setItem(r, 1, value);
    }
}

// ------------------------------------------------------------ delegate

TPropertyDelegate::TPropertyDelegate(TPropertyList& list)
    : QStyledItemDelegate(list.grid), list_(list) {}

QWidget* TPropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    const QString key = index.siblingAtColumn(0).data().toString();
    const QStringList picks = TPropertyList::GetPickList(key);
    if (!picks.isEmpty()) {
        auto* box = new QComboBox(parent);
        box->addItems(picks);
        connect(box, &QComboBox::activated, this, [this, box] {
            box->setProperty(kEdited, true);
            Q_EMIT const_cast<TPropertyDelegate*>(this)->commitData(box);
            Q_EMIT const_cast<TPropertyDelegate*>(this)->closeEditor(box);
        });
        return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new TKeyFilter(edit));
    connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(kEdited, true); });
    return edit;
}

void TPropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data().toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int i = box->findText(text);
        box->setCurrentIndex(i);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A shown value may hold what the filter discards (a label read from
        // a file); the editor starts from it all the same.
        const QValidator* v = edit->validator();
        edit->setValidator(nullptr);
        edit->setText(text);
        edit->setValidator(v);
    }
}

void TPropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                     const QModelIndex& index) const {
    const bool edited = editor->property(kEdited).toBool();
    const bool enter = editor->property(kEnter).toBool();
    editor->setProperty(kEnter, false);
    if (!edited && !enter) return;
    editor->setProperty(kEdited, false);
    QString value;
    if (auto* box = qobject_cast<QComboBox*>(editor))
        value = box->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        value = edit->text();
    const std::string key = index.siblingAtColumn(0).data().toString().toStdString();
    // The edit remakes the rows: it runs once the editor has closed.
    TDomainEditor* ed = &list_.ed;
    const std::string v = value.toStdString();
    QTimer::singleShot(0, ed, [ed, key, v] { ed->ValueListEditor1Validate(key, v); });
}

bool TPropertyDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            object->setProperty(kEnter, true);
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ------------------------------------------------------------ the editor's part

void TDomainEditor::PushMW() {
    if (main.doc.mesh) mwSnapshot.Push(*main.doc.mesh);
}

void TDomainEditor::PopMW() {
    if (main.doc.mesh) mwSnapshot.Pop(*main.doc.mesh);
}

void TDomainEditor::ValueListEditor1Validate(const std::string& key, const std::string& value) {
    if (!main.doc.mesh || main.RunShown() || meshViewShown()) return;
    std::string converted;
    switch (editor::PropertyConvert(key, value, converted)) {
    case editor::RPropertyValue::Nothing:
        return;
    case editor::RPropertyValue::Refused:
        platform::ShowMessage(editor::kInvalidPropertyValue);
        Repaint(); // the old value again
        return;
    case editor::RPropertyValue::Apply:
        break;
    }
    // A pasted text is not filtered per key: the whole label is checked, as
    // the document stores labels as unquoted items.
    if (key == "label" && !editor::LabelAllowed(converted)) {
        Repaint();
        return;
    }
    // A value beyond its key's bound is refused before the remake question,
    // as the segment dialog refuses it.
    const std::string bound = editor::PropertyBoundMessage(*main.doc.mesh, key, converted);
    if (!bound.empty()) {
        platform::ShowMessage(bound);
        Repaint(); // the old value again
        return;
    }
    if (!AskRemakeGrid()) {
        Repaint();
        return;
    }
    try {
        TWaitCursor hourglass;
        editor::PropertyApply(*main.doc.mesh, mwSnapshot, key, converted);
    } catch (const editor::RRefusedEdit& e) {
        platform::ShowMessage(e.what());
        Repaint(); // the old value again
        return;
    } catch (const std::exception& e) {
        // The edit has put the model back: nothing has changed.
        if (mwSnapshot.held()) PopMW();
        platform::ShowMessage(
            editor::FailedEditMessage("The value of \"" + key + "\" could not be applied", e));
        Repaint();
        return;
    }
    EditDone();
}
