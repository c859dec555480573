/*
 * Checks that prompts and cross-thread calls end up on the UI thread and return their answers to
 * the caller. Scripted prompts stand in for a user, while the Qt tests drive real modal dialogs
 * from a timer. The prompt handler and the dispatcher are process-wide state, so a test that
 * replaces them has to put them back. Where a worker thread calls into the UI, the test body is
 * itself the UI thread: it turns the event loop until the worker reports that it is finished and
 * joins it only then.
 */
#include "platform/Prompt.h"
#include "platform/Synchronize.h"
#include "platform/ui/QtPrompt.h"
#include "platform/ui/UiThread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace platform;

namespace {

// Keeps the UI thread's event loop turning until `done` or a timeout.
bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so a condition that already holds returns true
    // without handling any event. processEvents does not wait for new events, so this loop polls.
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Restores the prompt handler and dispatcher a test replaced.
struct ServicesGuard {
    // Read when the guard is constructed, so the guard has to be declared before the test installs
    // anything. The dispatcher is not saved: it goes back to none, whatever it was before.
    PromptHandler* prompt = promptHandler();
    ~ServicesGuard() {
        setPromptHandler(prompt);
        setDispatcher(nullptr);
    }
};

// Asks Qt directly instead of calling IsUiThread, so the thread checks do not depend on the code
// under test.
bool onUiThread() {
    return QThread::currentThread() == qApp->thread();
}

// A Qt prompt whose "dialog" records where it ran and answers at once.
class RecordingQtPrompt : public ui::QtPrompt {
public:
    std::atomic<int> shown{0};
    std::atomic<bool> allOnUiThread{true};
    std::vector<std::string> texts; // written on the UI thread only

protected:
    // The answers differ from the defaults, so a test can tell that they came from here: a box
    // with a No button gives resNo although Yes comes first, and a preset "1" comes back as "typed
    // 1".
    int show(PromptRequest& r) override {
        if (!onUiThread()) allOnUiThread = false;
        texts.push_back(r.text);
        ++shown;
        if (r.kind == PromptRequest::Kind::Input) {
            r.value = "typed " + r.value;
            return resOK;
        }
        return (r.buttons & btnNo) ? resNo : resOK;
    }
};

// Acts on the next modal window when it appears.
void onNextModal(std::function<void(QWidget*)> act) {
    // Has to be called before the blocking prompt, whose own event loop then fires the timer. The
    // timer stops before `act` runs, so `act` is called once, and it is freed with deleteLater
    // because its own signal is still being delivered. Locals that `act` captures by reference
    // must outlive the prompt.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

} // namespace

TEST(ScriptedPrompt, RecordsTextsInOrderAndCountsUnexpectedPrompts) {
    ScriptedPrompt script;
    // Answers are used up in the order they were queued: the first goes to the message box, the
    // second, with its text, to the input query.
    script.answer(resNo);
    script.answer(resOK, "42");
    EXPECT_EQ(MessageBox("Save current document?", "Tarvo", btnYesNoCancel, PromptIcon::Question),
              resNo);
    std::string value = "0";
    EXPECT_TRUE(InputQuery("Tarvo", "mesh angle [degree]", value));
    EXPECT_EQ(value, "42");
    EXPECT_EQ(script.pending(), 0u);
    // The queue is empty from here on. Both prompts are still recorded but count as unexpected,
    // and the second returns resCancel although it only offers OK.
    ShowMessage("Not finished yet");
    EXPECT_EQ(MessageDlg("Already in execution ?", PromptIcon::Warning, btnOK), resCancel);
    EXPECT_EQ(script.unexpected, 2);
    EXPECT_EQ(script.texts(),
              (std::vector<std::string>{"Save current document?", "mesh angle [degree]",
                                        "Not finished yet", "Already in execution ?"}));
    // MessageDlg takes no caption. It derives one from the icon.
    EXPECT_EQ(script.asked[3].caption, "Warning");
    EXPECT_EQ(script.asked[1].kind, PromptRequest::Kind::Input);
    EXPECT_EQ(script.asked[1].value, "0"); // the preset text, as asked

    // A cancelled input query leaves the value alone.
    script.answer(resCancel, "ignored");
    value = "keep";
    EXPECT_FALSE(InputQuery("Tarvo", "x", value));
    EXPECT_EQ(value, "keep");
}

TEST(ScriptedPrompt, RestoresThePreviousHandlerAndTakesPromptsFromThreads) {
    PromptHandler* before = promptHandler();
    {
        ScriptedPrompt script;
        EXPECT_EQ(promptHandler(), &script);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 50; ++i)
                    ShowMessage("from a worker");
            });
        for (auto& t : threads)
            t.join();
        // Four threads with 50 prompts each make 200. None was scripted, so the unexpected count
        // is the same. The threads are joined first, so nothing is still writing to the list.
        EXPECT_EQ(script.asked.size(), 200u);
        EXPECT_EQ(script.unexpected, 200);
    }
    // The script's destructor ran at the closing brace and put the earlier handler back.
    EXPECT_EQ(promptHandler(), before);
    // Without a handler every box takes its first button and inputs cancel.
    setPromptHandler(nullptr);
    EXPECT_EQ(MessageBox("q", "", btnYesNo), resYes);
    std::string v = "a";
    EXPECT_FALSE(InputQuery("", "p", v));
    setPromptHandler(before);
}

