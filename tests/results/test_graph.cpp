// The graph engine: style decoding and colours, clipping to the frame, the
// curve's line, markers and names, powers of ten, automatic scales, and the
// bookkeeping of curves and axes.
#include "plotpage/DisplayList.h"
#include "plotpage/QuillPage.h"
#include "results/GraphEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Rec {
    int code = 0;
    double f[4] = {0, 0, 0, 0};
    int i = 0;
    std::string text;
};

std::vector<Rec> decode(const RQuillPage& page) {
    std::vector<Rec> out;
    RDisplayListReader reader(page.displayList);
    for (;;) {
        RPlotRecord r;
        if (reader.Next(r) != RDisplayListReader::Status::Record) break;
        Rec x;
        x.code = r.code;
        x.i = r.i;
        for (int k = 0; k < 4; ++k)
            x.f[k] = r.f[k];
        if (r.code >= 5 && r.code <= 7)
            for (char16_t u : r.Text())
                x.text += static_cast<char>(u);
        out.push_back(x);
    }
    return out;
}

std::vector<std::string> texts(const RQuillPage& page) {
    std::vector<std::string> out;
    for (const Rec& r : decode(page))
        if (r.code >= 5 && r.code <= 7 && r.i > 0) out.push_back(r.text);
    return out;
}

int count(const std::vector<Rec>& recs, int code) {
    int n = 0;
    for (const Rec& r : recs)
        n += r.code == code;
    return n;
}

constexpr int kPlot = 3, kNewpen = 4, kMdsymb = 6, kSetRGB = 16, kSetWidth = 17;

RScaleData fixedScale(double origin, double step, int count, int exponent) {
    RScaleData s;
    s.origin = origin;
    s.step = step;
    s.minor = 1;
    s.count = count;
    s.exponent = exponent;
    return s;
}

// A graph over the frame (0,0)-(100,100) with fixed scales 0..10 on both axes.
RGraph plainGraph() {
    RGraph g;
    g.SetXAxis("", 0, 0, 0, fixedScale(0, 2, 5, 0));
    g.AddYAxis(0, "", 0, 0, 0, fixedScale(0, 2, 5, 0));
    return g;
}

} // namespace

TEST(Graph, StylesAndColours) {
    EXPECT_EQ(RGraph::ColorIndexOf(205), 5);
    EXPECT_EQ(RGraph::DashOf(205), 2);
    EXPECT_EQ(RGraph::ColorIndexOf(12), 3);
    EXPECT_EQ(RGraph::ColorIndexOf(800), 0);
    EXPECT_EQ(RGraph::DashOf(800), 0);
    EXPECT_EQ(RGraph::ColorIndexOf(10), 1);
    EXPECT_EQ(RGraph::ColorIndexOf(99), 9);
    EXPECT_EQ(RGraph::GetLineColor(7), 32896u);
    EXPECT_EQ(RGraph::GetLineColor(3), 255u);
    EXPECT_EQ(RGraph::GetLineColor(9), 128u | (128u << 16));
    RGraph g;
    EXPECT_EQ(g.SetGraphOption(9, 1.25), 0);
    EXPECT_EQ(g.GetGraphOption(9), 1.25);
    EXPECT_EQ(g.SetGraphOption(9, -1), 1);
    EXPECT_EQ(g.SetGraphOption(10, 1), 1);
    EXPECT_EQ(g.GetGraphOption(9), 1.25);
    EXPECT_EQ(g.GetGraphOption(-1), 0);
    EXPECT_DOUBLE_EQ(g.GetGraphOption(3), 0.05 * 0.7 * 0.7 * 0.7);
}

