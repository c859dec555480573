#pragma once
// The queue behind a UI-thread dispatcher: worker calls wait in one ordered
// queue that the owning thread serves, from its own loop and from waitFor()
// while it waits for a worker. Subclasses say which thread owns the queue and
// how that thread is woken when a call arrives.
#include "platform/Synchronize.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace platform {

class TaskQueueDispatcher : public Dispatcher {
public:
    // On the owning thread a synchronised call runs at once; from elsewhere
    // the caller waits for its turn in the queue, and its exception is
    // rethrown in the caller.
    void synchronize(const std::function<void()>& call) override;
    void queue(std::function<void()> call) override;
    void waitFor(const std::function<bool()>& done) override;

    // Runs the calls waiting in the queue (owning thread only).
    void drain();

protected:
    // Called after a call has been queued, from the queuing thread.
    virtual void wake() {}
    // Reports the exception of a queued call that nobody waits for. By
    // default it goes through the prompt service.
    virtual void report(std::exception_ptr error);
    // Runs `call`, reporting what it throws.
    void runReported(const std::function<void()>& call);

private:
    struct Task;
    void post(std::shared_ptr<Task> task);
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Task>> tasks_;
};

} // namespace platform
