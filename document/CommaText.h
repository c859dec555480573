#pragma once
// Comma text: how the project document splits a line into items and joins
// items into a line. Items are separated by a comma or by blanks (codes 1 to
// 32); an item holding a blank, a comma or the quote character is quoted, the
// quote character doubled inside.
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// Splits `line` into items. An empty item between two commas is kept, a line
// ending in a comma ends with an empty item, an empty line has no items.
std::vector<std::string> SplitCommaText(std::string_view line, char quote = '"');

// The same into views: items lie in `line`, or in `scratch` for a quoted item
// with doubled quote characters; both must outlive the views. Allocates
// nothing once `items` and `scratch` have grown to a line's needs.
void SplitCommaViews(std::string_view line, std::vector<std::string_view>& items,
                     std::string& scratch, char quote = '"');

// Joins items into one line, quoting where needed; one empty item gives two
// quote characters.
std::string JoinCommaText(const std::vector<std::string>& items, char quote = '"');

// One item as the joiner writes it.
std::string QuoteCommaItem(std::string_view item, char quote = '"');

} // namespace tarvo
