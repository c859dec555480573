#pragma once
// Message boxes, questions and input queries. Core code asks through these
// functions; the program installs a Qt handler at start-up and tests install
// a scripted one, so no core code ever touches a window.
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class PromptIcon { None, Information, Warning, Error, Question };

// Button sets, as combinable flags.
enum PromptButtons : unsigned {
    btnOK = 1u << 0,
    btnCancel = 1u << 1,
    btnYes = 1u << 2,
    btnNo = 1u << 3,
    btnAbort = 1u << 4,
    btnRetry = 1u << 5,
    btnIgnore = 1u << 6,
    btnNoToAll = 1u << 7,
    btnYesToAll = 1u << 8,
    btnOKCancel = btnOK | btnCancel,
    btnYesNo = btnYes | btnNo,
    btnYesNoCancel = btnYes | btnNo | btnCancel,
    btnRetryCancel = btnRetry | btnCancel,
    btnAbortRetryIgnore = btnAbort | btnRetry | btnIgnore,
};

// The answer: which button closed the box (the class library's modal results).
enum PromptResult : int {
    resNone = 0,
    resOK = 1,
    resCancel = 2,
    resAbort = 3,
    resRetry = 4,
    resIgnore = 5,
    resYes = 6,
    resNo = 7,
    resNoToAll = 13,
    resYesToAll = 14,
};

struct PromptRequest {
    enum class Kind { Message, Input } kind = Kind::Message;
    std::string caption;  // window title; empty means the program's title "Tarvo"
    std::string text;     // message, or the input query's prompt
    PromptIcon icon = PromptIcon::None;
    unsigned buttons = btnOK;
    std::string value;    // input query: preset text
};

class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    // Shows the request modally and returns the button chosen. For an input
    // query, resOK with `value` set to the accepted text, or resCancel.
    virtual int prompt(PromptRequest& request) = 0;
};

// Installs the handler used from now on (not owned); nullptr restores the
// default, which answers every box with its first button and cancels inputs.
void setPromptHandler(PromptHandler* handler);
PromptHandler* promptHandler();

// A plain message with an OK button (the class library's ShowMessage).
void ShowMessage(const std::string& text);
// A message box with a caption, an icon and a button set; returns the button.
int MessageBox(const std::string& text, const std::string& caption, unsigned buttons,
               PromptIcon icon = PromptIcon::None);
// The class library's MessageDlg: caption from the icon kind.
int MessageDlg(const std::string& text, PromptIcon icon, unsigned buttons);
// An input query: true and `value` replaced when the user accepts.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

// A handler for tests: answers from a queue, records every request, and
// records an unexpected prompt (one with no answer queued) as a failure.
// Prompts may come from worker threads; read `asked` and `unexpected` after
// those threads have ended.
class ScriptedPrompt : public PromptHandler {
public:
    struct Answer {
        int result = resOK;
        std::string value; // for input queries
    };
    ScriptedPrompt();
    ~ScriptedPrompt() override;
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

    void answer(int result, std::string value = {}) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back({result, std::move(value)});
    }
    int prompt(PromptRequest& request) override;

    std::vector<PromptRequest> asked;  // every request, in order
    std::vector<std::string> texts() const;
    int unexpected = 0;                // prompts that found no queued answer
    size_t pending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_.size() - next_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Answer> answers_;
    size_t next_ = 0;
    PromptHandler* previous_;
};

} // namespace platform
