// Plain diffusion of a scalar in the 4 x 1 channel at rest on 2,444 cells
// (64 x 16 divisions), through the run as Execute starts it: phi = 1 at the
// inlet, no flux elsewhere, phi = 0 at the start, cphi = 1, no source. The
// first scalar solve used to hand back a blown-up vector as solved (the run
// then ended "steady" far from the answer) or to fail (FATAL 1).
//
// The implicit step of length dt has, along x, the exact solution
//   phi_n(x) = 1 - sum_k 4 / ((2k+1) pi) sin(l_k x) / (1 + dt l_k^2)^n,
//   l_k = (2k+1) pi / 8,
// (the modes of the slab 0 < x < 4, fixed at 0 and closed at 4, each damped
// by the step's factor), which the cells follow to the mesh's spatial error.
// The steady forms give phi = 1 everywhere.
#include "tests/solver/short_run_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using runtest::ShortRunFixture;

double slabAfterSteps(double x, double dt, int steps) {
    double sum = 0.0;
    for (int k = 0; k < 4000; ++k) {
        const double odd = 2.0 * k + 1.0;
        const double l = odd * M_PI / 8.0;
        sum += 4.0 / (odd * M_PI) * std::sin(l * x) * std::pow(1.0 + dt * l * l, -steps);
    }
    return 1.0 - sum;
}

struct Field {
    std::vector<double> x;   // cell centroids along the channel
    std::vector<double> phi; // the scalar of the last record
};

// The cells' centroids from the head of a field file and the first scalar of
// its last record.
Field lastRecord(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    Field f;
    if (lines.size() < 3) return f;
    int nNode = 0, nCell = 0;
    char comma = 0;
    std::istringstream counts(lines[2]);
    counts >> nNode >> comma >> nCell;
    std::size_t dye = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "dye") dye = i;
    if (dye == 0 || dye + nCell >= lines.size()) return f;
    for (int c = 0; c < nCell; ++c) {
        std::istringstream cellLine(lines[3 + static_cast<std::size_t>(nNode + c)]);
        double v = 0.0;
        for (int item = 0; item <= 10; ++item)
            cellLine >> v; // index, corners, neighbours, faces, then x
        f.x.push_back(v);
        std::istringstream valueLine(lines[dye + 1 + static_cast<std::size_t>(c)]);
        int index = 0;
        double phi = 0.0;
        valueLine >> index >> phi;
        f.phi.push_back(phi);
    }
    return f;
}

class PlainDiffusionRun : public ShortRunFixture {};

} // namespace

TEST_F(PlainDiffusionRun, ReachesTheSlabSolutionOnTheFineChannel) {
    struct Case {
        double dt;
        int steps;
        bool steady; // no time dependency and no convection
        int method;  // the scalar's calculation method
        double tolerance;
    };
    // The transient to the spatial error of 1/16 divisions (0.009 and 0.006
    // measured); the steady forms to rounding.
    const Case cases[] = {
        {0.5, 2, false, 1, 0.02},
        {1.0, 2, false, 1, 0.02},
        {0.5, 2, true, 1, 1e-6},
        {0.5, 2, true, 0, 1e-6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("step " + std::to_string(k.dt) + (k.steady ? " steady" : "") + ", method " +
                     std::to_string(k.method));
        for (const char* old : {"Fine.TVO", "Fine.TVR", "Fine.LOG"})
            std::filesystem::remove(path(old));
        openCopy("tests/solver/data/diffusion-fine.TVL", "Fine.TVL");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(doc.uas.size(), 1u);
        doc.uas[0].timeDependency = k.steady ? 0 : 1;
        doc.uas[0].convection = k.steady ? 0 : 1;
        doc.uas[0].calcMethod = k.method;
        runtest::generateMesh(doc);
        ASSERT_EQ(doc.mesh->cells.size(), 2444u);
        ASSERT_EQ(tarvo::SaveDocument(doc, doc.docFolder, doc.docFileName, 1010101), 0);
        doc.delt = k.dt;
        doc.tend = k.steps * k.dt;
        doc.tgridA = -1.0;
        ASSERT_EQ(execute(), RRunStart::Started);
        waitRunEnd();
        EXPECT_EQ(fatalReason(), "");
        ASSERT_TRUE(view.summary.end == RRunEnd::Time || view.summary.end == RRunEnd::Steady);
        const Field f = lastRecord(path("Fine.TVO"));
        ASSERT_EQ(f.phi.size(), 2444u);
        double worst = 0.0;
        for (std::size_t c = 0; c < f.phi.size(); ++c) {
            const double exact = k.steady ? 1.0 : slabAfterSteps(f.x[c], k.dt, k.steps);
            const double e = std::fabs(f.phi[c] - exact);
            worst = std::max(worst, std::isfinite(e) ? e : HUGE_VAL);
        }
        EXPECT_LT(worst, k.tolerance);
    }
}