TEST(Graph, ClipLineTable) {
    RGraph g = plainGraph();
    g.DrawGraph(nullptr, 0, 0, 10, 10, 0, 0, 0);
    struct Case {
        const char* what;
        double xa, ya, xb, yb;
        int insideBefore, code, insideAfter;
        double cx0, cy0, cx1, cy1;
    };
    const Case table[] = {
        {"inside to inside", 1, 1, 9, 9, 1, 0, 1, 1, 1, 9, 9},
        {"leaves right", 5, 5, 15, 5, 1, 1, 0, 5, 5, 10, 5},
        {"leaves by the nearer side", 5, 5, 15, 20, 1, 1, 0, 5, 5, 5 + 5.0 / 15 * 10, 10},
        {"enters from the left", -5, 5, 5, 5, 0, 2, 1, 0, 5, 5, 5},
        {"ends on the edge", 15, 5, 10, 5, 0, 2, 1, 10, 5, 10, 5},
        {"passes left to right", -5, 5, 15, 5, 0, 3, 0, 0, 5, 10, 5},
        {"passes right to left", 15, 5, -5, 5, 0, 3, 0, 0, 5, 10, 5},
        {"passes bottom to top", 5, -5, 5, 15, 0, 3, 0, 5, 0, 5, 10},
        {"touches a corner", -1, 9, 2, 12, 0, -2, 0, -1, 9, 2, 12},
        {"passes by a corner", -2, 9, 1, 12, 0, -1, 0, -2, 9, 1, 12},
        {"outside entirely", -5, -5, -1, -1, 0, -1, 0, -5, -5, -1, -1},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        int inside = c.insideBefore;
        double a = 0, b = 0, d = 0, e = 0;
        EXPECT_EQ(g.ClipLine(c.xa, c.ya, c.xb, c.yb, inside, a, b, d, e), c.code);
        EXPECT_EQ(inside, c.insideAfter);
        EXPECT_NEAR(a, c.cx0, 1e-12);
        EXPECT_NEAR(b, c.cy0, 1e-12);
        EXPECT_NEAR(d, c.cx1, 1e-12);
        EXPECT_NEAR(e, c.cy1, 1e-12);
    }
}

TEST(Graph, CurveLineIsClippedAndNamedOnTheLine) {
    RGraph g = plainGraph();
    g.AddDataSet("u", 0, 0, 1, 3, 0.5, 3);
    g.SetData(0, 0, {0, 0});
    g.SetData(0, 1, {10, 0});
    g.SetData(0, 2, {10, 20}); // leaves the frame at the top
    g.SetData(5, 0, {1, 1});   // ignored
    g.SetData(0, 3, {1, 1});   // ignored
    RQuillPage page(1, 200, 200, "mm", nullptr, nullptr);
    g.DrawGraph(nullptr, 0, 0, 100, 100, 0, 0, 0);
    g.DrawSub(&page, 0);
    const std::vector<Rec> r = decode(page);
    // Width, red, pen 0, the polyline (0,0) -> (100,0) -> (100,100) clipped,
    // the name half way along (at (100, 0), where the two pieces meet: the
    // first piece whose running sum exceeds 100 is the second), black for it.
    ASSERT_GE(r.size(), 6u);
    EXPECT_EQ(r[0].code, kSetWidth);
    EXPECT_DOUBLE_EQ(r[0].f[0], 0.5);
    EXPECT_EQ(r[1].code, kSetRGB);
    EXPECT_EQ(r[1].f[0], 1.0);
    EXPECT_EQ(r[2].code, kNewpen);
    EXPECT_EQ(r[2].i, 0);
    std::vector<std::pair<double, double>> line;
    for (const Rec& x : r)
        if (x.code == kPlot) line.push_back({x.f[0], x.f[1]});
    // Each piece is a move and a draw.
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[1], std::make_pair(100.0, 0.0));
    EXPECT_EQ(line[3], std::make_pair(100.0, 100.0));
    int names = 0;
    for (const Rec& x : r)
        if (x.code == kMdsymb) {
            ++names;
            EXPECT_EQ(x.text, "u");
            const double h2 = 0.0245 * 100;
            EXPECT_NEAR(x.f[0], 100 - 0.3 * h2, 1e-9); // P + 0.3 h2 (-dy, dx), going up
            EXPECT_NEAR(x.f[1], 0, 1e-9);
            EXPECT_NEAR(x.f[3], 90, 1e-9);
        }
    EXPECT_EQ(names, 1);

    // Offset exactly 1: no piece's running sum exceeds the whole length.
    g.dataSets[0].labelOffset = 1;
    RQuillPage p2(1, 200, 200, "mm", nullptr, nullptr);
    g.DrawSub(&p2, 0);
    EXPECT_EQ(count(decode(p2), kMdsymb), 0);
    // Offset 0: at the first drawn point.
    g.dataSets[0].labelOffset = 0;
    RQuillPage p3(1, 200, 200, "mm", nullptr, nullptr);
    g.DrawSub(&p3, 0);
    for (const Rec& x : decode(p3))
        if (x.code == kMdsymb) {
            EXPECT_NEAR(x.f[0], 0, 1e-9);
            EXPECT_NEAR(x.f[1], 0.3 * 0.0245 * 100, 1e-9);
        }
    // Negative marker: no line at all, markers only.
    g.dataSets[0].marker = -3;
    RQuillPage p4(1, 200, 200, "mm", nullptr, nullptr);
    g.DrawSub(&p4, 0);
    EXPECT_EQ(count(decode(p4), kPlot), 0);
}

