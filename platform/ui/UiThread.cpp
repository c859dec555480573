/*
 * Moves calls to the thread of the Qt application, and registers the dispatcher and the prompt
 * handler with the core. Calls wait in the base class's queue until drain() runs from the event
 * loop, where wake() posts it. The one dispatcher object serves both the core and the free
 * functions at the end.
 */
#include "platform/ui/UiThread.h"

#include "platform/Prompt.h"
#include "platform/ui/QtPrompt.h"

#include "platform/ScreenFonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

namespace platform::ui {

// Without an application object, whichever thread asks counts as the UI thread.
bool QtDispatcher::isUiThread() const {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void QtDispatcher::wake() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [this] { drain(); }, Qt::QueuedConnection);
}

void QtDispatcher::queue(std::function<void()> call) {
    if (!QCoreApplication::instance()) {
        // There is no event loop to serve the queue, so the call is not left waiting in it.
        runReported(call);
        return;
    }
    TaskQueueDispatcher::queue(std::move(call));
}

namespace {
QtDispatcher qtDispatcher;
}

void installUiServices() {
    // Static storage keeps the registered address valid after this function returns.
    static QtPrompt qtPrompt;
    platform::setDispatcher(&qtDispatcher);
    platform::setPromptHandler(&qtPrompt);
    installScreenFontFaces();
}

void installScreenFontFaces() {
    // Without a GUI application the core's font families stay unchanged.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // The families the font matcher really gives, not the names asked for.
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont serif(QStringLiteral("Serif"));
    serif.setStyleHint(QFont::Serif);
    platform::ScreenFontFaces faces;
    faces.sansSerif = QFontInfo(general).family().toStdString();
    faces.serif = QFontInfo(serif).family().toStdString();
    platform::setScreenFontFaces(faces);
}

void Synchronize(const std::function<void()>& call) {
    qtDispatcher.synchronize(call);
}
void Queue(std::function<void()> call) {
    qtDispatcher.queue(std::move(call));
}
bool IsUiThread() {
    return qtDispatcher.isUiThread();
}
void WaitFor(const std::function<bool()>& done) {
    qtDispatcher.waitFor(done);
}

} // namespace platform::ui
