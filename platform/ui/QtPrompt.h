#pragma once
// The program's prompt handler: Qt message boxes and input dialogs, shown on
// the UI thread whatever thread asks.
#include "platform/Prompt.h"

class QWidget;

namespace platform::ui {

class QtPrompt : public PromptHandler {
public:
    // Any thread: moves the request to the UI thread and waits for the answer.
    int prompt(PromptRequest& request) override;

protected:
    // UI thread: shows the request modally and returns the button chosen.
    virtual int show(PromptRequest& request);
};

// The pieces of show(), for windows that build their own boxes.
int ShowMessageBox(const PromptRequest& request, QWidget* parent = nullptr);
int ShowInputQuery(PromptRequest& request, QWidget* parent = nullptr);

} // namespace platform::ui
