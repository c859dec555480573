// Display list bytes, the page book, markers and dash patterns.
#include "plotpage/DisplayList.h"
#include "plotpage/Marker.h"
#include "plotpage/QuillBook.h"
#include "plotpage/QuillPage.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes written out by hand, independently of the writer.
void I16(Bytes& b, int v) {
    // Masking and shifting a negative int keeps its two's complement bits, so -2 gives FE FF.
    // Values wider than 16 bits lose their upper part, which is fine for the small record codes
    // written here.
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void I32(Bytes& b, int32_t v) {
    // The conversion to unsigned gives the two's complement pattern, and the shifts then work on a
    // plain unsigned value: -3 comes out as FD FF FF FF.
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
}
void F64(Bytes& b, double v) {
    uint64_t u;
    // Copying the bits into an integer and shifting them out fixes the byte order whatever the
    // host uses. 1.5, which is 0x3FF8000000000000, becomes six zero bytes, then F8 3F.
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

// Pages and books get raw pointers into these arrays, so each test declares its Tables first and
// lets it outlive them. Ten entries match the range 0 to 9 that PlotTableIndex returns.
struct Tables {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
};

// One plot call as x, y and pen code: 3 moves to the point without drawing, 2 draws a line to it.
struct PlotStep {
    double x, y;
    int pen;
};

// The plot records of a list from byte `from` on.
std::vector<PlotStep> PlotsOf(const Bytes& list, size_t from = 0) {
    std::vector<PlotStep> out;
    // `from` must not exceed the list size, because the unsigned subtraction would wrap round to a
    // huge length.
    RDisplayListReader rd(list.data() + from, list.size() - from);
    RPlotRecord r;
    // The loop stops at any status other than Record, so a damaged list looks like a short one
    // here. Callers therefore compare the number of plots before they look at the values. Records
    // with a code other than 3 are read and skipped.
    while (rd.Next(r) == RDisplayListReader::Status::Record)
        if (r.code == 3) out.push_back({r.f[0], r.f[1], r.i});
    return out;
}

TEST(DisplayList, EmptyA4LandscapePageIsFortyBytes) {
    Tables t;
    RQuillBook book(t.pens.data(), t.fonts.data());
    RQuillPage* p = book.plsizeEx(297, 210, "MM");
    ASSERT_NE(p, nullptr);
    p->plexitEx();
    // Written out by hand: 297 = 0x4072900000000000, 210 = 0x406A400000000000.
    const Bytes expected = {0x01, 0x00, 0, 0, 0, 0, 0, 0x90, 0x72, 0x40, 0, 0, 0, 0, 0, 0x40,
                            0x6A, 0x40, 'M', 'M', 0, 0, 0, 0, 0, 0, 0x04, 0x00, 1, 0, 0, 0,
                            0x0C, 0x00, 1, 0, 0, 0, 0x02, 0x00};
    // The first record takes 26 bytes: a two-byte code, two doubles for the size and eight bytes
    // for the unit. Code 4 with value 1 and code 12 with value 1 take six bytes each, and the bare
    // code 2 ends the list: 26 + 6 + 6 + 2 = 40.
    EXPECT_EQ(p->displayList, expected);
    EXPECT_TRUE(p->complete);
    EXPECT_EQ(p->pageNumber, 1);
    EXPECT_DOUBLE_EQ(p->screenScale, 96 / 25.4);
}

TEST(DisplayList, EveryCommandHasItsLayout) {
    // A page built directly, not through a book, starts with an empty list, so only the commands
    // issued below are in the expected bytes.
    Tables t;
    RQuillPage p(1, 10, 10, "cm", t.pens.data(), t.fonts.data());
    p.plotEx(1.5, -2, -3);
    p.newpenEx(7);
    p.symbolEx(1, 2, 3, u"AB", 45, 2);
    p.gentenEx(4, 5);
    p.factorEx(0.5);
    p.circleEx(1, 2, 3, 4, 5, 6, 7);
    p.dashEx(1, 2, 3, 4, 0.25);
    p.plfontEx(3);
    p.pladdpEx(8, 9);
    p.plclptEx(1);
    p.plrgbpEx(0.25, 0.5, 0.75, 9);
    p.pl_SetRGBEx(1, 0, 0.5);
    p.pl_SetWidthEx(2.5);
    Bytes e;
    // The comma operator runs its operands from left to right, so the fields are appended in the
    // written order. A plot record ends in a zero int32 after the pen, which makes 2 + 8 + 8 + 4 +
    // 4 = 26 bytes.
    I16(e, 3), F64(e, 1.5), F64(e, -2), I32(e, -3), I32(e, 0);
    I16(e, 4), I32(e, 7);
    // The text count sits at byte 34, after the code and four doubles, and another int32 follows
    // it. The text therefore starts at byte 42, with two bytes for each UTF-16 unit.
    I16(e, 5), F64(e, 1), F64(e, 2), F64(e, 3), F64(e, 45), I32(e, 2), I32(e, 0);
    e.insert(e.end(), {'A', 0, 'B', 0});
    I16(e, 8), F64(e, 4), F64(e, 5);
    I16(e, 9), F64(e, 0.5);
    I16(e, 10);
    for (double v : {1, 2, 3, 4, 5, 6, 7}) F64(e, v);
    I16(e, 11);
    for (double v : {1.0, 2.0, 3.0, 4.0, 0.25}) F64(e, v);
    I16(e, 12), I32(e, 3);
    I16(e, 13), F64(e, 8), F64(e, 9);
    I16(e, 14), I32(e, 1);
    I16(e, 15), F64(e, 0.25), F64(e, 0.5), F64(e, 0.75), I32(e, 9), I32(e, 0);
    I16(e, 16), F64(e, 1), F64(e, 0), F64(e, 0.5);
    I16(e, 17), F64(e, 2.5);
    EXPECT_EQ(p.displayList, e);
    // Record sizes as the table gives them.
    EXPECT_EQ(26 + 6 + (42 + 4) + 18 + 10 + 58 + 42 + 6 + 18 + 6 + 34 + 26 + 10,
              static_cast<int>(e.size()));
}

TEST(DisplayList, SymbolTextCounts) {
    Tables t;
    RQuillPage p(1, 10, 10, "MM", t.pens.data(), t.fonts.data());
    p.symbolEx(0, 0, 1, u"xyz", 0, 0); // no text
    EXPECT_EQ(p.displayList.size(), 42u);
    EXPECT_EQ(GetI32LE(p.displayList.data() + 34), 0);
    // Clearing the list puts the next record at byte 0 again, so the fixed offsets below stay
    // valid.
    p.displayList.clear();
    p.mdsymbEx(0, 0, 1, u"xy", 0, -2); // recorded as it is, no text
    p.rtsymbEx(0, 0, 1, "xy", 0, -5);
    // Negative counts add no text bytes, so these are two bare 42-byte records and the second
    // starts at byte 42.
    ASSERT_EQ(p.displayList.size(), 84u);
    EXPECT_EQ(GetI16LE(p.displayList.data()), 6);
    EXPECT_EQ(GetI32LE(p.displayList.data() + 34), -2);
    EXPECT_EQ(GetI16LE(p.displayList.data() + 42), 7);
    EXPECT_EQ(GetI32LE(p.displayList.data() + 42 + 34), -5);
    p.displayList.clear();
    // A count beyond the text is cut to the text, so the list stays readable.
    p.symbolEx(0, 0, 1, u"ab", 0, 9);
    ASSERT_EQ(p.displayList.size(), 46u);
    EXPECT_EQ(GetI32LE(p.displayList.data() + 34), 2);
    p.displayList.clear();
    // UTF-8 text is recorded as UTF-16 code units.
    p.symbolEx(0, 0, 1, "\xC3\xA9\xF0\x9F\x98\x80", 0, 3);
    // The six input bytes are U+00E9, one code unit, and U+1F600, a surrogate pair. The count of 3
    // is in UTF-16 units, not in bytes or characters, which gives 42 + 3 * 2 = 48.
    ASSERT_EQ(p.displayList.size(), 48u);
    EXPECT_EQ(GetI16LE(p.displayList.data() + 42), 0xE9);
    // 0xD83D has its top bit set and would be negative as a signed 16-bit value, so the cast to
    // unsigned is needed for the comparison.
    EXPECT_EQ(static_cast<uint16_t>(GetI16LE(p.displayList.data() + 44)), 0xD83D);
    EXPECT_EQ(static_cast<uint16_t>(GetI16LE(p.displayList.data() + 46)), 0xDE00);
}

TEST(DisplayList, NegativeSymbolRecordsMarkerStrokes) {
    Tables t;
    RQuillPage p(1, 10, 10, "MM", t.pens.data(), t.fonts.data());
    p.symbolEx(10, 20, 2, u"", 0, -3); // marker 3 = glyph 2, the asterisk
    // A negative count in symbolEx leaves no symbol record at all: the marker is broken into plot
    // records, eight of 26 bytes for this glyph.
    ASSERT_EQ(p.displayList.size(), 8u * 26u);
    const auto plots = PlotsOf(p.displayList);
    // Glyph 2 centred on (10, 20), 2 units wide: gx -> (gx - 0.5) * 2 + 10.
    const std::vector<PlotStep> expected = {
        {9.2, 20, 3},    {10.8, 20, 2},   {10, 20.8, 3},   {10, 19.2, 2},
        {9.4, 19.4, 3},  {10.6, 20.6, 2}, {9.4, 20.6, 3},  {10.6, 19.4, 2}};
    // This must stop the test on a mismatch, since the loop below indexes both vectors with the
    // same k.
    ASSERT_EQ(plots.size(), expected.size());
    for (size_t k = 0; k < plots.size(); ++k) {
        EXPECT_NEAR(plots[k].x, expected[k].x, 1e-12) << k;
        EXPECT_NEAR(plots[k].y, expected[k].y, 1e-12) << k;
        EXPECT_EQ(plots[k].pen, expected[k].pen) << k;
    }
    // Turned by 90 degrees: (gx, gy) -> (-(gy - 0.5), gx - 0.5).
    p.displayList.clear();
    // Marker 2 is glyph 1, the plus, whose first point is (0.1, 0.5). Centred it is (-0.4, 0), and
    // the quarter turn takes it to (0, -0.4).
    p.CenterSymbolEx(0, 0, 1, 2, 90);
    const auto turned = PlotsOf(p.displayList);
    ASSERT_EQ(turned.size(), 4u);
    EXPECT_NEAR(turned[0].x, 0, 1e-12);
    EXPECT_NEAR(turned[0].y, -0.4, 1e-12);
    // Marker 12 draws glyph 8 like marker 9; marker 0 and below nothing.
    p.displayList.clear();
    p.CenterSymbolEx(0, 0, 1, 12, 0);
    Bytes twelve = p.displayList;
    p.displayList.clear();
    p.CenterSymbolEx(0, 0, 1, 9, 0);
    EXPECT_EQ(twelve, p.displayList);
    EXPECT_EQ(twelve.size(), 10u * 26u);
    p.displayList.clear();
    p.CenterSymbolEx(0, 0, 1, 0, 0);
    p.CenterSymbolEx(0, 0, 1, -4, 0);
    EXPECT_TRUE(p.displayList.empty());
}

TEST(DisplayList, NumberTexts) {
    struct Case {
        double value;
        int format;
        const char* text;
    };
    // A format of zero or more holds the minimum width in its tens and the decimals in its units:
    // 52 pads 2.5 to five characters, while 32 lets "-0.05" overrun its three. With no decimals
    // the point stays, as in "8.". A negative format drops the point and rounds to a power of ten:
    // -1 to units, -2 to tens, -3 to hundreds. Halves there go upwards, so 2.5 gives "3" and -2.5
    // gives "-2".
    const Case cases[] = {
        {2.5, 52, " 2.50"},      {3.14159, 52, " 3.14"}, {1234, -2, "1230"},
        {12345, -3, "12300"},    {2.5, -1, "3"},         {-2.5, -1, "-2"},
        {3.14159, 40, "  3."},   {7.6, 0, "8."},         {12.3456, 31, "12.3"},
        {-0.05, 32, "-0.05"},    {99.5, 20, "100."},        {4.4, 30, " 4."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RQuillPage::NumberText(c.value, c.format), c.text)
            << c.value << " " << c.format;
    Tables t;
    RQuillPage p(1, 10, 10, "MM", t.pens.data(), t.fonts.data());
    p.numberEx(1, 2, 3, 2.5, 0, 52);
    // The text " 2.50" has five characters of two bytes each, added to the 42 fixed bytes of a
    // symbol record, code 5.
    ASSERT_EQ(p.displayList.size(), 42u + 10u);
    EXPECT_EQ(GetI16LE(p.displayList.data()), 5);
    EXPECT_EQ(GetI32LE(p.displayList.data() + 34), 5);
    const uint8_t text[] = {' ', 0, '2', 0, '.', 0, '5', 0, '0', 0};
    EXPECT_EQ(0, std::memcmp(p.displayList.data() + 42, text, 10));
    // Absurd formats and values stay bounded.
    EXPECT_FALSE(RQuillPage::NumberText(1e300, -1).empty());
    EXPECT_FALSE(RQuillPage::NumberText(std::nan(""), 0).empty());
    EXPECT_LE(RQuillPage::NumberText(1, 2000000000).size(), 220u);
    // The smallest int has no positive counterpart, so simply negating the format would overflow.
    // It is written as a subtraction because 2147483648 does not fit an int.
    EXPECT_FALSE(RQuillPage::NumberText(5, -2147483647 - 1).empty());
}

TEST(PageBook, UnitsOrientationAndNumbers) {
    Tables t;
    RQuillBook book(t.pens.data(), t.fonts.data());
    std::vector<bool> orientations;
    int added = 0;
    book.onOrientation = [&](bool landscape) { orientations.push_back(landscape); };
    book.onPageAdded = [&](RQuillPage&) { ++added; };
    // The zoom is set on the book before any page exists, and new pages take it over, as the check
    // on p2 shows.
    book.zoom = 50;
    RQuillPage* p1 = book.plsizeEx(297, 210, "mm");
    RQuillPage* p2 = book.plsizeEx(8.5, 11, u"in");
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(orientations, std::vector<bool>{true}); // the first page only
    EXPECT_EQ(added, 2);
    EXPECT_EQ(p2->pageNumber, 2);
    EXPECT_EQ(p2->zoom, 50);
    EXPECT_EQ(p1->unitName, "mm");
    // The unit follows the code and two doubles, so it starts at 2 + 8 + 8 = 18. It fills eight
    // bytes padded with zeros and keeps the caller's lower case.
    EXPECT_EQ(0, std::memcmp(p1->displayList.data() + 18, "mm\0\0\0\0\0\0", 8));
    EXPECT_DOUBLE_EQ(p2->screenScale, 96);
    const std::pair<const char*, double> scales[] = {
        {"MM", 3.7795275590551185}, {"Cm", 37.79527559055118}, {"in", 96},
        {"FT", 1152},               {"m", 3779.527559055118},  {"km", 0}, {"", 0}};
    // Lookup ignores case, and an unknown or empty unit gives 0 instead of an error. The scales
    // are pixels per unit at 96 to the inch, so a foot is 12 * 96 = 1152.
    for (auto& [unit, scale] : scales) EXPECT_NEAR(ScreenScaleOfUnit(unit), scale, 1e-9) << unit;

    // A fresh book is needed because orientation is reported for the first page only. 210 is
    // narrower than 297, so the callback gets false.
    RQuillBook portrait(t.pens.data(), t.fonts.data());
    portrait.onOrientation = [&](bool landscape) { orientations.push_back(landscape); };
    ASSERT_NE(portrait.plsizeEx(210, 297, "MM"), nullptr);
    EXPECT_EQ(orientations.back(), false);
}

TEST(PageBook, UnknownUnitIsRefused) {
    Tables t;
    RQuillBook book(t.pens.data(), t.fonts.data());
    bool closed = false;
    book.onUnknownUnit = [&] { closed = true; };
    platform::ScriptedPrompt prompt;
    // The answer has to be queued before plsizeEx runs, because the message is raised inside that
    // call.
    prompt.answer(platform::resOK);
    EXPECT_EQ(book.plsizeEx(100, 100, "yd"), nullptr);
    ASSERT_EQ(prompt.texts(), std::vector<std::string>{"Unrecognized unit :yd"});
    EXPECT_TRUE(closed);
    ASSERT_EQ(book.PageCount(), 1); // the page already appended stays
    // A null result does not mean the book is unchanged: the page counts, but not even its opening
    // record has been written.
    EXPECT_TRUE(book.Page(0)->displayList.empty());
}

TEST(PenTables, IndicesWrapAndNeverGoNegative) {
    EXPECT_EQ(PlotTableIndex(1), 0);
    EXPECT_EQ(PlotTableIndex(10), 9);
    EXPECT_EQ(PlotTableIndex(11), 0);
    EXPECT_EQ(PlotTableIndex(0), 9);
    EXPECT_EQ(PlotTableIndex(-1), 8);
    // Entry n maps to n - 1 modulo 10, lifted into 0 to 9. Here -2147483649 leaves a remainder of
    // -9, which becomes 1. The step down by one would overflow 32 bits, hence the 64-bit argument.
    EXPECT_EQ(PlotTableIndex(-2147483648LL), 1);
    for (int64_t n = -25; n <= 25; ++n) {
        EXPECT_GE(PlotTableIndex(n), 0);
        EXPECT_LE(PlotTableIndex(n), 9);
    }
}

TEST(Markers, GlyphPoints) {
    RMarker m;
    int32_t index = 0, pen = 0;
    double x = 0, y = 0;
    const PlotStep plus[] = {{0.1, 0.5, 3}, {0.9, 0.5, 2}, {0.5, 0.9, 3}, {0.5, 0.1, 2}};
    for (const PlotStep& s : plus) {
        // Each successful call advances index by one, so the caller walks a glyph by passing the
        // same variable back. After the fourth point the call fails and index stays at 4.
        ASSERT_TRUE(m.GetMarkerPTN(1, index, x, y, pen));
        // Taking off the stored 10 costs the last bits of x, hence the tolerance. y is stored
        // without an offset and is compared more tightly.
        EXPECT_NEAR(x, s.x, 1e-12); // moves are stored as x + 10
        EXPECT_DOUBLE_EQ(y, s.y);
        EXPECT_EQ(pen, s.pen);
    }
    EXPECT_FALSE(m.GetMarkerPTN(1, index, x, y, pen));
    EXPECT_EQ(index, 4);
    // Outside the table: false at once, nothing changed.
    for (int glyph : {9, 19, -1, 1000}) {
        int32_t i = 0;
        // The 7 lies outside the 0 to 1 range of glyph coordinates, so any write to x by a failed
        // call would show.
        x = 7;
        EXPECT_FALSE(m.GetMarkerPTN(glyph, i, x, y, pen)) << glyph;
        EXPECT_EQ(i, 0);
        EXPECT_EQ(x, 7);
    }
    int32_t negative = -1;
    EXPECT_FALSE(m.GetMarkerPTN(0, negative, x, y, pen));
    const int counts[9] = {10, 4, 8, 5, 8, 6, 6, 11, 10};
    for (int g = 0; g < 9; ++g) {
        EXPECT_EQ(m.glyphCounts[g], counts[g]) << g;
        int32_t i = 0, n = 0;
        while (m.GetMarkerPTN(g, i, x, y, pen)) {
            ++n;
            EXPECT_GE(x, 0);
            EXPECT_LE(x, 1);
            EXPECT_GE(y, 0);
            EXPECT_LE(y, 1);
        }
        EXPECT_EQ(n, counts[g]);
    }
    // The star's points lie on the circle of radius 0.5 (tips) about the centre.
    for (int k : {0, 2, 4, 6, 8, 10})
        EXPECT_NEAR(std::hypot(m.glyphs[7][k][0] - (k == 0 ? 10.5 : 0.5), m.glyphs[7][k][1] - 0.5),
                    0.5, 1e-7)
            << k;
}

TEST(DashPatterns, Style5OverThreeUnits) {
    Tables t;
    RQuillPage p(1, 10, 10, "MM", t.pens.data(), t.fonts.data());
    RStyleLine line(&p, 1.0);
    line.MoveTo(0, 0);
    line.LineTo(3, 0, 5);
    // Style 5 alternates one unit drawn and one skipped. The line ends exactly where a gap begins,
    // so that gap still adds its own move at (3, 0), a record of zero length.
    const std::vector<PlotStep> expected = {{0, 0, 3}, {1, 0, 2}, {2, 0, 3}, {3, 0, 2}, {3, 0, 3}};
    const auto plots = PlotsOf(p.displayList);
    ASSERT_EQ(plots.size(), expected.size());
    for (size_t k = 0; k < plots.size(); ++k) {
        EXPECT_DOUBLE_EQ(plots[k].x, expected[k].x) << k;
        EXPECT_DOUBLE_EQ(plots[k].y, expected[k].y) << k;
        EXPECT_EQ(plots[k].pen, expected[k].pen) << k;
    }
    // Three units over a two-unit cycle end one unit into it, at the start of step 1, the gap.
    EXPECT_DOUBLE_EQ(line.phase, 1);
    EXPECT_EQ(line.step, 1);
    // Byte-exact: five plot records, nothing else.
    Bytes e;
    for (const PlotStep& s : expected) I16(e, 3), F64(e, s.x), F64(e, s.y), I32(e, s.pen), I32(e, 0);
    EXPECT_EQ(p.displayList, e);
}

TEST(DashPatterns, PatternCarriesAcrossCorners) {
    Tables t;
    RQuillPage p(1, 10, 10, "MM", t.pens.data(), t.fonts.data());
    RStyleLine line(&p, 1.0);
    line.MoveTo(0, 0);
    line.LineTo(5, 0, 1);
    line.LineTo(5, 5, 1);
    // The second LineTo begins with a move to the corner but does not restart the pattern. The
    // dash of 7 has used 5 units, so 2 remain, and the last 3 units fall in the gap and end in a
    // move.
    const std::vector<PlotStep> expected = {{0, 0, 3}, {5, 0, 2},  // 5 of the first 7
                                            {5, 0, 3}, {5, 2, 2},  // 2 more after the corner
                                            {5, 5, 3}};            // then the gap
    const auto plots = PlotsOf(p.displayList);
    ASSERT_EQ(plots.size(), expected.size());
    for (size_t k = 0; k < plots.size(); ++k) {
        EXPECT_NEAR(plots[k].x, expected[k].x, 1e-12) << k;
        EXPECT_NEAR(plots[k].y, expected[k].y, 1e-12) << k;
        EXPECT_EQ(plots[k].pen, expected[k].pen) << k;
    }
    // Both segments count towards the phase: 5 + 5 = 10, which lies in the gap that began at 7.
    EXPECT_DOUBLE_EQ(line.phase, 10);
    EXPECT_EQ(line.step, 1);
}

TEST(DashPatterns, ScaleStylesAndEdgeCases) {
    Tables t;
    RQuillPage p(1, 10, 10, "MM", t.pens.data(), t.fonts.data());
    RStyleLine line(&p, 0.5);
    // Style 6 at scale 0.5: draw 8.5, gap 0.5, draw 0.5, gap 0.5, draw 10 + 8.5 ...
    line.MoveTo(0, 0);
    line.LineTo(30, 0, 6);
    const auto plots = PlotsOf(p.displayList);
    // The cycle is 20 units long here. It ends and begins with a drawn part, so two draws follow
    // each other at 20 and 28.5 with no move between. The closing draw at 30 has no length: it
    // belongs to the step that starts there.
    const std::vector<PlotStep> expected = {{0, 0, 3},    {8.5, 0, 2}, {9, 0, 3},   {9.5, 0, 2},
                                            {10, 0, 3},   {20, 0, 2},  {28.5, 0, 2}, {29, 0, 3},
                                            {29.5, 0, 2}, {30, 0, 3},  {30, 0, 2}};
    ASSERT_EQ(plots.size(), expected.size());
    for (size_t k = 0; k < plots.size(); ++k) {
        EXPECT_NEAR(plots[k].x, expected[k].x, 1e-12) << k;
        EXPECT_EQ(plots[k].pen, expected[k].pen) << k;
    }
    // Zero length: a move and a plot to the same point, pattern unchanged.
    p.displayList.clear();
    line.MoveTo(1, 1);
    line.LineTo(3, 1, 4);
    // The dashed line just drawn leaves the pen at (3, 1) with the pattern under way, so the next
    // call to the same point tests a true zero-length segment.
    const double phase = line.phase;
    const int step = line.step;
    p.displayList.clear();
    line.LineTo(3, 1, 4);
    const auto still = PlotsOf(p.displayList);
    ASSERT_EQ(still.size(), 2u);
    EXPECT_EQ(still[0].pen, 3);
    EXPECT_DOUBLE_EQ(still[1].x, 3);
    EXPECT_EQ(line.phase, phase);
    EXPECT_EQ(line.step, step);
    // Solid style: one move and one draw, pattern state kept.
    p.displayList.clear();
    line.LineTo(4, 4, 0);
    const auto solid = PlotsOf(p.displayList);
    ASSERT_EQ(solid.size(), 2u);
    EXPECT_EQ(solid[1].pen, 2);
    EXPECT_EQ(line.phase, phase);
    // A style outside 0-8 records nothing.
    p.displayList.clear();
    line.LineTo(9, 9, 9);
    line.LineTo(9, 9, -1);
    EXPECT_TRUE(p.displayList.empty());
    // A refused style leaves the current point alone as well, so x is still 4 from the solid line
    // and not 9.
    EXPECT_EQ(line.currentX, 4);
    // Table access.
    EXPECT_EQ(line.GetPatternCount(6), 7);
    EXPECT_EQ(line.GetPatternCount(8), -1);
    EXPECT_EQ(line.GetPattern(5, 4), 40);
    EXPECT_EQ(line.GetPattern(5, 5), 0);
    EXPECT_EQ(line.GetPattern(-1, 0), 0);
    // A scale of zero cannot stall the caller.
    RStyleLine flat(&p, 0.0);
    flat.MoveTo(0, 0);
    // With scale 0 each dash has no length, so a loop that advances by dash lengths would never
    // cover the distance. The check is simply that this call returns.
    flat.LineTo(1e6, 0, 5);
}

} // namespace
