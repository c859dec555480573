#pragma once
// Solvers on the four-triangle square for the tests of the run's files.
#include "tests/platform/temp_folder_support.h"
#include "solver_mesh_support.h"
#include "solver/Restart.h"
#include "solver/Vela.h"

#include "equation/EquationEval.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace runfiles {

// A field laid out right-aligned in `width` characters, as printf does.
inline std::string pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
inline std::string E23(const std::string& mantissa) {
    return pad(mantissa, 23);
}
inline std::string I(long long v, std::size_t width) {
    return pad(std::to_string(v), width);
}

inline std::vector<RUAS> twoScalars() {
    std::vector<RUAS> u(2);
    u[0].name = "phiA";
    u[0].type = 0;
    u[0].convection = 1;
    u[0].timeDependency = 1;
    u[1].name = "phiB";
    u[1].type = 1;
    u[1].convection = 0;
    u[1].timeDependency = 0;
    return u;
}

struct Solver {
    std::unique_ptr<RTriangleMesh> mesh;
    std::unique_ptr<RVela> s;

    explicit Solver(std::vector<RUAS> scalars = {}, int region = 0) {
        mesh = testmesh::fourTriangleSquare(region);
        const int n = static_cast<int>(scalars.size());
        std::vector<RBC> table(5);
        for (RBC& b : table)
            if (n > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(n);
        s = std::make_unique<RVela>(mesh.get(), 5, table.data(), n, scalars.data());
        if (s->GetMeshData() != 0) s.reset();
    }

    // Compiles one statement into each of the given groups.
    void compile(const std::vector<std::pair<int, std::string>>& groups) {
        REquationEval& e = *s->eval;
        for (const auto& [g, text] : groups) {
            e.currentGroup = g;
            e.compile({text});
        }
    }
};

} // namespace runfiles
