#pragma once
// The wait cursor over the whole application while an edit runs that may
// take more than a moment (a copy with many repeats, a delete or undo step
// of a large drawing); restored when the scope ends, also by an exception.
#include <QApplication>
#include <QCoreApplication>

class TWaitCursor {
public:
    TWaitCursor() : on_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor() {
        if (on_) QApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool on_;
};