TEST(QtPrompt, PromptsFromAWorkerThreadAreShownOnTheUiThread) {
    ServicesGuard guard;
    RecordingQtPrompt qt;
    // This test installs no dispatcher, so the move to the UI thread has to come from QtPrompt
    // itself.
    setPromptHandler(&qt);
    std::atomic<bool> done{false};
    // These are plain variables: the worker writes them and the test reads them only after join.
    int answer = 0;
    std::string value = "1";
    bool accepted = false;
    std::thread worker([&] {
        answer = MessageBox("You should remake grid again, OK?", "Warning", btnYesNo,
                            PromptIcon::Warning);
        accepted = InputQuery("Tarvo", "mesh angle [degree]", value);
        done = true;
    });
    // Pumping has to come before join. The worker is blocked in MessageBox until this thread shows
    // the prompt, so joining first would deadlock.
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(answer, resNo);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(value, "typed 1");
    EXPECT_EQ(qt.shown, 2);
    EXPECT_TRUE(qt.allOnUiThread);
    EXPECT_EQ(qt.texts, (std::vector<std::string>{"You should remake grid again, OK?",
                                                  "mesh angle [degree]"}));
}

TEST(QtPrompt, MessageBoxShowsCaptionIconTextAndButtons) {
    ServicesGuard guard;
    ui::installUiServices();
    QString title, text;
    int icon = -1;
    QMessageBox::StandardButtons buttons;
    bool yesIsDefault = false;
    // Set up before MessageBox is called, because that call does not return until the box is
    // closed.
    onNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A window of another kind is closed as well as reported, so that the blocking call can
        // return and the test fails instead of hanging.
        if (!box) {
            ADD_FAILURE() << "unexpected modal window";
            w->close();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        // Clicking No ends the box's event loop, and the MessageBox call below returns resNo.
        box->button(QMessageBox::No)->click();
    });
    int r = MessageBox("Save current document?", "", btnYesNoCancel, PromptIcon::Question);
    EXPECT_EQ(r, resNo);
    EXPECT_EQ(title, "Tarvo"); // an empty caption is the program's title
    EXPECT_EQ(text, "Save current document?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(yesIsDefault); // the first button, as the message boxes have it

    onNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            ADD_FAILURE() << "unexpected modal window";
            w->close();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->reject(); // Esc
    });
    // The text mixes a lone CR with a CR LF pair. Each becomes a single LF, so the box shows three
    // lines with no blank one between them.
    r = MessageDlg("[ERROR]\rline 1\r\nline 2", PromptIcon::Error, btnOKCancel);
    EXPECT_EQ(r, resCancel);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "[ERROR]\nline 1\nline 2");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtPrompt, InputQueryAcceptsAndCancels) {
    ServicesGuard guard;
    ui::installUiServices();
    QString label, preset, title;
    onNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        if (!dlg) {
            ADD_FAILURE() << "unexpected modal window";
            w->close();
            return;
        }
        title = dlg->windowTitle();
        label = dlg->labelText();
        preset = dlg->textValue();
        // Replaces the preset after it was read, so the result "30" can only come from the dialog.
        dlg->setTextValue("30");
        dlg->accept();
    });
    std::string value = "15";
    EXPECT_TRUE(InputQuery("", "mesh angle [degree]", value));
    EXPECT_EQ(value, "30");
    EXPECT_EQ(title, "Tarvo");
    EXPECT_EQ(label, "mesh angle [degree]");
    EXPECT_EQ(preset, "15");

    onNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        if (!dlg) {
            ADD_FAILURE() << "unexpected modal window";
            w->close();
            return;
        }
        dlg->setTextValue("99");
        // Text was typed before the cancel, so this shows that a rejected dialog does not write
        // "99" back.
        dlg->reject();
    });
    EXPECT_FALSE(InputQuery("Tarvo", "mesh angle [degree]", value));
    EXPECT_EQ(value, "30");
}

