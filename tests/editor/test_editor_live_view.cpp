// The live velocity view: the picture of a synthetic solver state (scale,
// heads, colours, time text), the view never waiting for a solver that holds
// the lock, and a real run drawn while its solver thread advances.
#include "solver/Vela.h"

#include "document/DocumentIO.h"
#include "app/ui/TarvoMain.h"
#include "editor/VelocityPicture.h"
#include "editor/ui/DomainEditor.h"
#include "solver/RunThreads.h"
#include "tests/app/run_support.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"

#include <QImage>
#include <QStackedWidget>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <set>
#include <thread>

using namespace edtest;

namespace {

// Two cells over the unit square: cell 0 (0,0),(1,0),(1,1) and cell 1
// (0,0),(1,1),(0,1), sharing the diagonal (face 2). Edge k lies opposite
// corner k.
std::unique_ptr<RVela> twoCells(RTriangleMesh& mesh) {
    auto v = std::make_unique<RVela>(&mesh, 0, nullptr, 0, nullptr);
    v->nCell = 2;
    v->nFace = 5;
    v->nodeXY = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    v->cell.resize(2);
    v->face.resize(5);
    const double r = 1 / std::sqrt(2.0);
    RVelaCell& a = v->cell[0];
    a.node[0] = 0, a.node[1] = 1, a.node[2] = 2;
    a.x = 2.0 / 3, a.y = 1.0 / 3, a.area = 0.5;
    const double na[3][2] = {{1, 0}, {-r, r}, {0, -1}};
    const int fa[3] = {1, 2, 0};
    const int nba[3] = {-1, 1, -1};
    RVelaCell& b = v->cell[1];
    b.node[0] = 0, b.node[1] = 2, b.node[2] = 3;
    b.x = 1.0 / 3, b.y = 2.0 / 3, b.area = 0.5;
    const double nb[3][2] = {{0, 1}, {-1, 0}, {r, -r}};
    const int fb[3] = {3, 4, 2};
    const int nbb[3] = {-1, -1, 0};
    for (int k = 0; k < 3; ++k) {
        a.normal[k][0] = na[k][0], a.normal[k][1] = na[k][1];
        a.face[k] = fa[k], a.neighbor[k] = nba[k];
        b.normal[k][0] = nb[k][0], b.normal[k][1] = nb[k][1];
        b.face[k] = fb[k], b.neighbor[k] = nbb[k];
    }
    const int fn[5][2] = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}};
    for (int f = 0; f < 5; ++f) {
        v->face[f].node[0] = fn[f][0];
        v->face[f].node[1] = fn[f][1];
        v->face[f].length = f == 2 ? std::sqrt(2.0) : 1.0;
    }
    v->flowSolved = true;
    v->time = 1.25;
    return v;
}

double arrowLength(const editor::RVelocityArrow& a) {
    return std::hypot(a.qx - a.px, a.qy - a.py);
}

