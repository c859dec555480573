/*
 * Lays out collapsible panels by hand and stacks them in a scrolling column. Changes of height or
 * collapsed state go through place(), which fixes the panel's height; the column's layout then
 * moves the panels below. Signals tell listeners about a changed state, whether a click or code
 * caused it.
 */
#include "conditions/ui/CategoryPanel.h"

#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

RCategoryPanel::RCategoryPanel(QWidget* parent) : QWidget(parent) {
    header_ = new QToolButton(this);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setAutoRaise(false);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    body_ = new QWidget(this);
    connect(header_, &QToolButton::clicked, this, [this] { SetCollapsed(!collapsed_); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    place();
}

QString RCategoryPanel::Caption() const {
    return header_->text();
}

void RCategoryPanel::SetCaption(const QString& caption) {
    header_->setText(caption);
}

void RCategoryPanel::SetPanelHeight(int height) {
    panelHeight_ = height;
    place();
}

void RCategoryPanel::SetCollapsed(bool c) {
    // Setting the present state again emits nothing.
    if (c == collapsed_) return;
    collapsed_ = c;
    // Runs before the signal, so listeners already find the new geometry and state.
    place();
    if (c)
        Q_EMIT collapsed();
    else
        Q_EMIT expanded();
}

void RCategoryPanel::place() {
    header_->setArrowType(collapsed_ ? Qt::RightArrow : Qt::DownArrow);
    // A panel height of 217 leaves 193 for the body; collapsed, the panel is 24 high and
    // panelHeight_ is kept for reopening.
    const int h = collapsed_ ? kHeaderHeight : panelHeight_;
    setFixedHeight(h);
    header_->setGeometry(0, 0, width(), kHeaderHeight);
    body_->setGeometry(0, kHeaderHeight, width(), panelHeight_ - kHeaderHeight);
    body_->setVisible(!collapsed_);
}

// The header and body follow the panel's width.
void RCategoryPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header_->setGeometry(0, 0, width(), kHeaderHeight);
    body_->setGeometry(0, kHeaderHeight, width(), panelHeight_ - kHeaderHeight);
}

RCategoryPanelGroup::RCategoryPanelGroup(QWidget* parent) : QScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(true);
    column_ = new QWidget;
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stretch takes up spare height below the panels, so they stay packed at the top.
    layout_->addStretch(1);
    setWidget(column_);
}

RCategoryPanel* RCategoryPanelGroup::AddPanel() {
    auto* panel = new RCategoryPanel(column_);
    // The stretch is the last item, so count() - 1 inserts in front of it: with two panels the
    // count is 3 and the new one gets index 2.
    layout_->insertWidget(layout_->count() - 1, panel);
    return panel;
}

int RCategoryPanelGroup::ClientWidth() const {
    return width() - 25;
}
