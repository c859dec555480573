// Answers the next modal dialog from a test: the dialog's own modal loop runs
// the test's step, as a user's clicks would arrive.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `act` on the next modal dialog of type T once it shows; with
// `whenActive`, only once it also has the keyboard, so that what the test
// types reaches it.
template <class T = QDialog>
void onModal(std::function<void(T&)> act, bool whenActive = false) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, whenActive] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (whenActive && !dialog->isActiveWindow()) return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// The same for a step written against the dialog's pointer.
inline void onModal(std::function<void(QDialog*)> act) {
    onModal<QDialog>([act](QDialog& dialog) { act(&dialog); });
}
