// The document browser: the partial reader behind the thumbnails, the arc
// pieces, and the window over a folder tree of valid, broken and hostile
// documents.
#include "document/DocumentIO.h"
#include "document/DocumentPeek.h"
#include "app/ui/DocumentBrowser.h"
#include "tests/mesh/domain_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <random>

namespace fs = std::filesystem;

namespace {

// A document as the writer writes it: a 2 x 1 rectangle, an inner border
// with a half-circle arc, a description, a scalar, two plot definitions and
// a (made-up) mesh with its integral tables.
std::string validDocumentText(int32_t version = 1010101) {
    RDocument doc;
    doc.NewDomainModel();
    RTriangleMesh& m = *doc.mesh;
    // The order of these calls fixes the indices that other tests rely on: the corners are points
    // 0 to 3, the inner ends are points 4 and 5, and the arc is the fifth segment, at index 4.
    const int a = domaintest::addPoint(m, 0, 0);
    const int b = domaintest::addPoint(m, 2, 0);
    const int c = domaintest::addPoint(m, 2, 1);
    const int d = domaintest::addPoint(m, 0, 1);
    domaintest::connect(m, a, b);
    domaintest::connect(m, b, c);
    domaintest::connect(m, c, d);
    domaintest::connect(m, d, a);
    const int e = domaintest::addPoint(m, 0.5, 0.5);
    const int f = domaintest::addPoint(m, 1.5, 0.5);
    // The chord from (0.5, 0.5) to (1.5, 0.5) is 1 long, so a radius of 0.5 makes exactly a half
    // circle.
    const int arc = domaintest::connect(m, e, f, 0, 0.5);
    // The outer segments have type 1, so a 0 here shows whether the reader picks up the type of
    // each segment.
    m.segments[arc].type = 0;
    m.segments[arc].boundaryCode = 7;
    // The last line begins like a section end but has more words after it, so a reader that looks
    // only at the start of the line would cut the description short. The empty line in the middle
    // must survive too.
    doc.fileDescription = {"first line", "", "$end is not alone here"};
    RUAS scalar;
    scalar.name = "phi1";
    doc.uas.push_back(scalar);
    doc.plotSettingName = {"Field Plot", "wall"};
    doc.plotSettingText = {{"T#temperature#1"}, {"p#pressure#2", ""}};
    m.state = 2;
    // Only the sizes matter here: the points and cells keep their default contents, and the tests
    // look for the counts 9 and 4.
    m.gridPoints.resize(9);
    m.cells.resize(4);
    doc.integTable1().push_back(RIntegral{"wall", {1, 2, 3}});
    doc.integTable2().push_back(RIntegral{"", {3, 4, 5}});
    // The three bytes in front are the UTF-8 byte order mark, which a reader has to step over
    // before it can find the header keyword.
    return "\xEF\xBB\xBF" + tarvo::WriteDocumentText(doc, version);
}

// Keeps peekfile's return code together with the three outputs it fills, so a test can check one
// value.
struct Peeked {
    int code = -1;
    STVLInfo info;
    std::vector<SPrevPoint> points;
    std::vector<SPrevSegment> segments;
};

// Each call overwrites the same peek.TVL, so loops over many texts leave a single file behind.
// Results of earlier calls are separate objects and stay as they were.
Peeked peekText(const TempFolder& dir, const std::string& text) {
    const std::string path = dir.file("peek.TVL");
    writeBytes(path, text);
    Peeked p;
    p.code = peekfile(p.info, p.points, p.segments, path);
    return p;
}

// Ends in its own line break so that sections can be appended directly. Its version lies below
// 1020000, the first one refused as too new.
const char* kHeader = "$TARVO 01010101\r\n";

} // namespace

// ---- peekfile

TEST(DocumentPeek, WriterDocumentGivesDrawingDescriptionAndCounts) {
    TempFolder dir;
    const Peeked p = peekText(dir, validDocumentText());
    ASSERT_EQ(p.code, peekOK);
    EXPECT_EQ(p.info.creatorVersion, "1.1.1.1");
    // The description comes back with CR LF after every line, the last one included.
    EXPECT_EQ(p.info.description, "first line\r\n\r\n$end is not alone here\r\n");
    EXPECT_EQ(p.info.grids, 9);
    EXPECT_EQ(p.info.cells, 4);
    ASSERT_EQ(p.points.size(), 6u);
    EXPECT_DOUBLE_EQ(p.points[2].x, 2.0);
    EXPECT_DOUBLE_EQ(p.points[2].y, 1.0);
    EXPECT_DOUBLE_EQ(p.info.minX, 0.0);
    EXPECT_DOUBLE_EQ(p.info.maxX, 2.0);
    EXPECT_DOUBLE_EQ(p.info.minY, 0.0);
    EXPECT_DOUBLE_EQ(p.info.maxY, 1.0);
    ASSERT_EQ(p.segments.size(), 5u);
    // Index 4 is the segment from point 4 to point 5, made last by validDocumentText.
    const SPrevSegment& arc = p.segments[4];
    EXPECT_EQ(arc.start, 4);
    EXPECT_EQ(arc.end, 5);
    EXPECT_DOUBLE_EQ(arc.radius, 0.5);
    EXPECT_EQ(arc.type, 0);
    EXPECT_EQ(arc.boundaryCode, 7);
    // The handle of a half circle of radius 0.5 over a horizontal chord lies
    // 0.5 off the chord's middle.
    EXPECT_NEAR(arc.hx, 1.0, 1e-12);
    // The side on which the arc bulges is left open: hy may be 0 or 1, and both lie 0.5 from the
    // chord at y = 0.5.
    EXPECT_NEAR(std::fabs(arc.hy - 0.5), 0.5, 1e-12);
    EXPECT_EQ(p.segments[0].type, 1);

    // The full reader agrees that this is a document.
    RDocument doc;
    doc.NewDomainModel();
    // Reads the file that peekText left in the folder, so both readers are compared on the same
    // bytes.
    EXPECT_EQ(tarvo::LoadDocument(doc, dir.path() + "/", "peek.TVL"), tarvo::loadOK);
    EXPECT_EQ(doc.mesh->points.size(), p.points.size());
}