TEST(LiveView, LongestArrowIsThirteenTenthsOfTheLongestFace) {
    RTriangleMesh mesh(10);
    auto v = twoCells(mesh);
    v->cell[0].prev.u = 4, v->cell[0].prev.v = 0;
    v->cell[1].prev.u = 0, v->cell[1].prev.v = 1;
    editor::RVelocityPicture pic;
    std::vector<std::array<double, 2>> buf;
    editor::VelocityPicture(*v, pic, buf);
    EXPECT_FALSE(pic.heatFlux);
    ASSERT_EQ(pic.edges.size(), 5u);
    ASSERT_EQ(pic.arrows.size(), 2u);
    EXPECT_DOUBLE_EQ(pic.longestFace, std::sqrt(2.0));
    EXPECT_NEAR(arrowLength(pic.arrows[0]), 1.3 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(arrowLength(pic.arrows[1]), 1.3 * std::sqrt(2.0) / 4, 1e-12);
    // Head corners at 70 % of the length, 15 % to either side: the arrow
    // points along +x from (2/3, 1/3).
    const editor::RVelocityArrow& h = pic.arrows[0];
    const double o = arrowLength(h);
    EXPECT_TRUE(h.head);
    EXPECT_NEAR(h.ax, 2.0 / 3 + 0.7 * o, 1e-12);
    EXPECT_NEAR(h.ay, 1.0 / 3 + 0.15 * o, 1e-12);
    EXPECT_NEAR(h.bx, 2.0 / 3 + 0.7 * o, 1e-12);
    EXPECT_NEAR(h.by, 1.0 / 3 - 0.15 * o, 1e-12);
    EXPECT_EQ(pic.timeText, "time=  1.2500000E+00");

    // A degenerate cell's inf/NaN takes no part in the scale.
    v->cell[1].prev.u = std::numeric_limits<double>::infinity();
    v->cell[1].prev.v = std::nan("");
    editor::VelocityPicture(*v, pic, buf);
    EXPECT_NEAR(arrowLength(pic.arrows[0]), 1.3 * std::sqrt(2.0), 1e-12);
    EXPECT_FALSE(pic.arrows[1].head);
    EXPECT_EQ(arrowLength(pic.arrows[1]), 0);

    // All zero: no heads, edges and time still there.
    v->cell[0].prev.u = 0;
    v->cell[1].prev.u = v->cell[1].prev.v = 0;
    editor::VelocityPicture(*v, pic, buf);
    EXPECT_FALSE(pic.arrows[0].head);
    EXPECT_EQ(pic.edges.size(), 5u);
    EXPECT_FALSE(pic.timeText.empty());
}

TEST(LiveView, HeatFluxWhenNoFlowIsSolved) {
    RTriangleMesh mesh(10);
    auto v = twoCells(mesh);
    v->flowSolved = false;
    v->cell[0].prev.T = 1, v->cell[1].prev.T = 0;
    v->cell[0].prev.lambda = v->cell[1].prev.lambda = 1;
    std::vector<std::array<double, 2>> w;
    editor::VelocityVectors(*v, true, w);
    // Across the diagonal: d = sqrt(2)/3, q = 1 * (0 - 1) / d, F = -q n;
    // the heat flows from the hot cell to the cold one, the same flux in both.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0][0], -1.5, 1e-12);
    EXPECT_NEAR(w[0][1], 1.5, 1e-12);
    EXPECT_NEAR(w[1][0], -1.5, 1e-12);
    EXPECT_NEAR(w[1][1], 1.5, 1e-12);
    // Harmonic face conductivity: lambda 1 and 3, equal areas -> 1.5.
    v->cell[1].prev.lambda = 3;
    editor::VelocityVectors(*v, true, w);
    EXPECT_NEAR(w[0][1], 1.5 * 1.5, 1e-12);
    editor::RVelocityPicture pic;
    editor::VelocityPicture(*v, pic, w);
    EXPECT_TRUE(pic.heatFlux);
    EXPECT_NEAR(arrowLength(pic.arrows[0]), 1.3 * std::sqrt(2.0), 1e-12);
}

// The run card over a synthetic solver, in a 500 x 400 canvas fitted to
// the unit square.
struct LiveWindow {
    TTarvoMain w{nullptr, {}};
    RTriangleMesh solverMesh{10};
    LiveWindow() {
        resizeCanvas(w, 500, 400);
        // Wide enough that the longest arrow stays on the canvas.
        square(*w.doc.mesh, -2, -2, 5);
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        w.run.solver = twoCells(solverMesh);
        w.CardPanel1->setCurrentIndex(1);
    }
    ~LiveWindow() {
        w.CardPanel1->setCurrentIndex(0);
        w.run.solver.reset();
    }
    // What the solver thread does at a step boundary: the solver's previous
    // level becomes the view's picture.
    void publish() {
        RVelocityFrame frame;
        TakeVelocityFrame(*w.run.solver, frame);
        w.run.velocityView.Publish(frame);
    }
    QImage grab() { return w.PaintBox1->grab().toImage(); }
    bool near(const QImage& img, double x, double y, QColor c) const {
        const int px = w.coord->calcPX(x), py = w.coord->calcPY(y);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (img.pixelColor(px + dx, py + dy) == c) return true;
        return false;
    }
};

TEST(LiveView, GrabShowsEdgesArrowsAndTime) {
    LiveWindow lw;
    RVela& v = *lw.w.run.solver;
    v.cell[0].prev.u = 1;
    v.cell[1].prev.v = 0.25;
    lw.publish();
    QImage img = lw.grab();
    const QColor sky(166, 202, 240), blue(0, 0, 255), red(255, 0, 0);
    // Edge (1,0)-(1,1) is not crossed by an arrow.
    EXPECT_EQ(img.pixelColor(lw.w.coord->calcPX(1), lw.w.coord->calcPY(0.8)), sky);
    // Cell 0's arrow runs along +x from its centroid: 1.3 sqrt(2) long.
    const int row = lw.w.coord->calcPY(1.0 / 3);
    EXPECT_EQ(img.pixelColor(lw.w.coord->calcPX(2.0 / 3 + 0.2), row), blue);
    EXPECT_EQ(img.pixelColor(lw.w.coord->calcPX(2.0 / 3 + 1.3 * std::sqrt(2.0) - 0.02), row), blue);
    EXPECT_NE(img.pixelColor(lw.w.coord->calcPX(2.0 / 3 + 1.3 * std::sqrt(2.0) + 0.05), row), blue);
    // The time in the top-left corner.
    int dark = 0;
    for (int x = 10; x < 160; ++x)
        for (int y = 10; y < 26; ++y)
            if (img.pixelColor(x, y).lightness() < 100) ++dark;
    EXPECT_GT(dark, 20);
    int darkElsewhere = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (img.pixelColor(x, y).lightness() < 100) ++darkElsewhere;
    EXPECT_EQ(darkElsewhere, 0);

    // No flow: red heat-flux arrows, no blue ones.
    v.flowSolved = false;
    v.cell[0].prev.T = 1;
    v.cell[0].prev.lambda = v.cell[1].prev.lambda = 1;
    lw.publish();
    img = lw.grab();
    const double s = 1.3 * std::sqrt(2.0) / (1.5 * std::sqrt(2.0));
    EXPECT_TRUE(lw.near(img, 2.0 / 3 - 0.3 * s * 1.5, 1.0 / 3 + 0.3 * s * 1.5, red));
    int blues = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixelColor(x, y) == blue) ++blues;
    EXPECT_EQ(blues, 0);
}

