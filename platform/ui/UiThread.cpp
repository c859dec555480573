#include "platform/ui/UiThread.h"

#include "platform/prompt.h"
#include "platform/ui/QtPrompt.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <exception>
#include <thread>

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

struct QtDispatcher::Task {
    std::function<void()> call;
    bool waited = false; // a synchronised call: its caller waits for `done`
    bool done = false;
    std::exception_ptr error;
};

bool QtDispatcher::isUiThread() const {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void QtDispatcher::post(std::shared_ptr<Task> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [this] { drain(); }, Qt::QueuedConnection);
}

void QtDispatcher::drain() {
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        if (!task->waited) {
            runReported(task->call);
            continue;
        }
        try {
            task->call();
        } catch (...) {
            task->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task->done = true;
        }
        changed_.notify_all();
    }
}

void QtDispatcher::synchronize(const std::function<void()>& call) {
    if (isUiThread()) {
        call();
        return;
    }
    auto task = std::make_shared<Task>();
    task->call = call;
    task->waited = true;
    post(task);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return task->done; });
    lock.unlock();
    if (task->error) std::rethrow_exception(task->error);
}

void QtDispatcher::queue(std::function<void()> call) {
    if (!QCoreApplication::instance()) {
        runReported(call);
        return;
    }
    auto task = std::make_shared<Task>();
    task->call = std::move(call);
    post(std::move(task));
}

void QtDispatcher::waitFor(const std::function<bool()>& done) {
    if (!isUiThread()) {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    for (;;) {
        drain();
        if (done()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !tasks_.empty(); });
    }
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