TEST(UiThread, SynchronizeRunsOnTheUiThreadAndWaits) {
    ServicesGuard guard;
    ui::installUiServices();
    std::atomic<bool> done{false};
    bool ranOnUi = false, finishedBeforeReturn = false, caught = false;
    std::string message;
    std::thread worker([&] {
        int step = 0;
        Synchronize([&] {
            ranOnUi = onUiThread();
            // The delay exposes a Synchronize that returns early: `step` would still be 0 when the
            // worker reads it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            step = 1;
        });
        finishedBeforeReturn = step == 1;
        try {
            // The exception is thrown on the UI thread and has to arrive in the worker that made
            // the call, with its type and text intact.
            Synchronize([] { throw std::runtime_error("from the UI thread"); });
        } catch (const std::runtime_error& e) {
            caught = true;
            message = e.what();
        }
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnUi);
    EXPECT_TRUE(finishedBeforeReturn);
    EXPECT_TRUE(caught);
    EXPECT_EQ(message, "from the UI thread");
    EXPECT_TRUE(IsUiThread()); // the test body runs on the UI thread

    // On the UI thread itself the call runs at once.
    int direct = 0;
    // Posting the call and waiting for it here would deadlock, since the waiting thread is the one
    // that has to run it.
    Synchronize([&] { direct = 1; });
    EXPECT_EQ(direct, 1);
}

TEST(UiThread, QueueDoesNotWaitAndReportsExceptions) {
    ServicesGuard guard;
    ui::installUiServices();
    // Declared after installUiServices so that this handler is the current one when the report
    // arrives. It is also destroyed before the guard, which then restores the original handler.
    ScriptedPrompt script; // catches the report of the failing call
    std::atomic<int> ran{0};
    std::atomic<bool> queued{false};
    // Starts as true so that the later check for false proves the worker stored its answer.
    bool workerSawUiThread = true;
    std::thread worker([&] {
        workerSawUiThread = IsUiThread();
        // The queued call refers to locals of the test, so the test has to pump until it has run
        // before those locals go away.
        Queue([&] {
            if (onUiThread()) ++ran;
        });
        Queue([] { throw std::runtime_error("queued failure"); });
        queued = true; // returned without the UI thread running anything
    });
    worker.join(); // the UI thread is not pumping: Queue must not have waited
    EXPECT_TRUE(queued);
    EXPECT_FALSE(workerSawUiThread);
    EXPECT_EQ(ran, 0);
    // Waits for both effects, the counted call and the reported exception. The second call's
    // failure must not escape from the event loop.
    EXPECT_TRUE(pumpUntil([&] { return ran == 1 && !script.asked.empty(); }));
    EXPECT_EQ(script.texts(), std::vector<std::string>{"queued failure"});
}

TEST(UiThread, WithoutTheQtDispatcherCallsRunInline) {
    setDispatcher(nullptr);
    std::thread::id where;
    std::thread worker([&] { Synchronize([&] { where = std::this_thread::get_id(); }); });
    // Taken before join, because a joined thread object no longer has the id of its thread.
    std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(where, workerId);
}

TEST(UiThread, WaitForServesWorkersThatSynchronize) {
    // The UI thread waits for a worker that needs the UI thread twice; a plain
    // blocking wait would never end.
    ServicesGuard guard;
    ui::installUiServices();
    std::atomic<bool> finished{false};
    std::vector<int> order; // touched on the UI thread only
    std::thread worker([&] {
        Queue([&] { order.push_back(1); });
        Synchronize([&] { order.push_back(2); });
        Queue([&] { order.push_back(3); });
        Synchronize([&] { order.push_back(4); });
        // Set only after the last Synchronize has returned. That call waits for step 4, and step 3
        // was queued ahead of it, so all four steps have run by then.
        finished = true;
    });
    QElapsedTimer t;
    t.start();
    // The time limit is part of the condition, so a stuck worker ends the wait after ten seconds
    // and the check below fails.
    WaitFor([&] { return finished.load() || t.elapsed() > 10000; });
    ASSERT_TRUE(finished);
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4})); // one queue, in order
}
