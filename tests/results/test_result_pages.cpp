// Result plot pages: definition lines, the stream function, the flow and
// expression pages and the run over the records.
#include "document/DocumentSections.h"
#include "document/PlotAttr.h"
#include "equation/EquationEval.h"
#include "plotpage/DisplayList.h"
#include "plotpage/QuillBook.h"
#include "results/ContourEngine.h"
#include "results/FieldPages.h"
#include "results/PlotSettings.h"
#include "results/ResultHosts.h"
#include "results/SegmentPages.h"
#include "tests/results/field_fixture_support.h"
#include "tests/results/page_title_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

using namespace fieldfixture;

namespace {

// One header is followed by the records in the order given, so a caller that plots several times
// must pass them in ascending time. The header's last argument is 0 unless a caller sets it.
std::string FieldText(const Mesh& m, const std::vector<Record>& records, int uas = 0) {
    std::string text = Header(m, 1, 0, 0, uas);
    for (const auto& r : records) text += RecordText(m, r);
    return text;
}

// The && chain reads field values only once the header and mesh were accepted. The callers pass
// text with a single record. Tests that run over several records call ReadFigData alone and leave
// the reading of records to the run.
bool Load(RResultModel& model, const std::string& text) {
    return model.ReadFigData(std::make_unique<results::RMemoryLines>(text)) == figOK &&
           model.ReadOutData() == outOK;
}

// The sweeps exactly as stated: every taking-part cell in order, every
// sweep, until a sweep assigns nothing. The reference for the queued sweep.
void NaiveStream(const RResultModel& m, int key, std::vector<double>& psi,
                 std::vector<int32_t>& sk) {
    // One mark per grid point, kept across seeds. Each round of the outer loop marks at least its
    // seed, so the search for seeds must come to an end.
    std::vector<char> visited(psi.size(), 0);
    // Evaluated afresh at each use, because sk changes during a sweep: a cell that has just been
    // moved to the other pass drops out of all later sweeps of this one. Regions above 999 and
    // cells with a non-zero S take no part.
    auto part = [&](size_t c) {
        const auto& cell = m.resultCells[c];
        return cell.region <= 999 && cell.S == 0.0 && sk[c] == key;
    };
    // Each round integrates one connected group of cells. The seed is the first node of the first
    // cell taking part whose first node has no value yet, and the function returns when there is
    // no such cell.
    for (;;) {
        size_t seedCell = 0;
        while (seedCell < m.resultCells.size() &&
               (!part(seedCell) || visited[static_cast<size_t>(m.resultCells[seedCell].node[0])]))
            ++seedCell;
        if (seedCell == m.resultCells.size()) return;
        const auto seed = static_cast<size_t>(m.resultCells[seedCell].node[0]);
        // Only the first pass starts from zero. With key 1 the seed keeps the value that the first
        // pass left there, so psi must be handed on unchanged between the two calls.
        if (key == 0) psi[seed] = 0;
        visited[seed] = 1;
        bool assigned = true;
        while (assigned) {
            assigned = false;
            for (size_t c = 0; c < m.resultCells.size(); ++c) {
                if (!part(c)) continue;
                for (int k = 0; k < 3; ++k) {
                    const auto& f = m.resultFaces[static_cast<size_t>(m.resultCells[c].face[k])];
                    const auto a = static_cast<size_t>(f.node[0]), b = static_cast<size_t>(f.node[1]);
                    // A face with no known end gives nothing yet. It is met again in the next
                    // sweep, after other faces may have brought a value to one of its ends.
                    if (!visited[a] && !visited[b]) continue;
                    // K is the known end and N the other one. If both are known, K is a and N is
                    // b, and the lines below then test the face instead of assigning it.
                    const size_t K = visited[a] ? a : b, N = visited[a] ? b : a;
                    // The change of psi along the face from K to N. With gf = 1 and hf = 0, F is
                    // -(yN - yK), so the candidate is psi[K] plus the rise in y.
                    const double F = (m.resultGrids[N].x - m.resultGrids[K].x) * f.hf -
                                     (m.resultGrids[N].y - m.resultGrids[K].y) * f.gf;
                    const double cand = psi[K] - F;
                    if (!visited[N]) {
                        psi[N] = cand;
                        visited[N] = 1;
                        assigned = true;
                    } else if (std::fabs(psi[N] - cand) > 0.001 * m.resultMaxFlux) {
                        // The face disagrees with values already set, so the cell goes to the
                        // other pass, 0 to 1 or 1 to 0. Its remaining faces are left alone, and
                        // assigned stays as it was, since moving a cell brings no new value that
                        // would call for another sweep.
                        sk[c] = 1 - key;
                        break;
                    }
                }
            }
        }
    }
}

// A polar grid around the origin, every quad split into two
// counter-clockwise triangles; the angle wraps round, leaving a hole.
Mesh Annulus(int nr, int nt, double r0, double r1) {
    // Points are stored ring by ring from the inner radius outwards, nt to a ring. Annulus(4, 24,
    // ...) gives 5 * 24 = 120 points and 2 * 4 * 24 = 192 triangles.
    Mesh m;
    for (int i = 0; i <= nr; ++i)
        for (int j = 0; j < nt; ++j) {
            const double r = r0 + (r1 - r0) * i / nr, t = 2 * std::numbers::pi * j / nt;
            m.points.push_back({r * std::cos(t), r * std::sin(t)});
        }
    // The remainder closes the ring without a second set of points at angle 2 pi: with nt = 24,
    // id(0, 24) is point 0 again.
    auto id = [nt](int i, int j) { return i * nt + (j % nt); };
    for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nt; ++j) {
            // Both triangles of a quad use the diagonal from (i, j) to (i + 1, j + 1), so they
            // share that face and leave no gap.
            m.cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            m.cells.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    // Build comes after the points and cells are complete. The swirl test reads faceNodes from the
    // finished mesh.
    m.Build();
    return m;
}

// The first cell value, the pressure, cycles through -3 ... 3 with the cell number: cell 0 has -3,
// cell 3 has 0, cell 7 has -3 again. The face values are the same everywhere. The lambdas capture
// nothing, so a record can be stored or copied freely.
Record Uniform(double t, int block = 0) {
    Record r;
    r.time = t;
    r.block = block;
    r.cell = [](size_t c) {
        return std::array<double, 10>{double(c % 7) - 3, 1, 1, 0, 0, 0.5, 1, 1e-3, 0, 0};
    };
    r.face = [](size_t) { return std::array<double, 4>{1, 0, 1, 0}; };
    r.temperature = [](size_t c) { return std::array<double, 5>{0.1 * double(c), 1, 0, 0, 1}; };
    return r;
}

// Titles come back in page order, so a comparison with a list checks the number and the order of
// the pages as well as their wording.
std::vector<std::string> Titles(const RQuillBook& book) {
    std::vector<std::string> out;
    for (const auto& page : book.pages) out.push_back(PageTitle(*page));
    return out;
}

// The pens and fonts are declared before the book because members are initialised in that order
// and the book is constructed from them. The function returned by starter() holds this, so the
// Book has to stay in place for as long as that function is in use.
struct Book {
    TPenAttr pens[10]{};
    TFontAttr fonts[10]{};
    RQuillBook book{pens, fonts};
    RPageStarter starter() {
        return [this](double w, double h, std::string_view unit) { return book.plsizeEx(w, h, unit); };
    }
};

} // namespace

