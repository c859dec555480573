#include "platform/ui/UiThread.h"

#include "platform/prompt.h"
#include "platform/ui/QtPrompt.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform::ui {

bool QtDispatcher::isUiThread() const {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void QtDispatcher::wake() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [this] { drain(); }, Qt::QueuedConnection);
}

void QtDispatcher::queue(std::function<void()> call) {
    if (!QCoreApplication::instance()) {
        runReported(call);
        return;
    }
    TaskQueueDispatcher::queue(std::move(call));
}

namespace {
QtDispatcher qtDispatcher;
}

void installUiServices() {
    static QtPrompt qtPrompt;
    platform::setDispatcher(&qtDispatcher);
    platform::setPromptHandler(&qtPrompt);
}

void Synchronize(const std::function<void()>& call) {
    qtDispatcher.synchronize(call);
}
void Queue(std::function<void()> call) {
    qtDispatcher.queue(std::move(call));
}
bool IsUiThread() {
    return qtDispatcher.isUiThread();
}
void WaitFor(const std::function<bool()>& done) {
    qtDispatcher.waitFor(done);
}

} // namespace platform::ui
