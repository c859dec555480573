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
    case Qt::Tool: return true;
    default: return false;
    }
}

class DialogFocusKeeper : public QObject {
public:
    DialogFocusKeeper() : QObject(qApp) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        auto* closed = static_cast<QWidget*>(watched);
        if (!closed->isWindow() || !closed->parentWidget() || !isDialogLike(closed))
            return false;
        QPointer<QWidget> dialog(closed);
        QPointer<QWidget> owner(closed->parentWidget()->window());
        // Once the window system has taken the dialog away: the focus it
        // chose by then is looked at, not the one of the moment of hiding.
        QTimer::singleShot(0, this, [dialog, owner] {
            if (!owner || !owner->isVisible() || owner->isMinimized()) return;
            if (dialog && dialog->isVisible()) return; // shown again
            QWidget* active = QApplication::activeWindow();
            if (active == owner) return;
            if (active && active != dialog && active->isVisible()) return; // the user went on
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != owner) return; // another dialog is in front
            owner->activateWindow();
        });
        return false;
    }
};

} // namespace

void ReturnFocusFromClosedDialogs() {
    static QPointer<DialogFocusKeeper> keeper;
    if (!keeper && qApp) keeper = new DialogFocusKeeper();
}

} // namespace platform::ui
