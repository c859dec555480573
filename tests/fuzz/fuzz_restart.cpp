// Arbitrary bytes as a restart file. The reader answers 0 or 1 and never
// crashes; whatever it takes, the solver writes back into a file that it reads
// again to the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "solver/Restart.h"
#include "tests/solver/solver_mesh_support.h"
#include "solver/Vela.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

// The mesh is declared before the solver, so it is built first and destroyed last: RVela is handed
// only a raw pointer to it.
struct Run {
    std::unique_ptr<RTriangleMesh> mesh = testmesh::fourTriangleSquare();
    std::unique_ptr<RVela> s;
    explicit Run(int scalars) {
        std::vector<RBC> table(5);
        for (RBC& b : table)
            if (scalars > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(scalars);
        std::vector<RUAS> uas(static_cast<std::size_t>(scalars));
        s = std::make_unique<RVela>(mesh.get(), 5, table.data(), scalars, uas.data());
        if (s->GetMeshData() != 0) std::abort();
    }
};

using fuzzfolder::folder;

// The tolerance is relative: 1.0 and 1.0 + 5e-14 pass, 1.0 and 1.0 + 2e-13 do not. A NaN on either
// side gives false, so a NaN in the compared state aborts the run.
bool close(double a, double b) {
    return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b)) + 1e-300;
}

void check(RVela& s, const std::string& path, int flowOnly) {
    s.restartFileName = path;
    const int rc = rstin(s, flowOnly);
    if (rc != 0 && rc != 1) std::abort();
    if (rc != 0 || flowOnly) return;
    // What was read is written and read back.
    const std::string again = path + ".again";
    s.restartFileName = again;
    rstout(s);
    // rstout leaves its output under the name with "$" appended, so it is moved to the name the
    // copy opens; rename throws if it is not there.
    std::filesystem::rename(again + "$", again);
    // A fresh solver, so that a value the file lost cannot be matched by one left from an earlier
    // read.
    Run copy(s.nUAS);
    copy.s->restartFileName = again;
    if (rstin(*copy.s, 0) != 0) std::abort();
    for (int c = 0; c < s.nCell; ++c) {
        const CVAR& a = s.cell[c].cur;
        const CVAR& b = copy.s->cell[c].cur;
        if (!close(a.p, b.p) || !close(a.T, b.T) || !close(a.gradDivY, b.gradDivY)) std::abort();
        for (int k = 0; k < s.nUAS; ++k)
            if (!close(a.phi[k], b.phi[k])) std::abort();
    }
    for (int f = 0; f < s.nFace; ++f)
        for (int i = 0; i < fvCount; ++i)
            if (!close(s.face[f].cur[i], copy.s->face[f].cur[i])) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and reused, so an input meets the state left by the one before.
    static Run withScalars(2);
    static Run plain(0);
    const std::string path = folder() + "/case.TVR";
    {
        // The block closes the stream, which flushes the bytes before a solver opens the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (data && size) out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (int flowOnly : {0, 1}) {
        check(*withScalars.s, path, flowOnly);
        check(*plain.s, path, flowOnly);
    }
    return 0;
}
