#pragma once
// The property list of the selection on the main window's editing card: a
// two-column key/value grid whose value cells are edited in place, a line
// edit with the key filter or, for "type", a pick list.
#include <QObject>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "editor/PropertyList.h"

class QTableWidget;
class TDomainEditor;

class TPropertyList : public QObject {
    Q_OBJECT
public:
    TPropertyList(TDomainEditor& editor, QTableWidget* grid);

    // Rebuilds the rows from the selection lists. Rows equal to those shown
    // are left alone, so that an edit in progress is kept.
    void Refill();
    const std::vector<editor::RPropertyRow>& rows() const { return rows_; }

    // The pick list of a key: "InnerBorder", "Outline" for "type".
    static QStringList GetPickList(const QString& key);

    TDomainEditor& ed;
    QTableWidget* grid;

protected:
    // Enter on a row whose value is not being edited: the row's value.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<editor::RPropertyRow> rows_;
};

// The value column's editors. A line edit commits through Validate when its
// text was edited or Enter was pressed; the pick list commits on a choice.
class TPropertyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TPropertyDelegate(TPropertyList& list);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TPropertyList& list_;
};
