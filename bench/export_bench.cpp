// Exporting a contour animation: N pages of 800 x 600 pixels (each a page
// of filled triangles whose colours move from page to page) to an animated
// GIF and to an AVI video, uncompressed and Motion-JPEG. Each case runs in
// its own process, so its peak memory is its own; the peak should not grow
// with the number of pages.
//
//   export_bench [triangles-per-page]
#include "plotpage/ui/PlotpageInstall.h"
#include "plotpage/ui/ExportDialog.h"
#include "plotpage/ui/PlotWindow.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs one export in the child process. Kind 0 writes a GIF, 1 and 2 an AVI. The only result
// passed back is the line printed at the end: export seconds and the MB resident beforehand.
int RunCase(int pages, int kind, int triangles, const std::string& dir) {
    int argc = 1;
    char name[] = "export_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    InstallPlotPages();
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    TQuillMainForm form(nullptr, pens.data(), fonts.data(), 0, 100, QSize(1920, 1080));
    form.documentPath = dir + "/anim";
    // Each page is an n by n grid with two triangles per square: 5000 triangles give n = 50 and
    // exactly 5000, while 6000 give n = 54 and 5832.
    const int n = std::max(1, static_cast<int>(std::sqrt(triangles / 2.0)));
    // 800 x 600 pixels at 96 dpi.
    const double W = 800.5 / 96, H = 600.5 / 96;
    for (int k = 0; k < pages; ++k) {
        RQuillPage* p = form.plsizeEx(W, H, "IN");
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double xa = W * i / n, xb = W * (i + 1) / n, ya = H * j / n, yb = H * (j + 1) / n;
                for (int t = 0; t < 2; ++t) {
                    // Runs from 0 to 1 in twelve steps, and each page moves it on by one. For i =
                    // 3, j = 4, t = 1, k = 6 the sum 14 leaves 2, so band is 2/11; page 12 has the
                    // colours of page 0 again.
                    const double band = ((i + j + t + k) % 12) / 11.0;
                    p->pladdpEx(xa, ya);
                    // For t = 0 the triangle lies below the square's diagonal from (xa, ya) to
                    // (xb, yb), for t = 1 above it.
                    p->pladdpEx(t ? xb : xb, t ? yb : ya);
                    p->pladdpEx(t ? xa : xb, yb);
                    p->plclptEx(0);
                    p->plrgbpEx(band, 1 - band, 0.5, 0);
                }
            }
        p->plexitEx();
    }
    form.SetInteractiveMode(1);
    // Replaces the codec choice by a fixed one, so no user is needed. Kind 2 takes the second
    // codec, or the first when there is no other.
    TQuillExportForm::CompressorChooser() = [kind](QWidget*, QSize, RAviChoice& c) {
        c.codec = AviCodecs()[kind == 2 && AviCodecs().size() > 1 ? 1 : 0];
        return true;
    };
    platform::ScriptedPrompt prompt;
    for (int k = 0; k < 4; ++k) prompt.answer(platform::resOK);
    TQuillExportForm d(&form);
    d.show();
    d.RadioButton2->setChecked(true);
    d.LabeledEdit2->setText("800");
    d.LabeledEdit3->setText("600");
    // Resident memory before the export: the recorded pages themselves.
    long rssPages = 0;
    // The second number in statm is the resident size in memory pages; 25600 pages of 4096 bytes
    // print as 100.0 MB. It stays 0 if the file cannot be read.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(statm, "%ld %ld", &size, &rssPages) != 2) rssPages = 0;
        std::fclose(statm);
    }
    // Only the save call is timed, not the drawing of the pages or the dialog's setup.
    const auto t0 = std::chrono::steady_clock::now();
    int r;
    if (kind == 0) {
        r = d.SaveGIFAnimation(dir + "/anim.GIF");
    } else {
        r = d.SaveAVI(dir + "/anim" + std::to_string(kind) + ".AVI");
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.2f %.1f\n", s, rssPages * (sysconf(_SC_PAGESIZE) / 1048576.0));
    // The child leaves through _exit, which does not flush stdio; without this the line would
    // never reach the pipe.
    std::fflush(stdout);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const int triangles = argc > 1 ? std::atoi(argv[1]) : 5000;
    // The final 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/tarvo-export-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const char* kinds[3] = {"animated GIF", "AVI uncompressed", "AVI Motion-JPEG"};
    std::printf("export of a contour animation, 800x600 pages of %d filled triangles, one thread\n",
                triangles);
    std::printf("| format | pages | export s | s per page | MB before export (pages) | peak MB | peak - before MB | file MB |\n|---|---|---|---|---|---|---|---|\n");
    for (int kind = 0; kind < 3; ++kind) {
        for (int pages : {20, 100}) {
            std::fflush(stdout); // the child must not repeat what is buffered
            int fds[2];
            if (pipe(fds) != 0) return 1;
            // The parent never creates a QApplication, so each child starts Qt afresh.
            const pid_t pid = fork();
            if (pid == 0) {
                dup2(fds[1], 1);
                close(fds[0]);
                _exit(RunCase(pages, kind, triangles, dir));
            }
            // The parent must close its own write end, or the read loop would never see the end of
            // the pipe.
            close(fds[1]);
            char buf[256] = {};
            ssize_t got = 0;
            // Reads until the child has gone or the buffer is full; the last byte stays zero for
            // sscanf.
            for (ssize_t r; (r = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0;) got += r;
            close(fds[0]);
            int status = 0;
            struct rusage ru {};
            // Gives the usage of this one child. On Linux ru_maxrss is in kilobytes, hence the
            // division by 1024 for MB.
            wait4(pid, &status, 0, &ru);
            double secs = -1, before = 0;
            // A child that printed no result shows up as negative seconds in its row.
            if (got <= 0 || std::sscanf(buf, "%lf %lf", &secs, &before) != 2) secs = -1;
            const std::string file = kind == 0 ? dir + "/anim.GIF" : dir + "/anim" + std::to_string(kind) + ".AVI";
            std::error_code ec;
            const double mb = std::filesystem::file_size(file, ec) / 1048576.0;
            std::printf("| %s | %d | %.2f | %.3f | %.0f | %.0f | %.0f | %.1f |\n", kinds[kind], pages,
                        secs, secs / pages, before, ru.ru_maxrss / 1024.0,
                        ru.ru_maxrss / 1024.0 - before, ec ? 0.0 : mb);
            // The 20 and 100 page cases share a file name; a file left here could be measured as
            // the next case's output.
            std::filesystem::remove(file, ec);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
