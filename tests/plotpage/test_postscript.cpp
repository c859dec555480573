// PostScript output: golden header, prolog and page set-up; command forms;
// safe numbers, font names and titles; the overwrite question and write
// failures; Ghostscript renders a three-page export.
#include "plotpage/PostScript.h"
#include "plotpage/QuillBook.h"
#include "platform/Prompt.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The book is built from raw pointers into pens and fonts, so both arrays must be declared before
// it and outlive it. The constructor body, and one test, change pens after the book exists and
// still expect the new values in the output, so the entries have to be in place only before a page
// is drawn.
struct Book {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    RQuillBook book{pens.data(), fonts.data()};
    Book() {
        // Colours are packed as 0x00BBGGRR, so this is pure red. Pen numbers start at 1:
        // newpenEx(3) picks this entry and writes 0.5 setlinewidth with colour 1 0 0.
        pens[2] = {0.5, 0x0000FF};
        fonts[0].PSFont = "Helvetica";
        fonts[1].PSFont = "Times Roman} def (oops"; // not a name: falls back
    }
    // The pointers are borrowed: the book keeps ownership, so the list must not be used after the
    // book is gone, and it does not include pages added later.
    std::vector<RQuillPage*> Pages() const {
        std::vector<RQuillPage*> v;
        for (auto& p : book.pages) v.push_back(p.get());
        return v;
    }
};

// Gives each test a folder of its own, removed with everything in it when the test leaves scope,
// including after a failed ASSERT.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the unique name over the six X's in place, so the pattern must be a
        // modifiable string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "tarvo-ps-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Reads in binary so that the \r\n line ends are compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The box is the sheet in points, rounded up: 210 * 72 / 25.4 = 595.28 becomes 596 and 297 mm =
// 841.89 becomes 842. The three text procedures differ in the shift before show: none for sm, half
// the string width for msm, the full width for rsm. latin1 copies a font without its FID entry and
// gives it a Latin-1 encoding in which codes 39, 45 and 96 are the plain apostrophe, hyphen and
// backquote.
const char* const kGoldenHeader =
    "%!PS-Adobe-3.0\r\n"
    "%%Creator: Kurvo\r\n"
    "%%Title: result.ps\r\n"
    "%%Pages: 1\r\n"
    "%%BoundingBox: 0 0 596 842\r\n"
    "%%Orientation: Landscape\r\n"
    "%%EndComments\r\n"
    "/ff {/dummy findfont} def\r\n"
    "/sm {ff exch u scalefont setfont\r\n"
    "u exch u exch moveto rotate show rotate stroke newpath} def\r\n"
    "/msm {ff exch u scalefont setfont\r\n"
    "u exch u exch moveto rotate dup stringwidth\r\n"
    "0 mul exch -0.5 mul exch rmoveto\r\n"
    "show rotate stroke newpath} def\r\n"
    "/rsm {ff exch u scalefont setfont\r\n"
    "u exch u exch moveto rotate dup stringwidth\r\n"
    "0 mul exch -1 mul exch rmoveto\r\n"
    "show rotate stroke newpath} def\r\n"
    "/latin1 {findfont dup /FontType get 0 ne {dup length dict begin\r\n"
    "{1 index /FID ne {def} {pop pop} ifelse} forall\r\n"
    "/Encoding ISOLatin1Encoding 256 array copy\r\n"
    "dup 39 /quotesingle put dup 45 /hyphen put dup 96 /grave put def\r\n"
    "currentdict end /Latin1Font exch definefont} if} def\r\n"
    "%%EndProlog\r\n";