// The limit is sharp: 1019999 still reads and 1020000 is refused. A refused document still reports
// its version text, which the browser keeps for its greyed thumbnails. The last case also shows
// that a header with no sections at all is a complete document.
TEST(DocumentPeek, VersionTextAndLimit) {
    EXPECT_EQ(CreatorVersionText(1010101), "1.1.1.1");
    EXPECT_EQ(CreatorVersionText(1020000), "1.2.0.0");
    EXPECT_EQ(CreatorVersionText(12345678), "12.34.56.78");
    TempFolder dir;
    Peeked p = peekText(dir, validDocumentText(1019999));
    EXPECT_EQ(p.code, peekOK);
    p = peekText(dir, validDocumentText(1020000));
    EXPECT_EQ(p.code, peekTooNew);
    EXPECT_EQ(p.info.creatorVersion, "1.2.0.0");
    p = peekText(dir, "$tarvo 01010101\r\n");
    EXPECT_EQ(p.code, peekOK) << "keyword in any case";
}

// Without points the box stays inside out, with each minimum above its maximum. Its width would
// come out as -1e35 - 1e35 = -2e35, so code that scales by the box must first check that there are
// points.
TEST(DocumentPeek, DocumentWithoutPointsKeepsTheEmptyBox) {
    TempFolder dir;
    const Peeked p = peekText(dir, std::string(kHeader) + "$RESTART 0\r\n");
    ASSERT_EQ(p.code, peekOK);
    EXPECT_TRUE(p.points.empty());
    EXPECT_EQ(p.info.minX, 1e35);
    EXPECT_EQ(p.info.maxX, -1e35);
    EXPECT_EQ(p.info.minY, 1e35);
    EXPECT_EQ(p.info.maxY, -1e35);
    EXPECT_EQ(p.info.cells, 0);
}

// Each case pairs a small text with the code it must give. A text without the header keyword is
// not a document, while one that has the keyword but breaks off or holds bad values is a read
// error. Segments may come before their points, so an index can be judged only after both sections
// have been read. The binary case passes its length because its first byte is zero, which would
// otherwise end the string.
TEST(DocumentPeek, BrokenAndHostileDocuments) {
    const std::string h = kHeader;
    // Two points, so 0 and 1 are the valid indices, and the 5 and -1 used in the cases below miss
    // on either side.
    const std::string pts = "$SEG_POINT\r\n 0 0 0 0 0\r\n 1 0 0 0 0\r\n$END\r\n";
    struct Case {
        const char* what;
        std::string text;
        int code;
    } cases[] = {
        {"empty file", "", peekNotDocument},
        {"another text", "hello world\r\n", peekNotDocument},
        {"binary", std::string("\x00\x01\xff\xfe", 4), peekNotDocument},
        {"header without version", "$TARVO\r\n", peekReadError},
        {"version not a number", "$TARVO 1.5x\r\n", peekReadError},
        {"ends inside the segments", h + pts + "$SEG_LINE\r\n 0 1 0 0 0 1 1 0 0,\r\n",
         peekReadError},
        {"segment to a missing point", h + pts + "$SEG_LINE\r\n 0 5 0 0 0 1 1 0 0,\r\n$END\r\n",
         peekReadError},
        {"negative point index", h + pts + "$SEG_LINE\r\n -1 1 0 0 0 1 1 0 0,\r\n$END\r\n",
         peekReadError},
        {"segments before their points", h + "$SEG_LINE\r\n 0 1 0 0 0 1 1 0 0,\r\n$END\r\n" + pts,
         peekOK},
        {"segment line too short", h + pts + "$SEG_LINE\r\n 0 1 0 0 0 1\r\n$END\r\n",
         peekReadError},
        {"point not a number", h + "$SEG_POINT\r\n 0 x\r\n$END\r\n", peekReadError},
        {"point out of range", h + "$SEG_POINT\r\n 0 1e400\r\n$END\r\n", peekReadError},
        {"empty line among points", h + "$SEG_POINT\r\n 0 0\r\n\r\n$END\r\n", peekReadError},
        {"grid points without end", h + "$GRID_POINT\r\n 1 2\r\n", peekReadError},
        {"plot settings at the end", h + "$GRAPHICPLOTSETTINGS\r\n", peekReadError},
        {"plot settings with a huge count", h + "$GRAPHICPLOTSETTINGS\r\n0,1,2000000000,0\r\nx\r\n",
         peekReadError},
        {"plot settings with a negative count", h + "$GRAPHICPLOTSETTINGS\r\n0,1,-3,0\r\n",
         peekReadError},
        {"unknown section skipped", h + "$WHATEVER\r\n1 2 3\r\n$END\r\n" + pts, peekOK},
        {"unknown section without end", h + "$WHATEVER\r\n1 2 3\r\n", peekReadError},
        {"integral section skipped", h + "$INTEGRAL1 1\r\nwall\r\n1\r\n3\r\n$END\r\n", peekOK},
        {"empty line between sections", h + "\r\n$END\r\n" + pts, peekOK},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const Peeked p = peekText(dir, c.text);
        EXPECT_EQ(p.code, c.code) << c.what;
    }
    Peeked missing;
    EXPECT_EQ(peekfile(missing.info, missing.points, missing.segments, dir.file("none.TVL")),
              peekCannotOpen);
    // On Linux a folder can be opened like a file and fails only when it is read, so it needs a
    // check of its own to count as not openable.
    EXPECT_EQ(peekfile(missing.info, missing.points, missing.segments, dir.path()), peekCannotOpen)
        << "a folder is not a document";
}

