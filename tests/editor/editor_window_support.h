#pragma once
// Driving the main window's canvas in tests: simulated mouse events, the
// editor's dialogs filled and answered by script, and a prompt handler that
// answers every box by a rule.
#include "app/ui/TarvoMain.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/DialogRunner.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QMouseEvent>
#include <QResizeEvent>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace edtest {

inline TDomainEditor& editorOf(TTarvoMain& w) {
    if (!w.editorHooks) throw std::logic_error("no hooks");
    auto* e = dynamic_cast<TDomainEditor*>(w.editorHooks.get());
    if (!e) throw std::logic_error("no editor installed");
    return *e;
}

// Resizes the canvas and delivers the resize as a shown window would.
inline void resizeCanvas(TTarvoMain& w, int width, int height) {
    const QSize old = w.PaintBox1->size();
    w.PaintBox1->setFixedSize(width, height); // the hidden window's layout keeps it
    QResizeEvent e(QSize(width, height), old);
    QCoreApplication::sendEvent(w.PaintBox1, &e);
}

inline void mouse(TTarvoMain& w, QEvent::Type type, int x, int y,
                  Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(x, y);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::NoButton
                                         : Qt::MouseButtons(button);
    QMouseEvent e(type, local, w.PaintBox1->mapToGlobal(local), button, buttons, mods);
    QCoreApplication::sendEvent(w.PaintBox1, &e);
}

inline void click(TTarvoMain& w, int x, int y, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(w, QEvent::MouseButtonPress, x, y, button, mods);
    mouse(w, QEvent::MouseButtonRelease, x, y, button, mods);
}

inline void drag(TTarvoMain& w, int x0, int y0, int x1, int y1,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(w, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, Qt::NoButton, mods);
    mouse(w, QEvent::MouseMove, x1, y1, Qt::NoButton, mods);
    mouse(w, QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, mods);
}

inline void clickAt(TTarvoMain& w, double x, double y, Qt::MouseButton button = Qt::LeftButton) {
    click(w, w.coord->calcPX(x), w.coord->calcPY(y), button);
}

// The editor's dialogs, driven: each shown dialog is handed to the next
// script, shown (non-modally), and closed with Cancel when the script left
// it open. Dialogs without a script (the mesh generation) run modally.
class ScriptedDialogs {
public:
    using Script = std::function<void(QDialog&)>;
    ScriptedDialogs() {
        previous_ = SetEditorDialogRunner([this](QDialog& d) { return run(d); });
    }
    ~ScriptedDialogs() { SetEditorDialogRunner(previous_); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void next(Script s) { scripts_.push_back(std::move(s)); }
    // A script for dialogs of one class whenever no queued one is left.
    std::function<bool(QDialog&)> fallback;
    int shown = 0;
    int leftOpen = 0; // dialogs that their script left open (closed with Cancel)

private:
    int run(QDialog& d) {
        if (fallback && scripts_.empty() && fallback(d)) return finish(d);
        if (scripts_.empty()) return d.exec();
        Script s = std::move(scripts_.front());
        scripts_.pop_front();
        d.show();
        ++shown;
        s(d);
        return finish(d);
    }
    int finish(QDialog& d) {
        if (d.isVisible()) {
            ++leftOpen;
            d.reject();
        }
        return d.result();
    }
    std::deque<Script> scripts_;
    TEditorDialogRunner previous_;
};

// Answers every box by a rule: a text's own answer if given, otherwise Yes
// for questions with Yes, OK for the rest, Cancel for input queries unless
// an input value is queued. Safe from worker threads.
class AnswerAll : public platform::PromptHandler {
public:
    AnswerAll() {
        previous_ = platform::promptHandler();
        platform::setPromptHandler(this);
    }
    ~AnswerAll() override { platform::setPromptHandler(previous_); }
    int prompt(platform::PromptRequest& r) override {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(r.text);
        if (r.kind == platform::PromptRequest::Kind::Input) {
            if (inputs.empty()) return platform::resCancel;
            r.value = inputs.front();
            inputs.pop_front();
            return platform::resOK;
        }
        auto it = answers.find(r.text);
        if (it != answers.end()) return it->second;
        if (r.buttons & platform::btnYes) return platform::resYes;
        return platform::resOK;
    }
    std::vector<std::string> texts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.clear();
    }
    std::map<std::string, int> answers;
    std::deque<std::string> inputs;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    platform::PromptHandler* previous_ = nullptr;
};

// Types `text` into the value cell of `row` of the property list and ends the
// edit with Enter, as a user does; the edit is applied once the cell's editor
// has closed.
inline void typeIntoCell(QTableWidget* g, int row, const char* text) {
    g->setCurrentCell(row, 1);
    g->editItem(g->item(row, 1));
    auto* edit = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, 1)));
    if (!edit) throw std::logic_error("no cell editor");
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window with its editor, the canvas sized and the drawing's
// tolerance set as a shown window has them.
struct WindowWithEditor {
    TTarvoMain w{nullptr, {}};
    TDomainEditor& ed = editorOf(w);
    WindowWithEditor() {
        resizeCanvas(w, 500, 400);
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
    }
    RTriangleMesh& m() { return *w.doc.mesh; }
};

} // namespace edtest
