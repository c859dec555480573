#pragma once
// "Property": the eight property equation groups, one tab and one equation
// editor each, with the reserved-name window typing into the current tab.
#include "document/Document.h"

#include <QDialog>

#include <array>
#include <functional>

class QPushButton;
class QTabWidget;
class QToolButton;
class RExtraMemo;
class TForm26;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    TForm8(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
           std::function<bool()> editingCard);
    ~TForm8() override;

    // Tab i edits equation group kTabGroup[i].
    static constexpr std::array<int, 8> kTabGroup = {0, 1, 5, 6, 2, 3, 4, 7};
    static const std::array<const char*, 8> kTabCaption;

    QTabWidget* PageControl1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // reserved name
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    std::array<RExtraMemo*, 8> memo{}; // from show to close
    TForm26* reservedNameWindow = nullptr;

public Q_SLOTS:
    void FormShow();
    void SpeedButton1Click();
    void PageControl1Change();
    void Button1Click();
    void Button2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    RDocument& document_;
    int32_t& dialogAccepted_;
    std::function<bool()> editingCard_;
};

extern TForm8* Form8;