TEST(Graph, MarkersEveryNthPointInsideTheFrame) {
    RQuillPage glyph(1, 10, 10, "mm", nullptr, nullptr);
    glyph.CenterSymbolEx(0, 0, 1, 2, 0);
    const int strokes = count(decode(glyph), kPlot);
    ASSERT_GT(strokes, 0);
    struct Case {
        int interval, points, expected;
    };
    for (const Case& c : {Case{3, 7, 3}, Case{0, 4, 4}, Case{-5, 4, 4}, Case{1, 4, 3}}) {
        RGraph g = plainGraph();
        g.AddDataSet("m", 0, 2, c.interval, 1, -1, c.points);
        for (int i = 0; i < c.points; ++i)
            g.SetData(0, i, {double(i), 5});
        if (c.interval == 1) g.SetData(0, 3, {20, 5}); // outside the frame: not marked
        g.DrawGraph(nullptr, 0, 0, 100, 100, 0, 0, 0);
        RQuillPage page(1, 200, 200, "mm", nullptr, nullptr);
        g.MarkSub(&page, 0);
        EXPECT_EQ(count(decode(page), kPlot), c.expected * strokes) << c.interval;
    }
}

TEST(Graph, PowersOfTenAndListedNames) {
    for (int exponent : {0, 1, -3}) {
        RGraph g;
        g.SetXAxis("distance", 0, 0, 0, fixedScale(0, 2, 5, exponent));
        g.AddYAxis(0, "", 0, 0, 0, fixedScale(0, 1, 2, 0));
        RQuillPage page(1, 300, 200, "mm", nullptr, nullptr);
        g.DrawGraph(&page, 80, 50, 220, 180, 1, 0, 1);
        const std::vector<std::string> t = texts(page);
        const bool x10 = std::find(t.begin(), t.end(), "x10") != t.end();
        const bool sup = std::find(t.begin(), t.end(), " -3") != t.end();
        EXPECT_EQ(x10, exponent != 0) << exponent;
        EXPECT_EQ(sup, exponent == -3) << exponent;
        EXPECT_NE(std::find(t.begin(), t.end(), "distance"), t.end());
        // Numbers 0, 10 first, then the inner ticks.
        EXPECT_EQ(t[0], "0");
        EXPECT_EQ(t[1], "10");
        EXPECT_EQ(t[2], "2");
    }
    // A name listed right of the frame, under the previous one, with a
    // marker sample.
    RGraph g = plainGraph();
    g.AddDataSet("first", 0, 1, 1, 0, 1.5, 2);
    g.AddDataSet("second", 0, 0, 1, 0, 2.0, 2);
    for (int s = 0; s < 2; ++s) {
        g.SetData(s, 0, {0, 1});
        g.SetData(s, 1, {10, 2});
    }
    RQuillPage page(1, 300, 300, "mm", nullptr, nullptr);
    g.DrawGraph(&page, 0, 0, 100, 100, 0, 0, 1);
    std::vector<Rec> listed;
    for (const Rec& r : decode(page))
        if (r.code == 5 && r.i > 0) listed.push_back(r);
    ASSERT_EQ(listed.size(), 2u);
    const double h2 = 0.0245 * 100;
    EXPECT_EQ(listed[0].text, "first");
    EXPECT_NEAR(listed[0].f[0], 122, 1e-9);
    EXPECT_NEAR(listed[0].f[1], 100 - h2, 1e-9);
    EXPECT_EQ(listed[1].text, "second");
    EXPECT_NEAR(listed[1].f[1], 100 - 2 * h2, 1e-9);
    EXPECT_NEAR(g.legendY, 100 - 2 * h2, 1e-9);
}

