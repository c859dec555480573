// Arbitrary bytes through the project document reader. Whatever it accepts
// must write back into a document that it accepts again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/DocumentIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    RDocument doc;
    const int code = tarvo::ReadDocumentText(doc, text);
    if (code < 0 || code > 4 || code == 1) std::abort();
    if (code != tarvo::loadOK) return 0;
    const std::string written = tarvo::WriteDocumentText(doc, 1010101);
    RDocument again;
    if (tarvo::ReadDocumentText(again, written) != tarvo::loadOK) std::abort();
    return 0;
}
