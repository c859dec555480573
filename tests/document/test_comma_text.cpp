// Comma text: the items of a document line, quoting and fixed-width fields.
#include "document/CommaText.h"
#include "document/DocumentFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvo;

namespace {

using Items = std::vector<std::string>;


// A run of blanks or tabs parts two items without making an empty one, while each comma counts:
// "a,,b" gives three items, "a," two. Blanks around a comma merge into it, and an unclosed quote
// runs to the end of the line.
TEST(CommaText, SplitsOnCommasAndBlanks) {
    struct Case {
        const char* line;
        Items items;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"  1.0E+00  2.0E+00     7", {"1.0E+00", "2.0E+00", "7"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"x y\",z", {"x y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open quote", {"open quote"}},
        {"\"\"", {""}},
        {"$TARVO 01010101", {"$TARVO", "01010101"}},
        {"a\tb", {"a", "b"}},
        {"a , b", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaText(c.line), c.items) << c.line;
}

TEST(CommaText, ApostropheQuote) {
    EXPECT_EQ(SplitCommaText("0,'O''Hara',1", '\''), (Items{"0", "O'Hara", "1"}));
    // With the apostrophe as quote, a double quote is an ordinary character, so the blank splits
    // the text.
    EXPECT_EQ(SplitCommaText("\"a b\"", '\''), (Items{"\"a", "b\""}));
}

TEST(CommaText, JoinQuotesOnlyWhereNeeded) {
    EXPECT_EQ(JoinCommaText({"a", "b c", "", "d,e", "q\"q"}), "a,\"b c\",,\"d,e\",\"q\"\"q\"");
    // A lone empty item must be quoted, since an empty line splits into no items at all.
    EXPECT_EQ(JoinCommaText({""}), "\"\"");
    EXPECT_EQ(JoinCommaText({}), "");
    EXPECT_EQ(JoinCommaText({"O'Hara"}, '\''), "'O''Hara'");
}

TEST(CommaText, JoinThenSplitGivesItemsBack) {
    const std::vector<Items> lists = {
        {"1", "a b", "", "x,y", "\"q\"", "tail"}, {"", ""}, {"", "a"}, {"only"}, {"\t"}};
    for (const auto& items : lists)
        EXPECT_EQ(SplitCommaText(JoinCommaText(items)), items);
}

TEST(CommaText, FixedWidthFieldsKeepOneBlankWhenFull) {
    EXPECT_EQ(FixedInt(6, 12), "    12");
    EXPECT_EQ(FixedInt(6, -9999), " -9999");
    EXPECT_EQ(FixedInt(6, 99999), " 99999");
    // Six digits would fill the field and touch the number before it, so the result grows to seven
    // characters, where "%6d" would give six.
    EXPECT_EQ(FixedInt(6, 100000), " 100000");
    EXPECT_EQ(FixedInt(3, 100), " 100");
    EXPECT_EQ(FixedInt(3, -10), " -10");
    EXPECT_EQ(Real23(0.01), "   1.00000000000000E-02");
}

} // namespace
