#pragma once
// A plot or output definition line: an expression, optionally "#" and a
// title, and a further "#" and the number of a user plot style.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

// The most contour levels a plot style may hold: each level is traced over
// the whole mesh, so a page of that many is still drawn at once.
constexpr int32_t kMaxPlotLevels = 1000;

// Splits `line` at its first "#" (not the first character) and the next
// "#" after it: `expr` is the text before the first without blanks (the
// whole line when it has no such "#"), `title` and `style` the trimmed parts
// after it. `style` is empty when the line names no style.
void SplitPlotDefinition(const std::string& line, std::string& expr, std::string& title,
                         std::string& style);

// Why the pages cannot use a definition line that is not blank: its style
// number is not an integer, or it has no expression. Nullopt for a usable or
// blank line. Such lines are stored and read as typed; the pages skip them.
std::optional<std::string> UnusablePlotDefinition(const std::string& line);

} // namespace tarvo
