/*
 * Routes calls for the UI thread to the dispatcher last set, or runs them at once on the calling
 * thread while none is set. The atomic pointer does not own its dispatcher, which must outlive its
 * use here.
 */
#include "platform/sync.h"

#include "platform/prompt.h"

#include <atomic>
#include <exception>

namespace platform {

namespace {
class InlineDispatcher : public Dispatcher {
public:
    void synchronize(const std::function<void()>& call) override { call(); }
    void queue(std::function<void()> call) override {
        // An exception ends in a message here, whereas one from synchronize() reaches the caller.
        try {
            call();
        } catch (const std::exception& e) {
            ShowMessage(e.what());
        } catch (...) {
            ShowMessage("Unknown exception");
        }
    }
    bool isUiThread() const override { return true; }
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

} // namespace platform