// A line holds up to three parts separated by "#": expression, title and style number. The
// expression loses its blanks and gains parentheses, the title is trimmed, and a missing or empty
// number gives 0. A true result means the line is skipped, as for a number that is not an integer.
// A "#" in the very first column belongs to the expression.
TEST(ResultPages, DefinitionLines) {
    struct Case {
        const char* line;
        bool skip;
        const char* expr;
        const char* title;
        int n;
    } cases[] = {
        {"p", false, "(p)", "", 0},
        {" p * 2 # pressure ", false, "(p*2)", "pressure", 0},
        {"p # pressure # 2", false, "(p)", "pressure", 2},
        {"p # pressure #", false, "(p)", "pressure", 0},
        {"p#t#x", true, "", "", 0},
        {"#x y", false, "(#xy)", "", 0},
        {"  # a", true, "", "", 0}, // blank first: nothing before "#"
        {"", true, "", "", 0},
        {"   ", true, "", "", 0},
    };
    for (const auto& c : cases) {
        std::string expr, title;
        // Starts at -1 so that an expected 0 shows that the call really wrote the number.
        int n = -1;
        EXPECT_EQ(GetEquStr(c.line, expr, title, n), c.skip) << c.line;
        // For a skipped line only the return value counts; what the outputs hold then is not
        // checked.
        if (c.skip) continue;
        EXPECT_EQ(expr, c.expr) << c.line;
        EXPECT_EQ(title, c.title) << c.line;
        EXPECT_EQ(n, c.n) << c.line;
    }
}

// The style number counts from 1 and the last argument is the kind wanted. Number 1 finds the
// field style, number 2 is a segment style and so fits kind 1 only, and 0 or 3 lie outside the
// list. The stored area 7 comes back as 0, and the segment style without curves comes back with
// one.
TEST(ResultPages, StyleChoiceMendsZeroCurvesAndArea) {
    RDocument doc;
    RGraphicPlotStyle field;
    field.kind = 0;
    field.contourArea = 7;
    field.paintStyle = 2;
    RGraphicPlotStyle segment;
    segment.kind = 1;
    doc.graphicPlotStyles = {field, segment};
    // A paint style of its own makes the default recognisable in the checks below.
    doc.defaultGraphicPlotStyle.paintStyle = -2;
    EXPECT_EQ(ChooseGraphicStyle(doc, 1, 0).paintStyle, 2);
    EXPECT_EQ(ChooseGraphicStyle(doc, 1, 0).contourArea, 0);
    EXPECT_EQ(ChooseGraphicStyle(doc, 2, 0).paintStyle, -2); // wrong kind: default
    EXPECT_EQ(ChooseGraphicStyle(doc, 3, 0).paintStyle, -2); // too large
    EXPECT_EQ(ChooseGraphicStyle(doc, 0, 0).paintStyle, -2);
    EXPECT_EQ(ChooseGraphicStyle(doc, 2, 1).curves.size(), 1u);
}

TEST(ResultPages, UniformFlowGivesPsiEqualY) {
    const Mesh mesh = Grid(6, 4, 0.5);
    RResultModel m;
    ASSERT_TRUE(Load(m, FieldText(mesh, {Uniform(0)})));
    std::vector<double> psi(static_cast<size_t>(m.resultGridCount), 0.0);
    std::vector<int32_t> key(static_cast<size_t>(m.resultCellCount), 0);
    CalcStreamFunction(m, 0, psi, key);
    // The integration starts with 0 at the first node of cell 0, so psi equals y only up to the
    // height of that node.
    const double y0 = m.resultGrids[static_cast<size_t>(m.resultCells[0].node[0])].y;
    for (int32_t i = 0; i < m.resultGridCount; ++i)
        EXPECT_NEAR(psi[static_cast<size_t>(i)], m.resultGrids[static_cast<size_t>(i)].y - y0, 1e-12);
    // In a uniform flow the fluxes round each triangle cancel, so no cell may be moved to the
    // second pass.
    for (int32_t k : key) EXPECT_EQ(k, 0);
}