TEST(Graph, AutomaticScalesAndTheFirstAxisOnTheFrame) {
    RGraph g;
    g.SetXAxis("x", 0, 1, 0, {});
    g.AddYAxis(0, "y", 0, 1, 1, {});
    g.AddYAxis(1, "empty", 0, 1, 0, {});
    g.AddDataSet("c", 0, 0, 1, 1, -1, 2);
    g.SetData(0, 0, {0, -3.2});
    g.SetData(0, 1, {1, 7.9});
    RQuillPage page(1, 300, 200, "mm", nullptr, nullptr);
    EXPECT_EQ(g.DrawGraph(&page, 80, 50, 220, 180, 1, 1, 1), 0);
    EXPECT_EQ(g.xScale.count, 5);
    EXPECT_EQ(g.yAxes[0].scale.origin, -4);
    EXPECT_EQ(g.yAxes[0].scale.count, 6);
    // An axis without points: 1 .. 1, widened to 0 .. 2.
    EXPECT_DOUBLE_EQ(g.yAxes[1].scale.origin * std::pow(10.0, g.yAxes[1].scale.exponent), 0.0);
    const RScaleData& e = g.yAxes[1].scale;
    EXPECT_DOUBLE_EQ((e.origin + e.count * e.step) * std::pow(10.0, e.exponent), 2.0);
    EXPECT_LT(g.axesLeft, 80);
    // Grid lines of the first axis: one dashed line per inner tick.
    int dashes = 0;
    for (const Rec& r : decode(page))
        dashes += r.code == 11;
    EXPECT_EQ(dashes, 5);
    // No axis line of its own for the first y axis: the first thick line
    // after the frame belongs to the second axis, left of the frame.
    const std::vector<Rec> r = decode(page);
    int thick = 0;
    for (size_t k = 0; k + 2 < r.size(); ++k)
        if (r[k].code == kSetWidth && r[k].f[0] == 1.5) {
            ++thick;
            if (thick == 2) {
                EXPECT_LT(r[k + 2].f[0], 80);
            }
        }
    EXPECT_EQ(thick, 2); // frame and the second axis
}

TEST(Graph, DeletingCurvesAndAxes) {
    RGraph g;
    g.AddYAxis(10, "a", 0, 1, 0, {});
    g.AddYAxis(11, "b", 0, 1, 0, {});
    g.AddYAxis(12, "c", 0, 1, 0, {});
    g.AddDataSet("on0", 0, 0, 1, 0, 0, 1);
    g.AddDataSet("on1", 1, 0, 1, 0, 0, 1);
    g.AddDataSet("on2", 2, 0, 1, 0, 0, 1);
    EXPECT_EQ(g.GetYAxisIndex(11), 1);
    EXPECT_EQ(g.GetYAxisIndex(99), 3);
    g.DeleteYAxis(0);
    ASSERT_EQ(g.yAxes.size(), 2u);
    EXPECT_EQ(g.yAxes[0].title, "c");
    EXPECT_EQ(g.yAxes[0].id, 10); // the slot keeps the removed axis's id
    ASSERT_EQ(g.dataSets.size(), 2u);
    // "on0" went; the last curve moved into its place; "on2" follows its axis.
    EXPECT_EQ(g.dataSets[0].name, "on2");
    EXPECT_EQ(g.dataSets[0].axisId, 0);
    EXPECT_EQ(g.dataSets[1].name, "on1");
    g.DeleteYAxis(7);
    g.DeleteDataSet(5);
    EXPECT_EQ(g.dataSets.size(), 2u);
    g.DeleteDataSet(0);
    ASSERT_EQ(g.dataSets.size(), 1u);
    EXPECT_EQ(g.dataSets[0].name, "on1");
    EXPECT_THROW(g.SetYAxis(5, "", 0, 0, 0, {}), std::out_of_range);
}

