#pragma once
// Verification cases: a drawn rectangle meshed by our own generator, the
// solver built on it as a run builds it (conditions copied, groups compiled,
// boundary values bound to GLOBAL variables, start state, output times).
#include "step_driver_support.h"

#include "equation/EquationEval.h"
#include "mesh/Delaunay.h"
#include "mesh/TriangleGradient.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace verify {

// One side of the rectangle: divisions and boundary code.
struct Side {
    int division = 10;
    int code = 1;
};

struct CaseSetup {
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    Side bottom, right, top, left;
    int region = 0;
    int meshType = 1; // lattice
    int bcCount = 2;
    std::vector<RBC> bc; // bcCount entries; texts are numbers
    std::vector<RUAS> uas;
    std::vector<std::vector<std::string>> groups =
        std::vector<std::vector<std::string>>(10); // equation lines per group
    double delt = 0.01;
    double tend = 1.0;
    double omega = 1.0;
    double omegaQ = 1.0;
    double eps = 1e-7;
    bool heat = false;
    int heatCalcMethod = -1;
    double outputInterval = -1.0;
    RInitialValue initial; // the same start values in every cell
};

inline RBC condition(int flowKind, std::array<const char*, 10> flowTexts = {}) {
    RBC b;
    b.flow.type = flowKind;
    for (int i = 0; i < 10; ++i)
        b.flow.expr[i] = flowTexts[i] ? flowTexts[i] : "0";
    return b;
}

inline void setTemp(RBC& b, int kind, const char* t0, const char* alpha = "0",
                    const char* beta = "0") {
    b.temp.type = kind;
    b.temp.expr[2] = t0;
    b.temp.expr[3] = alpha;
    b.temp.expr[4] = beta;
}

struct Case {
    std::unique_ptr<RTriangleMesh> mesh;
    std::unique_ptr<RVela> solver;
    int bcGlobalVarCount = 0;

    RVela& operator*() { return *solver; }
    RVela* operator->() { return solver.get(); }

    explicit Case(const CaseSetup& cs) {
        mesh = std::make_unique<RTriangleMesh>(0);
        RTriangleMesh& m = *mesh;
        const double xs[4] = {cs.x0, cs.x1, cs.x1, cs.x0};
        const double ys[4] = {cs.y0, cs.y0, cs.y1, cs.y1};
        const Side sides[4] = {cs.bottom, cs.right, cs.top, cs.left};
        for (int i = 0; i < 4; ++i) {
            RPoint p;
            p.x = xs[i];
            p.y = ys[i];
            m.points.push_back(p);
        }
        ROutline o;
        double area = 0.0;
        for (int i = 0; i < 4; ++i) {
            RSegment s;
            s.start = i;
            s.end = (i + 1) % 4;
            s.division = sides[i].division;
            s.type = 1;
            s.boundaryCode = sides[i].code;
            RTriangleMesh::segmentHandle(xs[s.start], ys[s.start], xs[s.end], ys[s.end], 0.0, s.hx,
                                         s.hy);
            m.segments.push_back(s);
            m.points[s.start].segments.push_back(i);
            m.points[s.end].segments.push_back(i);
            o.segments.push_back(i);
            area += (xs[s.end] - xs[s.start]) * (ys[s.end] + ys[s.start]) / 2.0;
        }
        o.area = area;
        o.region = cs.region;
        o.hx = 0.5 * (cs.x0 + cs.x1);
        o.hy = 0.5 * (cs.y0 + cs.y1);
        m.outlines.push_back(o);
        m.tolerance = std::max(cs.x1 - cs.x0, cs.y1 - cs.y0) * 1e-8;

        RDelaunay gen(&m);
        EXPECT_EQ(gen.CheckPath(), 0);
        gen.generate({cs.meshType});
        EXPECT_TRUE(gen.failMessage().empty()) << gen.failMessage();

        const int nUAS = static_cast<int>(cs.uas.size());
        std::vector<RBC> table = cs.bc;
        for (RBC& b : table)
            if (nUAS > 0 && !b.phi) b.phi = std::make_shared<std::vector<RBoundarySet>>(nUAS);
        solver = std::make_unique<RVela>(&m, static_cast<int>(table.size()), table.data(), nUAS,
                                         cs.uas.data());
        RVela& s = *solver;
        s.delt = s.deltUser = cs.delt;
        s.tend = cs.tend;
        s.omega = cs.omega;
        s.omegaQ = cs.omegaQ;
        s.eps = cs.eps;
        s.heat = cs.heat;
        s.heatCalcMethod = cs.heatCalcMethod;
        EXPECT_EQ(s.GetMeshData(), 0) << s.errorText;

        REquationEval& e = *s.eval;
        for (int g = 0; g < (nUAS > 0 ? 10 : 8); ++g) {
            e.currentGroup = g;
            e.compile(cs.groups[g]);
        }
        EXPECT_EQ(e.errorCount, 0);
        EXPECT_EQ(e.warningCount, 0);

        for (std::size_t c = 0; c < table.size(); ++c) {
            RBC& to = s.bc[c];
            for (int i : {0, 1, 5})
                to.flow.varIndex[i] = bind(table[c].flow.expr[i]);
            for (int i : {2, 3, 4})
                to.temp.varIndex[i] = bind(table[c].temp.expr[i]);
            for (int k = 0; k < nUAS; ++k)
                for (int i : {2, 3, 4})
                    (*to.phi)[k].varIndex[i] = bind((*table[c].phi)[k].expr[i]);
        }
        e.errorCount = e.warningCount = 0;
        e.message.clear();

        std::vector<RInitialValue> init(static_cast<std::size_t>(s.nCell), cs.initial);
        for (RInitialValue& v : init)
            v.phi.resize(static_cast<std::size_t>(nUAS), 0.0);
        EXPECT_EQ(s.InitCondition(init.data()), 0);
        s.CreateTimeGrid(cs.outputInterval, 0, nullptr);
    }

