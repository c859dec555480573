#pragma once
// Text measuring for core code that lays out text without a window (the plot
// pages' text widths). The program installs a measurer over the real fonts at
// start-up; without one, an estimate of half the height per character is used.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Width in pixels of `text` in face `face` (weight, slant) whose character
// cell is `cellHeight` pixels high.
using TextWidthService = double (*)(const std::string& face, int32_t weight, bool italic,
                                    int cellHeight, std::u16string_view text);

void setTextWidthService(TextWidthService service);
double TextWidth(const std::string& face, int32_t weight, bool italic, int cellHeight,
                 std::u16string_view text);

} // namespace platform
