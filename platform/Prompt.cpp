/*
 * Turns messages, questions and input queries into a PromptRequest and passes it to the installed
 * handler, or to a built-in one that answers without showing anything. The free functions fill in
 * the request and go through ask(), which reads the atomic handler pointer afresh for every
 * prompt. ScriptedPrompt installs itself for its lifetime and answers from its queue under a
 * mutex.
 */
#include "platform/Prompt.h"

#include <atomic>

namespace platform {

namespace {
class DefaultPrompt : public PromptHandler {
public:
    int prompt(PromptRequest& r) override {
        if (r.kind == PromptRequest::Kind::Input) return resCancel;
        // The order of this table decides, not the order of the bits: btnYesNoCancel gives resYes,
        // and btnRetryCancel gives resCancel because Cancel stands before Retry here.
        static const std::pair<unsigned, int> order[] = {
            {btnOK, resOK},       {btnYes, resYes},     {btnNo, resNo},         {btnCancel, resCancel},
            {btnAbort, resAbort}, {btnRetry, resRetry}, {btnIgnore, resIgnore},
        };
        for (auto [bit, res] : order)
            if (r.buttons & bit) return res;
        // Reached when no button is set, or only btnNoToAll or btnYesToAll, which the table does
        // not hold.
        return resOK;
    }
};
DefaultPrompt defaultPrompt;
std::atomic<PromptHandler*> current{nullptr};

int ask(PromptRequest& r) {
    PromptHandler* h = current.load();
    return (h ? h : &defaultPrompt)->prompt(r);
}
} // namespace

void setPromptHandler(PromptHandler* handler) { current.store(handler); }
PromptHandler* promptHandler() {
    PromptHandler* h = current.load();
    return h ? h : &defaultPrompt;
}

void ShowMessage(const std::string& text) {
    PromptRequest r;
    r.text = text;
    ask(r);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned buttons,
               PromptIcon icon) {
    PromptRequest r;
    r.text = text;
    r.caption = caption;
    r.buttons = buttons;
    r.icon = icon;
    return ask(r);
}

int MessageDlg(const std::string& text, PromptIcon icon, unsigned buttons) {
    const char* caption = "";
    switch (icon) {
    case PromptIcon::Warning: caption = "Warning"; break;
    case PromptIcon::Error: caption = "Error"; break;
    case PromptIcon::Information: caption = "Information"; break;
    case PromptIcon::Question: caption = "Confirm"; break;
    case PromptIcon::None: break;
    }
    return MessageBox(text, caption, buttons, icon);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    PromptRequest r;
    r.kind = PromptRequest::Kind::Input;
    r.caption = caption;
    r.text = prompt;
    r.buttons = btnOKCancel;
    r.value = value;
    // With any other answer the caller's value keeps its old text, even if the handler changed the
    // request.
    if (ask(r) != resOK) return false;
    value = r.value;
    return true;
}

// Each instance puts back the handler it found, so nested ones must be destroyed in reverse order
// of creation.
ScriptedPrompt::ScriptedPrompt() : previous_(current.load()) { setPromptHandler(this); }
ScriptedPrompt::~ScriptedPrompt() { setPromptHandler(previous_); }

int ScriptedPrompt::prompt(PromptRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied before the answer is filled in, so an input query is recorded with its preset text,
    // not the reply.
    asked.push_back(request);
    if (next_ >= answers_.size()) {
        ++unexpected;
        return resCancel;
    }
    const Answer& a = answers_[next_++];
    if (request.kind == PromptRequest::Kind::Input && a.result == resOK) request.value = a.value;
    return a.result;
}

std::vector<std::string> ScriptedPrompt::texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto& r : asked) out.push_back(r.text);
    return out;
}

} // namespace platform