// u turns page units into points; for millimetres the factor is 72 / 25.4 = 2.8346457. After the
// quarter turn the page's y axis points left on the sheet, so the shift by -210 brings the page
// back onto it. The clip path is the page's own outline, so drawing outside the page leaves no
// mark.
const char* const kGoldenPageStart =
    "%%Page: 1\r\n"
    "%%PageOrientation: Landscape\r\n"
    "%%PageBoundingBox: 0 0 596 842\r\n"
    "0.24 setlinewidth\r\n"
    "/u {  2.8346457E+00 mul } def\r\n"
    "90 rotate 0 -2.1000000E+02 u translate\r\n"
    "newpath 0 0 moveto 0  2.1000000E+02 u lineto\r\n"
    "  2.9700000E+02 u  2.1000000E+02 u lineto\r\n"
    "  2.9700000E+02 u 0 lineto closepath clip newpath\r\n"
    "stroke newpath  0.0000000E+00 setlinewidth  0.0000000E+00  0.0000000E+00  0.0000000E+00 "
    "setrgbcolor\r\n"
    "/ff /Helvetica latin1 def\r\n";

TEST(PostScript, GoldenHeaderPrologAndPageSetUp) {
    EXPECT_EQ(PostScriptHeader("result.ps", {PSSheetBoxOf(297, 210, "MM")}), kGoldenHeader);
    Book b;
    RQuillPage* p = b.book.plsizeEx(297, 210, "MM");
    p->plexitEx();
    std::string out;
    // False means the drawing reached the page's plexit and the closing showpage was written.
    EXPECT_FALSE(p->PSDraw(0, out, 1));
    EXPECT_EQ(out, std::string(kGoldenPageStart) + "stroke showpage\r\n");
    // A portrait page is not turned.
    RQuillPage* q = b.book.plsizeEx(210, 297, "mm");
    // Emptied so that the searches below see the portrait page alone; the landscape output
    // contains both "rotate" and "showpage".
    out.clear();
    EXPECT_TRUE(q->PSDraw(0, out, 7)); // no plexit: the block stops without showpage
    EXPECT_EQ(out.find("rotate"), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // number is the last argument of PSDraw, not the page's place in the book.
    EXPECT_EQ(out.rfind("%%Page: 7\r\n", 0), 0u);
    EXPECT_EQ(out.find("showpage"), std::string::npos);
}

TEST(PostScript, CommandForms) {
    Book b;
    RQuillPage* p = b.book.plsizeEx(100, 100, "CM");
    // Draws the page while it is still empty to learn the length of its set-up text. This must
    // come before the first command is recorded: the length is used below to cut the set-up off
    // and leave only the commands. An unfinished page writes no showpage, so nothing extra is
    // counted.
    const size_t start = [&] {
        std::string s;
        p->PSDraw(0, s, 1);
        return s.size();
    }();
    // Pen code 3 moves and 2 draws. The negative code on the next call draws as well and then
    // makes the end point the new origin, hence the translate after the lineto.
    p->plotEx(1, 2, 3);
    p->plotEx(3, 4, -2);
    p->newpenEx(3);
    p->symbolEx(5, 6, 1, u"AB", 0, 2);
    p->mdsymbEx(5, 6, 1, u"A", 90, 1);
    p->rtsymbEx(5, 6, 1, u"\u00e9", 0, 1);
    // The dash length is scaled by u like a coordinate, and the pattern is reset straight after
    // the stroke so that later lines are solid.
    p->dashEx(0, 0, 10, 0, 0.5);
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {4, 4}}) p->pladdpEx(x, y);
    p->plclptEx(0);
    // The hole is given in the same turning direction as the outline but is expected in reverse,
    // from (2, 2) back to (1, 1). PostScript's fill uses the nonzero winding rule, so the inner
    // path must run against the outer one to stay empty.
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {2, 2}}) p->pladdpEx(x, y);
    p->plclptEx(1);
    // currentrgbcolor leaves the pen colour on the stack and the setrgbcolor after fill takes it
    // back, so a filled block does not change the colour of later lines.
    p->plrgbpEx(1, 0.5, 0, 0);
    p->plfontEx(2);
    p->gentenEx(1, -1);
    p->factorEx(2);
    p->plexitEx();
    std::string out;
    EXPECT_FALSE(p->PSDraw(0, out, 1));
    const std::string body = out.substr(start);
    const std::string want =
        "stroke newpath  1.0000000E+00 u  2.0000000E+00 u moveto\r\n"
        "  3.0000000E+00 u  4.0000000E+00 u lineto\r\n"
        "  3.0000000E+00 u  4.0000000E+00 u translate\r\n"
        "stroke newpath  5.0000000E-01 setlinewidth  1.0000000E+00  0.0000000E+00  0.0000000E+00 "
        "setrgbcolor\r\n"
        " -0.0000000E+00 (\\101\\102)\r\n"
        "  0.0000000E+00  5.0000000E+00  6.0000000E+00  1.0000000E+00 sm\r\n"
        " -9.0000000E+01 (\\101)\r\n"
        "  9.0000000E+01  5.0000000E+00  6.0000000E+00  1.0000000E+00 msm\r\n"
        " -0.0000000E+00 (\\351)\r\n"
        "  0.0000000E+00  5.0000000E+00  6.0000000E+00  1.0000000E+00 rsm\r\n"
        "stroke newpath  0.0000000E+00 u  0.0000000E+00 u moveto  1.0000000E+01 u  0.0000000E+00 u "
        "lineto\r\n"
        "[  5.0000000E-01 u ] 0 setdash stroke [] 0 setdash\r\n"
        "stroke newpath\r\n"
        "  0.0000000E+00 u  0.0000000E+00 u moveto\r\n"
        "  4.0000000E+00 u  0.0000000E+00 u lineto\r\n"
        "  4.0000000E+00 u  4.0000000E+00 u lineto\r\n"
        "closepath\r\n"
        "  2.0000000E+00 u  2.0000000E+00 u moveto\r\n"
        "  2.0000000E+00 u  1.0000000E+00 u lineto\r\n"
        "  1.0000000E+00 u  1.0000000E+00 u lineto\r\n"
        "closepath\r\n"
        "currentrgbcolor  1.0000000E+00  5.0000000E-01  0.0000000E+00 setrgbcolor\r\n"
        "fill setrgbcolor\r\n"
        "/ff /Helvetica latin1 def\r\n"
        "  1.0000000E+00 u -1.0000000E+00 u translate\r\n"
        "  2.0000000E+00  2.0000000E+00 scale\r\n"
        "stroke showpage\r\n";
    // The whole text is compared, so the order of commands, the blanks and the \r\n ends all
    // count.
    EXPECT_EQ(body, want);
}

