// window_run_bench [DOCUMENT] [--rounds N]: the same run through tarvo-run
// (the headless driver beside this program) and through the main window's
// "Execute", alternately, in one process run. Prints the elapsed and CPU
// seconds of each (the run's own stopwatch, "> Elapsed (CPU) time") and the
// window's ratio to tarvo-run. Pin both to the same cores with taskset to
// compare like with like.
#include "app/ui/TarvoMain.h"
#include "platform/ui/UiThread.h"
#include "solver/RunThreads.h"
#include "solver/RunRoad.h"
#include "subsystems.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Times {
    double elapsed = -1.0;
    double cpu = -1.0;
};

// The run's own stopwatch line, the last one in the text.
Times parseElapsed(const QString& text) {
    static const QRegularExpression line(
        QStringLiteral(R"(> Elapsed \(CPU\) time : ([0-9.]+) \(([0-9.]+)\) seconds)"));
    Times t;
    auto it = line.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        t.elapsed = m.captured(1).toDouble();
        t.cpu = m.captured(2).toDouble();
    }
    return t;
}

bool copyDocument(const QString& from, const QTemporaryDir& dir, QString& to) {
    to = dir.filePath(QFileInfo(from).fileName());
    return QFile::copy(from, to);
}

Times runHeadless(const QString& driver, const QString& document) {
    QTemporaryDir dir;
    QString copy;
    if (!dir.isValid() || !copyDocument(document, dir, copy)) return {};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(driver, {copy});
    if (!p.waitForFinished(-1)) return {};
    return parseElapsed(QString::fromUtf8(p.readAll()));
}

Times runWindow(const QString& document) {
    QTemporaryDir dir;
    QString copy;
    if (!dir.isValid() || !copyDocument(document, dir, copy)) return {};
    auto w = std::make_unique<TTarvoMain>(nullptr, QStringList{copy});
    if (w->startup != TStartup::startOK) return {};
    w->show();
    // The mesh as tarvo-run makes it: the document's own settings.
    if (w->doc.mesh->state != 2 || w->doc.mesh->cells.empty()) {
        RDelaunay& g = *w->doc.delaunay;
        if (g.CheckPath() != 0) return {};
        g.clearCancel();
        g.generate({w->doc.meshType, w->doc.meshAngle});
        if (!g.failMessage().empty() || w->doc.mesh->cells.empty()) return {};
        w->doc.mesh->state = 2;
    }
    QApplication::processEvents();
    w->Execute1Click();
    if (!w->run.InProgress()) return {};
    // The program's own event loop, painting and all, until the run has ended.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &w] {
        if (!w->run.InProgress()) loop.quit();
    });
    poll.start(5);
    loop.exec();
    const Times t = parseElapsed(w->Memo1->toPlainText());
    w->doc.modified = false;
    w->close();
    return t;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

} // namespace

int main(int argc, char** argv) {
    // The window's settings (its placement on close) go to a private folder.
    QTemporaryDir config;
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    platform::ui::installUiServices();
    InstallSubsystems();

    QString document = QStringLiteral("examples/Cavity.TVL");
    int rounds = 3;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else
            document = args[i];
    }
    document = QFileInfo(document).absoluteFilePath();
    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/../tarvo-run");
    if (!QFileInfo(document).isFile() || !QFileInfo(driver).isExecutable()) {
        std::fprintf(stderr, "usage: window_run_bench [DOCUMENT] [--rounds N] (tarvo-run in the build folder above it)\n");
        return 2;
    }

    std::printf("| round | tarvo-run elapsed s | tarvo-run CPU s | window elapsed s | window CPU s | "
                "elapsed ratio | CPU ratio |\n|---|---|---|---|---|---|---|\n");
    std::vector<double> he, hc, we, wc;
    for (int r = 1; r <= rounds; ++r) {
        const Times h = runHeadless(driver, document);
        const Times w = runWindow(document);
        if (h.elapsed <= 0.0 || w.elapsed <= 0.0) {
            std::fprintf(stderr, "round %d: a run failed\n", r);
            return 1;
        }
        he.push_back(h.elapsed);
        hc.push_back(h.cpu);
        we.push_back(w.elapsed);
        wc.push_back(w.cpu);
        std::printf("| %d | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f |\n", r, h.elapsed, h.cpu,
                    w.elapsed, w.cpu, w.elapsed / h.elapsed, w.cpu / h.cpu);
        std::fflush(stdout);
    }
    std::printf("| median | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f |\n", median(he), median(hc),
                median(we), median(wc), median(we) / median(he), median(wc) / median(hc));
    return 0;
}