// The solver holds its lock for whole iterations; the view never takes it.
// A step's picture, left at the step boundary, is shown at once, lock or no.
TEST(LiveView, ShowsEachStepsPictureWhileTheSolverHoldsItsLock) {
    LiveWindow lw;
    RVela& v = *lw.w.run.solver;
    v.cell[0].prev.u = 1;
    lw.publish();
    const QColor blue(0, 0, 255);
    const int row = lw.w.coord->calcPY(1.0 / 3);
    const int col = lw.w.coord->calcPX(2.0 / 3 + 0.3);
    lw.w.show();
    QTest::qWait(50);
    QImage img = lw.grab();
    EXPECT_EQ(img.pixelColor(col, row), blue);

    std::atomic<int> stage{0};
    std::thread solver([&] {
        std::lock_guard<std::mutex> lock(lw.w.velocityLock);
        // An iteration changes the current level: nothing the view draws.
        v.cell[0].cur.u = 5;
        stage = 1;
        while (stage != 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The next step boundary: the arrow turns upwards.
        v.cell[0].prev.u = 0;
        v.cell[0].prev.v = 1;
        v.time = 2.5;
        lw.publish();
        stage = 3;
        while (stage != 4)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (stage != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    img = lw.grab(); // would deadlock with a blocking lock
    EXPECT_EQ(img.pixelColor(col, row), blue);
    EXPECT_EQ(lw.w.drawingVelocity.load(), 0);
    stage = 2;
    while (stage != 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    img = lw.grab(); // the lock is still held
    EXPECT_NE(img.pixelColor(col, row), blue);
    EXPECT_TRUE(lw.near(img, 2.0 / 3, 1.0 / 3 + 0.5, blue));
    EXPECT_EQ(editorOf(lw.w).VelocityPictureShown().timeText, "time=  2.5000000E+00");
    stage = 4;
    solver.join();
}

// A meshed cavity whose run lasts far longer than a test: the test stops it.
void saveLongCavityRun(const TempFolder& folder, const char* name) {
    RDocument doc;
    runexamples::cavity(doc, 4);
    runtest::generateMesh(doc);
    doc.delt = 0.01;
    doc.tend = 100.0;
    ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", name, 1010101), 0);
}

// A real run: the cavity's solver thread advances while the UI thread paints
// the live view as fast as it can. Built with ThreadSanitizer this shows any
// unguarded access between the view and the solver.
TEST(LiveView, PaintsWhileTheSolverRuns) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(saveLongCavityRun(folder, "Live.TVL"));
    platform::setDispatcher(&runtest::testDispatcher());
    AnswerAll prompt;
    prompt.answers["Save result ?"] = platform::resNo;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Live.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        resizeCanvas(w, 300, 300);
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        w.Execute1Click();
        ASSERT_TRUE(w.run.InProgress());
        ASSERT_TRUE(w.RunShown());
        int pictures = 0, withTime = 0;
        double lastTime = -1;
        bool timesInOrder = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until && w.run.InProgress()) {
            const QImage img = w.PaintBox1->grab().toImage();
            ++pictures;
            int dark = 0;
            for (int x = 10; x < 120; ++x)
                for (int y = 10; y < 24; ++y)
                    if (img.pixelColor(x, y).lightness() < 100) ++dark;
            if (dark > 0) ++withTime;
            {
                // The time the view shows never runs backwards.
                std::lock_guard<std::mutex> lock(w.velocityLock);
                if (w.run.solver->time < lastTime) timesInOrder = false;
                lastTime = w.run.solver->time;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_GT(pictures, 3);
        EXPECT_GT(withTime, 0);
        EXPECT_TRUE(timesInOrder);
        EXPECT_GT(lastTime, 0);
        w.SpeedButton1Click();
        platform::WaitFor([&] { return !w.run.InProgress(); });
        EXPECT_FALSE(w.RunShown());
        EXPECT_EQ(w.drawingVelocity.load(), 0);
        w.doc.modified = false;
    }
    platform::setDispatcher(nullptr);
}

// Delivers the canvas's paint events itself, so that `after` sees the
// window exactly as that paint left it.
struct AfterPaint : QObject {
    std::function<void()> after;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        watched->event(e);
        if (after) after();
        return true;
    }
};

int darkInTimeCorner(const QImage& img) {
    int dark = 0;
    for (int x = 10; x < 120; ++x)
        for (int y = 10; y < 24; ++y)
            if (img.pixelColor(x, y).lightness() < 100) ++dark;
    return dark;
}

// Every picture the view paints during a real run is the one of the step
// the solver began last: the monitor, which shows the time level being
// solved, is at most one step ahead of the picture's time.
TEST(LiveView, PictureTrailsTheMonitorByAtMostOneStep) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(saveLongCavityRun(folder, "Trail.TVL"));
    platform::setDispatcher(&runtest::testDispatcher());
    AnswerAll prompt;
    prompt.answers["Save result ?"] = platform::resNo;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Trail.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        resizeCanvas(w, 300, 300);
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        w.show();
        const double delt = w.doc.delt;
        TDomainEditor& editor = editorOf(w);
        int compared = 0;
        double worst = -1e300;
        std::set<uint64_t> pictures;
        AfterPaint sampler;
        sampler.after = [&] {
            const editor::RVelocityPicture& pic = editor.VelocityPictureShown();
            if (!w.RunShown() || pic.serial == 0) return;
            pictures.insert(pic.serial);
            bool ok = false;
            const double monitor = w.MonitorLabels[11]->text().trimmed().toDouble(&ok);
            if (!ok) return;
            ++compared;
            // The label has six digits.
            worst = std::max(worst, monitor - pic.time - 1e-5 * std::abs(monitor));
        };
        w.PaintBox1->installEventFilter(&sampler);
        w.Execute1Click();
        ASSERT_TRUE(w.run.InProgress());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until && w.run.InProgress() &&
               (pictures.size() < 8 || compared < 8))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        w.PaintBox1->removeEventFilter(&sampler);
        w.SpeedButton1Click();
        platform::WaitFor([&] { return !w.run.InProgress(); });
        EXPECT_GE(pictures.size(), 2u);
        EXPECT_GT(compared, 0);
        EXPECT_LE(worst, delt * (1 + 1e-9)) << "the picture trails by " << worst / delt << " steps";
        w.doc.modified = false;
    }
    platform::setDispatcher(nullptr);
}