// Values a logarithmic axis cannot place break the line instead of giving
// non-finite coordinates.
TEST(Graph, LogAxisWithZeroAndNegativeValues) {
    RGraph g;
    g.SetXAxis("", 0, 1, 0, {});
    g.AddYAxis(0, "", 1, 1, 2, {});
    g.AddDataSet("c", 0, 1, 1, 0, 0.5, 4);
    g.SetData(0, 0, {0, 1});
    g.SetData(0, 1, {1, 0});
    g.SetData(0, 2, {2, -5});
    g.SetData(0, 3, {3, 1000});
    RQuillPage page(1, 300, 200, "mm", nullptr, nullptr);
    g.DrawGraph(&page, 80, 50, 220, 180, 1, 1, 1);
    for (const Rec& r : decode(page))
        for (double v : r.f)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(Graph, NoNameBelowZeroAndNoMarkersWithoutAMarker) {
    RGraph g = plainGraph();
    g.AddDataSet("n", 0, 0, 1, 2, -0.5, 2);
    g.SetData(0, 0, {1, 1});
    g.SetData(0, 1, {9, 9});
    RQuillPage page(1, 300, 300, "mm", nullptr, nullptr);
    g.DrawGraph(&page, 0, 0, 100, 100, 0, 0, 0);
    const std::vector<Rec> r = decode(page);
    EXPECT_EQ(count(r, kMdsymb), 0);
    EXPECT_EQ(count(r, 5), 0);
    // The line alone: one piece, a move and a draw; no marker strokes.
    EXPECT_EQ(count(r, kPlot), 2);
}

namespace {

RScaleData scaleOf(double origin, double step, double minor, int count, int exponent) {
    RScaleData s;
    s.origin = origin;
    s.step = step;
    s.minor = minor;
    s.count = count;
    s.exponent = exponent;
    return s;
}

bool sameScale(const RScaleData& a, const RScaleData& b) {
    return a.origin == b.origin && a.step == b.step && a.minor == b.minor && a.count == b.count &&
           a.exponent == b.exponent;
}

// A graph whose x axis (axis 0) or y axis (axis 1) has the fixed scale `s`
// with tick flags `flags`; the other axis is automatic. Data x 0 ... 10 and
// y -3.2 ... 7.9.
RGraph fixedAxisGraph(int axis, int logScale, int flags, const RScaleData& s) {
    RGraph g;
    if (axis == 0) {
        g.SetXAxis("x", logScale, 0, flags, s);
        g.AddYAxis(0, "y", 0, 1, 0, {});
    } else {
        g.SetXAxis("x", 0, 1, 0, {});
        g.AddYAxis(0, "y", logScale, 0, flags, s);
    }
    g.AddDataSet("c", 0, 1, 1, 1, -1, 3);
    g.SetData(0, 0, {logScale ? 1.0 : 0.0, logScale ? 2.0 : -3.2});
    g.SetData(0, 1, {5, 4});
    g.SetData(0, 2, {10, 7.9});
    return g;
}

} // namespace

// A fixed scale is drawn as given up to the tick bound; beyond it (major
// count, or minor ticks of the whole axis) the axis takes the automatic
// scale of its data.
TEST(Graph, FixedScalesBeyondTheTickBoundFallBackToAutomatic) {
    const int max = RGraph::kMaxAxisTicks;
    const struct {
        const char* what;
        int logScale, flags;
        RScaleData scale;
        bool kept;
    } cases[] = {
        {"major count at the bound", 0, 0, scaleOf(0, 1, 1, max, -1), true},
        {"major count beyond", 0, 0, scaleOf(0, 1, 1, max + 1, -1), false},
        {"beyond, minor ticks off", 0, 1, scaleOf(0, 1, 1e-8, max + 1, 0), false},
        {"fine minor interval, minor ticks off", 0, 0, scaleOf(0, 1, 1e-8, 10, 0), true},
        {"fine minor interval, minor ticks on", 0, 2, scaleOf(0, 1, 1e-8, 10, 0), false},
        {"minor interval 0, minor ticks on", 0, 2, scaleOf(0, 1, 0, 10, 0), false},
        {"minor ticks at the bound", 0, 2, scaleOf(0, 1, 0.2, max / 4, 0), true},
        {"minor ticks beyond", 0, 2, scaleOf(0, 1, 0.1, max / 9 + 1, 0), false},
        {"minor interval above the step", 0, 2, scaleOf(0, 1, 5, 10, 0), true},
        {"negative minor interval", 0, 2, scaleOf(0, 1, -0.2, 10, 0), true},
        {"decades with minor ticks at the bound", 1, 2, scaleOf(0, 1, 0.1, max / 8, 0), true},
        {"decades with minor ticks beyond", 1, 2, scaleOf(0, 1, 0.1, max / 8 + 1, 0), false},
    };
    for (int axis : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (axis == 0 ? " (x)" : " (y)"));
            RGraph g = fixedAxisGraph(axis, c.logScale, c.flags, c.scale);
            RQuillPage page(1, 300, 200, "mm", nullptr, nullptr);
            g.DrawGraph(&page, 80, 50, 220, 180, 1, 1, 1);
            const RScaleData& drawn = axis == 0 ? g.xScale : g.yAxes[0].scale;
            RScaleData automatic;
            if (axis == 0) AutoScaling(c.logScale ? 1 : 0, 10, c.logScale, 5, &automatic);
            else AutoScaling(c.logScale ? 2 : -3.2, 7.9, c.logScale, 5, &automatic);
            EXPECT_TRUE(sameScale(drawn, c.kept ? c.scale : automatic))
                << drawn.origin << " " << drawn.step << " " << drawn.count;
            // Every tick stroke is a move and a draw: never more than the
            // bound's worth of them per axis, frame and curve aside.
            int strokes = 0;
            for (const Rec& r : decode(page)) strokes += r.code == kPlot;
            EXPECT_LE(strokes, 2 * 2 * (2 * max + 10) + 40);
        }
    }
}

