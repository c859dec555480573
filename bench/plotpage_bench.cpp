// Plot page throughput: a page of 10^5 filled triangles (about the contour
// page of a 10^5-cell mesh) recorded, replayed into an image, and shown in
// the plot window, where a repaint from the kept picture must stay far
// cheaper than a replay.
//
//   plotpage_bench [cells] [repeats]
#include "plotpage/QuillBook.h"
#include "plotpage/ui/PlotpageInstall.h"
#include "plotpage/ui/QtPlotCanvas.h"
#include "plotpage/ui/PlotWindow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Sorts its own copy, so the caller's order is kept. The list must hold at least one value; with
// an even count the upper of the two middle values is taken, the third of four.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time of a single call, in milliseconds. Repeats and the median are left to the caller.
double TimeMs(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Triangles of an n x n lattice over the page, each filled in one of twelve
// band colours and outlined every 8th cell, as a contour page records them.
void RecordContourPage(RQuillPage& p, int cells) {
    // Rounded down so that the 2 n^2 triangles stay within the request: 100000 gives n = 223 and
    // 99458 triangles. The lower bound of 1 covers tiny requests, where the tests on made stop the
    // loops; one cell gives one triangle.
    const int n = std::max(1, static_cast<int>(std::sqrt(cells / 2.0)));
    const double x0 = 20, y0 = 15, w = 250, h = 180;
    p.newpenEx(3);
    int made = 0;
    for (int j = 0; j < n && made < cells; ++j) {
        for (int i = 0; i < n && made < cells; ++i) {
            const double xa = x0 + w * i / n, xb = x0 + w * (i + 1) / n;
            const double ya = y0 + h * j / n, yb = y0 + h * (j + 1) / n;
            for (int t = 0; t < 2 && made < cells; ++t, ++made) {
                // Twelve steps from 0 to 1 that follow the diagonals of the lattice. For i = 5, j
                // = 6, t = 1 the sum 12 wraps round to band 0.
                const double band = ((i + j + t) % 12) / 11.0;
                // The two triangles share the diagonal from (xa, ya) to (xb, yb), so together they
                // cover the lattice square without a gap or overlap.
                if (t == 0) {
                    p.pladdpEx(xa, ya), p.pladdpEx(xb, ya), p.pladdpEx(xb, yb);
                } else {
                    p.pladdpEx(xa, ya), p.pladdpEx(xb, yb), p.pladdpEx(xa, yb);
                }
                p.plclptEx(0);
                p.plrgbpEx(band, 1 - band, 0.5, 0);
                // made counts triangles, two a square, so a multiple of 8 falls on the first
                // triangle of every fourth square. The line drawn is the shared diagonal.
                if (made % 8 == 0) {
                    p.plotEx(xa, ya, 3);
                    p.plotEx(xb, yb, 2);
                }
            }
        }
    }
    p.newpenEx(1);
    p.symbolEx(20, 200, 5, "Contour page", 0, 12);
}

} // namespace

int main(int argc, char** argv) {
    const int cells = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    // The last argument 0 keeps a platform already set in the environment. This has to come before
    // QApplication, which picks its platform when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InstallPlotPages();

    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    pens[0] = {0.5, 0};
    pens[2] = {0.25, 0x404040};
    fonts[0].FaceName = "DejaVu Sans";

    std::vector<double> rec;
    size_t bytes = 0;
    for (int r = 0; r < repeats; ++r) {
        // A new book for each run, so each recording starts from an empty list and the runs can be
        // compared.
        RQuillBook book(pens.data(), fonts.data());
        rec.push_back(TimeMs([&] {
            RQuillPage* p = book.plsizeEx(297, 210, "MM");
            RecordContourPage(*p, cells);
            p->plexitEx();
            bytes = p->displayList.size();
        }));
    }

    TQuillMainForm form(nullptr, pens.data(), fonts.data(), 0, 100, QSize(1920, 1080));
    // Recorded once, outside the timings; the replays, the decoding and the window repaints below
    // all work on this page.
    RQuillPage* page = form.plsizeEx(297, 210, "MM");
    RecordContourPage(*page, cells);
    page->plexitEx();
    form.SetInteractiveMode(1);
    form.resize(1297, 1040);
    form.show();
    // Handles the events pending from show, so that they do not fall into the first timed repaint.
    QApplication::processEvents();

    // Each call makes and fills a new image, so that cost is part of the replay times. The painter
    // is declared after the image and so is destroyed before it.
    auto replayInto = [&](int w, int h, double zoom, int sx, int sy) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter q(&img);
        TQtPlotCanvas canvas(q, QRectF(0, 0, w, h));
        page->DrawCanvas(canvas, 0, sx, sy, 96, zoom);
    };
    std::vector<double> img100, img400, img300dpi, decode, first, cached;
    for (int r = 0; r < repeats; ++r) {
        // 1123 x 794 pixels is the 297 x 210 mm page at 96 dpi. At 400 % the page would be about
        // 4490 x 3175, so the 1200 x 900 image of the next case shows just a part of it.
        img100.push_back(TimeMs([&] { replayInto(1123, 794, 100, 0, 0); }));
        img400.push_back(TimeMs([&] { replayInto(1200, 900, 400, 1500, 1000); }));
        img300dpi.push_back(TimeMs([&] { replayInto(3508, 2481, 100, 0, 0); }));
        decode.push_back(TimeMs([&] {
            RDisplayListReader rd(page->displayList);
            RPlotRecord rr;
            double s = 0;
            while (rd.Next(rr) == RDisplayListReader::Status::Record) s += rr.f[0];
            // Testing the sum gives the decoding a result that is used, so the loop cannot be
            // dropped as dead code.
            if (s == 12345.678) std::puts("");
        }));
        TQuillPageView* v = form.View(0);
        // Switching between 100 and 101 gives each run a zoom other than the one before. The
        // second repaint leaves the zoom alone and so can use the kept picture; swapping the two
        // would mix up their rows.
        page->zoom = (r % 2 == 0) ? 100 : 101; // a new key: the view replays
        // repaint paints before it returns, whereas update would only queue the work and leave it
        // out of the measured time.
        first.push_back(TimeMs([&] { v->paintBox->repaint(); }));
        cached.push_back(TimeMs([&] { v->paintBox->repaint(); }));
    }
    const TQuillPageView* v = form.View(0);
    std::printf("plot page of %d filled triangles, list %.1f MB, median of %d runs, one thread\n",
                cells, bytes / 1048576.0, repeats);
    std::printf("| step | ms |\n|---|---|\n");
    std::printf("| record the page | %.1f |\n", Median(rec));
    std::printf("| decode the list only | %.1f |\n", Median(decode));
    std::printf("| replay into 1123x794 image (96 dpi, 100 %%) | %.1f |\n", Median(img100));
    std::printf("| replay into 1200x900 window at 400 %% (clipped) | %.1f |\n", Median(img400));
    std::printf("| replay into 3508x2481 image (300 dpi) | %.1f |\n", Median(img300dpi));
    std::printf("| window repaint, page replayed (%dx%d) | %.1f |\n", v->paintBox->width(),
                v->paintBox->height(), Median(first));
    std::printf("| window repaint from the kept picture | %.2f |\n", Median(cached));
    return 0;
}
