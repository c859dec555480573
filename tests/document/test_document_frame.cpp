// The shared frame of the document reader and writer, through its own header
// alone: the section files build on nothing more.
#include "document/DocumentFrame.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace tarvo;

namespace {

// Collects what `next` hands out until it returns false. A line end at the very end of the text
// therefore adds no empty line, and an empty text gives an empty list.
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
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows it, and the letter a is one.
    EXPECT_EQ(allLines("\xEF\xBB\xBF" "a\r\nb"), (L{"a", "b"}));
    // All three line ends in one text: CR LF counts once, so there is no empty line between c and
    // d, and the LF after d closes the last line without opening a fifth.
    EXPECT_EQ(allLines("a\nb\rc\r\nd\n"), (L{"a", "b", "c", "d"}));
    // A lone CR then LF across an empty line: two ends, not one.
    EXPECT_EQ(allLines("a\r\rb"), (L{"a", "", "b"}));
    // The mark counts only at the very start.
    EXPECT_EQ(allLines("x\n\xEF\xBB\xBF" "y"), (L{"x", "\xEF\xBB\xBF" "y"}));
    EXPECT_TRUE(allLines("").empty());
}

TEST(DocumentFrame, LineReaderThrowsPastTheEnd) {
    // The text holds a single line with its line end, so one read uses it up and the next must
    // throw rather than hand back an empty line.
    DocumentLineReader in("one, 2\r\n");
    // A comma with a blank after it separates once: there is no empty item between the two.
    EXPECT_EQ(in.nextItems(), (std::vector<std::string>{"one", "2"}));
    EXPECT_TRUE(in.atEnd());
    EXPECT_THROW(in.nextRaw(), DocumentReadError);
}