TEST(ResultPages, SwirlingAnnulusUsesSecondPassLikeFullSweeps) {
    // Face fluxes from the angle around the hole: every triangle closes, but
    // one turn round the hole gains 2 pi, so the integration meets itself.
    Mesh mesh = Annulus(4, 24, 1.0, 2.0);
    // Region 0 for all cells lets each of them take part, so a key of 1 can come only from the
    // integration meeting itself.
    mesh.region.assign(mesh.cells.size(), 0);
    Record r;
    r.cell = [](size_t) { return std::array<double, 10>{0, 1, 0, 0, 0, 0, 1, 1e-3, 0, 0}; };
    r.face = [&mesh](size_t f) {
        const auto& a = mesh.points[static_cast<size_t>(mesh.faceNodes[f][0])];
        const auto& b = mesh.points[static_cast<size_t>(mesh.faceNodes[f][1])];
        // atan2 jumps by 2 pi on the negative x axis, so the difference is brought back to the
        // short way round. From 180 to -165 degrees it is -345, and adding 360 gives the true step
        // of 15.
        double dt = std::atan2(b[1], b[0]) - std::atan2(a[1], a[0]);
        if (dt > std::numbers::pi) dt -= 2 * std::numbers::pi;
        if (dt < -std::numbers::pi) dt += 2 * std::numbers::pi;
        const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
        // Put into F = dx * hf - dy * gf, these values give dt * (dx * dx + dy * dy) / l2 = dt.
        // The change along a face is therefore just its angle, which sums to zero round a triangle
        // but not round the hole.
        return std::array<double, 4>{0, 0, -dt * dy / l2, dt * dx / l2};
    };
    r.temperature = [](size_t) { return std::array<double, 5>{0, 1, 0, 0, 1}; };
    RResultModel m;
    ASSERT_TRUE(Load(m, FieldText(mesh, {r})));
    // The tolerance is a thousandth of this maximum. At zero, mere rounding could move cells and
    // the comparison would say little.
    ASSERT_GT(m.resultMaxFlux, 0);
    std::vector<double> psi(static_cast<size_t>(m.resultGridCount), 0.0), ref = psi;
    std::vector<int32_t> key(static_cast<size_t>(m.resultCellCount), 0), refKey = key;
    CalcStreamFunction(m, 0, psi, key);
    NaiveStream(m, 0, ref, refKey);
    EXPECT_EQ(key, refKey);
    // Exact equality is meant. The order of assignment decides which neighbour a value comes from,
    // how it is rounded and which cells are moved, so the queued sweep has to follow the order of
    // the full sweeps.
    EXPECT_EQ(psi, ref);
    // Some cells must move, or the second pass would have nothing to do, but not all of them, as
    // the conflict arises only where the integration closes round the hole.
    const auto moved = std::count(key.begin(), key.end(), 1);
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, m.resultCellCount);
    // The second pass works on the psi and key of the first. It takes only the cells marked 1, and
    // a cell that conflicts again goes back to 0.
    CalcStreamFunction(m, 1, psi, key);
    NaiveStream(m, 1, ref, refKey);
    EXPECT_EQ(key, refKey);
    EXPECT_EQ(psi, ref);
    // Every cell that keeps a pass is consistent within the tolerance.
    for (int32_t c = 0; c < m.resultCellCount; ++c) {
        const auto& cell = m.resultCells[static_cast<size_t>(c)];
        for (int k = 0; k < 3; ++k) {
            const auto& f = m.resultFaces[static_cast<size_t>(cell.face[k])];
            const auto a = static_cast<size_t>(f.node[0]), b = static_cast<size_t>(f.node[1]);
            const double F = (m.resultGrids[b].x - m.resultGrids[a].x) * f.hf -
                             (m.resultGrids[b].y - m.resultGrids[a].y) * f.gf;
            // Only cells left on key 1 are tested. The second pass has rewritten psi at points
            // they share with cells of the first, so a cell on key 0 need not match the final
            // values.
            if (key[static_cast<size_t>(c)] == 1) {
                EXPECT_NEAR(psi[b], psi[a] - F, 0.001 * m.resultMaxFlux) << c;
            }
        }
    }
}