TEST(DocumentPeek, EveryTruncationAndRandomDamageIsSafe) {
    TempFolder dir;
    const std::string text = validDocumentText();
    // Cut at every line end: a complete section list reads, a cut inside a
    // section does not, and nothing ever yields an index past the points.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        // Cutting right after a line feed drops whole lines and never splits one. The last cut
        // leaves the full document.
        if (text[cut] != '\n') continue;
        const Peeked p = peekText(dir, text.substr(0, cut + 1));
        // A failed read may leave some segments behind, so their indices have to be valid only
        // when the code is peekOK.
        for (const SPrevSegment& s : p.segments)
            if (p.code == peekOK) {
                // The cast turns a negative index into a huge unsigned number, so this one
                // comparison catches indices below zero as well as those past the end.
                ASSERT_LT(static_cast<size_t>(s.start), p.points.size());
                ASSERT_LT(static_cast<size_t>(s.end), p.points.size());
            }
    }
    // A fixed seed gives the same 300 damaged texts in every run, so a failure can be repeated.
    std::mt19937 random(20260101);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = text;
        for (int k = 0; k < 6; ++k)
            damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        const Peeked p = peekText(dir, damaged);
        // Damage may land in harmless text or in a number, so no particular code is expected. The
        // read has to come back with one of the known codes.
        ASSERT_GE(p.code, peekOK);
        ASSERT_LE(p.code, peekReadError);
    }
}

// ---- arc pieces

namespace {
// The point at parameter t of a cubic Bezier piece.
std::pair<double, double> bezierAt(const SBezierPiece& p, double t) {
    const double u = 1 - t;
    // The four weights add up to 1 for any t. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, while t =
    // 0 and t = 1 give the first and last point exactly.
    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
        x += w[i] * p.x[i];
        y += w[i] * p.y[i];
    }
    return {x, y};
}
} // namespace

TEST(ArcPieces, ShortArcIsOnePieceOnTheCircle) {
    // A 60 degree arc of radius 1: chord 1, centre sqrt(3)/2 off the chord.
    const auto pieces = ArcBezierPieces(0, 0, 1, 0, 1.0, 0.5, 1 - std::sqrt(3) / 2);
    ASSERT_EQ(pieces.size(), 1u);
    const double cx = 0.5, cy = -std::sqrt(3) / 2; // right of start -> end for r > 0
    EXPECT_DOUBLE_EQ(pieces[0].x[0], 0);
    EXPECT_DOUBLE_EQ(pieces[0].x[3], 1);
    for (double t : {0.25, 0.5, 0.75}) {
        const auto [x, y] = bezierAt(pieces[0], t);
        // The cubic's radial error grows as the sixth power of the angle:
        // 2.7e-4 at 90 degrees, 2.4e-5 at 60; its middle lies on the circle.
        EXPECT_NEAR(std::hypot(x - cx, y - cy), 1.0, t == 0.5 ? 1e-12 : 3e-5) << t;
        EXPECT_GT(y, 0) << "bulges away from the centre";
    }
}

TEST(ArcPieces, WideArcIsTwoPiecesThroughTheHandle) {
    // Half circle of radius 1 over the chord (-1, 0) - (1, 0), handle on top:
    // the handle-point halves each span 90 degrees, k = 4/3 tan(22.5 deg).
    const auto pieces = ArcBezierPieces(-1, 0, 1, 0, 1.0, 0, 1);
    ASSERT_EQ(pieces.size(), 2u);
    // About 0.5523, the distance from an end point to its control point for a quarter of a unit
    // circle. The control points follow the tangents: straight up from (-1, 0) to (-1, k), and
    // level from the top to (-k, 1).
    const double k = 4.0 / 3.0 * std::tan(M_PI / 8);
    EXPECT_NEAR(pieces[0].x[1], -1, 1e-12);
    EXPECT_NEAR(pieces[0].y[1], k, 1e-12);
    EXPECT_NEAR(pieces[0].x[2], -k, 1e-12);
    EXPECT_NEAR(pieces[0].y[2], 1, 1e-12);
    // The first piece ends and the second begins at the handle, so the curve has no gap there.
    EXPECT_DOUBLE_EQ(pieces[0].x[3], 0);
    EXPECT_DOUBLE_EQ(pieces[0].y[3], 1);
    EXPECT_DOUBLE_EQ(pieces[1].x[0], 0);
    EXPECT_DOUBLE_EQ(pieces[1].y[0], 1);
    for (const auto& piece : pieces) {
        const auto [x, y] = bezierAt(piece, 0.5);
        EXPECT_NEAR(std::hypot(x, y), 1.0, 1e-3);
    }
}

