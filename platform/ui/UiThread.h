#pragma once
// The Qt side of the UI-thread services: the dispatcher that runs calls on
// the thread of the QApplication, and the start-up call that installs it and
// the Qt message boxes.
#include "platform/sync.h"

namespace platform::ui {

// Runs calls on the Qt UI thread: a blocking queued call from other threads,
// a direct call on the UI thread itself.
class QtDispatcher : public Dispatcher {
public:
    void synchronize(const std::function<void()>& call) override;
    void queue(std::function<void()> call) override;
    bool isUiThread() const override;
};

// Installs the Qt dispatcher and the Qt prompt handler. The program calls it
// once, after creating its QApplication.
void installUiServices();

// The same services for window code that wants them directly.
void Synchronize(const std::function<void()>& call);
void Queue(std::function<void()> call);
bool IsUiThread();

} // namespace platform::ui
