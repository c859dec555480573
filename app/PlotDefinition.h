#pragma once
// A plot or output definition line: an expression, optionally "#" and a
// title, and a further "#" and the number of a user plot style.
#include <string>

namespace tarvo {

// Splits `line` at its first "#" (not the first character) and the next
// "#" after it: `expr` is the text before the first without blanks (the
// whole line when it has no such "#"), `title` and `style` the trimmed parts
// after it. `style` is empty when the line names no style.
void SplitPlotDefinition(const std::string& line, std::string& expr, std::string& title,
                         std::string& style);

} // namespace tarvo
