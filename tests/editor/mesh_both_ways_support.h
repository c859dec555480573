#pragma once
// One drawing meshed both ways a user can: "make grid" in the window and the
// headless driver, each with what it reports.
#include "app/ui/TarvoMain.h"
#include "tests/editor/editor_window_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

#include <string>
#include <vector>

namespace edtest {

// The driver sits beside the test executables' folder.
inline std::string driverPath() {
    return QCoreApplication::applicationDirPath().toStdString() + "/../tarvo-run";
}

struct DriverRun {
    int exitCode = -1;
    std::string out, err;
    long cells = -1; // from its "mesh: N cells" line; -1 without one
};

inline DriverRun drive(const std::string& path) {
    DriverRun r;
    QProcess driver;
    driver.start(QString::fromStdString(driverPath()), {QString::fromStdString(path)});
    if (!driver.waitForFinished(300000)) return r;
    r.exitCode = driver.exitCode();
    r.out = driver.readAllStandardOutput().toStdString();
    r.err = driver.readAllStandardError().toStdString();
    const auto m = QRegularExpression("^mesh: (\\d+) cells", QRegularExpression::MultilineOption)
                       .match(QString::fromStdString(r.out));
    if (m.hasMatch()) r.cells = m.captured(1).toLong();
    return r;
}

struct WindowMesh {
    int state = 0;
    size_t cells = 0;
    std::vector<std::string> messages;
};

// Opens the document in the window as its command line would, and presses
// "make grid".
inline WindowMesh windowMesh(const std::string& path) {
    AnswerAll prompts;
    WindowMesh r;
    TTarvoMain w(nullptr, {QString::fromStdString(path)});
    if (w.startup != TStartup::startOK) return r;
    resizeCanvas(w, 500, 400);
    w.ToolButton1->click();
    r.state = w.doc.mesh->state;
    r.cells = w.doc.mesh->cells.size();
    r.messages = prompts.texts();
    w.doc.modified = false;
    return r;
}

} // namespace edtest
