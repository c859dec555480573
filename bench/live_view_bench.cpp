// live_view_bench [DOCUMENT] [--seconds S] [--division N] [--lmax L]: the
// live velocity view through a real run in the main window (offscreen): the
// lid-driven cavity (examples/Cavity.TVL unless named) with N divisions a
// side (64 gives about 10^4 cells) and a step of 5e-4, watched for S seconds,
// then stopped. A small iteration limit L makes the steps short on a slow or
// busy machine. Every paint of the canvas is sampled as it leaves the
// canvas: which step's picture it shows, and the time the run monitor shows
// beside it. Prints the steps' pace, how long a step waits until its picture
// (or a later one) is on the canvas, and how far the picture trails the
// monitor, in steps. Exit status 0 when every step's picture came within
// 100 ms (so, with steps faster than that, a new picture at least every
// 100 ms) and no picture trailed by more than one step.
#include "app/ui/TarvoMain.h"
#include "editor/ui/DomainEditor.h"
#include "mesh/Delaunay.h"
#include "platform/Prompt.h"
#include "platform/Synchronize.h"
#include "platform/ui/UiThread.h"
#include "solver/RunThreads.h"
#include "subsystems.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Questions answered as a user watching the view would: the stop's results
// are not kept.
class Answers : public platform::PromptHandler {
public:
    int prompt(platform::PromptRequest& request) override {
        if (request.kind == platform::PromptRequest::Kind::Input) return platform::resCancel;
        if (request.text == "Save result ?") return platform::resNo;
        if (request.buttons & platform::btnYes) return platform::resYes;
        return platform::resOK;
    }
};

// Delivers the canvas's paint events itself, to look at the canvas as each
// paint left it.
struct AfterPaint : QObject {
    std::function<void()> after;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        watched->event(e);
        if (after) after();
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ui::installUiServices();
    InstallSubsystems();
    Answers answers;
    platform::setPromptHandler(&answers);