// Evaluate has to give the same values, success flag and error text as compiling the expression
// anew in each cell. The test does not state which expressions fail, only that both ways agree.
// The pressure of cell 0 is -3, so sqrt(p) meets a negative argument at once.
TEST(ResultPages, CompiledOnceEqualsCompiledPerCell) {
    const Mesh mesh = Grid(3, 2);
    RResultModel m;
    ASSERT_TRUE(Load(m, FieldText(mesh, {Uniform(2.5)})));
    for (const std::string expr : {"(p*2+x-time)", "(sqrt(p))", "(force{2}+area)", "(nosuch)"}) {
        RFieldHost host(m);
        std::vector<double> values;
        std::string error;
        const bool ok = host.Evaluate(expr, values, error);
        // Reference: a fresh compilation for every cell.
        RFieldHost ref(m);
        std::vector<double> refValues;
        std::string refError;
        bool refOk = true;
        REquationEval& e = ref.eval();
        for (int32_t i = 0; i < m.resultCellCount; ++i) {
            // The cell is bound before compiling because compile_and_go evaluates as it goes and
            // needs the values of this cell.
            ref.Bind(i);
            e.compile_and_go(expr);
            if (e.errorCount + e.warningCount > 0) {
                refOk = false;
                // Builds the text Evaluate is expected to return: the mark, then the messages
                // joined by line feeds. Warnings count as errors here, and the first cell with
                // either ends the loop.
                refError = "[ERROR]\r";
                for (size_t k = 0; k < e.message.size(); ++k)
                    refError += (k ? "\n" : "") + e.message[k];
                break;
            }
            // The result of a completed evaluation lies in stack[1].
            refValues.push_back(e.stack[1]);
        }
        EXPECT_EQ(ok, refOk) << expr;
        EXPECT_EQ(error, refError) << expr;
        if (ok) {
            ASSERT_EQ(values.size(), static_cast<size_t>(m.resultCellCount));
            EXPECT_EQ(values, refValues);
            for (int32_t i = 0; i < m.resultCellCount; ++i) {
                const auto& c = m.resultCells[static_cast<size_t>(i)];
                if (expr == "(p*2+x-time)") {
                    double cx = 0;
                    for (int k = 0; k < 3; ++k) cx += m.resultGrids[static_cast<size_t>(c.node[k])].x;
                    // The x of a cell is the mean of its three corners, and time is the 2.5 of the
                    // record. A cell with p = -3 therefore gives -6 + x - 2.5.
                    EXPECT_DOUBLE_EQ(values[static_cast<size_t>(i)], c.p * 2 + cx / 3.0 - 2.5);
                }
            }
        } else {
            EXPECT_EQ(error.rfind("[ERROR]\r", 0), 0u) << error;
        }
    }
}

TEST(ResultPages, BlockFlagOneGivesNoStreamPage) {
    const Mesh mesh = Grid(4, 3);
    for (int block : {0, 1}) {
        RResultModel m;
        ASSERT_TRUE(Load(m, FieldText(mesh, {Uniform(1, block)})));
        RDocument doc;
        Book b;
        RContour contour(m.resultGridCount, m.resultCellCount, m.resultCellCount);
        EXPECT_EQ(PlotFlowField(m, doc, b.starter(), contour), 0);
        // A record with flag 0 gives the flow page and the stream page, one with flag 1 the flow
        // page alone.
        EXPECT_EQ(b.book.PageCount(), block ? 1 : 2);
        const auto titles = Titles(b.book);
        EXPECT_EQ(titles[0], "flow field (time= 1.00000000E+00)");
        // The second title exists only if the stream page was drawn, so it must not be indexed for
        // flag 1.
        if (!block) {
            EXPECT_EQ(titles[1], "stream line (time= 1.00000000E+00)");
        }
    }
}

// The most levels a document's style may hold (more are refused on reading)
// still give a flow-field page at once, with a display list of bounded size.
TEST(ResultPages, FlowFieldPageOfTheMostLevelsDrawsQuickly) {
    const Mesh mesh = Grid(12, 6);
    RResultModel m;
    // Block flag 1 leaves out the stream page, so the time and the size measured below belong to
    // the flow page alone.
    ASSERT_TRUE(Load(m, FieldText(mesh, {Uniform(1, 1)})));
    RDocument doc;
    // Automatic levels are switched off so that the list filled in below is used. It starts at 3.5
    // and falls in equal steps to just above -3.5, so it covers the whole range of pressures.
    doc.flowFieldStyle.autoLevel = 0;
    // Over the pressures -3 ... 3, descending as the styles dialog keeps them.
    for (int32_t k = 0; k < tarvo::kMaxPlotLevels; ++k)
        doc.flowFieldStyle.levels.push_back(3.5 - 7.0 * k / tarvo::kMaxPlotLevels);
    Book b;
    RContour contour(m.resultGridCount, m.resultCellCount, m.resultCellCount);
    // Only the plot call is timed, with a clock that never runs backwards.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlotFlowField(m, doc, b.starter(), contour), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(b.book.PageCount(), 1);
    EXPECT_LT(seconds, 1.0);
    EXPECT_LT(b.book.pages[0]->displayList.size(), 16u << 20);
    // All levels must have reached the contour, so the speed cannot come from dropping some of
    // them.
    EXPECT_EQ(contour.levels.size(), static_cast<size_t>(tarvo::kMaxPlotLevels));
}

