// Arbitrary bytes through the project document reader. Whatever it accepts
// keeps the model's invariants (every stored index in range, per-scalar
// arrays of the scalar count) and writes back into a document that it
// accepts again and writes the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/DocumentIO.h"

namespace {

// Without scalars the pointer has to be null; even an empty vector fails.
template <typename Ptr> bool fits(const Ptr& phi, size_t n) {
    return n == 0 ? !phi : (phi && phi->size() == n);
}

void checkInvariants(const RDocument& doc) {
    const size_t n = static_cast<size_t>(doc.uasCount());
    for (const auto& rec : doc.bc)
        if (!fits(rec.phi, n)) std::abort();
    for (const auto& rec : doc.fluid)
        if (!fits(rec.phi, n)) std::abort();
    for (const auto& rec : doc.solid)
        if (!fits(rec.phi, n)) std::abort();
    if (doc.plotSettingName.size() != doc.plotSettingText.size()) std::abort();
    const auto& m = *doc.mesh;
    for (const auto& s : m.segments)
        if (s.start < 0 || s.end < 0 || size_t(s.start) >= m.points.size() ||
            size_t(s.end) >= m.points.size())
            std::abort();
    // The range is half-open and the comparison signed, so -1 stays below 0 instead of turning
    // into a huge unsigned value. A lower bound of -1 admits the entries that name nothing.
    auto in = [](long long v, long long lo, size_t size) {
        return v >= lo && v < static_cast<long long>(size);
    };
    for (const auto& p : m.points)
        for (int s : p.segments)
            if (!in(s, 0, m.segments.size())) std::abort();
    for (const auto& o : m.outlines)
        for (int s : o.segments)
            if (!in(s, 0, m.segments.size())) std::abort();
    for (const auto& g : m.gridPoints) {
        if (!in(g.drawnPoint, -1, m.points.size())) std::abort();
        for (int l : g.links)
            if (!in(l, 0, m.gridPoints.size())) std::abort();
    }
    for (const auto& c : m.cells)
        for (int k = 0; k < 3; ++k)
            if (!in(c.vertex[k], 0, m.gridPoints.size()) ||
                !in(c.opposite[k], -1, m.gridPoints.size()) ||
                !in(c.neighbor[k], -1, m.cells.size()) || !in(c.boundary[k], -1, m.segments.size()))
                std::abort();
    // An entry here may be negative, and its magnitude is the index: -5 is checked as grid point
    // 5. It is widened before the negation so that the lowest int does not overflow.
    for (const auto& e : doc.integTable1())
        for (int v : e.list)
            if (!in(v < 0 ? -static_cast<long long>(v) : v, 0, m.gridPoints.size())) std::abort();
    // The list is read in threes, so a length of 7 fails even if its entries are in range.
    for (const auto& e : doc.integTable2()) {
        if (e.list.size() % 3 != 0) std::abort();
        for (int v : e.list)
            if (!in(v, 0, m.gridPoints.size())) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    RDocument doc;
    const int code = tarvo::ReadDocumentText(doc, text);
    // The reader may return 0, 2, 3 or 4; any other code is a failure in itself, even for damaged
    // input.
    if (code < 0 || code > 4 || code == 1) std::abort();
    if (code != tarvo::loadOK) return 0;
    checkInvariants(doc);
    // The first text is not compared with the input, which may spell the same document
    // differently. It is the reference for the second write, so both need the same version number.
    const std::string written = tarvo::WriteDocumentText(doc, 1010101);
    RDocument again;
    if (tarvo::ReadDocumentText(again, written) != tarvo::loadOK) std::abort();
    checkInvariants(again);
    // What was written once is written the same way again.
    if (tarvo::WriteDocumentText(again, 1010101) != written) std::abort();
    return 0;
}