// The styles a document can hold at their extremes: two billion major ticks
// on a fixed scale, or a minor interval of 1e-8 with minor ticks on. Each
// page is drawn at once with a display list of a few kilobytes.
TEST(Graph, ExtremeTickCountsDrawQuicklyInBoundedMemory) {
    const struct {
        const char* what;
        int flags;
        RScaleData scale;
    } cases[] = {
        {"2e9 major ticks", 1, scaleOf(0, 1, 1, 2000000000, 0)},
        {"2e9 major ticks with minor ticks", 7, scaleOf(0, 1, 0.2, 2000000000, 0)},
        {"minor interval 1e-8", 7, scaleOf(0, 2, 1e-8, 5, 0)},
        {"minor interval 1e-300", 7, scaleOf(0, 2, 1e-300, 5, 0)},
    };
    for (int axis : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (axis == 0 ? " (x)" : " (y)"));
            RGraph g = fixedAxisGraph(axis, 0, c.flags, c.scale);
            RQuillPage page(1, 297, 210, "mm", nullptr, nullptr);
            const auto start = std::chrono::steady_clock::now();
            g.DrawGraph(&page, 80, 50, 220, 180, 1, 1, 1);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LT(seconds, 0.5);
            EXPECT_LT(page.displayList.size(), 64u * 1024u);
            const RScaleData& drawn = axis == 0 ? g.xScale : g.yAxes[0].scale;
            EXPECT_LE(drawn.count, 20);
        }
    }
}