// A new run starts with an empty picture: until its first step begins the
// canvas shows nothing, not the previous run's last picture.
TEST(LiveView, ANewRunShowsNoPictureOfThePreviousRun) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(saveLongCavityRun(folder, "Again.TVL"));
    platform::setDispatcher(&runtest::testDispatcher());
    AnswerAll prompt;
    prompt.answers["Save result ?"] = platform::resNo;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Again.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        resizeCanvas(w, 300, 300);
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        w.show();
        // A first run of five steps, watched to its end.
        w.doc.tend = 0.05;
        w.Execute1Click();
        ASSERT_TRUE(w.run.InProgress());
        int withTime = 0;
        while (w.run.InProgress()) {
            if (w.RunShown() && darkInTimeCorner(w.PaintBox1->grab().toImage()) > 0) ++withTime;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        platform::WaitFor([&] { return !w.run.InProgress(); });
        ASSERT_GT(withTime, 0);

        // The second run's solver thread waits for the lock before its first
        // step, as it would behind a slow iteration.
        std::atomic<bool> held{false}, release{false};
        std::thread holder([&] {
            std::lock_guard<std::mutex> lock(w.velocityLock);
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w.doc.tend = 100.0;
        w.Execute1Click();
        ASSERT_TRUE(w.run.InProgress());
        ASSERT_TRUE(w.RunShown());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QImage empty = w.PaintBox1->grab().toImage();
        EXPECT_EQ(darkInTimeCorner(empty), 0);
        int marks = 0;
        for (int x = 0; x < empty.width(); ++x)
            for (int y = 0; y < empty.height(); ++y)
                if (empty.pixelColor(x, y) != QColor(Qt::white)) ++marks;
        EXPECT_EQ(marks, 0);
        release = true;
        holder.join();
        // Its own first picture follows.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < until && w.run.InProgress()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            shown = darkInTimeCorner(w.PaintBox1->grab().toImage()) > 0;
        }
        EXPECT_TRUE(shown);
        w.SpeedButton1Click();
        platform::WaitFor([&] { return !w.run.InProgress(); });
        w.doc.modified = false;
    }
    platform::setDispatcher(nullptr);
}