TEST(ArcPieces, DegenerateAndHostileRadiiStayFinite) {
    // Half circles whose r^2 - c^2/4 rounds below zero, a radius of 0, a
    // huge radius and a chord of 0: always finite points, never NaN.
    const double cases[][7] = {
        {0.1, 0.2, 0.7, 0.9, std::hypot(0.6, 0.7) / 2, 0.4, 0.55},
        {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 1, 0, 1e300, 0.5, 0},
        {0, 0, 1, 0, -1e-300, 0.5, 0},
        {3, 3, 3, 3, 2, 3, 5},
    };
    // The columns are in the order of the arguments: start, end, radius, handle. In the first row
    // the radius is half the chord, which puts the centre on the chord and the root at about zero.
    for (const auto& c : cases) {
        const auto pieces = ArcBezierPieces(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
        ASSERT_FALSE(pieces.empty());
        for (const auto& p : pieces)
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(std::isfinite(p.x[i]));
                EXPECT_TRUE(std::isfinite(p.y[i]));
            }
        // However many pieces come back, the curve must begin and end exactly at the chord's ends,
        // or the outline would show gaps at its corners.
        EXPECT_DOUBLE_EQ(pieces.front().x[0], c[0]);
        EXPECT_DOUBLE_EQ(pieces.back().x[3], c[2]);
    }
}

// ---- thumbnail cache

TEST(ThumbnailCache, ReadsAgainOnlyWhenTheFileChanges) {
    // The second Peek is answered from the cache, so the read count stays at 1. After that a
    // change of size, a change of time alone, and the loss of the file must each be noticed.
    TempFolder dir;
    const std::string path = dir.file("a.TVL");
    writeBytes(path, validDocumentText());
    RThumbnailCache cache;
    EXPECT_EQ(cache.Peek(path).code, peekOK);
    EXPECT_EQ(cache.Peek(path).code, peekOK);
    EXPECT_EQ(cache.ReadCount(), 1u);
    writeBytes(path, "not a document, and of another size\r\n");
    EXPECT_EQ(cache.Peek(path).code, peekNotDocument);
    EXPECT_EQ(cache.ReadCount(), 2u);
    // Same size, new modification time.
    writeBytes(path, "not a document, and of another SIZE\r\n");
    // The new text is as long as the old one, so only the time can give the change away. Two quick
    // writes may get the same time stamp, hence the step of five seconds.
    const auto later = fs::last_write_time(path) + std::chrono::seconds(5);
    fs::last_write_time(path, later);
    cache.Peek(path);
    EXPECT_EQ(cache.ReadCount(), 3u);
    fs::remove(path);
    // The cache still has a result for this path, but it must not be used once the file is gone.
    EXPECT_EQ(cache.Peek(path).code, peekCannotOpen);
}

TEST(ThumbnailCache, StaysWithinItsRecordBound) {
    TempFolder dir;
    // Six points and five segments make the 11 records. Two documents already need 22, more than
    // the bound of 20, so the cache has to drop older entries as the loop goes on.
    RThumbnailCache cache(20); // each document holds 11 records
    for (int i = 0; i < 5; ++i) {
        const std::string path = dir.file(std::string(1, 'd').append(std::to_string(i)).append(".TVL"));
        writeBytes(path, validDocumentText());
        // The result just asked for must come back whole, even when room had to be made for it.
        EXPECT_EQ(cache.Peek(path).points.size(), 6u);
        EXPECT_LE(cache.Size(), 2u);
    }
}

// ---- the browser window

