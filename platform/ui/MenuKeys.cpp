#include "platform/ui/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace platform::ui {

namespace {

bool menuHoldsKey(const QMenu* menu, const QKeySequence& key, int depth = 0) {
    if (depth > 16) return false;
    for (const QAction* a : menu->actions()) {
        for (const QKeySequence& s : a->shortcuts())
            if (s.matches(key) == QKeySequence::ExactMatch) return true;
        if (const QMenu* sub = a->menu(); sub && menuHoldsKey(sub, key, depth + 1)) return true;
    }
    return false;
}

// Watches the application's shortcut lookups: Qt asks the focus widget
// (ShortcutOverride) before it looks a key up among the shortcuts, and the
// enabled state it then finds is the one that counts.
class MenuKeyWatcher : public QObject {
public:
    MenuKeyWatcher(QWidget* window, QMenuBar* bar) : QObject(window), window_(window), bar_(bar) {
        qApp->installEventFilter(this);
    }
    ~MenuKeyWatcher() override {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride || !bar_ || !window_) return false;
        // The event goes to the focus widget first, then up its parents:
        // the menus are brought up to date once, at the first.
        QWidget* first = QApplication::focusWidget();
        if (!first || first->window() != window_) first = window_;
        if (watched != first) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == 0 || key->key() == Qt::Key_unknown) return false;
        const QKeySequence sequence(key->keyCombination());
        // A key of the number pad also stands for its plain twin.
        const QKeySequence plain(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (QAction* top : bar_->actions()) {
            QMenu* menu = top->menu();
            if (menu && (menuHoldsKey(menu, sequence) || menuHoldsKey(menu, plain)))
                Q_EMIT menu->aboutToShow();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QMenuBar> bar_;
};

} // namespace

void UpdateMenusBeforeTheirKeys(QWidget* window, QMenuBar* bar) {
    if (!window || !bar || !qApp) return;
    new MenuKeyWatcher(window, bar);
}

} // namespace platform::ui
