// The contour engine on hand-derived cases: a square of four triangles and a
// ring round a square hole; their outlines, traced polygons, orientations and
// display lists; the neighbour pairing against the literal scan; levels,
// legend, mesh and arrows.
#include "plotpage/DisplayList.h"
#include "plotpage/QuillPage.h"
#include "results/ContourEngine.h"
#include "results/GraphCommon.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Pt {
    double x, y;
    int flag;
};

// Square (0,0)-(2,2) cut into four triangles round its centre, value = x.
std::unique_ptr<RContour> square(int key = 1) {
    auto c = std::make_unique<RContour>(5, 4, 0);
    const double xy[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}};
    for (int i = 0; i < 5; ++i) {
        c->SetPointLocation(i, xy[i][0], xy[i][1]);
        c->SetScalarData(i, xy[i][0]);
    }
    c->SetTriangleData(0, 0, 1, 4, key);
    c->SetTriangleData(1, 1, 2, 4, key);
    c->SetTriangleData(2, 2, 3, 4, key);
    c->SetTriangleData(3, 3, 0, 4, key);
    return c;
}

// Ring between the squares (0,0)-(3,3) and (1,1)-(2,2): outer corners 0..3
// at value 0, inner corners 4..7 at value 1.
std::unique_ptr<RContour> ring() {
    auto c = std::make_unique<RContour>(8, 8, 0);
    const double xy[8][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (int i = 0; i < 8; ++i) {
        c->SetPointLocation(i, xy[i][0], xy[i][1]);
        c->SetScalarData(i, i < 4 ? 0.0 : 1.0);
    }
    const int t[8][3] = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                         {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int i = 0; i < 8; ++i)
        c->SetTriangleData(i, t[i][0], t[i][1], t[i][2], 1);
    return c;
}

std::vector<Pt> polygon(const RContourRegion& r) {
    std::vector<Pt> out;
    for (const RContourRegionPoint& p : r.points)
        out.push_back({p.x, p.y, p.onOutline});
    return out;
}

void expectPolygon(const RContourRegion& r, const std::vector<Pt>& expected) {
    const std::vector<Pt> got = polygon(r);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << i;
        EXPECT_EQ(got[i].flag, expected[i].flag) << i;
    }
}

std::vector<int> strokePoints(const ROutStroke& s) {
    std::vector<int> out;
    for (const ROutPoint& p : s.points)
        out.push_back(p.gridPoint);
    return out;
}

// One decoded display-list record: code, the f64 values that matter, i32.
struct Rec {
    Rec(int c, std::vector<double> values = {}, int n = 0) : code(c), f(std::move(values)), i(n) {}
    int code;
    std::vector<double> f;
    int i;
    std::string text;
};

std::vector<Rec> decode(const RQuillPage& page) {
    std::vector<Rec> out;
    RDisplayListReader reader(page.displayList);
    for (;;) {
        RPlotRecord r;
        if (reader.Next(r) != RDisplayListReader::Status::Record) break;
        Rec x(r.code, {}, 0);
        switch (static_cast<PlotCommand>(r.code)) {
        case PlotCommand::plot:
        case PlotCommand::newpen:
        case PlotCommand::symbol:
        case PlotCommand::mdsymb:
        case PlotCommand::rtsymb:
        case PlotCommand::plfont:
        case PlotCommand::plclpt:
        case PlotCommand::plrgbp:
            x.i = r.i;
            break;
        default:
            break;
        }
        switch (static_cast<PlotCommand>(r.code)) {
        case PlotCommand::plot:
            x.f = {r.f[0], r.f[1]};
            break;
        case PlotCommand::pladdp:
            x.f = {r.f[0], r.f[1]};
            break;
        case PlotCommand::plrgbp:
            x.f = {r.f[0], r.f[1], r.f[2]};
            break;
        case PlotCommand::symbol:
        case PlotCommand::mdsymb:
        case PlotCommand::rtsymb: {
            x.f = {r.f[0], r.f[1], r.f[2], r.f[3]};
            for (char16_t u : r.Text())
                x.text += static_cast<char>(u);
            break;
        }
        case PlotCommand::pl_SetWidth:
            x.f = {r.f[0]};
            break;
        default:
            break;
        }
        out.push_back(x);
    }
    return out;
}