TEST(ResultPages, RunOverRecordsWithIntervalAndLastStep) {
    const Mesh mesh = Grid(3, 2);
    const std::string text = FieldText(mesh, {Uniform(0), Uniform(0.5), Uniform(1.0, 1)});
    struct Case {
        double interval;
        int lastOnly;
        std::vector<std::string> titles;
    } cases[] = {
        {0.6,
         0,
         {"$", "flow field (time= 0.00000000E+00)", "stream line (time= 0.00000000E+00)",
          "pressure (time= 0.00000000E+00)", "flow field (time= 1.00000000E+00)",
          "pressure (time= 1.00000000E+00)"}},
        {0.5,
         0,
         {"$", "flow field (time= 0.00000000E+00)", "stream line (time= 0.00000000E+00)",
          "pressure (time= 0.00000000E+00)", "flow field (time= 5.00000000E-01)",
          "stream line (time= 5.00000000E-01)", "pressure (time= 5.00000000E-01)",
          "flow field (time= 1.00000000E+00)", "pressure (time= 1.00000000E+00)"}},
        {0.0, 1, {"$", "flow field (time= 1.00000000E+00)", "pressure (time= 1.00000000E+00)"}},
        // Any stored value but 0 is "last step only", as the dialog shows it.
        {0.0, 2, {"$", "flow field (time= 1.00000000E+00)", "pressure (time= 1.00000000E+00)"}},
        {0.0, -1, {"$", "flow field (time= 1.00000000E+00)", "pressure (time= 1.00000000E+00)"}},
    };
    for (const auto& c : cases) {
        RResultModel m;
        // Only the opening part is read here, as the run fetches the records itself. The model is
        // new for each case because a run closes its reader.
        ASSERT_EQ(m.ReadFigData(std::make_unique<results::RMemoryLines>(text)), figOK);
        RDocument doc;
        doc.docFileName = "$";
        doc.plotInterval = c.interval;
        doc.plotLastStepOnly = c.lastOnly;
        // The second line has "x" for its style number, so it draws no page and turns up only in
        // the notes.
        doc.plotSettingText = {{"p # pressure", "p # skipped # x"}};
        Book b;
        const RPageRunResult r = RunFieldPages(m, doc, b.starter());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(Titles(b.book), c.titles) << c.interval;
        // The run lets go of the reader when it is done, which the error cases further down
        // require as well.
        EXPECT_EQ(m.resultReader, nullptr);
        // Said once, with the line the pages skip.
        std::vector<std::string> notes = {
            "Plot definition \"p # skipped # x\" of \"Field Plot\" is skipped: the style "
            "number is not an integer."};
        // A stored value other than 0 or 1 adds a note of its own, placed ahead of the one about
        // the definition.
        if (c.lastOnly != 0 && c.lastOnly != 1)
            notes.insert(notes.begin(), "\"last step only\" is " + std::to_string(c.lastOnly) +
                                            " in the document: taken as ticked.");
        // The pages were drawn without a name for the definitions; the notes quote it, so it is
        // set before they are asked for.
        doc.plotSettingName = {"Field Plot"};
        EXPECT_EQ(PlotSettingNotes(doc), notes) << c.lastOnly;
    }
}

TEST(ResultPages, ExpressionErrorEndsRunAndClosesReader) {
    const Mesh mesh = Grid(2, 2);
    RResultModel m;
    ASSERT_EQ(m.ReadFigData(std::make_unique<results::RMemoryLines>(
                  FieldText(mesh, {Uniform(0), Uniform(1)}))),
              figOK);
    RDocument doc;
    // The expression breaks off after the plus sign, so evaluation fails although the line itself
    // splits properly into expression and title.
    doc.plotSettingText = {{"p+ # fine"}};
    Book b;
    const RPageRunResult r = RunFieldPages(m, doc, b.starter());
    EXPECT_EQ(r.status, 1);
    // rfind with start position 0 can match only at the beginning, so 0 means that the message
    // starts with the mark.
    EXPECT_EQ(r.message.rfind("[ERROR]\r", 0), 0u);
    EXPECT_EQ(m.resultReader, nullptr);
}

TEST(ResultPages, ContourAreaFluidAveragesOverFluidCellsOnly) {
    Mesh mesh = Grid(2, 1);
    // Cells 0 and 1 form the left square and are fluid; cells 2 and 3 form the right one and, with
    // regions above 999, are solid.
    mesh.region = {0, 0, 1000, 1000};
    mesh.Build();
    RResultModel m;
    ASSERT_TRUE(Load(m, FieldText(mesh, {Uniform(0)})));
    const std::vector<double> values = {1, 3, 100, 200};
    // Area 1 averages over the fluid cells: (1 + 3) / 2 = 2 at point 0. Point 2 has no fluid
    // neighbour and gets 0.
    CellToGridS(m, values.data(), 1);
    // Point (0,0) touches cells 0 and 1 (equal areas); point (2,0) only solid.
    EXPECT_DOUBLE_EQ(m.resultGrids[0].value, 2.0);
    EXPECT_DOUBLE_EQ(m.resultGrids[2].value, 0.0);
    // With area 2 the solid side counts, and point 2 takes the 100 of cell 2 alone.
    CellToGridS(m, values.data(), 2);
    EXPECT_DOUBLE_EQ(m.resultGrids[2].value, 100.0);
}

namespace {

// The bottom edge of a grid as a labelled segment, from x = 0 rightwards.
RLabeledSegment BottomSegment(const RResultModel& m) {
    RLabeledSegment seg;
    seg.name = "bottom";
    // The sort key is the sum of the two x values, twice the midpoint. With unit faces the keys
    // are 1, 3 and 5, which is enough to put the faces in order.
    std::vector<std::pair<double, int>> bottom;
    for (int32_t f = 0; f < m.resultFaceCount; ++f) {
        const auto& face = m.resultFaces[static_cast<size_t>(f)];
        const auto& a = m.resultGrids[static_cast<size_t>(face.node[0])];
        const auto& b = m.resultGrids[static_cast<size_t>(face.node[1])];
        if (a.y == 0 && b.y == 0) bottom.push_back({a.x + b.x, f});
    }
    std::sort(bottom.begin(), bottom.end());
    for (auto [mid, f] : bottom) {
        seg.faces.push_back(f);
        const auto& face = m.resultFaces[static_cast<size_t>(f)];
        // Orientation 0 means that the face's own node order already runs to the right, 1 that it
        // has to be read backwards. The segment thus has one direction throughout, on which
        // distances and normals depend.
        seg.orient.push_back(m.resultGrids[static_cast<size_t>(face.node[0])].x <
                                     m.resultGrids[static_cast<size_t>(face.node[1])].x
                                 ? 0
                                 : 1);
    }
    // The count is stored apart from the lists and has to match their length.
    seg.count = static_cast<int32_t>(seg.faces.size());
    return seg;
}

} // namespace

