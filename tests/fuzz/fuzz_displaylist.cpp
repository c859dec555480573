// Random display lists replayed onto the QPainter surface (a small image) and
// onto a canvas that only checks its arguments: the replay must stop at the
// list's end or at a damaged record, never read past it, never stall.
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

QGuiApplication* App() {
    static int argc = 1;
    static char name[] = "fuzz_displaylist";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    static std::array<TPenAttr, 10> pens{};
    static std::array<TFontAttr, 10> fonts{};
    pens[3] = {1e300, 0xFFFFFFFF};
    RQuillPage page(1, 100, 100, "MM", pens.data(), fonts.data());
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
    return 0;
}
