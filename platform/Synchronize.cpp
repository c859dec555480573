/*
 * Forwards each call to the installed dispatcher, or to an inline one that runs it on the calling
 * thread. The pointer is atomic and read anew every time, so a newly installed dispatcher serves
 * the next call. Only its address is kept, so it must outlive its use here.
 */
#include "platform/Synchronize.h"

#include "platform/Prompt.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <exception>

namespace platform {

namespace {
class InlineDispatcher : public Dispatcher {
public:
    void synchronize(const std::function<void()>& call) override { call(); }
    void queue(std::function<void()> call) override {
        // An exception ends here as a message, whereas synchronize() lets it pass straight to the
        // caller.
        try {
            call();
        } catch (const std::exception& e) {
            ShowMessage(e.what());
        } catch (...) {
            ShowMessage("Unknown exception");
        }
    }
    bool isUiThread() const override { return true; }
    void waitFor(const std::function<bool()>& done) override {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};
InlineDispatcher inlineDispatcher;
std::atomic<Dispatcher*> current{nullptr};

Dispatcher& dispatcher() {
    Dispatcher* d = current.load();
    return d ? *d : inlineDispatcher;
}
} // namespace

void setDispatcher(Dispatcher* d) {
    current.store(d);
}
void Synchronize(const std::function<void()>& call) {
    dispatcher().synchronize(call);
}
void Queue(std::function<void()> call) {
    dispatcher().queue(std::move(call));
}
bool IsUiThread() {
    return dispatcher().isUiThread();
}
void WaitFor(const std::function<bool()>& done) {
    dispatcher().waitFor(done);
}

} // namespace platform