TEST(ResultPages, SegmentGraphsOneCurvePerPlottedRecord) {
    const Mesh mesh = Grid(3, 2);
    const std::string text = FieldText(mesh, {Uniform(0), Uniform(0.5), Uniform(1.0)});
    RResultModel m;
    ASSERT_EQ(m.ReadFigData(std::make_unique<results::RMemoryLines>(text)), figOK);
    RDocument doc;
    // The bottom edge, from x = 0 to x = 3.
    const RLabeledSegment seg = BottomSegment(m);
    ASSERT_EQ(seg.count, 3);
    doc.labeledSegments = {seg};
    doc.labeledSegmentCount = 1;
    // Entry 0 belongs to the field pages and entry 1 to the labelled segment. The third line has
    // "z" for a style number and draws nothing, which leaves two pages.
    doc.plotSettingText = {{}, {"p # pressure along", "x*2 # twice x", "a # # z"}};
    RGraphicPlotStyle noCurves;
    noCurves.kind = 1;
    doc.graphicPlotStyles = {noCurves};
    // The line becomes "x*2 # twice x # 1" and so selects the style above. It must still give a
    // page, as an empty curve list is filled when the style is chosen.
    doc.plotSettingText[1][1] += " # 1"; // a segment style without curves
    Book b;
    // The run is given a function that opens the same text again, in addition to the reader
    // already open in the model.
    const RPageRunResult r = RunSegmentPages(
        m, doc, b.starter(),
        [&] { return m.ReadFigData(std::make_unique<results::RMemoryLines>(text)); }, 0.5);
    ASSERT_EQ(r.status, 0) << r.message;
    // Three records but only two pages: the records share the graph of a definition, so its title
    // carries no time.
    EXPECT_EQ(Titles(b.book), (std::vector<std::string>{"pressure along", "twice x"}));
    EXPECT_EQ(m.resultReader, nullptr);

    // The values themselves: distance to the midpoints and the owner's p.
    const auto faces = SegmentFaceValues(m, seg);
    ASSERT_EQ(faces.size(), 3u);
    // The faces have length 1, so their midpoints lie at 0.5, 1.5 and 2.5. The segment starts at x
    // = 0, which makes distance and x equal.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(faces[k].distance, 0.5 + double(k));
        EXPECT_DOUBLE_EQ(faces[k].x, 0.5 + double(k));
        const auto& face = m.resultFaces[static_cast<size_t>(seg.faces[k])];
        EXPECT_DOUBLE_EQ(faces[k].p, m.resultCells[static_cast<size_t>(face.owner)].p);
        // The normal to the left of A -> B.
        EXPECT_DOUBLE_EQ(faces[k].xnorm, 0.0);
        // The segment runs along (1, 0); turned a quarter to the left this is (0, 1), pointing
        // into the grid.
        EXPECT_DOUBLE_EQ(faces[k].ynorm, 1.0);
    }
}

// Definitions kept after the labels' (of labels the drawing no longer has, or
// a second definition of a label) draw no graph and are named once, each
// with its reason.
TEST(ResultPages, KeptDefinitionsAreSkippedAndNamed) {
    const Mesh mesh = Grid(3, 2);
    const std::string text = FieldText(mesh, {Uniform(0), Uniform(1.0)});
    RResultModel m;
    ASSERT_EQ(m.ReadFigData(std::make_unique<results::RMemoryLines>(text)), figOK);
    RDocument doc;
    doc.labeledSegments = {BottomSegment(m)};
    doc.labeledSegmentCount = 1;
    // Only "bottom" has a labelled segment. "BOTTOM" counts as the same label in spite of its
    // case, and the entry "blank" holds nothing but a blank, so no note names it.
    doc.plotSettingName = {"Field Plot", "bottom", "outlet", "BOTTOM", "blank", "axis"};
    doc.plotSettingText = {{},    {"p # along"},   {"u # at the outlet"}, {"v # again"},
                           {" "}, {"p # axis # x"}};
    Book b;
    const RPageRunResult r = RunSegmentPages(
        m, doc, b.starter(),
        [&] { return m.ReadFigData(std::make_unique<results::RMemoryLines>(text)); }, 0.5);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(Titles(b.book), (std::vector<std::string>{"along"}));
    // "axis" also has an unusable style number, yet it is named only for its missing segment.
    EXPECT_EQ(PlotSettingNotes(doc),
              (std::vector<std::string>{
                  "Plot definitions of \"outlet\", \"axis\" are not drawn: no labelled segment "
                  "of the results takes them.",
                  "Plot definitions of \"BOTTOM\" are not drawn: an earlier definition of the "
                  "same label is."}));
}