TEST(PostScript, ArcsAsCurves) {
    Book b;
    RQuillPage* p = b.book.plsizeEx(100, 100, "MM");
    // The arc starts at (20, 10) with angle 0 and radius 10, which puts its centre at (10, 10). It
    // ends at 90.5 degrees, half a degree past the quarter circle.
    p->circleEx(20, 10, 0, 90.5, 10, 10, 0);
    p->plexitEx();
    std::string out;
    p->PSDraw(0, out, 1);
    const size_t at = out.find("stroke newpath  2.0000000E+01 u  1.0000000E+01 u moveto\r\n");
    // Has to stop the test here, because substr throws when the position is npos.
    ASSERT_NE(at, std::string::npos);
    const std::string rest = out.substr(at);
    // One 90-degree piece ending at (10, 20), then a line to the exact end.
    EXPECT_NE(rest.find("  1.0000000E+01 u  2.0000000E+01 u curveto\r\n"), std::string::npos);
    EXPECT_NE(rest.find(" u lineto\r\nstroke showpage"), std::string::npos);
}

TEST(PostScript, SafeNumbersNamesAndTitles) {
    // Numbers are right-aligned in 15 characters, and the leading blank is what separates them
    // from the preceding token. Thus 1e100 takes 14 characters and gets one blank, while -1.5e200
    // fills all 15 and gets an extra one. Values as small as 1e-120 become a plain zero without
    // their sign, and so does NaN, which PostScript cannot read.
    EXPECT_EQ(PSNumber(1), "  1.0000000E+00");
    EXPECT_EQ(PSNumber(-0.0), " -0.0000000E+00");
    EXPECT_EQ(PSNumber(1e-200), "  0.0000000E+00");
    EXPECT_EQ(PSNumber(-1e-120), "  0.0000000E+00");
    EXPECT_EQ(PSNumber(std::nan("")), "  0.0000000E+00");
    EXPECT_EQ(PSNumber(-1.5e200), " -1.5000000E+200"); // a blank even when the field is full
    EXPECT_EQ(PSNumber(1e100), " 1.0000000E+100");
    EXPECT_EQ(PSFontName("Times-Roman"), "Times-Roman");
    EXPECT_EQ(PSFontName("MS-PGothic"), "MS-PGothic");
    // The name is written after a slash in the page text, where a blank, brace, percent sign,
    // slash or parenthesis would end it and the rest would be read as program text. An empty name
    // falls back too.
    for (const char* bad : {"", "Times Roman", "x}def", "a%b", "a/b", "(x)", "\xE2\x80\x94"})
        EXPECT_EQ(PSFontName(bad), "Helvetica") << bad;
    // Each control character becomes one question mark. A line break in the title would otherwise
    // end the %%Title comment and let the remainder run as PostScript.
    EXPECT_EQ(PSTitle("a\r\nshowpage\tb"), "a??showpage?b");
    EXPECT_EQ(PostScriptHeader("x\ny", {}).find("x\ny"), std::string::npos);
    // The recorded bad font name of the fixture falls back, never injects.
    Book b;
    RQuillPage* p = b.book.plsizeEx(10, 10, "MM");
    p->plfontEx(2);
    p->plexitEx();
    std::string out;
    p->PSDraw(0, out, 1);
    EXPECT_NE(out.find("/ff /Helvetica latin1 def\r\nstroke showpage"), std::string::npos);
    EXPECT_EQ(out.find("oops"), std::string::npos);
}

