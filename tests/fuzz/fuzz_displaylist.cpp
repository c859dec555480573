// Random display lists replayed onto the QPainter surface (a small image) and
// onto a canvas that only checks its arguments, on a page in millimetres and
// on one in metres: the replay must stop at the list's end or at a damaged
// record, never read past it, never stall.
#include "plotpage/QuillPage.h"
#include "plotpage/ui/QtPlotCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
class NullCanvas : public RPlotCanvas {
public:
    void SetPen(TColor, int width) override {
        if (width < 0) std::abort();
    }
    void SetFont(const RPlotFont& f) override {
        if (f.cellHeight < 1 || f.cellHeight > 32767) std::abort();
    }
    void MoveTo(double, double) override {}
    void LineTo(double, double) override {}
    void Line(RPixelPoint, RPixelPoint) override {}
    void Bezier(const RPixelPoint (&)[4]) override {}
    void TextOut(double, double, std::u16string_view) override {}
    double TextWidth(std::u16string_view t) override { return double(t.size()); }
    void FillPolygons(const std::vector<std::vector<RPixelPoint>>&, TColor c) override {
        if (c > 0xFFFFFF) std::abort();
    }
};

// One application for the whole run, destroyed at exit with the fonts it
// loaded, so that a leak report at the end names only real leaks. It must go
// before the globals that Qt makes on first use are torn down, so text is
// drawn once (loading the font database and its caches) before the handler
// that destroys it is registered.
QGuiApplication* app = nullptr;

void DestroyApp() {
    delete app;
    app = nullptr;
}

void App() {
    static int argc = 1;
    static char name[] = "fuzz_displaylist";
    static char* argv[] = {name, nullptr};
    if (app) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app = new QGuiApplication(argc, argv);
    QImage img(64, 48, QImage::Format_RGB32);
    QPainter p(&img);
    TQtPlotCanvas canvas(p, QRectF(0, 0, 64, 48));
    for (int cell : {12, 32767}) {
        canvas.SetFont({"", 400, false, cell, 0});
        canvas.TextOut(0, 0, u"Tx\u0436");
    }
    p.end();
    if (std::atexit(DestroyApp) != 0) std::abort();
}

void Replay(const uint8_t* data, size_t size, const char* unit) {
    static std::array<TPenAttr, 10> pens{};
    static std::array<TFontAttr, 10> fonts{};
    pens[3] = {1e300, 0xFFFFFFFF};
    RQuillPage page(1, 100, 100, unit, pens.data(), fonts.data());
    // An exact-size copy, so that any read past the end is caught.
    page.displayList.assign(data, data + size);
    page.displayList.shrink_to_fit();
    NullCanvas null;
    page.DrawCanvas(null, 0, 0, 0, 96, 100);
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TQtPlotCanvas canvas(p, QRectF(0, 0, 64, 48));
    page.DrawCanvas(canvas, 0, 3, 5, 96, 100);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    // Millimetres for ordinary sizes; metres make every length 1000 times
    // larger in pixels (text cells at their largest, lines far outside).
    Replay(data, size, "MM");
    Replay(data, size, "M");
    return 0;
}
