// Every example runs two steps through the run road; its field file then
// reads back with every value equal to what the solver held (as the file's
// 15 significant digits give it), the document's mesh is the file's, and
// every labelled segment of the example becomes a whole chain of faces.
#include "tests/app/run_support.h"

#include "platform/NumberFormat.h"
#include "results/LabeledSegments.h"
#include "results/ResultMenu.h"
#include "results/ResultModel.h"
#include "solver/Vela.h"

namespace {

const std::string kExamples = std::string(TARVO_SOURCE_DIR) + "/examples/";

// The value the file holds for v.
double written(double v) {
    double out = 0;
    const std::string text = platform::Format("%23.14E", v);
    EXPECT_TRUE(results::ParseDouble(text.substr(text.find_first_not_of(' ')), out)) << text;
    return out;
}

class SolverRoundTrip : public runtest::RunFixture {};

} // namespace

TEST_F(SolverRoundTrip, EveryExampleReadsBackAsTheSolverHeldIt) {
    for (const runexamples::Example& e : runexamples::all()) {
        SCOPED_TRACE(e.file);
        RDocument doc;
        ctx.doc = &doc;
        view.ended = false;
        ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, e.file), tarvo::loadOK);
        doc.docFolder = folder.path() + "/";
        doc.docFileName = e.file;
        doc.hasFileName = true;
        runtest::generateMesh(doc);
        // Two short steps: the values need not converge, only be written.
        doc.tend = 2.0 * doc.delt;
        doc.lmax = 4;
        ASSERT_EQ(execute(), RRunStart::Started);
        waitRunEnd();
        ASSERT_TRUE(view.ended);
        ASSERT_TRUE(run.solver);
        const RVela& s = *run.solver;

        RResultModel m;
        ASSERT_EQ(m.ReadFigData(doc.docFolder, ResultFileName(doc, ".TVO")), figOK);
        EXPECT_EQ(m.resultHasFlow, s.flowSolved);
        EXPECT_EQ(m.resultUASCount, s.nUAS);
        EXPECT_EQ(m.resultAxisMode, doc.method);
        ASSERT_EQ(m.resultGridCount, s.nNode);
        ASSERT_EQ(m.resultCellCount, s.nCell);
        ASSERT_EQ(m.resultFaceCount, s.nFace);
        // A node's cells are those that have it for a corner.
        std::vector<int> cellsAround(static_cast<std::size_t>(s.nNode), 0);
        for (const RVelaCell& v : s.cell)
            for (int k = 0; k < 3; ++k)
                ++cellsAround[static_cast<std::size_t>(v.node[k])];
        for (int i = 0; i < s.nNode; ++i) {
            EXPECT_EQ(m.resultGrids[i].x, written(s.nodeXY[i][0]));
            EXPECT_EQ(m.resultGrids[i].y, written(s.nodeXY[i][1]));
            EXPECT_EQ(m.resultGrids[i].cellCount, cellsAround[static_cast<std::size_t>(i)]);
        }
        for (int c = 0; c < s.nCell; ++c) {
            const RCellResult& r = m.resultCells[c];
            const RVelaCell& v = s.cell[c];
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(r.node[k], v.node[k]);
                ASSERT_EQ(r.neighbor[k], v.neighbor[k] < 0 ? -1 : v.neighbor[k]);
                ASSERT_EQ(r.face[k], v.face[k]);
            }
            EXPECT_EQ(r.region, v.region);
            EXPECT_EQ(r.area, written(v.area));
        }
        for (int f = 0; f < s.nFace; ++f) {
            EXPECT_EQ(m.resultFaces[f].node[0], s.face[f].node[0]);
            EXPECT_EQ(m.resultFaces[f].owner, s.face[f].cell);
        }
        EXPECT_TRUE(m.MeshEqualToOutFile(doc));

        // Records up to the last, which holds the state the solver ended with.
        int records = 0;
        int code = 0;
        while ((code = m.ReadOutData()) == outOK)
            ++records;
        EXPECT_EQ(code, outEndOfFile);
        EXPECT_GE(records, 2);
        EXPECT_EQ(m.resultTime, written(s.time));
        for (int c = 0; c < s.nCell; ++c) {
            const RCellResult& r = m.resultCells[c];
            const CVAR& v = s.cell[c].cur;
            ASSERT_EQ(r.p, written(v.p)) << c;
            ASSERT_EQ(r.rho, written(v.rho));
            ASSERT_EQ(r.u, written(v.u));
            ASSERT_EQ(r.v, written(v.v));
            ASSERT_EQ(r.S, written(v.S));
            ASSERT_EQ(r.omega, written(s.vorticity[c]));
            ASSERT_EQ(r.epsilon, written(v.epsilon));
            ASSERT_EQ(r.mu, written(v.mu));
            ASSERT_EQ(r.force[0], written(v.force[0]));
            ASSERT_EQ(r.force[1], written(v.force[1]));
            const RCellResultScalar& t = m.resultScalars[0];
            ASSERT_EQ(t.phi[c], written(v.T));
            ASSERT_EQ(t.cphi[c], written(v.lambda));
            ASSERT_EQ(t.Sphi[c], written(v.q));
            ASSERT_EQ(t.H[c], written(v.H));
            ASSERT_EQ(t.Cp[c], written(v.Cp));
            for (int k = 0; k < s.nUAS; ++k) {
                const RCellResultScalar& g = m.resultScalars[static_cast<size_t>(k + 1)];
                ASSERT_EQ(g.phi[c], written(v.phi[k]));
                ASSERT_EQ(g.cphi[c], written(v.cphi[k]));
                ASSERT_EQ(g.Sphi[c], written(v.Sphi[k]));
            }
        }
        for (int f = 0; f < s.nFace; ++f) {
            const RFaceResult& r = m.resultFaces[f];
            ASSERT_EQ(r.uf, written(s.face[f].cur[fvUf]));
            ASSERT_EQ(r.vf, written(s.face[f].cur[fvVf]));
            ASSERT_EQ(r.gf, written(s.face[f].cur[fvRhoUf]));
            ASSERT_EQ(r.hf, written(s.face[f].cur[fvRhoVf]));
        }
        ASSERT_EQ(m.resultScalars.size(), static_cast<size_t>(1 + s.nUAS));
        for (int k = 0; k < s.nUAS; ++k)
            EXPECT_EQ(m.resultScalars[static_cast<size_t>(k + 1)].name, doc.uas[k].name);

        // Every label of the drawing whose runs join gives a whole chain of
        // faces along it; runs that do not join give none.
        SetLabeledSegment(doc, m);
        EXPECT_EQ(doc.labeledSegmentCount, static_cast<int32_t>(doc.integTable1().size()));
        for (size_t q = 0; q < doc.labeledSegments.size(); ++q) {
            const RLabeledSegment& seg = doc.labeledSegments[q];
            SCOPED_TRACE(seg.name);
            int count = 0;
            std::vector<int32_t> chain;
            if (SegSort(doc, static_cast<int>(q), count, chain) != 0) {
                EXPECT_EQ(seg.count, 0);
                continue;
            }
            ASSERT_EQ(seg.count, count - 1);
            for (int i = 0; i < seg.count; ++i) {
                const RFaceResult& f = m.resultFaces[static_cast<size_t>(seg.faces[i])];
                EXPECT_EQ(f.node[seg.orient[i]], chain[i]);
                EXPECT_EQ(f.node[1 - seg.orient[i]], chain[i + 1]);
            }
        }
        ctx.doc = &this->doc;
    }
}
