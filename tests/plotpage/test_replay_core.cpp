// Replay of display lists onto a recording canvas: mapping, pens, text
// fonts, arcs, dashes, fills and damaged lists.
#include "plotpage/QuillBook.h"
#include "plotpage/QuillPage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Call {
    std::string op;
    std::vector<double> v;
    std::u16string text;
    RPlotFont font;
};

class RecordingCanvas : public RPlotCanvas {
public:
    std::vector<Call> calls;
    void SetPen(TColor color, int width) override {
        calls.push_back({"pen", {double(color), double(width)}, {}, {}});
    }
    void SetFont(const RPlotFont& f) override { calls.push_back({"font", {}, {}, f}); }
    void MoveTo(double x, double y) override { calls.push_back({"move", {x, y}, {}, {}}); }
    void LineTo(double x, double y) override { calls.push_back({"line", {x, y}, {}, {}}); }
    void Line(RPixelPoint a, RPixelPoint b) override {
        calls.push_back({"seg", {a.x, a.y, b.x, b.y}, {}, {}});
    }
    void Bezier(const RPixelPoint (&p)[4]) override {
        calls.push_back({"bezier", {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y},
                         {}, {}});
    }
    void TextOut(double x, double y, std::u16string_view t) override {
        calls.push_back({"text", {x, y}, std::u16string(t), {}});
    }
    double TextWidth(std::u16string_view t) override { return 10.0 * double(t.size()); }
    void FillPolygons(const std::vector<std::vector<RPixelPoint>>& polys, TColor color) override {
        Call c{"fill", {double(color)}, {}, {}};
        for (const auto& poly : polys) {
            c.v.push_back(double(poly.size()));
            for (const auto& p : poly) c.v.insert(c.v.end(), {p.x, p.y});
        }
        calls.push_back(c);
    }
    std::vector<Call> Of(const std::string& op) const {
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
};

struct Fixture {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    RQuillBook book{pens.data(), fonts.data()};
    RQuillPage* page = nullptr;
    RecordingCanvas canvas;
    Fixture() {
        pens[0] = {0.1, 0x0000FF};
        pens[2] = {1.5, 0x00FF00};
        fonts[0].FaceName = "Sans";
        fonts[0].Weight = 700;
        fonts[1].FaceName = "Serif";
        fonts[1].Italic = true;
        page = book.plsizeEx(297, 210, "MM");
    }
    bool Replay(double dpi = 96, double zoom = 100, int sx = 0, int sy = 0) {
        canvas.calls.clear();
        return page->DrawCanvas(canvas, 0, sx, sy, dpi, zoom);
    }
};

TEST(Replay, PageMappingTruncatesSizeAndRoundsPoints) {
    Fixture f;
    f.page->plotEx(0, 0, 3);
    f.page->plotEx(297, 210, 2);
    f.page->plexitEx();
    EXPECT_FALSE(f.Replay());
    const auto moves = f.canvas.Of("move");
    const auto lines = f.canvas.Of("line");
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    // 210 mm = 793.7 px, truncated to 793; 297 mm = 1122.5 px, rounded to 1123.
    EXPECT_EQ(moves[0].v, (std::vector<double>{0, 793}));
    EXPECT_EQ(lines[0].v, (std::vector<double>{1123, -1}));
    // Scrolled by (100, 50) at zoom 200: trunc(-100 + 0.5) = -99 (towards zero).
    EXPECT_FALSE(f.Replay(96, 200, 100, 50));
    EXPECT_EQ(f.canvas.Of("move")[0].v, (std::vector<double>{-99, 1587 - 50}));
    // At 300 dpi: pageHeight trunc(210 / 25.4 * 300) = 2480.
    EXPECT_FALSE(f.Replay(300, 100));
    EXPECT_EQ(f.canvas.Of("move")[0].v, (std::vector<double>{0, 2480}));
}

TEST(Replay, OriginShiftAndFactor) {
    Fixture f;
    f.page->plotEx(10, 20, -3); // move, then the origin goes to (10, 20)
    f.page->plotEx(0, 0, 2);
    f.page->gentenEx(5, 0);
    f.page->factorEx(2);
    f.page->plotEx(1, 1, 3);
    f.page->plotEx(1, 1, 1); // neither move nor draw
    f.page->plexitEx();
    EXPECT_FALSE(f.Replay(25.4, 100)); // 1 px per mm
    const auto moves = f.canvas.Of("move");
    const auto lines = f.canvas.Of("line");
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(moves[0].v, (std::vector<double>{10, 210 - 20}));
    EXPECT_EQ(lines[0].v, (std::vector<double>{10, 210 - 20}));
    // (1 * 2 + 15, 1 * 2 + 20)
    EXPECT_EQ(moves[1].v, (std::vector<double>{17, 210 - 22}));
}

TEST(Replay, PenWidthsAndColours) {
    Fixture f;
    f.page->newpenEx(1);  // 0.1 pt -> 0.133 px -> raised to 1
    f.page->newpenEx(13); // entry 2: 1.5 pt -> 2 px
    f.page->pl_SetWidthEx(0.1);
    f.page->newpenEx(0); // default pen: 0.133 -> 0, no lower bound
    f.page->pl_SetRGBEx(2.0, -1, 0.5); // components clamp to 0-255
    f.page->pl_SetWidthEx(3);          // 4 px at once, pen 0 selected
    f.page->newpenEx(-9);              // (-10) mod 10 -> entry 0
    f.page->plexitEx();
    EXPECT_FALSE(f.Replay());
    const auto pens = f.canvas.Of("pen");
    // newpen 1 of the page start, then the commands above.
    ASSERT_EQ(pens.size(), 7u);
    EXPECT_EQ(pens[1].v, (std::vector<double>{0x0000FF, 1}));
    EXPECT_EQ(pens[2].v, (std::vector<double>{0x00FF00, 2}));
    EXPECT_EQ(pens[3].v, (std::vector<double>{0, 0}));
    EXPECT_EQ(pens[4].v, (std::vector<double>{0x7F00FF, 0}));
    EXPECT_EQ(pens[5].v, (std::vector<double>{0x7F00FF, 4}));
    EXPECT_EQ(pens[6].v, (std::vector<double>{0x0000FF, 1}));
    EXPECT_EQ(f.page->currentPen, -9);
}

TEST(Replay, TextFontsAndCorners) {
    Fixture f;
    f.page->symbolEx(100, 100, 5, u"AB", 90, 2);
    f.page->plfontEx(2);
    f.page->symbolEx(0, 0, 5, u"A", -90, 1);
    f.page->mdsymbEx(100, 100, 5, u"ABC", 0, 3);
    f.page->rtsymbEx(100, 100, 5, u"ABC", 0, 3);
    f.page->symbolEx(0, 0, 5, u"", 0, 0); // draws nothing
    f.page->mdsymbEx(0, 0, 5, u"", 0, -2);
    f.page->plexitEx();
    EXPECT_FALSE(f.Replay());
    const auto fonts = f.canvas.Of("font");
    const auto texts = f.canvas.Of("text");
    ASSERT_EQ(fonts.size(), 4u);
    ASSERT_EQ(texts.size(), 4u);
    // 5 mm = 18.9 px -> 19 px cell; 90 degrees -> 900 tenths; corner (95, 100).
    EXPECT_EQ(fonts[0].font.cellHeight, 19);
    EXPECT_EQ(fonts[0].font.escapement, 900);
    EXPECT_EQ(fonts[0].font.face, "Sans");
    EXPECT_EQ(fonts[0].font.weight, 700);
    EXPECT_EQ(texts[0].text, u"AB");
    EXPECT_EQ(texts[0].v, (std::vector<double>{std::trunc(95 * 96 / 25.4 + 0.5),
                                                793 - std::trunc(100 * 96 / 25.4 + 0.5)}));
    EXPECT_EQ(fonts[1].font.escapement, -899);
    EXPECT_EQ(fonts[1].font.face, "Serif");
    EXPECT_TRUE(fonts[1].font.italic);
    // mdsymb moves back by half the width (30 px = 30 / 3.7795 mm), rtsymb by all.
    const double ppm = 96 / 25.4;
    const double top = 793 - std::trunc(105 * ppm + 0.5);
    EXPECT_EQ(texts[2].v, (std::vector<double>{std::trunc((100 - 15 / ppm) * ppm + 0.5), top}));
    EXPECT_EQ(texts[3].v, (std::vector<double>{std::trunc((100 - 30 / ppm) * ppm + 0.5), top}));
}

TEST(Replay, ArcSplits) {
    struct Case {
        double a1;
        std::vector<double> sweeps; // 0 = straight line
    };
    const Case cases[] = {{135, {90, 45}},      {120, {90, 15, 15}}, {90.5, {90, 0}},
                          {30, {15, 15}},       {20, {20}},          {0.5, {0}},
                          {-200, {90, 90, 20}}, {360, {90, 90, 90, 90}}};
    for (const Case& k : cases) {
        Fixture f;
        f.page->circleEx(1050, 50, 0, k.a1, 1000, 1000, 0);
        f.page->plexitEx();
        EXPECT_FALSE(f.Replay(25.4, 100)); // 1 px per mm
        std::vector<double> got;
        for (const auto& c : f.canvas.calls) {
            if (c.op == "seg") got.push_back(0);
            if (c.op == "bezier") {
                // The sweep of a piece from the angles of its ends about (50, 50).
                double a = std::atan2(-(c.v[1] - 160), c.v[0] - 50);
                double b = std::atan2(-(c.v[7] - 160), c.v[6] - 50);
                double d = std::fabs(b - a) * 180 / 3.14159265358979;
                if (d > 180.5) d = 360 - d;
                got.push_back(std::round(d));
            }
        }
        std::vector<double> want = k.sweeps;
        for (double& w : want) w = std::fabs(w);
        EXPECT_EQ(got, want) << "a1 = " << k.a1;
        // The curve starts at the recorded point and no piece moves the pen.
        EXPECT_TRUE(f.canvas.Of("move").empty());
    }
}

TEST(Replay, BezierPointsOfAQuarterCircle) {
    double xs[4], ys[4];
    RQuillPage::getBezierControlPoint(0, 0, 1, 1, 0, 90, xs, ys);
    // Control points on the tangents at about 0.5523 r (the classic cubic fit).
    EXPECT_NEAR(xs[0], 1, 1e-12);
    EXPECT_NEAR(ys[0], 0, 1e-12);
    EXPECT_NEAR(xs[1], 1.0, 0.01);
    EXPECT_NEAR(ys[1], 0.5523, 0.01);
    EXPECT_NEAR(xs[2], 0.5523, 0.01);
    EXPECT_NEAR(ys[2], 1.0, 0.01);
    EXPECT_NEAR(xs[3], 0, 1e-12);
    EXPECT_NEAR(ys[3], 1, 1e-12);
    // The curve's midpoint lies on the circle.
    const double mx = (xs[0] + 3 * xs[1] + 3 * xs[2] + xs[3]) / 8;
    const double my = (ys[0] + 3 * ys[1] + 3 * ys[2] + ys[3]) / 8;
    EXPECT_NEAR(std::hypot(mx, my), 1, 2e-3); // the fitted coefficients' accuracy
    // Clockwise: mirrored.
    RQuillPage::getBezierControlPoint(0, 0, 1, 1, 0, -90, xs, ys);
    EXPECT_NEAR(ys[1], -0.5523, 0.01);
    EXPECT_NEAR(ys[3], -1, 1e-12);
    // A spiral piece past the first turn is the same piece one turn on.
    double xa[4], ya[4], xb[4], yb[4];
    for (double a : {90.0, 200.0, 300.0}) {
        RQuillPage::getBezierControlPoint(0, 0, 10, 5, a, 90, xa, ya);
        RQuillPage::getBezierControlPoint(0, 0, 10, 5, a + 720, 90, xb, yb);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(xa[k], xb[k], 1e-9) << a << " " << k;
            EXPECT_NEAR(ya[k], yb[k], 1e-9) << a << " " << k;
        }
        // The radius shrinks along the piece: control points inside the start circle.
        EXPECT_LT(std::hypot(xa[2], ya[2]), 10.0 * 0.56 * 1.5);
        EXPECT_NEAR(std::hypot(xa[3], ya[3]), 5, 1e-12);
    }
    EXPECT_NEAR(RQuillPage::AngleDiff(1, 2, 1), 1, 1e-12);
    EXPECT_NEAR(RQuillPage::AngleDiff(2, 1, 1), 2 * 3.14159265358979 - 1, 1e-12);
    EXPECT_NEAR(RQuillPage::AngleDiff(1, 2, -1), 1 - 2 * 3.14159265358979, 1e-12);
}