TEST(PostScript, RangeOverwriteAndFailures) {
    TempDir dir;
    Book b;
    for (int k = 0; k < 5; ++k) {
        RQuillPage* p = b.book.plsizeEx(297, 210, "MM");
        p->plotEx(10, 10, 3);
        p->plotEx(100, 100, 2);
        p->plexitEx();
    }
    const std::string path = (dir.path / "out.ps").string();
    std::vector<int> progress;
    // The range counts from 0 and leaves out its end: 1 to 4 takes the second, third and fourth
    // pages, which keep their book numbers 2, 3 and 4 in the %%Page lines.
    EXPECT_EQ(SavePostScript(path, "out.ps", b.Pages(), 1, 4, 1,
                             [&](int pc) { progress.push_back(pc); }),
              psWritten);
    const std::string text = ReadFile(path);
    const PSSheetBox a4 = PSSheetBoxOf(297, 210, "MM");
    EXPECT_EQ(text.rfind(PostScriptHeader("out.ps", {a4, a4, a4}), 0), 0u);
    const size_t p2 = text.find("%%Page: 2\r\n"), p3 = text.find("%%Page: 3\r\n"),
                 p4 = text.find("%%Page: 4\r\n");
    EXPECT_TRUE(p2 != std::string::npos && p2 < p3 && p3 < p4 && p4 != std::string::npos);
    EXPECT_EQ(text.find("%%Page: 1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("%%Page: 5\r\n"), std::string::npos);
    // One call per written page, with the percentage cut to a whole number: 100 / 3 = 33, 200 / 3
    // = 66, then 100.
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(text.substr(text.size() - 17), "stroke showpage\r\n"); // no trailer

    // An empty range has its own result and leaves the existing file alone; the comparison with
    // the old text further down would show a change.
    EXPECT_EQ(SavePostScript(path, "t", b.Pages(), 3, 3, 1), psNoPage);
    {
        platform::ScriptedPrompt prompt;
        prompt.answer(platform::resCancel);
        EXPECT_EQ(SavePostScript(path, "t", b.Pages(), 0, 1, 1), psDeclined);
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{path + " already exists. Overwrite?"});
        EXPECT_EQ(ReadFile(path), text); // untouched
    }
    {
        platform::ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        // A step of 2 over 0 to 5 takes indexes 0, 2 and 4, that is pages 1, 3 and 5.
        EXPECT_EQ(SavePostScript(path, "t", b.Pages(), 0, 5, 2), psWritten);
        const std::string odd = ReadFile(path);
        EXPECT_NE(odd.find("%%Page: 3\r\n"), std::string::npos);
        EXPECT_EQ(odd.find("%%Page: 2\r\n"), std::string::npos);
    }
}

// A file that cannot be made says so, followed by the system's reason.
TEST(PostScript, OpenErrorGivesTheReason) {
    TempDir dir;
    Book b;
    b.book.plsizeEx(297, 210, "MM")->plexitEx();
    {
        std::ofstream plain(dir.path / "plain");
        plain << "a file, not a folder";
    }
    fs::create_directories(dir.path / "readonly");
    // Read and search rights without write: the path can be followed, but no file can be made in
    // the folder.
    fs::permissions(dir.path / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path path;
        int err;
        bool needsNonRoot; // root writes into any folder
    };
    const Case cases[] = {
        {dir.path / "no" / "such" / "x.ps", ENOENT, false},
        {dir.path / "plain" / "x.ps", ENOTDIR, false},
        {dir.path / "readonly" / "x.ps", EACCES, true},
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && geteuid() == 0) continue;
        platform::ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        EXPECT_EQ(SavePostScript(c.path.string(), "t", b.Pages(), 0, 1, 1), psCannotOpen) << c.path;
        // Exactly one message per failure; the check must stop the test because the first text is
        // read next.
        ASSERT_EQ(prompt.texts().size(), 1u) << c.path;
        const std::string said = prompt.texts()[0];
        EXPECT_EQ(said.rfind("PostScript file open error!\n", 0), 0u) << said;
        EXPECT_NE(said.find(std::strerror(c.err)), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(c.path));
    }
    // Write permission is given back so that the folder's clean-up could also delete a file left
    // inside.
    fs::permissions(dir.path / "readonly", fs::perms::owner_all);
}

