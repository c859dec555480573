// Replay into a 96-dpi QImage: pixels checked by hand from the page mapping
// (3.7795 pixels per millimetre, page height 793 rows for 210 mm).
#include "plotpage/QuillBook.h"
#include "plotpage/ui/QtPlotCanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

constexpr double kPpm = 96 / 25.4;
int Col(double mm) { return int(std::trunc(mm * kPpm + 0.5)); }
int Row(double mm) { return 793 - int(std::trunc(mm * kPpm + 0.5)); }

struct ImagePage {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    RQuillBook book{pens.data(), fonts.data()};
    RQuillPage* page;
    QImage image{1123, 794, QImage::Format_RGB32};
    ImagePage() {
        pens[0] = {0.5, 0x000000};
        fonts[0].FaceName = "DejaVu Sans";
        page = book.plsizeEx(297, 210, "MM");
    }
    bool Replay() {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        TQtPlotCanvas canvas(p, QRectF(0, 0, image.width(), image.height()));
        return page->DrawCanvas(canvas, 0, 0, 0, 96, 100);
    }
    bool Dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    // Bounding box of the dark pixels in a window.
    QRect Ink(QRect window) const {
        QRect box;
        for (int y = window.top(); y <= window.bottom(); ++y)
            for (int x = window.left(); x <= window.right(); ++x)
                if (Dark(x, y)) box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST(ReplayImage, LinesLandOnTheMappedPixels) {
    ImagePage f;
    f.page->plotEx(10, 100, 3);
    f.page->plotEx(50, 100, 2);
    f.page->plotEx(100, 20, 3);
    f.page->plotEx(100, 60, 2);
    f.page->plexitEx();
    ASSERT_FALSE(f.Replay());
    // Horizontal line on row 793 - 378 = 415 from column 38 to 189, one pixel wide.
    EXPECT_TRUE(f.Dark(Col(30), Row(100)));
    EXPECT_FALSE(f.Dark(Col(30), Row(100) - 1));
    EXPECT_FALSE(f.Dark(Col(30), Row(100) + 1));
    EXPECT_TRUE(f.Dark(Col(10) + 1, Row(100)));
    EXPECT_FALSE(f.Dark(Col(10) - 2, Row(100)));
    EXPECT_FALSE(f.Dark(Col(50) + 2, Row(100)));
    // Vertical line in column 378.
    EXPECT_TRUE(f.Dark(Col(100), Row(40)));
    EXPECT_FALSE(f.Dark(Col(100) + 1, Row(40)));
    EXPECT_FALSE(f.Dark(Col(100) - 1, Row(40)));
}

TEST(ReplayImage, DashesOfThreeMillimetres) {
    ImagePage f;
    f.page->dashEx(20, 50, 30, 50, 3);
    f.page->dashEx(20, 80, 30, 80, 4);
    f.page->plexitEx();
    ASSERT_FALSE(f.Replay());
    const int r = Row(50);
    // Dashes 20-23 and 26-29, gaps 23-26 and 29-30.
    for (double mm : {20.5, 22.5, 26.5, 28.5}) EXPECT_TRUE(f.Dark(Col(mm), r)) << mm;
    for (double mm : {24.5, 29.6, 31.0}) EXPECT_FALSE(f.Dark(Col(mm), r)) << mm;
    // Length 4: 20-24 and 28-30, the second cut at the end.
    const int r4 = Row(80);
    for (double mm : {21.0, 23.5, 28.5, 29.5}) EXPECT_TRUE(f.Dark(Col(mm), r4)) << mm;
    for (double mm : {25.0, 27.0, 31.0}) EXPECT_FALSE(f.Dark(Col(mm), r4)) << mm;
}

TEST(ReplayImage, HoleStaysUnfilled) {
    ImagePage f;
    const double sq[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& p : sq) f.page->pladdpEx(20 + 40 * p[0], 20 + 40 * p[1]);
    f.page->plclptEx(0);
    for (auto& p : sq) f.page->pladdpEx(30 + 20 * p[0], 30 + 20 * p[1]); // same direction
    f.page->plclptEx(1);
    f.page->plrgbpEx(1, 0, 0, 0);
    // Without the hole flag the inner square would be filled as well.
    for (auto& p : sq) f.page->pladdpEx(120 + 40 * p[0], 20 + 40 * p[1]);
    f.page->plclptEx(0);
    for (auto& p : sq) f.page->pladdpEx(130 + 20 * p[0], 30 + 20 * p[1]);
    f.page->plclptEx(0);
    f.page->plrgbpEx(0, 0, 1, 0);
    f.page->plexitEx();
    ASSERT_FALSE(f.Replay());
    EXPECT_EQ(f.At(Col(25), Row(25)), 0xFF0000u);
    EXPECT_EQ(f.At(Col(55), Row(55)), 0xFF0000u);
    EXPECT_EQ(f.At(Col(40), Row(40)), 0xFFFFFFu);
    EXPECT_EQ(f.At(Col(65), Row(40)), 0xFFFFFFu);
    EXPECT_EQ(f.At(Col(140), Row(40)), 0x0000FFu);
    EXPECT_EQ(f.At(Col(125), Row(25)), 0x0000FFu);
}

TEST(ReplayImage, TextCellHeight) {
    ImagePage f;
    f.page->symbolEx(50, 100, 10, u"HHH", 0, 3); // 10 mm -> a 38-pixel cell
    f.page->symbolEx(200, 50, 10, u"HHH", 90, 3);
    f.page->plexitEx();
    ASSERT_FALSE(f.Replay());
    // Upright: ink between the cell top (row of 110 mm) and the baseline
    // region (row of 100 mm), starting right of x = 50 mm.
    const QRect ink = f.Ink(QRect(Col(40), Row(125), Col(120) - Col(40), Row(90) - Row(125)));
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), Row(110));
    EXPECT_LE(ink.bottom(), Row(100));
    EXPECT_GE(ink.left(), Col(50));
    // A capital is well over half the cell and never taller than it.
    EXPECT_GE(ink.height(), 38 / 2);
    EXPECT_LE(ink.height(), 38);
    // Turned by 90 degrees: the text runs upwards from (200, 50), the cell
    // lying left of x = 200 mm.
    const QRect up = f.Ink(QRect(Col(180), Row(120), Col(215) - Col(180), Row(40) - Row(120)));
    ASSERT_FALSE(up.isNull());
    EXPECT_GT(up.height(), up.width());
    EXPECT_LE(up.right(), Col(200));
    EXPECT_GE(up.left(), Col(190) - 1);
    EXPECT_LE(up.bottom(), Row(50));
}

TEST(ReplayImage, HugeZoomIsClippedNotOverflowed) {
    ImagePage f;
    f.page->plotEx(0, 0, 3);
    f.page->plotEx(297, 210, 2);
    const double sq[4][2] = {{0, 0}, {297, 0}, {297, 210}, {0, 210}};
    for (auto& p : sq) f.page->pladdpEx(p[0], p[1]);
    f.page->plclptEx(0);
    f.page->plrgbpEx(0, 1, 0, 0);
    f.page->circleEx(148.5, 105, 0, 360, 50, 50, 0);
    f.page->symbolEx(100, 100, 5, u"A", 0, 1);
    f.page->plexitEx();
    // 10^7 percent: the page is 1.1e8 pixels wide; show a window in its middle.
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        TQtPlotCanvas canvas(p, QRectF(0, 0, 200, 200));
        EXPECT_FALSE(f.page->DrawCanvas(canvas, 0, 56000000, 39000000, 96, 1e7));
    }
    EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFF, 0x00FF00u);
}

} // namespace