TEST(Replay, DashesRestartPerCommand) {
    Fixture f;
    f.page->dashEx(0, 0, 10, 0, 3);
    f.page->dashEx(0, 0, 10, 0, 4);
    f.page->dashEx(0, 0, 0, 0, 1);  // no length: nothing
    f.page->dashEx(0, 0, 10, 0, 0); // no dash length: nothing
    f.page->dashEx(0, 0, 10, 0, 1e-300); // bounded
    f.page->plexitEx();
    EXPECT_FALSE(f.Replay(25.4, 100));
    std::vector<std::pair<double, double>> pieces;
    const auto& calls = f.canvas.calls;
    for (size_t k = 0; k + 1 < calls.size() && pieces.size() < 4; ++k)
        if (calls[k].op == "move" && calls[k + 1].op == "line")
            pieces.push_back({calls[k].v[0], calls[k + 1].v[0]});
    const std::vector<std::pair<double, double>> want = {{0, 3}, {6, 9}, {0, 4}, {8, 10}};
    EXPECT_EQ(pieces, want);
}

TEST(Replay, FillsWithHolesReversed) {
    Fixture f;
    const double sq[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (auto& p : sq) f.page->pladdpEx(p[0], p[1]);
    f.page->plclptEx(0);
    for (auto& p : sq) f.page->pladdpEx(3 + p[0] * 0.4, 3 + p[1] * 0.4);
    f.page->plclptEx(1);
    f.page->plrgbpEx(1.5, 0.5, 0, 0);
    f.page->plrgbpEx(0, 0, 1, 0); // empty buffer: nothing
    f.page->plexitEx();
    EXPECT_FALSE(f.Replay(25.4, 100));
    const auto fills = f.canvas.Of("fill");
    ASSERT_EQ(fills.size(), 1u);
    const auto& v = fills[0].v;
    EXPECT_EQ(v[0], 255 + 256 * 127);
    ASSERT_EQ(v[1], 5); // four points and the closing one
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 210);
    EXPECT_EQ(v[4], 10); // second point (10, 0)
    const size_t inner = 2 + 10;
    ASSERT_EQ(v[inner], 5);
    // Reversed: the closing copy of (3, 3) first, then (3, 7), (7, 7), (7, 3), (3, 3).
    EXPECT_EQ(v[inner + 1], 3);
    EXPECT_EQ(v[inner + 3], 3);
    EXPECT_EQ(v[inner + 4], 210 - 7);
    EXPECT_EQ(v[inner + 5], 7);
    EXPECT_EQ(v[inner + 6], 210 - 7);
}

