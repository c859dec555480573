// Arbitrary bytes as the field file a restarted run would continue. The
// restart check and the result reader must agree: whatever the check lets
// through (whole, or cut back to its last whole record) the reader reads to
// the end, record by record, and still does once the run has appended a
// record of its own behind it. The same bytes checked as a file give the same
// answer, and the copy a restart appends to is exactly the part checked.
//
// With FIELDCHECK_SEEDS naming a folder, the first input also writes there
// the writer's own field files for the two solvers, the corpus's seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "results/ResultModel.h"
#include "solver/FieldFile.h"
#include "solver/FieldFileCheck.h"
#include "solver/Vela.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/solver/solver_mesh_support.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

using fuzzfolder::folder;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The four-triangle square with `scalars` user-added scalars, and the field
// file its writer makes: the header and two records.
struct Run {
    std::unique_ptr<RTriangleMesh> mesh = testmesh::fourTriangleSquare();
    std::unique_ptr<RVela> s;
    std::string header, record, file;
    explicit Run(int scalars) {
        std::vector<RBC> table(5);
        for (RBC& b : table)
            if (scalars > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(scalars);
        std::vector<RUAS> uas(static_cast<std::size_t>(scalars));
        for (int k = 0; k < scalars; ++k)
            uas[static_cast<std::size_t>(k)].name = "phi" + std::to_string(k);
        s = std::make_unique<RVela>(mesh.get(), 5, table.data(), scalars, uas.data());
        check(s->GetMeshData() == 0);
        s->fieldFileName = folder() + "/writer" + std::to_string(scalars) + ".TVO";
        for (int c = 0; c < s->nCell; ++c) {
            s->cell[static_cast<size_t>(c)].cur.u = 0.25 * c;
            s->cell[static_cast<size_t>(c)].cur.T = 300.0 + c;
        }
        figout(*s);
        header = slurp(s->fieldFileName + "$");
        filout(*s, true);
        s->time = 0.5;
        filout(*s);
        file = slurp(s->fieldFileName + "$");
        record = file.substr(file.rfind("time="));
        std::filesystem::remove(s->fieldFileName + "$");
    }
};

// The reader reads `text` to its end: the header, then `records` records.
void readsThrough(const std::string& text, int records, double lastTime) {
    RResultModel m;
    check(m.ReadFigData(std::make_unique<results::RMemoryLines>(text)) == figOK);
    int n = 0, code = 0;
    while ((code = m.ReadOutData()) == outOK)
        ++n;
    check(code == outEndOfFile);
    check(n == records);
    if (records > 0) check(m.resultTime == lastTime);
}

void agree(Run& run, const std::string& text) {
    results::RMemoryLines lines(text);
    const RFieldFileCheck c = CheckFieldFile(*run.s, lines);
    if (!c.continuable()) return;
    check(c.wholeBytes <= text.size());
    if (c.status == RFieldFileCheck::Status::Whole) check(c.wholeBytes == text.size());
    const std::string kept = text.substr(0, c.wholeBytes);
    readsThrough(kept, c.records, c.lastTime);
    readsThrough(kept + run.record, c.records + 1, 0.5);

    // The same bytes as a file, checked and copied as a restart does.
    const std::string path = folder() + "/case.TVO", copy = path + "$";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::string copyError;
    const RFieldFileCheck f = CheckAndCopyFieldFile(*run.s, path, copy, copyError);
    check(f.status == c.status && f.records == c.records && f.wholeBytes == c.wholeBytes);
    check(copyError.empty());
    check(slurp(copy) == kept);
    std::filesystem::remove(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run plain(0);
    static Run scalars(2);
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        if (const char* to = std::getenv("FIELDCHECK_SEEDS")) {
            std::ofstream(std::string(to) + "/plain-two-records", std::ios::binary) << plain.file;
            std::ofstream(std::string(to) + "/scalars-two-records", std::ios::binary)
                << scalars.file;
        }
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    agree(plain, text);
    agree(scalars, text);
    return 0;
}