namespace {

// Sets the modification time back from now. The fixture spaces its files 100 seconds apart, so
// sorting by date does not depend on how fast they were written.
void setAge(const std::string& path, int secondsAgo) {
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(path, now - std::chrono::seconds(secondsAgo));
}

// A fresh folder tree, settings and result variables for every test. The form works on these
// members directly, and the tests read them after it has closed, so they must outlive it; the form
// is a local of the test body and therefore goes first.
class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        // root: three documents of different ages, one broken, one hostile,
        // a lower-case extension, a fifo and a hidden document; sub folders
        // with a link back to the root.
        writeBytes(root + "b_rect.TVL", validDocumentText());
        writeBytes(root + "A_rect.TVL", validDocumentText());
        writeBytes(root + "c_new.tvl", validDocumentText(1030000));
        // The point section has no end line, so the next section's keyword is read as a point and
        // fails.
        writeBytes(root + "d_broken.TVL",
                   std::string(kHeader) + "$SEG_POINT\r\n 0 0 0 0 0\r\n$SEG_LINE\r\n");
        // Well formed except that the segment refers to point 99999 where there are two points.
        writeBytes(root + "e_hostile.TVL", std::string(kHeader) +
                                               "$SEG_POINT\r\n 0 0\r\n 1 1\r\n$END\r\n"
                                               "$SEG_LINE\r\n 0 99999 0 0 0 1 1 0 0,\r\n$END\r\n");
        writeBytes(root + ".hidden.TVL", validDocumentText());
        writeBytes(root + "notes.txt", "x");
        // Opening a pipe that has no writer would block the browser, so it has to be passed over
        // by its file type, although its extension fits.
        mkfifo((root + "pipe.TVL").c_str(), 0600);
        // Oldest to newest: e, d, b, A, c. This differs from the order by name in both directions,
        // so a mix-up of the sort keys shows.
        setAge(root + "b_rect.TVL", 300);
        setAge(root + "A_rect.TVL", 200);
        setAge(root + "c_new.tvl", 100);
        setAge(root + "d_broken.TVL", 400);
        setAge(root + "e_hostile.TVL", 500);
        fs::create_directories(root + "sub/deep");
        fs::create_directories(root + "empty");
        fs::create_directories(root + ".cache");
        // Two links that lead upwards: "loop" to the root and "up" to its own grandparent folder.
        // Following either one would make the tree endless.
        fs::create_directory_symlink(root, root + "sub/loop");
        fs::create_directory_symlink(root + "sub", root + "sub/deep/up");
        writeBytes(root + "sub/deep/inner.TVL", validDocumentText());
        settings.treeRootFolder = dir.path();
        settings.thumbnailSortType = 0;
    }

    // Shows a browser on the fixture's settings. The callback records the chosen path instead of
    // loading the document, and processEvents lets the window finish its layout before a test
    // looks at positions.
    std::unique_ptr<TForm30> open() {
        auto form =
            std::make_unique<TForm30>(nullptr, settings, dialogAccepted,
                                      [this](const std::string& p) { opened.push_back(p); });
        form->show();
        QApplication::processEvents();
        return form;
    }

    // The names of the thumbnails in the order they are laid out.
    static std::vector<std::string> shown(const TForm30& f) {
        // The thumbnails are in layout order, while a thumbnail's tag is its index into infos, so
        // the name has to be looked up through the tag and not by position.
        std::vector<std::string> names;
        for (const TThumbnail* t : f.thumbnails)
            names.push_back(f.infos[t->tag].name);
        return names;
    }

    // Returns null when there is no such node, which lets tests check that a folder is left out as
    // well as that it is there.
    static QTreeWidgetItem* topLevel(const TForm30& f, const QString& text) {
        for (int i = 0; i < f.TreeView1->topLevelItemCount(); ++i)
            if (f.TreeView1->topLevelItem(i)->text(0) == text) return f.TreeView1->topLevelItem(i);
        return nullptr;
    }

    // The loop also tests the node, so a null parent gives null and not a crash.
    static QTreeWidgetItem* child(QTreeWidgetItem* node, const QString& text) {
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == text) return node->child(i);
        return nullptr;
    }

    TThumbnail* thumbnailNamed(const TForm30& f, const std::string& name) {
        for (TThumbnail* t : f.thumbnails)
            if (f.infos[t->tag].name == name) return t;
        return nullptr;
    }

    TempFolder dir;
    std::string root;
    RSettings settings;
    // Neither 0 nor 1, so the 0 seen after opening was written by the form.
    int32_t dialogAccepted = 5;
    std::vector<std::string> opened;
};

} // namespace

TEST_F(Browser, ShowsTheRootFolderSortedByName) {
    auto f = open();
    EXPECT_EQ(dialogAccepted, 0);
    EXPECT_TRUE(f->ToolButton2->isChecked());
    EXPECT_FALSE(f->Button1->isEnabled());
    ASSERT_NE(f->TreeView1->currentItem(), nullptr);
    // The root folder shows by its own name.
    EXPECT_EQ(f->TreeView1->currentItem()->text(0).toStdString(),
              fs::path(dir.path()).filename().string());
    // The two valid documents and the three that cannot be opened are counted. The hidden file,
    // the text file and the pipe are not.
    EXPECT_EQ(f->StatusPanel0->text(), "5 TVL files");
    const std::vector<std::string> byName = {"A_rect.TVL", "b_rect.TVL", "c_new.tvl",
                                             "d_broken.TVL", "e_hostile.TVL"};
    EXPECT_EQ(shown(*f), byName);
    // Hidden folders are left out; the loop link is only seen inside "sub".
    EXPECT_NE(topLevel(*f, "sub"), nullptr);
    EXPECT_NE(topLevel(*f, "empty"), nullptr);
    EXPECT_EQ(topLevel(*f, ".cache"), nullptr);
}

TEST_F(Browser, SortsByNameAndDateBothWays) {
    auto f = open();
    const size_t reads = f->thumbnailCache.ReadCount();
    // One read for each listed document. Sorting must not add to this.
    EXPECT_EQ(reads, 5u);
    f->ToolButton3->click();
    EXPECT_EQ(shown(*f), (std::vector<std::string>{"e_hostile.TVL", "d_broken.TVL", "c_new.tvl",
                                                   "b_rect.TVL", "A_rect.TVL"}));
    // Oldest first: e at 500 seconds, d at 400, b at 300, A at 200 and c at 100. ToolButton5 gives
    // the reverse.
    f->ToolButton4->click();
    EXPECT_EQ(shown(*f), (std::vector<std::string>{"e_hostile.TVL", "d_broken.TVL", "b_rect.TVL",
                                                   "A_rect.TVL", "c_new.tvl"}));
    f->ToolButton5->click();
    EXPECT_EQ(shown(*f), (std::vector<std::string>{"c_new.tvl", "A_rect.TVL", "b_rect.TVL",
                                                   "d_broken.TVL", "e_hostile.TVL"}));
    EXPECT_EQ(f->thumbnailCache.ReadCount(), reads) << "a new order reads no document again";
    EXPECT_EQ(f->thumbnails.size(), 5u);
    // Thumbnails flow left to right and wrap.
    for (size_t i = 1; i < f->thumbnails.size(); ++i) {
        // A thumbnail takes 150 x 120, so the next one is either 150 further right in the same row
        // or at the left edge one row down.
        const QPoint a = f->thumbnails[i - 1]->pos(), b = f->thumbnails[i]->pos();
        EXPECT_TRUE((b.y() == a.y() && b.x() == a.x() + 150) ||
                    (b.x() == 0 && b.y() == a.y() + 120));
    }
    // The panel must reach below the last row, or that row would be cut off.
    EXPECT_GE(f->FlowPanel1->height(), f->thumbnails.back()->y() + 120);
    f->close();
    // ToolButton2 to ToolButton5 stand for the sort types 0 to 3. The one pressed last is stored
    // when the window closes.
    EXPECT_EQ(settings.thumbnailSortType, 3);
}