constexpr int kPlot = 3, kNewpen = 4, kSymbol = 5, kPlfont = 12, kPladdp = 13, kPlclpt = 14,
              kPlrgbp = 15;

void expectRecords(const std::vector<Rec>& got, const std::vector<Rec>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "record " << k);
        EXPECT_EQ(got[k].code, expected[k].code);
        EXPECT_EQ(got[k].i, expected[k].i);
        ASSERT_EQ(got[k].f.size(), expected[k].f.size());
        for (size_t j = 0; j < got[k].f.size(); ++j)
            EXPECT_NEAR(got[k].f[j], expected[k].f[j], 1e-9);
    }
}

} // namespace

TEST(Contour, SquareMeshPreparationAndOutline) {
    auto c = square();
    // A clockwise triangle is turned round.
    c->SetTriangleData(2, 2, 4, 3, 1);
    c->SetCellAttribute();
    const RContourTriangle& t2 = c->triangles[2];
    EXPECT_EQ(t2.vertex[0], 2);
    EXPECT_EQ(t2.vertex[1], 3);
    EXPECT_EQ(t2.vertex[2], 4);
    // Neighbours across the diagonals; the sides have none.
    EXPECT_EQ(c->triangles[0].neighbor[0], 1);
    EXPECT_EQ(c->triangles[0].neighbor[1], 3);
    EXPECT_EQ(c->triangles[0].neighbor[2], -1);
    EXPECT_EQ(c->triangles[1].neighbor[1], 0);
    EXPECT_EQ(c->triangles[3].neighbor[0], 0);
    EXPECT_DOUBLE_EQ(c->maxEdge, 2.0);
    c->GetOutline(1);
    ASSERT_EQ(c->strokes.size(), 1u);
    EXPECT_EQ(strokePoints(c->strokes[0]), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(c->strokes[0].points[1].triangle, 1);
    EXPECT_DOUBLE_EQ(c->strokes[0].area, 4.0);
    EXPECT_EQ(c->strokes[0].group, 0);
    EXPECT_TRUE(c->IsInsideOutline(1, 1, 0));
    EXPECT_FALSE(c->IsInsideOutline(3, 1, 0));
    // A key without triangles has no outline.
    c->GetOutline(7);
    EXPECT_TRUE(c->strokes.empty());
}

TEST(Contour, SquareTracesByHand) {
    auto c = square();
    c->SetCellAttribute();
    c->GetOutline(1);
    // Band mode at 0.5: the part x > 0.5, counter-clockwise, along the
    // outline from (0.5, 0) over (2, 0) and (2, 2) to (0.5, 2), then down the
    // contour through the three triangles it crosses.
    c->TraceContour(1, 0.5, false);
    ASSERT_EQ(c->regions.size(), 1u);
    expectPolygon(c->regions[0],
                  {{0.5, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0.5, 2, 0}, {0.5, 1.5, 0}, {0.5, 0.5, 0}});
    EXPECT_NEAR(c->regions[0].area, 3.0, 1e-12);
    EXPECT_EQ(c->strokes[0].touched, 1);
    // Line mode: the outline points are left out; the jump is marked on the
    // leaving point.
    c->TraceContour(1, 0.5, true);
    ASSERT_EQ(c->regions.size(), 1u);
    expectPolygon(c->regions[0], {{0.5, 0, 1}, {0.5, 2, 0}, {0.5, 1.5, 0}, {0.5, 0.5, 0}});
    // A level through the centre point (value 1 = level counts as below): the
    // contour passes through it twice, at t = 0 on both edges rising from it.
    c->TraceContour(1, 1.0, false);
    ASSERT_EQ(c->regions.size(), 1u);
    expectPolygon(c->regions[0],
                  {{1, 0, 1}, {2, 0, 1}, {2, 2, 1}, {1, 2, 0}, {1, 1, 0}, {1, 1, 0}});
    EXPECT_NEAR(c->regions[0].area, 2.0, 1e-12);
    // Below every value: no crossing; with the outline built afresh its
    // untouched stroke is taken whole.
    c->GetOutline(1);
    c->TraceContour(1, -1.0, false);
    ASSERT_EQ(c->regions.size(), 1u);
    expectPolygon(c->regions[0], {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    EXPECT_DOUBLE_EQ(c->regions[0].area, 4.0);
    // Above every value: nothing.
    c->TraceContour(1, 2.0, false);
    EXPECT_TRUE(c->regions.empty());
    // A triangle whose three values equal the level has no crossing.
    for (int i = 0; i < 5; ++i)
        c->SetScalarData(i, 3.0);
    c->GetOutline(1);
    c->TraceContour(1, 3.0, false);
    EXPECT_TRUE(c->regions.empty());
}

TEST(Contour, SquareDisplayListByHand) {
    auto c = square();
    c->AddContourLevel(0.5);
    RQuillPage page(1, 297, 210, "mm", nullptr, nullptr);
    // Rectangle 100 x 50 for a 2 x 2 box: fitted by height, scale 25,
    // centred horizontally: page x = 35 + 25 x, y = 10 + 25 y.
    c->DrawContour(&page, 10, 10, 110, 60, 1, 2, 0, false, 1, 0, false, 0, 0, 0);
    EXPECT_EQ(c->fitByWidth, 0);
    EXPECT_DOUBLE_EQ(c->scale, 25);
    EXPECT_DOUBLE_EQ(c->offsetX, 35);
    EXPECT_DOUBLE_EQ(c->offsetY, 10);
    auto X = [](double x) { return 35 + 25 * x; };
    auto Y = [](double y) { return 10 + 25 * y; };
    auto add = [&](double x, double y) { return Rec{kPladdp, {X(x), Y(y)}}; };
    auto plot = [&](double x, double y, int pen) { return Rec{kPlot, {X(x), Y(y)}, pen}; };
    const std::vector<Rec> expected = {
        // Base fill: the whole outline in colour 0 (blue).
        add(2, 0),
        add(2, 2),
        add(0, 2),
        add(0, 0),
        {kPlclpt, {}, 0},
        {kPlrgbp, {0, 0, 1}, 0},
        {kNewpen, {}, 3},
        // Level 0.5, the top band: colour 1/1 (red), then its lines.
        add(0.5, 0),
        add(2, 0),
        add(2, 2),
        add(0.5, 2),
        add(0.5, 1.5),
        add(0.5, 0.5),
        {kPlclpt, {}, 0},
        {kPlrgbp, {1, 0, 0}, 0},
        plot(0.5, 0, 3),
        plot(2, 0, 3),
        plot(2, 2, 3),
        plot(0.5, 2, 3),
        plot(0.5, 1.5, 2),
        plot(0.5, 0.5, 2),
        plot(0.5, 0, 2),
        {kNewpen, {}, 1},
        // The outline.
        plot(2, 0, 3),
        plot(2, 2, 2),
        plot(0, 2, 2),
        plot(0, 0, 2),
        plot(2, 0, 2),
    };
    expectRecords(decode(page), expected);
}

TEST(Contour, RingOutlineTracesAndFill) {
    auto c = ring();
    c->SetCellAttribute();
    c->GetOutline(1);
    ASSERT_EQ(c->strokes.size(), 2u);
    EXPECT_EQ(strokePoints(c->strokes[0]), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_DOUBLE_EQ(c->strokes[0].area, 9.0);
    // The hole runs clockwise with the ring on its left.
    EXPECT_EQ(strokePoints(c->strokes[1]), (std::vector<int>{4, 7, 6, 5}));
    EXPECT_DOUBLE_EQ(c->strokes[1].area, -1.0);
    EXPECT_EQ(c->strokes[1].group, c->strokes[0].group);

    // At 0.5 the contour is a closed loop round the hole, counter-clockwise
    // (the part above lies inside it), through the eight edge midpoints; the
    // hole's stroke, untouched and above, is its own clockwise region.
    c->TraceContour(1, 0.5, false);
    ASSERT_EQ(c->regions.size(), 2u);
    expectPolygon(c->regions[0], {{2.5, 0.5, 0},
                                  {2.5, 1, 0},
                                  {2.5, 2.5, 0},
                                  {2, 2.5, 0},
                                  {0.5, 2.5, 0},
                                  {0.5, 2, 0},
                                  {0.5, 0.5, 0},
                                  {1, 0.5, 0}});
    EXPECT_NEAR(c->regions[0].area, 4.0, 1e-12);
    expectPolygon(c->regions[1], {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
    EXPECT_DOUBLE_EQ(c->regions[1].area, -1.0);
    EXPECT_EQ(c->strokes[0].touched, 0);
    // Line mode: the loop only.
    c->TraceContour(1, 0.5, true);
    ASSERT_EQ(c->regions.size(), 1u);
    EXPECT_EQ(c->regions[0].points.size(), 8u);

    // The display list: base fill of both strokes (the hole clockwise inside
    // the outer loop stays empty by the nonzero rule), the band with the hole,
    // the lines of both, then both outline strokes.
    c = ring();
    c->AddContourLevel(0.5);
    RQuillPage page(1, 100, 100, "mm", nullptr, nullptr);
    c->DrawContour(&page, 0, 0, 30, 30, 1, -2, 0, false, 1, 0, false, 0, 0, 0);
    std::vector<int> codes;
    for (const Rec& r : decode(page))
        codes.push_back(r.code);
    std::vector<int> expected;
    auto addN = [&](int n) { expected.insert(expected.end(), static_cast<size_t>(n), kPladdp); };
    addN(4), expected.push_back(kPlclpt), addN(4), expected.push_back(kPlclpt);
    expected.push_back(kPlrgbp);
    expected.push_back(kNewpen);
    addN(8), expected.push_back(kPlclpt), addN(4), expected.push_back(kPlclpt);
    expected.push_back(kPlrgbp);
    // paintMode -2: bands only, no contour lines.
    expected.push_back(kNewpen);
    expected.insert(expected.end(), 10, kPlot);
    EXPECT_EQ(codes, expected);
}

// The pairing by sorted directed edges gives what the scan over later
// triangles gives, on a mesh with a clockwise triangle and a non-manifold edge.
TEST(Contour, NeighbourPairingEqualsTheScan) {
    const int n = 9;
    RContour c(6, n, 0);
    const double xy[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
    for (int i = 0; i < 6; ++i)
        c.SetPointLocation(i, xy[i][0], xy[i][1]);
    const int t[n][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}, {2, 1, 5},
                         {0, 2, 1}, {3, 2, 0}, {1, 2, 0}, {4, 5, 1}};
    for (int i = 0; i < n; ++i)
        c.SetTriangleData(i, t[i][0], t[i][1], t[i][2], 1);
    c.SetCellAttribute();
    // The literal scan on the same (already oriented) triangles.
    std::vector<std::array<int, 3>> v(n), nb(n, {-1, -1, -1});
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            v[i][k] = c.triangles[i].vertex[k];
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < 3; ++k) {
            if (nb[j][k] != -1) continue;
            const int a = v[j][(k + 1) % 3], b = v[j][(k + 2) % 3];
            for (int l = j + 1; l < n; ++l) {
                int slot = -1;
                for (int m = 0; m < 3 && slot < 0; ++m)
                    if (v[l][(m + 1) % 3] == b && v[l][(m + 2) % 3] == a) slot = m;
                if (slot < 0) continue;
                nb[j][k] = l;
                nb[l][slot] = j;
                break;
            }
        }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.triangles[i].neighbor[k], nb[i][k]) << i << " " << k;
}

TEST(Contour, LevelsAutomaticAndGiven) {
    RContour c(3, 1, 0);
    c.AddContourLevel(3);
    c.AddContourLevel(1);
    c.AddContourLevel(2);
    c.AddContourLevel(1);
    EXPECT_EQ(c.levels, (std::vector<double>{1, 2, 3}));
    c.ClearContourLevel();
    EXPECT_TRUE(c.levels.empty());

    auto s = square();
    for (int i = 0; i < 5; ++i)
        s->SetScalarData(i, i == 1 ? 1.0 : 0.0);
    RQuillPage page(1, 100, 100, "mm", nullptr, nullptr);
    s->DrawContour(&page, 0, 0, 50, 50, 1, 0, 1, false, 1, 0, false, 0, 0, 0);
    ASSERT_EQ(s->levels.size(), 19u);
    EXPECT_NEAR(s->levels.front(), 0.05, 1e-12);
    EXPECT_NEAR(s->levels.back(), 0.95, 1e-12);
    for (int i = 0; i < 5; ++i)
        s->SetScalarData(i, 0.0013 + 0.0074 * (i % 2));
    s->DrawContour(&page, 0, 0, 50, 50, 1, 0, 1, false, 1, 0, false, 0, 0, 0);
    ASSERT_EQ(s->levels.size(), 37u);
    EXPECT_NEAR(s->levels.front(), 0.0014, 1e-15);
    EXPECT_NEAR(s->levels.back(), 0.0086, 1e-15);
    // A key without triangles: levels from 0 .. 0, widened to -1 .. 1.
    s->DrawContour(&page, 0, 0, 50, 50, 5, 0, 1, false, 1, 0, false, 0, 0, 0);
    ASSERT_EQ(s->levels.size(), 19u);
    EXPECT_NEAR(s->levels.front(), -0.9, 1e-12);
    EXPECT_TRUE(s->regions.empty());
}

TEST(Contour, NoOutlineLegendMeshAndOrder) {
    // noOutline: no fill whatever the paint mode, lines still drawn, no outline.
    auto c = square();
    c->AddContourLevel(0.5);
    RQuillPage a(1, 100, 100, "mm", nullptr, nullptr);
    c->DrawContour(&a, 10, 10, 110, 60, 1, 2, 0, false, 1, 0, true, 0, 0, 0);
    std::vector<int> codes;
    for (const Rec& r : decode(a))
        codes.push_back(r.code);
    // pen 3; the line polygon (jump marked): move, move, draw, draw, back; pen 1.
    EXPECT_EQ(codes, (std::vector<int>{kNewpen, kPlot, kPlot, kPlot, kPlot, kPlot, kNewpen}));
    // With a legend: its lines, numbers and frame, and no unfilled band path.
    c = square();
    c->AddContourLevel(0.5);
    RQuillPage a2(1, 100, 100, "mm", nullptr, nullptr);
    c->DrawContour(&a2, 10, 10, 110, 60, 1, 2, 0, false, 1, 0, true, -1, 0, 0);
    int paths = 0, lines = 0;
    for (const Rec& r : decode(a2)) {
        paths += r.code == kPladdp;
        lines += r.code == kPlot;
    }
    EXPECT_EQ(paths, 0);
    EXPECT_EQ(lines, 5 + 2 + 2 + 4);

    // legend > 0 without levels draws the mesh with pen 3, then the outline.
    c = square();
    RQuillPage b(1, 100, 100, "mm", nullptr, nullptr);
    c->DrawContour(&b, 10, 10, 110, 60, 1, 2, 0, false, 1, 0, false, 1, 0, 0);
    const std::vector<Rec> rb = decode(b);
    ASSERT_EQ(rb.size(), 2u + 1 + 24 + 1 + 5);
    EXPECT_EQ(rb[2].code, kNewpen);
    EXPECT_EQ(rb[2].i, 3);
    EXPECT_EQ(rb[27].i, 1);
    // legend < 0 never draws the mesh.
    RQuillPage b2(1, 100, 100, "mm", nullptr, nullptr);
    c->DrawContour(&b2, 10, 10, 110, 60, 1, 2, 0, false, 1, 0, false, -1, 0, 0);
    EXPECT_EQ(decode(b2).size(), 2u + 5);

    // Legend of two levels in colour: bands 0, 1/2, 1 with their lines and
    // numbers, right of the plot (plot right edge x = 85, W = 0.05 * 50).
    c = square();
    c->AddContourLevel(0.5);
    c->AddContourLevel(1.5);
    RQuillPage d(1, 100, 100, "mm", nullptr, nullptr);
    c->DrawContour(&d, 10, 10, 110, 60, 1, 2, 0, false, 1, 0, false, -1, 0, 0);
    const std::vector<Rec> rd = decode(d);
    size_t first = 0;
    while (first < rd.size() && rd[first].code != kPlfont)
        ++first;
    ASSERT_LT(first, rd.size());
    EXPECT_EQ(rd[first].i, 3);
    const double W = 2.5, L = 85 + W, R = L + W, b3 = 50.0 / 3;
    const std::vector<Rec> legend = {
        {kPlfont, {}, 3},
        {kPladdp, {R, 10}},
        {kPladdp, {R, 10 + b3}},
        {kPladdp, {L, 10 + b3}},
        {kPladdp, {L, 10}},
        {kPlclpt, {}, 0},
        {kPlrgbp, {0, 0, 1}, 0},
        {kPlot, {L, 10}, 3},
        {kPlot, {R, 10}, 2},
        {kPladdp, {R, 10 + b3}},
        {kPladdp, {R, 10 + 2 * b3}},
        {kPladdp, {L, 10 + 2 * b3}},
        {kPladdp, {L, 10 + b3}},
        {kPlclpt, {}, 0},
        {kPlrgbp, {0, 1, 0}, 0},
        {kPlot, {L, 10 + b3}, 3},
        {kPlot, {R, 10 + b3}, 2},
        {kSymbol, {R + 0.5, 10 + b3 - 0.625, 1.25, 0}, 3},
        {kPladdp, {R, 10 + 2 * b3}},
        {kPladdp, {R, 60}},
        {kPladdp, {L, 60}},
        {kPladdp, {L, 10 + 2 * b3}},
        {kPlclpt, {}, 0},
        {kPlrgbp, {1, 0, 0}, 0},
        {kPlot, {L, 10 + 2 * b3}, 3},
        {kPlot, {R, 10 + 2 * b3}, 2},
        {kSymbol, {R + 0.5, 10 + 2 * b3 - 0.625, 1.25, 0}, 3},
        {kPlot, {L, 10}, 3},
        {kPlot, {L, 60}, 2},
        {kPlot, {R, 60}, 2},
        {kPlot, {R, 10}, 2},
        {kPlfont, {}, 1},
    };
    ASSERT_EQ(rd.size() - first, legend.size());
    expectRecords(std::vector<Rec>(rd.begin() + static_cast<long>(first), rd.end()), legend);
    EXPECT_EQ(rd[first + 17].text, "0.5");
    EXPECT_EQ(rd[first + 26].text, "1.5");
}

TEST(Contour, ArrowsScaleToTheLongestEdge) {
    RContour c(5, 4, 2);
    const double xy[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}};
    for (int i = 0; i < 5; ++i)
        c.SetPointLocation(i, xy[i][0], xy[i][1]);
    c.SetTriangleData(0, 0, 1, 4, 1);
    c.SetTriangleData(1, 1, 2, 4, 1);
    c.SetTriangleData(2, 2, 3, 4, 1);
    c.SetTriangleData(3, 3, 0, 4, 1);
    c.SetVectorData(0, 3, 4); // magnitude 5, the fastest
    c.SetPointLoactionVF(0, 1, 1);
    c.SetVectorData(1, 0, 0);
    c.SetPointLoactionVF(1, 0, 0);
    RQuillPage page(1, 100, 100, "mm", nullptr, nullptr);
    c.DrawContour(&page, 10, 10, 110, 60, 1, 0, 0, true, 0.5, 0, false, 0, 0, 0);
    // Longest edge 2 (world) = 50 mm; the fastest arrow is 0.5 of it: 25 mm.
    EXPECT_DOUBLE_EQ(c.arrowFactor, 2 * 25.0 / 5 * 0.5);
    const std::vector<Rec> r = decode(page);
    // ... pen 4, arrow 0 (5 plots), arrow 1 of zero length, pen 1.
    ASSERT_GE(r.size(), 12u);
    const size_t p4 = r.size() - 12;
    EXPECT_EQ(r[p4].code, kNewpen);
    EXPECT_EQ(r[p4].i, 4);
    const double bx = 35 + 25, by = 10 + 25, dx = 3 * 5.0, dy = 4 * 5.0;
    EXPECT_NEAR(r[p4 + 1].f[0], bx, 1e-12);
    EXPECT_NEAR(r[p4 + 2].f[0], bx + dx, 1e-12);
    EXPECT_NEAR(r[p4 + 2].f[1], by + dy, 1e-12);
    EXPECT_NEAR(r[p4 + 3].f[0], bx + 0.8 * dx - 0.1 * dy, 1e-12);
    EXPECT_NEAR(r[p4 + 3].f[1], by + 0.8 * dy + 0.1 * dx, 1e-12);
    EXPECT_NEAR(r[p4 + 5].f[0], bx + 0.8 * dx + 0.1 * dy, 1e-12);
    EXPECT_EQ(r.back().i, 1);
    // All arrows of magnitude 0: factor 1.
    c.SetVectorData(0, 0, 0);
    c.DrawVector(&page, 0.5, 0);
    EXPECT_EQ(c.arrowFactor, 1.0);
}

TEST(Contour, FitCentresTheOtherAxis) {
    RContour c(2, 0, 0);
    c.SetPointLocation(0, 0, 0);
    c.SetPointLocation(1, 4, 1);
    c.x0 = 0, c.y0 = 0, c.x1 = 100, c.y1 = 100;
    c.CalcScaleData(0);
    EXPECT_EQ(c.fitByWidth, 1);
    EXPECT_DOUBLE_EQ(c.scale, 25);
    EXPECT_DOUBLE_EQ(c.offsetY, (100 - 25) / 2.0);
    c.SetPointLocation(1, 1, 4);
    c.CalcScaleData(0);
    EXPECT_EQ(c.fitByWidth, 0);
    EXPECT_DOUBLE_EQ(c.offsetX, (100 - 25) / 2.0);
    // Triangles without grid points are none; drawing them records the frame
    // of an empty plot and nothing breaks.
    RContour empty(0, 3, 1);
    EXPECT_EQ(empty.triangleCount, 0);
    RQuillPage page(1, 100, 100, "mm", nullptr, nullptr);
    empty.DrawContour(&page, 0, 0, 50, 50, 1, 2, 1, true, 1, 0, false, 1, 1, 0);
    EXPECT_EQ(empty.levels.size(), 19u);
    // No extent at all: a finite transform all the same.
    c.SetPointLocation(1, 0, 0);
    c.CalcScaleData(0);
    EXPECT_TRUE(std::isfinite(c.scale) && std::isfinite(c.offsetX) && std::isfinite(c.offsetY));
}

TEST(Contour, CellValuesToPointsAndNonFiniteValues) {
    RContour c(4, 2, 0);
    const double xy[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        c.SetPointLocation(i, xy[i][0], xy[i][1]);
    c.SetTriangleDataEx(0, 0, 1, 2, 1, 3.0);
    c.SetTriangleDataEx(1, 0, 2, 3, 1, 6.0);
    c.ElementValueToGridValue();
    EXPECT_DOUBLE_EQ(c.values[0], 4.5); // two cells of area 1
    EXPECT_DOUBLE_EQ(c.values[1], 3.0);
    EXPECT_DOUBLE_EQ(c.values[3], 6.0);
    EXPECT_DOUBLE_EQ(c.points[2].area, 2.0);
    // A value that is not a number counts as below every level; everything
    // recorded stays finite.
    c.SetScalarData(2, std::nan(""));
    c.AddContourLevel(5);
    RQuillPage page(1, 100, 100, "mm", nullptr, nullptr);
    c.DrawContour(&page, 0, 0, 50, 50, 1, 2, 0, false, 1, 0, false, 1, 1, 0);
    for (const Rec& r : decode(page))
        for (double v : r.f)
            EXPECT_TRUE(std::isfinite(v));
}