// system returns a wait status, not the exit code, so it has to be unpacked. A command that did
// not exit normally gives -1, which no real exit code can equal.
int RunShell(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(PostScript, GhostscriptRendersThreePages) {
    if (RunShell("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
    TempDir dir;
    Book b;
    // Replaces the fixture's red, so that the line drawn with pen 3 can be told from the first
    // page's red block.
    b.pens[2] = {0.5, 0xFF0000}; // blue (0x00BBGGRR)
    const double colours[3][3] = {{1, 0, 0}, {0, 0.5, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        RQuillPage* p = b.book.plsizeEx(297, 210, "MM");
        // A coloured block at 50-150 x 50-150 mm, with a hole at 80-120.
        for (auto [x, y] : {std::pair{50, 50}, {150, 50}, {150, 150}, {50, 150}}) p->pladdpEx(x, y);
        p->plclptEx(0);
        for (auto [x, y] : {std::pair{80, 80}, {120, 80}, {120, 120}, {80, 120}}) p->pladdpEx(x, y);
        p->plclptEx(1);
        p->plrgbpEx(colours[k][0], colours[k][1], colours[k][2], 0);
        p->newpenEx(3);
        p->plotEx(200, 20, 3);
        p->plotEx(280, 20, 2);
        p->symbolEx(200, 180, 8, "Page", 0, 4);
        // Starts at (250, 100) with radius 20, so the circle lies around (230, 100) and stays
        // clear of the points sampled below.
        p->circleEx(250, 100, 0, 360, 20, 20, 0);
        p->plexitEx();
    }
    const std::string ps = (dir.path / "three.ps").string();
    ASSERT_EQ(SavePostScript(ps, "three.ps", b.Pages(), 0, 3, 1), psWritten);
    // Ghostscript replaces %d with the page number, counting from 1, so index k below reads file k
    // + 1.
    const std::string png = (dir.path / "page%d.png").string();
    // 72 dpi: one point per pixel; A4 portrait sheet 595 x 842.
    ASSERT_EQ(RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sPAPERSIZE=a4 "
                  "-dFIXEDMEDIA -sOutputFile='" + png + "' '" + ps + "' > /dev/null 2>&1"),
              0);
    for (int k = 0; k < 3; ++k) {
        QImage img(QString::fromStdString((dir.path / ("page" + std::to_string(k + 1) + ".png")).string()));
        ASSERT_FALSE(img.isNull()) << k;
        ASSERT_EQ(img.size(), QSize(595, 842));
        // The landscape page is turned onto the portrait sheet: page (x, y) mm
        // lands at device ((210 - y), x) points from the sheet's lower-left
        // corner, i.e. pixel column (210 - y) * 2.8346, row 842 - x * 2.8346.
        auto at = [&](double x, double y) {
            // Image rows run downwards and the last one is 841. For (60, 60) the column is int(150
            // * 2.8346) = 425 and the row is 841 - 170 = 671.
            return img.pixel(int((210 - y) * 72 / 25.4), 841 - int(x * 72 / 25.4));
        };
        // The tolerance is in steps of 255 and absorbs rounding: a green of 0.5 is 127.5, so 127
        // and 128 both pass.
        auto near = [](QRgb got, double r, double g, double b) {
            return std::abs(qRed(got) - r * 255) <= 1.5 && std::abs(qGreen(got) - g * 255) <= 1.5 &&
                   std::abs(qBlue(got) - b * 255) <= 1.5;
        };
        const double* c = colours[k];
        EXPECT_TRUE(near(at(60, 60), c[0], c[1], c[2])) << k;
        EXPECT_TRUE(near(at(140, 140), c[0], c[1], c[2])) << k;
        EXPECT_TRUE(near(at(100, 100), 1, 1, 1)) << k; // the hole
        EXPECT_TRUE(near(at(170, 100), 1, 1, 1)) << k;
        // The blue line along y = 20 mm, a pixel or two wide.
        bool blue = false;
        // A step of 0.1 mm is about 0.28 pixel, so the sweep across the line cannot jump over a
        // column.
        for (double y = 19; y <= 21; y += 0.1) blue = blue || near(at(240, y), 0, 0, 1);
        EXPECT_TRUE(blue) << k;
        EXPECT_TRUE(near(at(240, 25), 1, 1, 1)) << k;
    }
    // A stray showpage would have produced a fourth image.
    EXPECT_FALSE(fs::exists(dir.path / "page4.png"));
}

// What a Ghostscript device prints for a file (stdout and stderr).
std::string Gs(const std::string& device, const std::string& ps) {
    // The output file "-" sends the device's result to stdout, and 2>&1 adds stderr, where the
    // bbox device reports. If the pipe cannot be opened the result is empty, and the callers'
    // searches then fail.
    std::string out;
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device +
                            " -sOutputFile=- '" + ps + "' 2>&1";
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

TEST(PostScript, LatinTextComesBackFromGhostscript) {
    if (RunShell("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
    TempDir dir;
    Book b;
    RQuillPage* p = b.book.plsizeEx(297, 210, "MM");
    // The count is in characters, not bytes: the degree sign takes two bytes in UTF-8, yet 9
    // covers the text up to the C.
    p->symbolEx(20, 180, 8, "T = 20 \u00b0C", 0, 9);
    p->mdsymbEx(150, 140, 8, u"nu = 1.5 m\u00b2/s", 0, 15);
    // The apostrophe, hyphen and backquote exercise the three codes that the prolog's latin1
    // procedure replaces.
    p->rtsymbEx(280, 100, 8, u"caf\u00e9 it's a-b `q`", 0, 18);
    // The last symbol is two UTF-16 units but must come back as a single question mark, so
    // surrogate pairs have to be joined before the replacement.
    p->symbolEx(20, 60, 8, u"\u03b1=1 \U0001F600!", 0, 8); // outside Latin-1
    p->plexitEx();
    const std::string ps = (dir.path / "latin.ps").string();
    ASSERT_EQ(SavePostScript(ps, "latin.ps", b.Pages(), 0, 1, 1), psWritten);
    const std::string text = Gs("txtwrite", ps);
    for (const char* want : {"T = 20 \u00b0C", "nu = 1.5 m\u00b2/s", "caf\u00e9 it's a-b `q`", "?=1 ?!"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in:\n" << text;
    EXPECT_EQ(text.find("\u00c2"), std::string::npos) << text; // no UTF-8 bytes read as Latin-1
}

TEST(PostScript, ViewersFindBoundingBoxAndOrientation) {
    TempDir dir;
    Book b;
    // A frame along the edges of a landscape A4 page and of a portrait page.
    for (auto [w, h] : {std::pair{297.0, 210.0}, {100.0, 150.0}}) {
        RQuillPage* p = b.book.plsizeEx(w, h, "MM");
        p->plotEx(0, 0, 3);
        p->plotEx(w, 0, 2);
        p->plotEx(w, h, 2);
        p->plotEx(0, h, 2);
        p->plotEx(0, 0, 2);
        p->plexitEx();
    }
    const std::string ps = (dir.path / "box.ps").string();
    ASSERT_EQ(SavePostScript(ps, "box.ps", b.Pages(), 0, 2, 1), psWritten);
    const std::string text = ReadFile(ps);
    const size_t end = text.find("%%EndComments\r\n");
    ASSERT_NE(end, std::string::npos);
    // Only the header comments are searched, so a line from a page further down cannot satisfy
    // these checks.
    const std::string head = text.substr(0, end);
    EXPECT_NE(head.find("%%Pages: 2\r\n"), std::string::npos);
    EXPECT_NE(head.find("%%BoundingBox: 0 0 596 842\r\n"), std::string::npos); // both pages fit
    EXPECT_NE(head.find("%%Orientation: Portrait\r\n"), std::string::npos);    // mixed pages
    // Per page: 297 x 210 mm turned onto the sheet is 595.3 x 841.9 points;
    // 100 x 150 mm is 283.5 x 425.2 points.
    const std::string page1 = "%%Page: 1\r\n%%PageOrientation: Landscape\r\n%%PageBoundingBox: 0 0 596 842\r\n";
    // Page boxes are rounded up as well: 283.46 gives 284 and 425.2 gives 426.
    const std::string page2 = "%%Page: 2\r\n%%PageOrientation: Portrait\r\n%%PageBoundingBox: 0 0 284 426\r\n";
    EXPECT_NE(text.find(page1), std::string::npos);
    EXPECT_NE(text.find(page2), std::string::npos);
    // A single landscape page is a landscape document.
    const std::string one = (dir.path / "one.ps").string();
    ASSERT_EQ(SavePostScript(one, "one.ps", b.Pages(), 0, 1, 1), psWritten);
    EXPECT_NE(ReadFile(one).find("%%Orientation: Landscape\r\n"), std::string::npos);

    // Skipping only here lets the checks on the written text run on machines without Ghostscript.
    if (RunShell("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
    // Ghostscript's bounding-box device measures what each page marks: the
    // frames fill the declared boxes to within a point.
    const std::string bbox = Gs("bbox", ps);
    std::vector<std::array<double, 4>> boxes;
    // The increment moves past the match just handled; without it the search would find the same
    // line again and never end.
    for (size_t at = 0; (at = bbox.find("%%HiResBoundingBox:", at)) != std::string::npos; ++at) {
        std::array<double, 4> v{};
        // In a scanf format %% stands for one percent sign, so four are needed to match the two in
        // the text.
        ASSERT_EQ(std::sscanf(bbox.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &v[0], &v[1],
                              &v[2], &v[3]),
                  4)
            << bbox;
        boxes.push_back(v);
    }
    // Must hold before the loop below indexes both boxes.
    ASSERT_EQ(boxes.size(), 2u) << bbox;
    const double want[2][4] = {{0, 0, 595.28, 841.89}, {0, 0, 283.46, 425.2}};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(boxes[k][j], want[k][j], 1.0) << k << " " << j << "\n" << bbox;
}

} // namespace
