#pragma once
// The Qt side of the UI-thread services: the dispatcher that runs calls on
// the thread of the QApplication, and the start-up call that installs it and
// the Qt message boxes.
#include "platform/TaskQueueDispatcher.h"

namespace platform::ui {

// Runs calls on the Qt UI thread. Calls from other threads go into one queue
// in order; the UI thread serves it from its event loop, and from waitFor()
// while it waits for a worker. On the UI thread itself a synchronised call
// runs at once.
class QtDispatcher : public TaskQueueDispatcher {
public:
    void queue(std::function<void()> call) override;
    bool isUiThread() const override;

protected:
    void wake() override;
};

// Installs the Qt dispatcher, the Qt prompt handler and the screen's font
// families. The program calls it once, after creating its QApplication.
void installUiServices();
// Tells core code the screen's default sans-serif and serif families, as
// the platform resolves them (needs a QGuiApplication).
void installScreenFontFaces();

// The same services for window code that wants them directly.
void Synchronize(const std::function<void()>& call);
void Queue(std::function<void()> call);
bool IsUiThread();
void WaitFor(const std::function<bool()>& done);

} // namespace platform::ui
