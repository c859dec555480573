/*
 * Carries calls from other threads to the owning thread through one first-in, first-out queue.
 * synchronize() and queue() wrap a call in a shared Task; post() appends it, signals changed_ and
 * calls wake(), and the owner runs it in drain(). The mutex guards the queue and the done flags,
 * and the one condition variable serves both an owner waiting for work and callers waiting for
 * results.
 */
#include "platform/TaskQueueDispatcher.h"

#include "platform/Prompt.h"

#include <chrono>
#include <thread>

namespace platform {

struct TaskQueueDispatcher::Task {
    std::function<void()> call;
    bool waited = false; // a synchronised call: its caller waits for `done`
    bool done = false;
    std::exception_ptr error;
};

void TaskQueueDispatcher::report(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        platform::ShowMessage(e.what());
    } catch (...) {
        platform::ShowMessage("Unknown exception");
    }
}

void TaskQueueDispatcher::runReported(const std::function<void()>& call) {
    // Nothing may escape into the owning thread's loop.
    try {
        call();
    } catch (...) {
        report(std::current_exception());
    }
}

void TaskQueueDispatcher::post(std::shared_ptr<Task> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
    wake();
}

void TaskQueueDispatcher::drain() {
    for (;;) {
        std::shared_ptr<Task> task;
        {
            // The lock is released before the call runs, so the call may queue more work itself;
            // this loop then picks that up too.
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
            // Setting done under the lock keeps the caller from missing the signal between its
            // test and its sleep. The error is stored earlier, so the caller can read it once it
            // has seen done.
            std::lock_guard<std::mutex> lock(mutex_);
            task->done = true;
        }
        changed_.notify_all();
    }
}

void TaskQueueDispatcher::synchronize(const std::function<void()>& call) {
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

void TaskQueueDispatcher::queue(std::function<void()> call) {
    auto task = std::make_shared<Task>();
    task->call = std::move(call);
    post(std::move(task));
}

void TaskQueueDispatcher::waitFor(const std::function<bool()>& done) {
    if (!isUiThread()) {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    for (;;) {
        // Served before each test, since a worker may be blocked in synchronize() and unable to
        // finish until its call has run.
        drain();
        if (done()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        // The 5 ms limit matters because done() can turn true without anything signalling
        // changed_.
        changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !tasks_.empty(); });
    }
}

} // namespace platform