// While a run is shown the canvas takes no edit: the drawing behind the
// live view is the mesh the run works on. Presses, releases and drags in
// every mouse mode leave the drawing, the selection and the mesh alone;
// hovering still shows the coordinates.
TEST(LiveView, CanvasTakesNoEditWhileARunIsShown) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(saveLongCavityRun(folder, "Edit.TVL"));
    platform::setDispatcher(&runtest::testDispatcher());
    AnswerAll prompt;
    prompt.answers["Save result ?"] = platform::resNo;
    int dialogsShown = 0;
    ScriptedDialogs dialogs;
    dialogs.fallback = [&dialogsShown](QDialog&) {
        ++dialogsShown;
        return true;
    };
    {
        TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Edit.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        resizeCanvas(w, 300, 300);
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        // The domain view with the mesh kept: the drawing is what a click hits.
        if (w.ToolButton1->isChecked()) w.ToolButton1->click();
        ASSERT_FALSE(w.ToolButton1->isChecked());
        ASSERT_EQ(w.doc.mesh->state, 2);
        w.doc.mesh->deselect(7);
        RTriangleMesh& m = *w.doc.mesh;
        ASSERT_GE(m.points.size(), 2u);
        const size_t points = m.points.size(), segments = m.segments.size(),
                     outlines = m.outlines.size();
        const int ax = w.coord->calcPX(m.points[0].x), ay = w.coord->calcPY(m.points[0].y);
        const int bx = w.coord->calcPX(m.points[1].x), by = w.coord->calcPY(m.points[1].y);
        double cx = 0, cy = 0;
        for (const RPoint& p : m.points)
            cx += p.x / points, cy += p.y / points;
        const int mx = w.coord->calcPX(cx), my = w.coord->calcPY(cy);

        w.Execute1Click();
        ASSERT_TRUE(w.run.InProgress());
        ASSERT_TRUE(w.RunShown());
        prompt.clear();
        auto anySelected = [&m] {
            for (const RPoint& p : m.points)
                if (p.selected) return true;
            for (const RSegment& s : m.segments)
                if (s.selected) return true;
            for (const ROutline& o : m.outlines)
                if (o.selected) return true;
            return false;
        };
        struct Case {
            const char* what;
            int mode;
            std::function<void()> act;
        };
        const Case cases[] = {
            {"add point", 1, [&] { click(w, mx, my); }},
            {"connect points", 2,
             [&] {
                 click(w, ax, ay);
                 mouse(w, QEvent::MouseMove, (ax + bx) / 2, (ay + by) / 2);
                 click(w, bx, by);
             }},
            {"select a point", 0, [&] { click(w, ax, ay); }},
            {"select by band", 0, [&] { drag(w, 0, 0, 299, 299); }},
            {"select a point with Shift", 0,
             [&] { click(w, bx, by, Qt::LeftButton, Qt::ShiftModifier); }},
        };
        for (const Case& c : cases) {
            w.mouseMode = c.mode;
            c.act();
            EXPECT_EQ(dialogsShown, 0) << c.what;
            EXPECT_TRUE(prompt.texts().empty()) << c.what;
            EXPECT_EQ(w.mouseMode, c.mode) << c.what;
            EXPECT_FALSE(w.dragging) << c.what;
            EXPECT_FALSE(anySelected()) << c.what;
            EXPECT_EQ(m.points.size(), points) << c.what;
            EXPECT_EQ(m.segments.size(), segments) << c.what;
            EXPECT_EQ(m.outlines.size(), outlines) << c.what;
            EXPECT_EQ(m.state, 2) << c.what;
            EXPECT_FALSE(w.doc.modified) << c.what;
            EXPECT_NE(w.StatusBar1.Text(0), "Changed") << c.what;
        }
        ASSERT_TRUE(w.RunShown()) << "the run ended before the clicks were tried";
        // Hovering still reads out the world position.
        w.StatusBar1.SetText(1, "");
        mouse(w, QEvent::MouseMove, mx, my);
        EXPECT_EQ(w.StatusBar1.Text(1), edtest::editorOf(w).CursorText(mx, my));
        EXPECT_FALSE(w.StatusBar1.Text(1).empty());

        w.SpeedButton1Click();
        platform::WaitFor([&] { return !w.run.InProgress(); });
        EXPECT_FALSE(w.RunShown());
        // The mesh the run used is still there: the next run can start.
        EXPECT_EQ(m.state, 2);
        EXPECT_FALSE(w.doc.modified);
        w.mouseMode = 0;
        w.doc.modified = false;
    }
    platform::setDispatcher(nullptr);
}

} // namespace
