#pragma once
// Comma text: how the project document splits a line into items and joins
// items into a line. Items are separated by a comma or by blanks (codes 1 to
// 32); an item holding a blank, a comma or the quote character is quoted, the
// quote character doubled inside.
//
// The document's own texts (conditions, names, labels) follow two more rules,
// so that every text reads back as it was typed: an item reading as "$END" in
// any case is quoted, and a quoted item may be made of quoted pieces joined by
// the codes \n and \r, which stand for the line breaks a line cannot hold:
// "one"\r\n"two". Texts without either read and write as plain comma text.
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// Splits `line` into items. An empty item between two commas is kept, a line
// ending in a comma ends with an empty item, an empty line has no items.
// With `breakCodes`, quoted pieces joined by \n and \r codes make one item.
std::vector<std::string> SplitCommaText(std::string_view line, char quote = '"',
                                        bool breakCodes = false);

// The same into views: items lie in `line`, or in `scratch` for a quoted item
// with doubled quote characters; both must outlive the views. Allocates
// nothing once `items` and `scratch` have grown to a line's needs.
void SplitCommaViews(std::string_view line, std::vector<std::string_view>& items,
                     std::string& scratch, char quote = '"', bool breakCodes = false);

// Joins items into one line, quoting where needed; one empty item gives two
// quote characters.
std::string JoinCommaText(const std::vector<std::string>& items, char quote = '"');

// One item as the joiner writes it.
std::string QuoteCommaItem(std::string_view item, char quote = '"');

// The same under the document's rules for its own texts.
std::string JoinDocumentItems(const std::vector<std::string>& items, char quote = '"');
std::string QuoteDocumentItem(std::string_view item, char quote = '"');

// True when the item is "$END" in any case.
bool ReadsAsEndItem(std::string_view item);
// True when the line's first item is an unquoted "$END" in any case: the end
// of a section of records. A quoted one is a record's text.
bool StartsWithEndItem(std::string_view line);

} // namespace tarvo
