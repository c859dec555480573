// The main window's part of a run: the "Execute" command, the "Stop" button
// and the switch between the editing state and the run state.
// The solver's headers come before Qt's, whose `slots` macro they must not meet.
#include "solver/RunRoad.h"
#include "solver/ui/RunMonitor.h"

#include "document/Settings.h"
#include "app/ui/TarvoMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

#include <memory>

namespace {
// The view of the run being shown; one main window, one run at a time.
std::unique_ptr<TRunMonitor> runMonitor;

// The status bar's word on the last run, right of the three panels.
QLabel* runStatusPanel(QStatusBar* bar) {
    if (!bar) return nullptr;
    if (auto* label = bar->findChild<QLabel*>(QStringLiteral("RunStatus"))) return label;
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("RunStatus"));
    bar->addWidget(label, 1);
    return label;
}
} // namespace

void TTarvoMain::buildRunControls() {
    if (!Execute1 && Run1) Execute1 = Run1->addAction("Execute", this, [this] { Execute1Click(); });
    if (Run1)
        connect(Run1, &QMenu::aboutToShow, this, [this] {
            if (Execute1) Execute1->setEnabled(doc.mesh && doc.mesh->state == 2 && !RunShown());
        });
    if (StopButton)
        connect(StopButton, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    runStatusPanel(StatusBar1.bar);
}

void TTarvoMain::clearRunView() {
    if (RunShown()) return;
    if (Memo1) Memo1->clear();
    logOverflowText.clear();
    if (QLabel* status = runStatusPanel(StatusBar1.bar)) status->clear();
    for (QLabel* label : MonitorLabels)
        if (label) label->clear();
    if (ProgressBar1) ProgressBar1->setValue(0);
}

void TTarvoMain::SpeedButton1Click() {
    if (run.solver) run.solver->stopFlag = 1;
}

void TTarvoMain::Execute1Click() {
    // Offered only with a generated mesh and no run shown; a shortcut that
    // slips past the menu's state changes nothing.
    if (RunShown() || run.InProgress() || !doc.mesh || doc.mesh->state != 2) return;
    // An untitled document runs in the default folder, which may not exist yet.
    if (!doc.hasFileName) MakeDocumentFolder(doc.docFolder);
    runMonitor = std::make_unique<TRunMonitor>(Memo1, MonitorLabels, ProgressBar1);
    runMonitor->setRunState = [this](bool running) {
        if (Execute1) Execute1->setEnabled(!running);
        CardPanel1->setCurrentIndex(running ? 1 : 0);
        for (QAction* a : ToolBar1->actions())
            a->setEnabled(!running);
        for (QMenu* m : {Result1, File1, Edit1})
            if (m) m->menuAction()->setEnabled(!running);
        if (!running) PaintBox1->update();
    };
    // A repaint request per step: the screen shows them as fast as it can,
    // repaints that pile up meanwhile become one.
    runMonitor->repaint = [this] { PaintBox1->update(); };
    QLabel* status = runStatusPanel(StatusBar1.bar);
    runMonitor->ended = [status](const RRunSummary& summary) {
        if (status) status->setText(QString::fromStdString(TRunMonitor::EndText(summary)));
    };

    RRunContext ctx;
    ctx.doc = &doc;
    ctx.view = runMonitor.get();
    ctx.run = &run;
    ctx.bcGlobalVarCount = &bcGlobalVarCount;
    ctx.logOverflowText = &logOverflowText;
    ctx.drawingVelocity = &drawingVelocity;
    ctx.velocityLock = &velocityLock;
    if (status) status->setText(QStringLiteral("Running ..."));
    if (ExecuteRun(ctx) != RRunStart::Started && status) status->clear();
}