    // A boundary text that is a number becomes a GLOBAL variable of its own.
    int bind(const std::string& text) {
        double value = 0.0;
        EXPECT_TRUE(platform::TryStrToFloat(text, value)) << text;
        char name[32];
        std::snprintf(name, sizeof name, "BC_GLOBAL_VAR%03d", ++bcGlobalVarCount);
        int index = 0;
        EXPECT_EQ(solver->eval->getglobal(name, index), 1);
        solver->eval->localVar[static_cast<std::size_t>(index - 1)].value = value;
        return index - 1;
    }
};

// Rows of a comma-separated data file beside the tests; lines starting with
// '#' and a first line of column names are skipped.
inline std::vector<std::vector<double>> readTable(const std::string& name) {
    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/tests/solver/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<double> row;
        std::stringstream ss(line);
        std::string field;
        bool numeric = true;
        while (std::getline(ss, field, ',')) {
            double v = 0.0;
            while (!field.empty() && (field.back() == '\r' || field.back() == ' '))
                field.pop_back();
            while (!field.empty() && field.front() == ' ')
                field.erase(field.begin());
            if (!platform::TryStrToFloat(field, v)) {
                numeric = false;
                break;
            }
            row.push_back(v);
        }
        if (numeric && !row.empty()) rows.push_back(row);
    }
    return rows;
}

// Value of a cell field at (x, y): the plane fitted by least squares through
// the cells whose centroids lie within radius r (linear reconstruction).
template <class F> double sampleAt(const RVela& s, double x, double y, double r, F field) {
    double a[3][3] = {}, b[3] = {};
    for (const RVelaCell& c : s.cell) {
        const double dx = c.x - x, dy = c.y - y;
        if (dx * dx + dy * dy > r * r) continue;
        const double basis[3] = {1.0, dx, dy};
        const double f = field(c);
        for (int i = 0; i < 3; ++i) {
            b[i] += basis[i] * f;
            for (int j = 0; j < 3; ++j)
                a[i][j] += basis[i] * basis[j];
        }
    }
    // Solve the 3x3 normal equations (Cramer); the constant is the value at (x, y).
    auto det3 = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det3(a);
    double m0[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m0[i][j] = j == 0 ? b[i] : a[i][j];
    return d != 0.0 ? det3(m0) / d : 0.0;
}

// Value of a cell field at (x, y), linear within the cell that holds the
// point: the cell's value plus the gradient of the plane through one point per
// edge, the neighbour's centroid with its value or, on the boundary, the
// mirror image of the centroid with the value that puts boundaryValue(face)
// on the edge (as the wall terms of the solver mirror the cell). Points
// outside every cell give NaN.
template <class F, class B>
double sampleInCell(const RVela& s, double x, double y, F field, B boundaryValue) {
    const double tol = 1e-12;
    for (const RVelaCell& c : s.cell) {
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const auto& a = s.nodeXY[static_cast<std::size_t>(c.node[(k + 1) % 3])];
            const double side = (x - a[0]) * c.normal[k][0] + (y - a[1]) * c.normal[k][1];
            inside = side <= tol * std::sqrt(c.area);
        }
        if (!inside) continue;
        const double fc = field(c);
        double px[3], py[3], pv[3];
        for (int k = 0; k < 3; ++k) {
            const int nb = c.neighbor[k];
            if (nb >= 0) {
                const RVelaCell& o = s.cell[static_cast<std::size_t>(nb)];
                px[k] = o.x;
                py[k] = o.y;
                pv[k] = field(o);
                continue;
            }
            const double nx = c.normal[k][0], ny = c.normal[k][1];
            const auto& a = s.nodeXY[static_cast<std::size_t>(c.node[(k + 1) % 3])];
            const double dm = (a[0] - c.x) * nx + (a[1] - c.y) * ny;
            px[k] = c.x + 2.0 * dm * nx;
            py[k] = c.y + 2.0 * dm * ny;
            pv[k] = 2.0 * boundaryValue(s.face[static_cast<std::size_t>(c.face[k])]) - fc;
        }
        double dfdx = 0.0, dfdy = 0.0;
        gradient(px, py, pv, dfdx, dfdy);
        return fc + dfdx * (x - c.x) + dfdy * (y - c.y);
    }
    return std::nan("");
}

} // namespace verify
