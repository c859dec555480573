#pragma once
// Running work on the UI thread from worker threads (the mesh generator, the
// solver and redraw threads). Core code calls these; the program installs the
// Qt implementation at start-up (platform/ui/UiThread.h). Without one
// installed, both run the call at once on the calling thread.
#include <functional>

namespace platform {

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // Runs `call` on the UI thread and returns when it has finished.
    virtual void synchronize(const std::function<void()>& call) = 0;
    // Hands `call` to the UI thread and returns at once.
    virtual void queue(std::function<void()> call) = 0;
    virtual bool isUiThread() const = 0;
    // Returns when `done()` is true. On the UI thread it runs the calls that
    // workers synchronise or queue meanwhile, and nothing else.
    virtual void waitFor(const std::function<bool()>& done) = 0;
};

// Installs the dispatcher used from now on (not owned); nullptr restores the
// default that runs calls on the calling thread.
void setDispatcher(Dispatcher* dispatcher);

// Runs `call` on the UI thread and waits for it; an exception it throws is
// rethrown here, in the calling thread. Called on the UI thread it runs at
// once. The UI thread must not block on the caller meanwhile (std::thread::
// join): it waits with WaitFor, which serves these calls, and joins after.
void Synchronize(const std::function<void()>& call);
// Runs `call` on the UI thread later, without waiting. An exception it throws
// is reported through the prompt service.
void Queue(std::function<void()> call);
bool IsUiThread();
// Waits until `done()` is true, running the synchronised and queued calls of
// worker threads when called on the UI thread, as a thread's owner does while
// it waits for the thread to end. `done` is polled every few milliseconds.
void WaitFor(const std::function<bool()>& done);

} // namespace platform