TEST(DocumentFrame, EndLineIsExactlyEndInAnyCase) {
    // The whole line has to match. A blank on either side makes it text, which is what lets a raw
    // section hold a line that looks like its end.
    const struct {
        const char* raw;
        bool end;
    } cases[] = {{"$END", true}, {"$end", true}, {"$EnD", true},  {" $END", false},
                 {"$END ", false}, {"$ENDX", false}, {"END", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsEndLine(c.raw), c.end) << '"' << c.raw << '"';
}

TEST(DocumentFrame, RawSectionKeepsATextLineThatReadsAsTheEnd) {
    // The second line would close the section if it were written as it stands, and the empty and
    // blank-padded ones would be lost to trimming, so the list must come back exactly as given.
    const RStringList lines = {"first", "$end", "", "  last  "};
    DocumentTextWriter out;
    WriteRawSection(out, "$KEY", lines);
    out.line("$NEXT");
    DocumentLineReader in(out.text());
    // ReadRawSection starts at the first text line, so the caller takes the keyword first. It also
    // takes the end line itself, which is why the last read of this test finds the following
    // keyword.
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
    // Four items, so index 4 is one past the last: a missing item is reported by the same
    // exception as one that doesn't convert.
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
    // The number takes 21 characters, so its field of 23 starts with two blanks.
    out.line(Real23(-1.5));
    EXPECT_EQ(out.text(), "a\r\n\r\n  -1.50000000000000E+00\r\n");
    // Only ASCII letters change. The two bytes of the UTF-8 letter at the end must pass through,
    // or names in other scripts would be damaged.
    EXPECT_EQ(UpperAscii("$tgrid_a \xC3\xA4"), "$TGRID_A \xC3\xA4");
}

// The writer's number fields are printf's: "%<width>lld" with a blank before
// a value as wide as its field, "%lld", and "%23.14E".
TEST(DocumentFrame, WriterNumberFieldsAreThePrintfFields) {
    // Values on both sides of a change in digit count, and the limits of 32 and 64 bits. The
    // lowest ones are written as a subtraction because their magnitude doesn't fit the type before
    // the minus is applied.
    const long long values[] = {0,           1,          -1,         9,          10,
                                -9,          -10,        99999,      100000,     -99999,
                                -100000,     999999,     1000000,    2147483647, -2147483647 - 1,
                                9223372036854775807LL,   -9223372036854775807LL - 1,
                                1000000000000000000LL,   999999999999999999LL};
    for (const int width : {3, 6, 12})
        for (const long long v : values) {
            DocumentTextWriter out;
            out.fixedInt(width, v);
            out.integer(v);
            out.end();
            // printf adds no blank once the value fills its field, and neighbouring numbers would
            // then run together. With width 3, 9 gives two blanks and the digit, while -10 fills
            // the field and is expected with one blank before it.
            std::string field = platform::Format("%*lld", width, v);
            if (field.size() == std::to_string(v).size() && field.size() >= size_t(width))
                field = " " + field;
            EXPECT_EQ(out.text(), field + platform::Format("%lld", v) + "\r\n")
                << "width " << width << ", value " << v;
        }
    // Covers the sign of negative zero and exponents of three digits: -2.5e+100 takes 22
    // characters and still fits the field of 23.
    const double reals[] = {0.0,      -0.0,     1.0,    -1.5,     0.1,     1e-300, 4.9e-324,
                            -2.5e+100, 1e308,   123456789012345.678, 6.02214076e23};
    for (const double r : reals) {
        DocumentTextWriter out;
        out.real23(r, "value");
        EXPECT_EQ(out.text(), platform::Format("%23.14E", r)) << r;
        EXPECT_TRUE(out.fault().empty());
    }
}

// Many lines, so that the text spans several of the writer's chunks.
void writeNumberedLines(DocumentTextWriter& out, int count) {
    // Each line is 5 + 12 + 23 + 2 = 42 bytes, so 100000 lines make 4200000 bytes, past the
    // 3145728 the test below asks for.
    for (int i = 0; i < count; ++i) {
        out.text("$LINE");
        out.fixedInt(12, i);
        out.real23(i * 0.5, "value");
        out.end();
    }
}

TEST(DocumentFrame, CompareModeFindsTheFirstDifferingByte) {
    DocumentTextWriter plain;
    writeNumberedLines(plain, 100000);
    const std::string text = plain.text();
    ASSERT_GT(text.size(), 3u << 20);

    // The expected text is set before the first line is written, and the same lines are then
    // produced again. The result is a byte offset, or npos when both texts agree to their ends.
    auto firstDifference = [](std::string_view expected) {
        DocumentTextWriter again;
        again.compareWith(expected);
        writeNumberedLines(again, 100000);
        return again.firstDifference();
    };
    EXPECT_EQ(firstDifference(text), std::string_view::npos);
    // A byte changed anywhere, at the chunks' edges too.
    for (const size_t at : {size_t{0}, size_t{12345}, (size_t{1} << 20) - 1, size_t{1} << 20,
                            (size_t{1} << 20) + 77, (size_t{5} << 19) + 3, text.size() - 1}) {
        std::string changed = text;
        // The replacement depends on the byte found there, so the changed text is sure to differ
        // at that place.
        changed[at] = changed[at] == '#' ? '%' : '#';
        EXPECT_EQ(firstDifference(changed), at) << at;
    }
    // One text the start of the other: they differ where the shorter ends.
    for (const size_t length : {size_t{0}, size_t{100}, (size_t{1} << 20) + 5, text.size() - 2})
        EXPECT_EQ(firstDifference(std::string_view(text).substr(0, length)), length) << length;
    // Here the writer stops first. The bytes still expected after its last one count as a
    // difference, at the offset where its own text ends.
    const std::string longer = text + "$MORE\r\n";
    EXPECT_EQ(firstDifference(longer), text.size());
}

// Items read in place take and refuse what TryStrToInt takes and refuses.
TEST(DocumentFrame, IntegerItemsReadAsTryStrToInt) {
    // The list holds no expected results, since the reference function supplies them. The slash
    // and the colon are the ASCII neighbours of 0 and 9, where a digit test that is off by one
    // would show.
    const std::vector<std::string> texts = {
        "0",          "-0",          "+7",          "007",         "123456789",  "-123456789",
        "1234567890", "2147483647",  "-2147483648", "2147483648",  "-2147483649", "-",
        "+",          "",            "1-",          "12a",         "--1",        "+-1",
        " 5",         "5 ",          "0x10",        "1e3",         "\t3",        "000000000001",
        "-000000001", "9999999999",  "1.0",         "\xD9\xA3",    "/",          ":"};
    for (const std::string& t : texts) {
        const std::vector<std::string_view> views = {t};
        int expected = 0;
        if (platform::TryStrToInt(t, expected)) {
            EXPECT_EQ(ItemInt(views, 0), expected) << '"' << t << '"';
        } else {
            EXPECT_THROW(ItemInt(views, 0), DocumentReadError) << '"' << t << '"';
        }
    }
}

// Real items read in place take and refuse what TryStrToStoredReal takes and
// refuses, to the bit.
TEST(DocumentFrame, RealItemsReadAsTryStrToStoredReal) {
    // The largest double, 1.7976931348623157E+308, becomes 1.79769313486232E+308 when rounded to
    // 15 digits, which is above it. The list has values on both sides of that limit.
    const std::vector<std::string> texts = {
        "0",        "-0",        "1.5",      "-2.50000000000000E+01", "  -1.5E+00",  "1.5E+00 ",
        "+1",       "0.",        "-.5",      ".",                     "-",           "1e",
        "1e+",      "1E+-1",     "inf",      "-inf",                  "nan",         "INF",
        "1E309",    "-1E309",    "1e-400",   "4.9E-324",              "0x1p3",       "1..2",
        "1.79769313486231E+308", "1.79769313486232E+308",            "-1.7976931348623157E+308",
        "1.7976931348623E+308",  "1.7976931348622E+308",             "12345678901234567890123456789012345",
        "1,5",      "1 5",       "--1",      "1e5.5",                 "E5",          "5E"};
    for (const std::string& t : texts) {
        const std::vector<std::string_view> views = {t};
        double expected = 0;
        if (platform::TryStrToStoredReal(t, expected)) {
            const double got = ItemReal(views, 0);
            // Negative zero compares equal to zero, so the sign needs its own check.
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << '"' << t << '"';
            EXPECT_EQ(got, expected) << '"' << t << '"';
        } else {
            EXPECT_THROW(ItemReal(views, 0), DocumentReadError) << '"' << t << '"';
        }
    }
}
