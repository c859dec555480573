/*
 * Passes text measuring to the installed function, or estimates it while none is set: five UTF-16
 * units in a cell 20 high give 0.5 * 20 * 5 = 50.
 */
#include "platform/TextWidth.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<TextWidthService> g_service{nullptr};
}

void setTextWidthService(TextWidthService service) { g_service.store(service); }

double TextWidth(const std::string& face, int32_t weight, bool italic, int cellHeight,
                 std::u16string_view text) {
    if (TextWidthService s = g_service.load()) return s(face, weight, italic, cellHeight, text);
    return 0.5 * cellHeight * static_cast<double>(text.size());
}

} // namespace platform
