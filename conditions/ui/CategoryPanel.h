#pragma once
// A collapsible panel (a header button over a body of fixed height) and the
// scrolling column that holds several of them, any number open at once.
#include <QScrollArea>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

class RCategoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit RCategoryPanel(QWidget* parent = nullptr);

    // The body, on which the panel's controls are placed at fixed positions.
    QWidget* Body() const { return body_; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    // The expanded height, header included.
    int PanelHeight() const { return panelHeight_; }
    void SetPanelHeight(int height);
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool collapsed);
    static constexpr int kHeaderHeight = 24;

Q_SIGNALS:
    void collapsed();
    void expanded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QToolButton* header_ = nullptr;
    QWidget* body_ = nullptr;
    int panelHeight_ = 200;
    bool collapsed_ = false;
};

class RCategoryPanelGroup : public QScrollArea {
    Q_OBJECT
public:
    explicit RCategoryPanelGroup(QWidget* parent = nullptr);
    // Appends a new panel at the end of the column.
    RCategoryPanel* AddPanel();
    // Width left for a panel's body.
    int ClientWidth() const;

private:
    QWidget* column_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};