// Names sort as the user's language sorts them: an umlaut with its base
// letter, capitals with small letters, not by code points.
TEST_F(Browser, SortsNamesInTheUsersCollation) {
    // Constructing a named locale throws when the system does not have it, and the test is then
    // skipped.
    try {
        std::locale german("de_DE.UTF-8");
    } catch (...) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    const char* saved = std::getenv("LC_ALL");
    // Copied because a later setenv may invalidate the pointer that getenv returned. From here on
    // the pointer serves only to tell whether the variable was set.
    const std::string old = saved ? saved : "";
    // Set before the window opens, since the window sorts its first folder while opening.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const std::string names = root + "names";
    fs::create_directories(names);
    for (const char* name : {"Zebra.TVL", "\xC3\x84rger.TVL", "apple.TVL", "Banane.TVL"})
        writeBytes(names + "/" + name, validDocumentText());
    settings.treeRootFolder = names;
    auto f = open();
    // By bytes the order would be Banane, Zebra, apple, Ärger. In German the Ä sorts as an A, and
    // "ap" comes before "är".
    const std::vector<std::string> upwards = {"apple.TVL", "\xC3\x84rger.TVL", "Banane.TVL",
                                              "Zebra.TVL"};
    EXPECT_EQ(shown(*f), upwards);
    f->ToolButton3->click();
    EXPECT_EQ(shown(*f), std::vector<std::string>(upwards.rbegin(), upwards.rend()));
    f->close();
    // An unset variable is not the same as an empty one, so it is removed again and not set to "".
    if (saved)
        setenv("LC_ALL", old.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(Browser, DrawsValidDocumentsAndGreysOutTheRest) {
    auto f = open();
    const QColor grey(Qt::gray);
    // One document for each reason to grey out: too new a version, a section that breaks off, and
    // an index past the points.
    for (const char* name : {"c_new.tvl", "d_broken.TVL", "e_hostile.TVL"}) {
        TThumbnail* t = thumbnailNamed(*f, name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_FALSE(t->isEnabled()) << name;
        EXPECT_EQ(t->picture.pixelColor(75, 60), grey) << name << ": the sign's bar";
    }
    EXPECT_EQ(f->infos[thumbnailNamed(*f, "c_new.tvl")->tag].creatorVersion, "1.3.0.0");

    TThumbnail* t = thumbnailNamed(*f, "A_rect.TVL");
    ASSERT_TRUE(t->isEnabled());
    // The 2 x 1 rectangle in a 150 x 95 area with margin 0.15: the width
    // limits, scale 0.85 * 150 / 2 = 63.75, yorg = -(0.85 * 95 / 63.75 - 1) / 2;
    // so x runs from 11 to 139 and y from 79 (bottom) up to 16 (top).
    const QImage& img = t->picture;
    // Looks at the 3 x 3 pixels around a position, so an edge may be one pixel off through
    // rounding.
    auto blackNear = [&img](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.pixelColor(x + dx, y + dy) == QColor(Qt::black)) return true;
        return false;
    };
    int black = 0, silver = 0;
    // The first and last columns are left out because the frame runs there. The rows stop at 100,
    // just past the drawing area of 95.
    for (int y = 0; y < 100; ++y)
        for (int x = 1; x < 149; ++x) {
            const QColor c = img.pixelColor(x, y);
            black += c == QColor(Qt::black);
            silver += c == QColor(192, 192, 192);
        }
    // At 63.75 pixels per unit the rectangle's outline is about 2 x (127.5 + 63.75) = 382 pixels
    // long, so 300 leaves room for rounding and overlaps.
    EXPECT_GT(black, 300) << "outline drawn";
    // The half circle has a radius of about 32 pixels and is thus about 100 long, well above the
    // 40 asked for.
    EXPECT_GT(silver, 40) << "inner border drawn";
    EXPECT_TRUE(blackNear(11, 40)) << "left edge";
    EXPECT_TRUE(blackNear(139, 40)) << "right edge";
    EXPECT_TRUE(blackNear(40, 79)) << "bottom edge";
    EXPECT_TRUE(blackNear(40, 16)) << "top edge";
    EXPECT_FALSE(blackNear(75, 50)) << "inside";
    EXPECT_EQ(img.pixelColor(0, 0), grey) << "unselected frame";
    EXPECT_EQ(img.pixelColor(149, 119), grey);
}

TEST_F(Browser, ClickSelectsAndFillsTheInformation) {
    auto f = open();
    TThumbnail* t = thumbnailNamed(*f, "A_rect.TVL");
    f->ThumbnailClick(t);
    EXPECT_EQ(f->selectedIndex, t->tag);
    EXPECT_EQ(t->picture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(f->Label2->text(), "A_rect.TVL");
    EXPECT_EQ(f->Label4->text(), "1.1.1.1");
    EXPECT_EQ(f->Label8->text(), "(4 Cells, 9 Grids)");
    // The CR LF breaks of the stored description become plain line feeds for the label.
    EXPECT_EQ(f->Label9->text(), "first line\n\n$end is not alone here\n");
    EXPECT_FALSE(f->Label6->text().isEmpty());
    EXPECT_TRUE(f->Button1->isEnabled());

    TThumbnail* other = thumbnailNamed(*f, "b_rect.TVL");
    f->ThumbnailClick(other);
    // Selecting another thumbnail must also repaint the old one, or two red frames would be left.
    EXPECT_EQ(t->picture.pixelColor(0, 0), QColor(Qt::gray));
    EXPECT_EQ(other->picture.pixelColor(0, 0), QColor(Qt::red));

    // A grey thumbnail cannot be selected.
    f->ThumbnailClick(thumbnailNamed(*f, "d_broken.TVL"));
    // A refused click leaves the earlier selection in place and does not clear it.
    EXPECT_EQ(f->selectedIndex, other->tag);

    // A new order clears the selection.
    f->ToolButton4->click();
    // An index of -1 means that nothing is selected, so the information is emptied and Open is
    // disabled with it.
    EXPECT_EQ(f->selectedIndex, -1);
    EXPECT_FALSE(f->Button1->isEnabled());
    EXPECT_TRUE(f->Label2->text().isEmpty());
}

TEST_F(Browser, DoubleClickOpensAtOnceButNotOnAGreyThumbnail) {
    auto f = open();
    // A double click reaches a widget after an ordinary press, so the helper sends both. sendEvent
    // handles them at once.
    auto doubleClick = [](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(20, 20), QPointF(20, 20),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dbl);
    };
    doubleClick(thumbnailNamed(*f, "e_hostile.TVL"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(f->isVisible());

    // The fixture set the root without a final slash, so the check on the settings below can tell
    // the typed text from the earlier value.
    f->Edit1->setText(QString::fromStdString(dir.path() + "/"));
    // Looked up after the folder field was set, because a new root rebuilds the list of
    // thumbnails.
    doubleClick(thumbnailNamed(*f, "b_rect.TVL"));
    ASSERT_EQ(opened.size(), 1u);
    // Compared as paths, since path comparison ignores doubled slashes.
    EXPECT_EQ(fs::path(opened[0]), fs::path(root + "b_rect.TVL"));
    EXPECT_EQ(dialogAccepted, 1);
    EXPECT_EQ(settings.treeRootFolder, dir.path() + "/") << "the root as typed";
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->selectedIndex, -1);
}

TEST_F(Browser, OpenButtonAndCancel) {
    auto f = open();
    // Calls the handler directly because click() does nothing on a disabled button. This way the
    // handler's own check for a selection is tested.
    f->Button1Click();
    EXPECT_TRUE(opened.empty()) << "nothing selected";
    f->ThumbnailClick(thumbnailNamed(*f, "c_new.tvl"));
    f->Button1Click();
    EXPECT_TRUE(opened.empty()) << "a grey thumbnail is never selected";
    f->ThumbnailClick(thumbnailNamed(*f, "A_rect.TVL"));
    f->Button2->click();
    EXPECT_TRUE(opened.empty());
    // The selection made before Cancel has no effect: the flag keeps the 0 it got on opening.
    EXPECT_EQ(dialogAccepted, 0);
    EXPECT_FALSE(f->isVisible());

    auto g = open();
    g->ThumbnailClick(thumbnailNamed(*g, "A_rect.TVL"));
    g->Button1->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).filename(), "A_rect.TVL");
    EXPECT_EQ(dialogAccepted, 1);
}

TEST_F(Browser, FolderTreeIsBuiltLazilyAndNeverFollowsALoop) {
    auto f = open();
    QTreeWidgetItem* sub = topLevel(*f, "sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->childCount(), 0) << "filled only when expanded";
    // The arrow to expand the node is shown although it has no children yet. Without it an unread
    // folder would look empty and could not be opened.
    EXPECT_EQ(sub->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Expanding fills the node before the call returns, so its children can be looked up right
    // away.
    sub->setExpanded(true);
    QTreeWidgetItem* deep = child(sub, "deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(child(sub, "loop"), nullptr) << "a link back to the root";
    // The path is relative to the root folder, leaves out the root's own name and ends in a slash.
    EXPECT_EQ(TForm30::FullPathName(deep), "sub/deep/");
    deep->setExpanded(true);
    EXPECT_EQ(child(deep, "up"), nullptr) << "a link back to a folder above";
    // The only folder entry here is the link "up", so nothing remains once it is left out.
    EXPECT_EQ(deep->childCount(), 0);

    f->TreeView1->setCurrentItem(deep);
    EXPECT_EQ(shown(*f), std::vector<std::string>{"inner.TVL"});
    EXPECT_EQ(f->StatusPanel0->text(), "1 TVL file");
    // Normalising collapses doubled slashes but keeps the final one, so the folder is expected to
    // end in a slash.
    EXPECT_EQ(f->infos[0].folder, fs::path(root + "sub/deep/").lexically_normal().string());

    f->TreeView1->setCurrentItem(topLevel(*f, "empty"));
    EXPECT_TRUE(f->thumbnails.empty());
    EXPECT_EQ(f->StatusPanel0->text(), "0 TVL files");
}

// A selection is made first, so the test also shows that a bad root clears the selected index and
// the Open button along with the lists.
TEST_F(Browser, RootThatDoesNotExistClearsEverything) {
    auto f = open();
    f->ThumbnailClick(thumbnailNamed(*f, "A_rect.TVL"));
    f->Edit1->setText(QString::fromStdString(root + "no such folder"));
    EXPECT_EQ(f->TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(f->thumbnails.empty());
    EXPECT_TRUE(f->infos.empty());
    EXPECT_EQ(f->selectedIndex, -1);
    EXPECT_FALSE(f->Button1->isEnabled());
    EXPECT_EQ(f->StatusPanel0->text(), "0 TVL files");
    // Text of blanks alone counts as no folder and leaves the tree empty.
    f->Edit1->setText("   ");
    EXPECT_EQ(f->TreeView1->topLevelItemCount(), 0);
    f->close();
    EXPECT_EQ(settings.thumbnailSortType, 0);
}

// Enter in the folder field takes the typed folder and presses no button:
// neither "Select Root ..." (a folder chooser over the browser) nor Open.
TEST_F(Browser, EnterInTheFolderFieldOnlyTakesTheFolder) {
    auto f = open();
    f->ThumbnailClick(thumbnailNamed(*f, "A_rect.TVL"));
    ASSERT_TRUE(f->Button1->isEnabled());
    QSignalSpy chooser(f->SpeedButton1, &QPushButton::clicked);
    QSignalSpy openButton(f->Button1, &QPushButton::clicked);
    // Should a dialog open all the same, it is closed so the test goes on.
    int dialogs = 0;
    QTimer guard;
    // A modal dialog runs its own event loop, which would keep the key press from returning. The
    // timer still fires inside that loop and can close the dialog. The browser itself is excluded
    // so that it is not closed by mistake.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != f.get()) {
            ++dialogs;
            modal->close();
        }
    });
    guard.start(20);
    f->Edit1->setFocus();
    // Return is the main key and Enter the one on the keypad. Qt reports them as different keys,
    // so both are tried.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Selects the old path so that the typed one replaces it.
        f->Edit1->selectAll();
        QTest::keyClicks(f->Edit1, QString::fromStdString(root + "sub"));
        QTest::keyClick(f->Edit1, static_cast<Qt::Key>(key));
        QApplication::processEvents();
        EXPECT_EQ(chooser.count(), 0);
        EXPECT_EQ(openButton.count(), 0);
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(f->isVisible());
        ASSERT_NE(f->TreeView1->currentItem(), nullptr);
        EXPECT_EQ(f->TreeView1->currentItem()->text(0), "sub");
        // The sub-folders of the new root still find their documents.
        QTreeWidgetItem* deep = topLevel(*f, "deep");
        ASSERT_NE(deep, nullptr);
        f->TreeView1->setCurrentItem(deep);
        EXPECT_EQ(shown(*f), std::vector<std::string>{"inner.TVL"});
    }
    // The file system's root has no name of its own.
    f->Edit1->setText("/");
    // The last part of the path "/" is empty, so the node would have no text unless the slash
    // itself were shown.
    ASSERT_NE(f->TreeView1->topLevelItem(0), nullptr);
    EXPECT_EQ(f->TreeView1->topLevelItem(0)->text(0), "/");
}

TEST_F(Browser, SortSettingOutsideItsRangeCountsAsTheBuiltInOrder) {
    // The valid types are 0 to 3: -1 and 4 lie just outside, 99 far outside. Closing writes the
    // corrected 0 back to the settings.
    for (int bad : {-1, 4, 99}) {
        settings.thumbnailSortType = bad;
        auto f = open();
        EXPECT_TRUE(f->ToolButton2->isChecked()) << bad;
        EXPECT_EQ(shown(*f).front(), "A_rect.TVL");
        f->close();
        EXPECT_EQ(settings.thumbnailSortType, 0);
    }
    // A stored type inside the range is used as it is: 2 sorts by date with the oldest first, and
    // e_hostile is the oldest at 500 seconds.
    settings.thumbnailSortType = 2;
    auto f = open();
    EXPECT_TRUE(f->ToolButton4->isChecked());
    EXPECT_EQ(shown(*f).front(), "e_hostile.TVL");
}

// The box runs from -1.7e308 to 1.7e308, and its width of 3.4e308 is past the largest double of
// about 1.8e308, so it becomes infinite. The segments between points 2 and 3 have a chord of 0,
// one of them with radius 0 and one with a handle 1e300 away. Drawing must cope with infinite and
// undefined intermediate values.
TEST_F(Browser, ExtremeCoordinatesAndRadiiDrawWithoutHarm) {
    // Finite numbers whose box and arcs leave the double range when combined.
    writeBytes(
        root + "sub/far.TVL",
        std::string(kHeader) +
            "$SEG_POINT\r\n -1.7E308 -1.7E308\r\n 1.7E308 1.7E308\r\n 0 0\r\n 0 0\r\n$END\r\n"
            "$SEG_LINE\r\n 0 1 0 0 1E308 1 1 0 0,\r\n 1 0 0 0 -1.7E308 1 0 0 0,\r\n"
            " 2 3 5 5 0 1 1 0 0,\r\n 2 3 1E300 -1E300 1E-300 1 1 0 0,\r\n$END\r\n");
    auto f = open();
    QTreeWidgetItem* sub = topLevel(*f, "sub");
    ASSERT_NE(sub, nullptr);
    f->TreeView1->setCurrentItem(sub);
    TThumbnail* t = thumbnailNamed(*f, "far.TVL");
    ASSERT_NE(t, nullptr);
    // Each number by itself is finite and each index valid, so the document counts as readable and
    // is not greyed out.
    EXPECT_TRUE(t->isEnabled());
    EXPECT_EQ(f->infos[t->tag].maxX, 1.7e308);
}
