#include "platform/ui/DialogFocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

namespace {

bool isDialogLike(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Window:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

class DialogFocusKeeper : public QObject {
public:
    DialogFocusKeeper() : QObject(qApp) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Hide && type != QEvent::Show) || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !isDialogLike(window)) return false;
        if (type == QEvent::Show) {
            // A window that comes up now takes the keyboard itself.
            if (window != owner_) owner_ = nullptr;
            return false;
        }
        if (!window->parentWidget()) return false;
        closed_ = window;
        owner_ = window->parentWidget()->window();
        // Once the window system has taken the dialog away: the focus it
        // chose by then is looked at, not the one of the moment of hiding.
        if (!scheduled_) {
            scheduled_ = true;
            QTimer::singleShot(0, this, [this] { giveBack(); });
        }
        return false;
    }

private:
    void giveBack() {
        scheduled_ = false;
        QPointer<QWidget> owner = owner_;
        owner_ = nullptr;
        if (!owner || !owner->isVisible() || owner->isMinimized()) return;
        if (closed_ && closed_->isVisible()) return; // shown again
        QWidget* active = QApplication::activeWindow();
        if (active == owner) return;
        if (active && active != closed_ && active->isVisible()) return; // the user went on
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != owner) return; // another dialog is in front
        owner->activateWindow();
    }

    QPointer<QWidget> owner_;  // the window the last closed dialog came from
    QPointer<QWidget> closed_; // that dialog
    bool scheduled_ = false;
};

} // namespace

void ReturnFocusFromClosedDialogs() {
    static QPointer<DialogFocusKeeper> keeper;
    if (!keeper && qApp) keeper = new DialogFocusKeeper();
}

} // namespace platform::ui
