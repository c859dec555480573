#pragma once
// "variable name": a small tool window listing the equation language's
// reserved names with a short description; a double-click types the name
// into the editor the opening dialog names as `target`.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QListWidget;
class RExtraMemo;

class TForm26 : public QDialog {
    Q_OBJECT
public:
    // `scalarCount` gives the document's number of user-added scalars (the
    // main window's uasCount) each time the list is filled.
    TForm26(QWidget* owner, std::function<int32_t()> scalarCount);
    ~TForm26() override;

    std::string pickedName;
    // 0..9 the solver's equation pages, 10 field-result expressions, 11
    // segment-result expressions.
    int32_t context = 0;
    RExtraMemo* target = nullptr; // not owned

    QListWidget* ListBox1 = nullptr;

    // The list's items for a context, in order.
    static QStringList ItemsFor(int32_t context, bool withScalars);

public Q_SLOTS:
    void FormShow();
    void ListBox1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<int32_t()> scalarCount_;
};

extern TForm26* Form26;
