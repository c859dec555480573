// The writer's fixed-width fields are the printf formats of the file, byte
// for byte, and the example documents, written once by the program, read and
// write back to the same bytes.
#include "document_files_support.h"

#include "platform/NumberFormat.h"

#include <cfloat>
#include <climits>
#include <algorithm>
#include <cmath>

using namespace document_files_support;
namespace fs = std::filesystem;

namespace {

// Each example is parsed from its raw bytes and written again with the version number 1010101. The
// writer's text lacks the UTF-8 byte order mark, so it is put in front before comparing.
TEST_F(DocumentFiles, ExamplesWriteBackByteForByte) {
    const std::string examples = std::string(TARVO_SOURCE_DIR) + "/examples/";
    size_t seen = 0;
    for (const auto& e : fs::directory_iterator(examples)) {
        if (e.path().extension() != ".TVL") continue;
        SCOPED_TRACE(e.path().string());
        // Binary mode keeps the line ends as they are on disk; a text mode translation could hide
        // or cause a difference.
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        RDocument doc;
        ASSERT_EQ(ReadDocumentText(doc, bytes.str()), loadOK) << LastLoadErrorText();
        EXPECT_EQ("\xEF\xBB\xBF" + WriteDocumentText(doc, 1010101), bytes.str());
        ++seen;
    }
    // Guards against passing without having tested anything, as the loop would over a folder with
    // no matching files.
    EXPECT_GE(seen, 6u);
}

// Points and cells with awkward values: each line is what the printf format
// of its record gives (the values fit their fields).
TEST_F(DocumentFiles, FieldsAreThePrintfFormats) {
    // Among them are negative zero, the smallest subnormal and normal doubles, values close below
    // 1e100, where the exponent would gain a third digit, and 123456789012345.5, an exact tie at
    // the fifteenth digit.
    const double values[] = {0.0,
                             -0.0,
                             4.9406564584124654e-324,
                             2.2250738585072009e-308,
                             1e-300,
                             9.99999999999995e+99,
                             9.999999999999949e+99,
                             0.5,
                             2.5,
                             1.000000000000005,
                             123456789012345.5,
                             -1.23456789012345e+300,
                             1.79769313486231e308,
                             0.1,
                             1.0 / 3.0};
    const int ints[] = {0, -1, 7, 9999, -9999, 99999, 99, -9};
    RDocument doc;
    RTriangleMesh& m = *doc.mesh;
    for (size_t i = 0; i < std::size(values); ++i) {
        RPoint p;
        p.x = values[i];
        // The y values run backwards and negated, so point 0 pairs 0.0 with -1/3 and the last
        // point pairs 1/3 with -0.0.
        p.y = -values[std::size(values) - 1 - i];
        p.code = i % 2 ? INT_MIN : INT_MAX;
        p.group = ints[i % std::size(ints)];
        m.points.push_back(p);
    }
    RGridPoint g;
    // Three grid points, so that the vertices 0, 1 and 2 of each cell exist.
    m.gridPoints = {g, g, g};
    for (size_t i = 0; i < std::size(values); ++i) {
        RCellTriangle c;
        for (int k = 0; k < 3; ++k) {
            c.vertex[k] = k;
            c.opposite[k] = -1;
            c.neighbor[k] = -1;
            c.boundary[k] = -1;
        }
        // In a field three wide, 99 and -9 are the longest values that still leave a blank in
        // front.
        c.aux1 = i % 2 ? 99 : -9;
        c.aux2 = (i % 4 == 0 ? -9 : i % 4 == 1 ? 99 : i % 4 == 2 ? 0 : 7);
        c.quality = values[i];
        c.keyEdge = -1;
        m.cells.push_back(c);
    }
    m.state = 2;
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    auto at = std::find(lines.begin(), lines.end(), "$SEG_POINT");
    ASSERT_NE(at, lines.end());
    // The iterator stands on the keyword line and is moved on before each read, so the records
    // must follow it directly, one line per point in order.
    for (const auto& p : m.points)
        EXPECT_EQ(*++at,
                  platform::Format("%23.14E%23.14E%12d%6d%6d", p.x, p.y, p.code, p.group, 0));
    at = std::find(lines.begin(), lines.end(), "$CELL_TRIANGLE");
    ASSERT_NE(at, lines.end());
    // The twelve columns six wide are the three vertices and then nine times -1 for the opposite,
    // neighbor and boundary entries.
    for (const auto& c : m.cells)
        EXPECT_EQ(*++at, platform::Format("%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d%3d%3d%23.14E%3d", 0,
                                          1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, c.aux1, c.aux2,
                                          c.quality, -1));
    // The control values: "%23.14E" after the keyword and a blank.
    doc.delt = 9.99999999999995e+99;
    doc.tend = -0.0;
    const auto frame = linesOf(WriteDocumentText(doc, 1010101));
    EXPECT_NE(std::find(frame.begin(), frame.end(), platform::Format("$DELT %23.14E", doc.delt)),
              frame.end());
    // Negative zero keeps its sign: the number takes 21 of 23 columns, which with the blank after
    // the keyword makes three blanks.
    EXPECT_NE(std::find(frame.begin(), frame.end(), "$TEND   -0.00000000000000E+00"), frame.end());
}

} // namespace
