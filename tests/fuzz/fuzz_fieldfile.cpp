// Arbitrary bytes as a field file. The reader answers 0 or 2 for the header
// and 0, 1 or -1 per record, never crashes, hangs or allocates beyond what
// the bytes hold; whatever it accepts has every index inside its arrays, and
// the labelled segments built on it name only faces that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "results/LabeledSegments.h"
#include "results/ResultModel.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkModel(const RResultModel& m) {
    check(m.resultGrids.size() == static_cast<size_t>(m.resultGridCount));
    check(m.resultCells.size() == static_cast<size_t>(m.resultCellCount));
    check(m.resultFaces.size() == static_cast<size_t>(m.resultFaceCount));
    for (const RGridResult& g : m.resultGrids) {
        check(g.cells.size() == static_cast<size_t>(g.cellCount));
        for (int32_t c : g.cells)
            check(c >= 0 && c < m.resultCellCount);
        for (int32_t k : g.corners)
            check(k >= 0 && k < 3);
    }
    for (const RCellResult& c : m.resultCells)
        for (int k = 0; k < 3; ++k) {
            check(c.node[k] >= 0 && c.node[k] < m.resultGridCount);
            check(c.neighbor[k] >= -1 && c.neighbor[k] < m.resultCellCount);
            check(c.face[k] >= 0 && c.face[k] < m.resultFaceCount);
            check(c.region >= -1);
        }
    for (const RFaceResult& f : m.resultFaces) {
        check(f.node[0] >= 0 && f.node[0] < m.resultGridCount);
        check(f.node[1] >= 0 && f.node[1] < m.resultGridCount);
        check(f.owner >= 0 && f.owner < m.resultCellCount);
        check(f.neighbor >= -1 && f.neighbor < m.resultCellCount);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    RResultModel m;
    const int h = m.ReadFigData(std::make_unique<results::RMemoryLines>(text));
    check(h == figOK || h == figInvalid);
    if (h != figOK) {
        check(m.resultCells.empty() && m.resultGrids.empty() && !m.resultReader);
        return 0;
    }
    checkModel(m);
    int r = 0;
    int records = 0;
    while ((r = m.ReadOutData()) == outOK) {
        ++records;
        check(m.resultScalars.size() == static_cast<size_t>(m.resultUASCount) + 1);
        for (const RCellResultScalar& s : m.resultScalars)
            check(s.phi.size() == static_cast<size_t>(m.resultCellCount));
    }
    check(r == outEndOfFile || r == outIncomplete);
    check(m.ReadOutData() == r);

    // A label along the first grid points, as the mesh generator would list
    // boundary points, in two runs.
    RDocument doc;
    RIntegral label;
    label.name = "fuzz";
    for (int32_t i = 0; i < std::min<int32_t>(m.resultGridCount, 6); ++i)
        label.list.push_back(i == 2 ? -(i + 3) : i + 3);
    doc.integTable1().push_back(label);
    SetLabeledSegment(doc, m);
    for (const RLabeledSegment& seg : doc.labeledSegments) {
        check(seg.faces.size() == static_cast<size_t>(seg.count));
        for (int32_t f : seg.faces)
            check(f >= 0 && f < m.resultFaceCount);
    }
    return 0;
}
