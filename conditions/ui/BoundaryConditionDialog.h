#pragma once
// "Boundary Condition": one collapsible panel per boundary code beside a
// picture of the domain whose segments show their code's panel state (lime
// collapsed, red expanded, grey without a panel). OK replaces the
// document's condition table as a whole; Cancel leaves it untouched.
#include "document/Document.h"
#include "mesh/Coord.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QToolButton;
class RBCPanel;
class RCategoryPanelGroup;

// The picture's surface; the dialog paints it.
class TBCPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TBCPaintBox(QWidget* parent);
    std::function<void(QPainter&)> onPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TForm7 : public QDialog {
    Q_OBJECT
public:
    // `editingCard` tells whether the main window shows its editing card (no
    // run on display); OK is offered only then.
    TForm7(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
           std::function<bool()> editingCard);
    ~TForm7() override;

    RCategoryPanelGroup* CategoryPanelGroup1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "+"
    QToolButton* SpeedButton2 = nullptr; // "-"
    TBCPaintBox* PaintBox1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel

    // The panels, entry i for boundary code i (from show to close).
    std::vector<std::unique_ptr<RBCPanel>> bp;
    std::unique_ptr<RCoord> coord;

public Q_SLOTS:
    void FormShow();
    void PaintBox1Paint(QPainter& canvas);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Button1Click();
    void Button2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void addPanel(int code);

    RDocument& document_;
    int32_t& dialogAccepted_;
    std::function<bool()> editingCard_;
};

extern TForm7* Form7;
