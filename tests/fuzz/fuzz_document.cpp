// Arbitrary bytes through the project document reader. Whatever it accepts
// keeps the model's invariants and writes back into a document that it
// accepts again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/DocumentIO.h"

namespace {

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
    for (const auto& c : m.cells)
        for (int v : c.vertex)
            if (v < 0 || size_t(v) >= m.gridPoints.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    RDocument doc;
    const int code = tarvo::ReadDocumentText(doc, text);
    if (code < 0 || code > 4 || code == 1) std::abort();
    if (code != tarvo::loadOK) return 0;
    checkInvariants(doc);
    const std::string written = tarvo::WriteDocumentText(doc, 1010101);
    RDocument again;
    if (tarvo::ReadDocumentText(again, written) != tarvo::loadOK) std::abort();
    checkInvariants(again);
    return 0;
}
