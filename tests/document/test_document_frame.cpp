// The shared frame of the document reader and writer, through its own header
// alone: the section files build on nothing more.
#include "document/DocumentFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvo;

namespace {

std::vector<std::string> allLines(std::string_view text) {
    DocumentLineReader in(text);
    std::vector<std::string> lines;
    std::string line;
    while (in.next(line))
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(DocumentFrame, LineReaderSkipsByteOrderMarkAndTakesEveryLineEnd) {
    using L = std::vector<std::string>;
    EXPECT_EQ(allLines("\xEF\xBB\xBF" "a\r\nb"), (L{"a", "b"}));
    EXPECT_EQ(allLines("a\nb\rc\r\nd\n"), (L{"a", "b", "c", "d"}));
    // A lone CR then LF across an empty line: two ends, not one.
    EXPECT_EQ(allLines("a\r\rb"), (L{"a", "", "b"}));
    // The mark counts only at the very start.
    EXPECT_EQ(allLines("x\n\xEF\xBB\xBF" "y"), (L{"x", "\xEF\xBB\xBF" "y"}));
    EXPECT_TRUE(allLines("").empty());
}

TEST(DocumentFrame, LineReaderThrowsPastTheEnd) {
    DocumentLineReader in("one, 2\r\n");
    EXPECT_EQ(in.nextItems(), (std::vector<std::string>{"one", "2"}));
    EXPECT_TRUE(in.atEnd());
    EXPECT_THROW(in.nextRaw(), DocumentReadError);
}

TEST(DocumentFrame, EndLineIsExactlyEndInAnyCase) {
    const struct {
        const char* raw;
        bool end;
    } cases[] = {{"$END", true}, {"$end", true}, {"$EnD", true},  {" $END", false},
                 {"$END ", false}, {"$ENDX", false}, {"END", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsEndLine(c.raw), c.end) << '"' << c.raw << '"';
}

TEST(DocumentFrame, RawSectionKeepsATextLineThatReadsAsTheEnd) {
    const RStringList lines = {"first", "$end", "", "  last  "};
    DocumentTextWriter out;
    WriteRawSection(out, "$KEY", lines);
    out.line("$NEXT");
    DocumentLineReader in(out.text());
    EXPECT_EQ(in.nextRaw(), "$KEY");
    const RStringList back = ReadRawSection(in);
    ASSERT_EQ(back.size(), lines.size());
    EXPECT_EQ(back[0], "first");
    EXPECT_EQ(back[1], "$end");
    EXPECT_EQ(back[2], "");
    EXPECT_EQ(back[3], "  last  ");
    EXPECT_EQ(in.nextRaw(), "$NEXT");
}

TEST(DocumentFrame, RawSectionWithoutEndLineThrows) {
    DocumentLineReader in("a\r\nb\r\n");
    EXPECT_THROW(ReadRawSection(in), DocumentReadError);
}

TEST(DocumentFrame, ItemsConvertOrThrow) {
    const std::vector<std::string> items = {"$KEY", "-12", "2.5E+01", "x1"};
    EXPECT_EQ(ItemText(items, 0), "$KEY");
    EXPECT_EQ(ItemInt(items, 1), -12);
    EXPECT_DOUBLE_EQ(ItemReal(items, 2), 25.0);
    EXPECT_THROW(ItemInt(items, 3), DocumentReadError);
    EXPECT_THROW(ItemReal(items, 3), DocumentReadError);
    EXPECT_THROW(ItemText(items, 4), DocumentReadError);
}

TEST(DocumentFrame, WriterEndsEveryLineWithCrLf) {
    DocumentTextWriter out;
    out.line("a");
    out.line("");
    out.line(Real23(-1.5));
    EXPECT_EQ(out.text(), "a\r\n\r\n  -1.50000000000000E+00\r\n");
    EXPECT_EQ(UpperAscii("$tgrid_a \xC3\xA4"), "$TGRID_A \xC3\xA4");
}
