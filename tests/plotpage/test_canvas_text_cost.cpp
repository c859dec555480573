// What the Qt canvas hands the painter for text: nothing for text whose
// rotated box misses the surface, however long; outlines cut to the surface
// (never a glyph run) for glyphs far larger than it; and those outlines land
// where the font puts the glyph's ink.
#include "plotpage/ui/QtPlotCanvas.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A paint device that records what reaches its engine.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        glyphRuns.push_back(item.font().pixelSize());
    }
    void drawPath(const QPainterPath& path) override {
        paths.push_back(painter()->transform().map(path).boundingRect());
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++polygons; }
    Type type() const override { return QPaintEngine::User; }

    std::vector<int> glyphRuns; // pixel size of each
    std::vector<QRectF> paths;  // device bounds of each
    int polygons = 0;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 640;
        case PdmHeight: return 480;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
    mutable RecordingEngine engine;
};

// 52 distinct Cyrillic letters, the first "Н", whose left stem runs the
// whole cap height.
std::u16string LongText() {
    std::u16string t = u"\u041D";
    for (char16_t c = 0x0410; t.size() < 52; ++c)
        if (c != 0x041D) t += c;
    return t;
}

} // namespace

TEST(CanvasTextCost, OnlyTextThatCanShowReachesThePainter) {
    const std::u16string text = LongText();
    struct Case {
        const char* what;
        int cell, escapement;
        double x, y;
        int runs, paths; // glyph runs and outline paths expected
    } cases[] = {
        {"inside", 20, 0, 10, 10, 1, 0},
        {"starting far left, ending inside", 20, 0, -500, 10, 1, 0},
        {"right of the surface", 20, 0, 2000, 10, 0, 0},
        {"below the surface", 20, 0, 10, 900, 0, 0},
        {"left of it, upright", 20, 900, -200, 400, 0, 0},
        {"left of it, upright, crossing", 20, 900, 100, 400, 1, 0},
        {"huge, over the surface", 32767, 0, -3500, -9000, 0, 1},
        {"huge, beside the surface", 32767, 0, -2000000, 0, 0, 0},
        {"huge, far below", 32767, 0, 0, 40000, 0, 0},
    };
    for (const Case& c : cases) {
        RecordingDevice device;
        {
            QPainter p(&device);
            TQtPlotCanvas canvas(p, QRectF(0, 0, 640, 480));
            canvas.SetPen(0, 1);
            canvas.SetFont({"DejaVu Sans", 400, false, c.cell, c.escapement});
            canvas.TextOut(c.x, c.y, text);
        }
        const RecordingEngine& e = device.engine;
        EXPECT_EQ(int(e.glyphRuns.size()), c.runs) << c.what;
        EXPECT_EQ(int(e.paths.size()), c.paths) << c.what;
        for (int size : e.glyphRuns) EXPECT_LT(size, 2048) << c.what;
        // Outlines are cut to the surface and its margin.
        for (const QRectF& r : e.paths) {
            EXPECT_FALSE(r.isEmpty()) << c.what;
            EXPECT_TRUE(QRectF(-100, -100, 840, 680).contains(r)) << c.what;
        }
    }
}

TEST(CanvasTextCost, HugeGlyphOutlinesLandOnTheGlyphsInk) {
    // An "I" 30000 pixels high: its stem is thousands of pixels wide, so a
    // 100-pixel surface over the middle of its ink is covered, one just left
    // of the ink untouched.
    // The font's own metrics at a cell of 1000 pixels, thirty times over.
    const int cell = 30000;
    const QFontMetricsF fm(PlotCellFont("DejaVu Sans", 400, false, 1000));
    const QRectF ink(fm.tightBoundingRect(QStringLiteral("I")).topLeft() * 30,
                     fm.tightBoundingRect(QStringLiteral("I")).size() * 30);
    const double ascent = fm.ascent() * 30;
    ASSERT_GT(ink.width(), 1000);
    // Text origin is the cell's top left; the ink is relative to the baseline.
    struct Case {
        double cx, cy; // point of the ink frame at the surface's centre
        bool dark;
    } cases[] = {
        {ink.center().x(), ink.center().y(), true},
        {ink.left() - 300, ink.center().y(), false},
        {ink.center().x(), ink.top() - 300, false},
    };
    for (const Case& c : cases) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            TQtPlotCanvas canvas(p, QRectF(0, 0, 100, 100));
            canvas.SetPen(0, 1);
            canvas.SetFont({"DejaVu Sans", 400, false, cell, 0});
            canvas.TextOut(50 - c.cx, 50 - c.cy - ascent, u"I");
        }
        int dark = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_EQ(dark, c.dark ? 10000 : 0) << c.cx << "," << c.cy;
    }
}