TEST(Replay, DamagedListsStopWithoutReadingPastTheEnd) {
    Fixture f;
    f.page->plotEx(1, 1, 3);
    f.page->plotEx(2, 2, 2);
    const std::vector<uint8_t> whole = f.page->displayList;
    // No plexit: every command once, then failure.
    EXPECT_TRUE(f.Replay());
    EXPECT_EQ(f.canvas.Of("line").size(), 1u);
    // Cut at every length: never a crash (ASan watches the reads), always failure.
    for (size_t n = 0; n < whole.size(); ++n) {
        f.page->displayList.assign(whole.begin(), whole.begin() + long(n));
        f.page->displayList.shrink_to_fit();
        EXPECT_TRUE(f.Replay()) << n;
    }
    // A code outside the commands stops the replay there.
    f.page->displayList = whole;
    f.page->displayList.insert(f.page->displayList.begin() + 38, {0x63, 0x00});
    EXPECT_TRUE(f.Replay());
    EXPECT_TRUE(f.canvas.Of("move").empty());
    // A text count beyond the end stops it too.
    f.page->displayList = whole;
    f.page->symbolEx(0, 0, 1, u"abc", 0, 3);
    f.page->displayList.resize(f.page->displayList.size() - 1);
    EXPECT_TRUE(f.Replay());
    EXPECT_TRUE(f.canvas.Of("text").empty());
}

TEST(Replay, AbsurdNumbersStayBounded) {
    Fixture f;
    f.page->circleEx(0, 0, 0, 1e300, 1, 1, 0);
    f.page->circleEx(0, 0, 0, std::nan(""), 1, 1, 0);
    f.page->symbolEx(1e300, -1e300, 1e300, u"x", 1e300, 1);
    f.page->newpenEx(-2147483647 - 1);
    f.page->pl_SetWidthEx(1e300);
    f.page->plotEx(1e300, std::nan(""), 2);
    f.page->plexitEx();
    EXPECT_FALSE(f.Replay());
    EXPECT_LE(f.canvas.Of("bezier").size(), 400u);
    ASSERT_EQ(f.canvas.Of("font").size(), 1u);
    EXPECT_EQ(f.canvas.Of("font")[0].font.cellHeight, 32767);
}

} // namespace
