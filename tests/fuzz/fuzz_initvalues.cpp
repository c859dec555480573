// Arbitrary bytes as an initial-value file: the first byte chooses the
// encoding setting, the second the field and column; the rest is the file.
// Every outcome is 0 or 1, and only cells of the region change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "document/Document.h"
#include "solver/InitialValues.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/solver/solver_mesh_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<RTriangleMesh> mesh = testmesh::fourTriangleSquare();
    static std::unique_ptr<RVela> vela = [] {
        std::vector<RBC> table(5);
        for (RBC& b : table)
            b.phi = std::make_shared<std::vector<RBoundarySet>>(2);
        std::vector<RUAS> uas(2);
        auto v = std::make_unique<RVela>(mesh.get(), 5, table.data(), 2, uas.data());
        if (v->GetMeshData() != 0) std::abort();
        v->cell[3].region = 1000;
        return v;
    }();
    const std::string text(reinterpret_cast<const char*>(data), data ? size : 0);
    {
        // The initial text itself.
        int isFile = 0, column = 0;
        double value = 0;
        std::string file;
        GetInitialFileName(text.substr(0, 64), isFile, value, file, column);
    }
    if (size < 2) return 0;
    RDocument doc;
    doc.docFolder = fuzzfolder::folder() + "/";
    doc.initialFileEncodingType = data[0] % 7;
    const int kind = 1 + data[1] % 5;
    const int column = (data[1] / 5) % 4 - 1;
    {
        std::ofstream out(fuzzfolder::path("init.txt"), std::ios::binary | std::ios::trunc);
        out.write(text.data() + 2, std::streamsize(size - 2));
    }
    std::vector<RInitialValue> iv = MakeInitialValues(vela->nCell, 2);
    const int rc = SetInitialValueSub(doc, *vela, iv, kind, 0, 1, 0.0, "init.txt", column);
    if (rc != 0 && rc != 1) std::abort();
    const RInitialValue& solid = iv[3];
    if (solid.u != 0 || solid.v != 0 || solid.T != 0 || solid.phi[0] != 0 || solid.phi[1] != 0)
        std::abort();
    return 0;
}