    double seconds = 5.0;
    int division = 64;
    int lmax = 0;
    const QStringList args = QCoreApplication::arguments();
    QString source = QStringLiteral("examples/Cavity.TVL");
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = std::max(0.5, args[++i].toDouble());
        else if (args[i] == QLatin1String("--division") && i + 1 < args.size())
            division = std::max(2, args[++i].toInt());
        else if (args[i] == QLatin1String("--lmax") && i + 1 < args.size())
            lmax = std::max(1, args[++i].toInt());
        else
            source = args[i];
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Cavity.TVL"));
    if (!dir.isValid() || !QFile::copy(source, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 2;
    }

    auto w = std::make_unique<TTarvoMain>(nullptr, QStringList{copy});
    if (w->startup != TStartup::startOK) return 2;
    w->resize(1000, 800);
    w->show();
    RDocument& doc = *&w->doc;
    for (RSegment& s : doc.mesh->segments)
        s.division = division;
    RDelaunay& g = *doc.delaunay;
    if (g.CheckPath() != 0) return 2;
    g.clearCancel();
    g.generate({doc.meshType, doc.meshAngle});
    if (!g.failMessage().empty() || doc.mesh->cells.empty()) return 2;
    doc.mesh->state = 2;
    doc.delt = 5e-4;
    doc.tend = 1e3;
    doc.tgridA = -1.0;
    if (lmax > 0) doc.lmax = lmax;
    QApplication::processEvents();

    auto* editor = dynamic_cast<TDomainEditor*>(w->editorHooks.get());
    if (!editor) return 2;
    struct Sample {
        double at; // seconds since the run started
        uint64_t serial;
        double trail; // monitor time minus picture time, in steps
    };
    std::vector<Sample> samples;
    // From the solver thread's start on: the preparation before it shows no view.
    auto start = Clock::now();
    AfterPaint sampler;
    sampler.after = [&] {
        const editor::RVelocityPicture& pic = editor->VelocityPictureShown();
        if (!w->RunShown() || pic.serial == 0) return;
        bool ok = false;
        const double monitor = w->MonitorLabels[11]->text().trimmed().toDouble(&ok);
        // The label has six digits.
        const double trail = ok ? (monitor - pic.time - 1e-5 * std::abs(monitor)) / doc.delt : 0.0;
        samples.push_back(
            {std::chrono::duration<double>(Clock::now() - start).count(), pic.serial, trail});
    };
    w->PaintBox1->installEventFilter(&sampler);
    w->Execute1Click();
    start = Clock::now();
    if (!w->run.InProgress()) {
        std::fprintf(stderr, "the run did not start\n");
        return 1;
    }
    // When each step's picture was left for the view, as another thread
    // sees it (to the millisecond).
    std::vector<std::pair<uint64_t, double>> begun;
    std::atomic<bool> watching{true};
    std::thread observer([&] {
        uint64_t last = 0;
        while (watching) {
            const uint64_t now = w->run.velocityView.Serial();
            if (now != last && now != 0)
                begun.push_back({now, std::chrono::duration<double>(Clock::now() - start).count()});
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto until = start + std::chrono::duration<double>(seconds);
    // How long the UI thread itself went without a turn of its loop: a
    // busy machine's scheduler, not the view, accounts for waits that long.
    double longestStall = 0.0;
    auto turn = Clock::now();
    while (Clock::now() < until && w->run.InProgress()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto now = Clock::now();
        longestStall = std::max(longestStall, std::chrono::duration<double>(now - turn).count());
        turn = now;
    }
    watching = false;
    observer.join();
    const double watched = std::chrono::duration<double>(Clock::now() - start).count();
    w->PaintBox1->removeEventFilter(&sampler);
    w->SpeedButton1Click();
    platform::WaitFor([&] { return !w->run.InProgress(); });

    // New pictures: the paints whose step differs from the one before.
    std::vector<double> fresh;
    uint64_t shown = 0;
    double worstTrail = 0.0;
    for (const Sample& s : samples) {
        worstTrail = std::max(worstTrail, s.trail);
        if (s.serial != shown) fresh.push_back(s.at);
        shown = s.serial;
    }
    double longestGap = 0.0;
    for (size_t i = 1; i < fresh.size(); ++i)
        longestGap = std::max(longestGap, fresh[i] - fresh[i - 1]);
    // How long each step waited until its picture, or a later one, was on
    // the canvas; steps begun in the last 100 ms are not judged.
    double longestWait = 0.0, sumWait = 0.0;
    int judged = 0;
    for (const auto& [serial, at] : begun) {
        if (at > watched - 0.1) break;
        const auto seen = std::find_if(samples.begin(), samples.end(),
                                       [&](const Sample& x) { return x.serial >= serial; });
        const double wait = seen == samples.end() ? watched - at : seen->at - at;
        longestWait = std::max(longestWait, wait);
        sumWait += wait;
        ++judged;
    }
    const size_t steps = begun.size();
    const double stepMs = steps > 1 ? (begun.back().second - begun.front().second) * 1000.0 /
                                          static_cast<double>(steps - 1)
                                    : watched * 1000.0;

    std::printf("cells: %zu, watched %.2f s, steps begun %zu (%.1f ms a step)\n",
                doc.mesh->cells.size(), watched, steps, stepMs);
    std::printf("paints: %zu, new pictures: %zu, longest time between new pictures %.0f ms\n",
                samples.size(), fresh.size(), longestGap * 1000.0);
    std::printf("from a step's start to its picture on the canvas: %.1f ms on average, at most "
                "%.0f ms\n",
                judged ? sumWait * 1000.0 / judged : 0.0, longestWait * 1000.0);
    std::printf("picture behind the monitor: at most %.3f step(s)\n", worstTrail);
    std::printf("longest turn of the UI thread's loop: %.0f ms\n", longestStall * 1000.0);
    // Every step's picture (or a later one) within 100 ms: with steps faster
    // than that, a new picture at least every 100 ms.
    const bool paced = judged > 0 && longestWait <= 0.1;
    const bool recent = worstTrail <= 1.0 + 1e-9;
    if (paced && recent)
        std::printf("OK\n");
    else if (recent && longestWait <= longestStall + 0.1)
        std::printf("NOT MET, but the UI thread itself waited %.0f ms for a turn: a busy "
                    "machine; run again on a quieter one\n",
                    longestStall * 1000.0);
    else
        std::printf("NOT MET\n");
    w->doc.modified = false;
    w->close();
    w.reset();
    platform::setPromptHandler(nullptr);
    return paced && recent ? 0 : 1;
}
