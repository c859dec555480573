#include "platform/ui/UiThread.h"

#include "platform/prompt.h"
#include "platform/ui/QtPrompt.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace platform::ui {

namespace {
void runReported(const std::function<void()>& call) {
    // Nothing may escape into Qt's event loop.
    try {
        call();
    } catch (const std::exception& e) {
        platform::ShowMessage(e.what());
    } catch (...) {
        platform::ShowMessage("Unknown exception");
    }
}
} // namespace

bool QtDispatcher::isUiThread() const {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void QtDispatcher::synchronize(const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&call, &error] {
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
}

void QtDispatcher::queue(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        runReported(call);
        return;
    }
    QMetaObject::invokeMethod(
        app, [call = std::move(call)] { runReported(call); }, Qt::QueuedConnection);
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

} // namespace platform::ui