// A result that is not a number the page can draw (an overflow, inf - inf)
// is refused like a division by zero, on the contour pages and the graphs
// alike; finite results still draw.
TEST(ResultPages, ResultsThatAreNotFiniteAreErrors) {
    const Mesh mesh = Grid(3, 2);
    const std::string text = FieldText(mesh, {Uniform(0), Uniform(1)});
    // The largest double is about 1.8e308, so 1e308*10 overflows, and the difference of two such
    // results is undefined. The last line reaches only about 5e307 and must still draw.
    const struct {
        const char* line;
        bool finite;
    } cases[] = {
        {"1e308*10 # overflow", false},
        {"-1e308*10 # negative overflow", false},
        {"1e308*10-1e308*10 # undefined", false},
        {"p*(1e308*10) # overflow through a field", false},
        {"(x+1)*1e308*1e308 # overflow in every cell", false},
        {"1e308*0.5+p # large but finite", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RDocument doc;
        doc.docFileName = "$";
        // Turns off the flow and stream pages, so the page counts below cover the domain page and
        // the definition's own pages only.
        doc.plotVelocityPressure = 0;
        doc.plotSettingText = {{c.line}};
        RResultModel m;
        ASSERT_EQ(m.ReadFigData(std::make_unique<results::RMemoryLines>(text)), figOK);
        Book b;
        const RPageRunResult r = RunFieldPages(m, doc, b.starter());
        // The segment graphs of the same line along the bottom edge.
        RResultModel ms;
        ASSERT_EQ(ms.ReadFigData(std::make_unique<results::RMemoryLines>(text)), figOK);
        RDocument sdoc;
        sdoc.labeledSegments = {BottomSegment(ms)};
        sdoc.labeledSegmentCount = 1;
        sdoc.plotSettingText = {{}, {c.line}};
        Book sb;
        const RPageRunResult rs = RunSegmentPages(
            ms, sdoc, sb.starter(),
            [&] { return ms.ReadFigData(std::make_unique<results::RMemoryLines>(text)); }, 0.5);
        if (c.finite) {
            EXPECT_EQ(r.status, 0) << r.message;
            EXPECT_EQ(b.book.PageCount(), 3); // the domain and one page per record
            EXPECT_EQ(rs.status, 0) << rs.message;
            // Both records are curves on one graph, and the segment run has no domain page.
            EXPECT_EQ(sb.book.PageCount(), 1);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message.rfind("[ERROR]\r", 0), 0u) << r.message;
        EXPECT_NE(r.message.find("not a finite number"), std::string::npos) << r.message;
        // The domain page is drawn before any expression is evaluated, so it remains when the run
        // fails.
        EXPECT_EQ(b.book.PageCount(), 1); // the domain page only
        EXPECT_EQ(m.resultReader, nullptr);
        EXPECT_EQ(rs.status, 1);
        EXPECT_EQ(rs.message.rfind("[ERROR]\r", 0), 0u) << rs.message;
        EXPECT_NE(rs.message.find("not a finite number"), std::string::npos) << rs.message;
        // Without a domain page, a failure in the segment run leaves the book empty.
        EXPECT_EQ(sb.book.PageCount(), 0);
    }
}

namespace {

// Every text of a page, as UTF-16.
std::vector<std::u16string> PageTexts(const RQuillPage& page) {
    // Reading ends at the first status other than Record, so a list that breaks off yields just
    // the texts found up to that point.
    std::vector<std::u16string> out;
    RDisplayListReader reader(page.displayList);
    RPlotRecord r;
    while (reader.Next(r) == RDisplayListReader::Status::Record)
        if (r.code >= 5 && r.code <= 7 && r.i > 0) out.push_back(r.Text());
    return out;
}

// Compares whole texts, not parts of them, so a title has to be given together with its time.
bool HasText(const RQuillPage& page, const std::u16string& text) {
    const auto all = PageTexts(page);
    return std::find(all.begin(), all.end(), text) != all.end();
}

} // namespace

// A document written in a Windows code page keeps its titles and labels as
// read; the pages show them decoded with the document's encoding, not as
// replacement marks. UTF-8 text shows as it is.
TEST(ResultPages, TitlesAndLabelsInTheDocumentsCodePage) {
    const Mesh mesh = Grid(3, 2);
    const std::string text = FieldText(mesh, {Uniform(0)});
    // Some literals are split, as in "\xB0" "C", because a hex escape takes in all hex digits that
    // follow and would swallow the C. The test sets no encoding on the document, so only the
    // stored bytes can tell one case from another.
    const struct {
        const char* what;
        std::vector<std::string> titles; // as stored, one definition each
        std::string label;               // as stored
        std::vector<std::u16string> shownTitles;
        std::u16string shownLabel;
    } cases[] = {
        {"Latin-1",
         {"Temperatur in \xB0" "C", "Druck \xFC" "ber Grund", "W\xE4rmestrom"},
         "Au\xDF" "enwand",
         {u"Temperatur in \u00B0C", u"Druck \u00FCber Grund", u"W\u00E4rmestrom"},
         u"Au\u00DFenwand"},
        {"Shift-JIS",
         // 温度分布, 圧力の分布, 速度の大きさ; the label 壁面
         {"\x89\xB7\x93\x78\x95\xAA\x95\x7A", "\x88\xB3\x97\xCD\x82\xCC\x95\xAA\x95\x7A",
          "\x91\xAC\x93\x78\x82\xCC\x91\xE5\x82\xAB\x82\xB3"},
         "\x95\xC7\x96\xCA",
         {u"\u6E29\u5EA6\u5206\u5E03", u"\u5727\u529B\u306E\u5206\u5E03",
          u"\u901F\u5EA6\u306E\u5927\u304D\u3055"},
         u"\u58C1\u9762"},
        {"UTF-8",
         {"Temperatur in \xC2\xB0" "C", "\xE6\xB8\xA9\xE5\xBA\xA6"},
         "Au\xC3\x9F" "enwand",
         {u"Temperatur in \u00B0C", u"\u6E29\u5EA6"},
         u"Au\u00DFenwand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RDocument doc;
        doc.docFileName = "$";
        doc.plotVelocityPressure = 0;
        RStringList field, segment;
        for (const std::string& t : c.titles) {
            field.push_back("p # " + t);
            segment.push_back("p # " + t);
        }
        // The label is stored in the same bytes as the titles. It must equal the segment's name
        // set further down, or the definitions would find no segment.
        doc.plotSettingName = {"Field Plot", c.label};
        doc.plotSettingText = {field, segment};

        RResultModel m;
        ASSERT_EQ(m.ReadFigData(std::make_unique<results::RMemoryLines>(text)), figOK);
        Book b;
        ASSERT_EQ(RunFieldPages(m, doc, b.starter()).status, 0);
        // The domain page comes first, so the page of title k is pages[k + 1].
        ASSERT_EQ(b.book.PageCount(), 1 + static_cast<int>(c.titles.size()));
        for (size_t k = 0; k < c.titles.size(); ++k)
            EXPECT_TRUE(HasText(*b.book.pages[k + 1],
                                c.shownTitles[k] + u" (time= 0.00000000E+00)"))
                << k;

        RResultModel ms;
        ASSERT_EQ(ms.ReadFigData(std::make_unique<results::RMemoryLines>(text)), figOK);
        RLabeledSegment seg = BottomSegment(ms);
        seg.name = c.label;
        doc.labeledSegments = {seg};
        doc.labeledSegmentCount = 1;
        Book sb;
        ASSERT_EQ(RunSegmentPages(
                      ms, doc, sb.starter(),
                      [&] { return ms.ReadFigData(std::make_unique<results::RMemoryLines>(text)); },
                      0.5)
                      .status,
                  0);
        ASSERT_EQ(sb.book.PageCount(), static_cast<int>(c.titles.size()));
        for (size_t k = 0; k < c.titles.size(); ++k) {
            const RQuillPage& page = *sb.book.pages[k];
            EXPECT_TRUE(HasText(page, c.shownTitles[k])) << k;   // page title and y axis
            EXPECT_TRUE(HasText(page, c.shownLabel)) << k;       // x axis
            // U+FFFD is what a decoder puts in place of bytes it cannot read, so no text on the
            // page may contain it.
            for (const auto& t : PageTexts(page))
                EXPECT_EQ(t.find(u'\uFFFD'), std::u16string::npos);
        }
        // The document itself keeps the bytes it was given.
        EXPECT_EQ(doc.plotSettingName[1], c.label);
        EXPECT_EQ(doc.plotSettingText[0][0], "p # " + c.titles[0]);
    }
}

// Definition names are matched without regard to case; the first wins.
TEST(ResultPages, PlotDefinitionNamesIgnoreCase) {
    RDocument doc;
    // "Inlet" and "inlet" differ only in case, so index 3 can never be returned; a name that
    // matches nothing gives -1.
    doc.plotSettingName = {"Field Plot", "Inlet", "wall", "inlet"};
    const struct {
        const char* name;
        int index;
    } cases[] = {{"Field Plot", 0}, {"field plot", 0}, {"Inlet", 1}, {"INLET", 1},
                 {"inlet", 1},      {"wall", 2},       {"Wall", 2},  {"outlet", -1}};
    for (const auto& c : cases) EXPECT_EQ(FindPlotSetting(doc, c.name), c.index) << c.name;
}

// The figure has 210 x 160 mm to fill, from (40, 30) to (250, 190), and is centred there. A wide
// domain has its legend in a row 20 mm below it, a tall one in a column 20 mm to its right that
// starts 20 mm under the top.
TEST(ResultPages, DomainLegendRowUnderWideColumnBesideTall) {
    struct Case {
        int nx, ny;
        double legendX, legendY; // lower left of the first legend box
    } cases[] = {
        // 6 x 1: the width fills 210 mm, s = 35; the domain spans y 92.5 .. 127.5.
        {6, 1, 50, 92.5 - 20},
        // 1 x 6: the height fills 160 mm, s = 160 / 6; x 145 -+ 80 / 6.
        {1, 6, 145 + 80.0 / 6 + 20, 190 - 20},
    };
    for (const auto& c : cases) {
        Mesh mesh = Grid(c.nx, c.ny);
        mesh.region.assign(mesh.cells.size(), 0);
        // One cell in another region gives the legend a second entry, which is needed to measure
        // the step between entries.
        mesh.region.back() = 1003;
        mesh.Build();
        RResultModel m;
        ASSERT_TRUE(Load(m, FieldText(mesh, {Uniform(0)})));
        Book b;
        RQuillPage* page = b.book.plsizeEx(297, 210, "mm");
        DrawFigure(m, page, 40, 30, 250, 190, "run.TVL");
        // The page is finished before its display list is read.
        page->plexitEx();
        RDisplayListReader reader(page->displayList);
        RPlotRecord r;
        std::vector<std::pair<std::string, std::array<double, 2>>> legend;
        int cellNumbers = 0;
        while (reader.Next(r) == RDisplayListReader::Status::Record) {
            // Region names and cell numbers are both drawn with this command, and the "region:"
            // prefix tells them apart. The texts are plain ASCII, so narrowing them to char loses
            // nothing.
            if (r.code != static_cast<int16_t>(PlotCommand::mdsymb)) continue;
            const std::u16string t = r.Text();
            const std::string text(t.begin(), t.end());
            if (text.rfind("region:", 0) == 0) legend.push_back({text, {r.f[0], r.f[1]}});
            else ++cellNumbers;
        }
        // One number for each triangle, two to a square: 12 in both cases.
        EXPECT_EQ(cellNumbers, 2 * c.nx * c.ny);
        ASSERT_EQ(legend.size(), 2u);
        EXPECT_EQ(legend[0].first, "region:0");
        EXPECT_EQ(legend[1].first, "region:1003");
        // The text starts 10 mm to the right of the box's lower left corner and 1 mm above it.
        EXPECT_NEAR(legend[0].second[0], c.legendX + 10, 1e-9);
        EXPECT_NEAR(legend[0].second[1], c.legendY + 1, 1e-9);
        // In a row the next entry follows 25 mm to the right, in a column 7 mm further down.
        if (c.nx > c.ny) EXPECT_NEAR(legend[1].second[0], c.legendX + 10 + 25, 1e-9);
        else EXPECT_NEAR(legend[1].second[1], c.legendY + 1 - 7, 1e-9);
        EXPECT_EQ(Titles(b.book)[0], "run.TVL");
    }
}
