// The headless driver's result pages: after the run it records the pages as
// "Show Graphic Plot" does and writes one PNG picture per page, each of the
// page's size and not blank; every example's plot settings give their pages;
// a picture that cannot be written names its path and fails the driver.
#include "tests/app/run_support.h"
#include "tests/editor/editor_fixtures_support.h"

#include "document/DocumentIO.h"
#include "mesh/MeshLimits.h"
#include "platform/NumberFormat.h"
#include "results/ResultModel.h"
#include "results/PlotSettings.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>

#include <cfloat>
#include <filesystem>
#include <set>

namespace {

const std::string kExamples = std::string(TARVO_SOURCE_DIR) + "/examples/";

// An A4 landscape page (297 x 210 mm) at 96 dots per inch, whole pixels.
const int kPageWidth = static_cast<int>(297.0 / 25.4 * 96.0);  // 1122
const int kPageHeight = static_cast<int>(210.0 / 25.4 * 96.0); // 793

struct DriverRun {
    bool finished = false;
    int exitCode = -1;
    std::string out, err;
};

DriverRun runDriver(const QStringList& arguments, const std::string& workingFolder = {},
                    bool withoutDisplay = false) {
    QProcess driver;
    if (!workingFolder.empty()) driver.setWorkingDirectory(QString::fromStdString(workingFolder));
    if (withoutDisplay) {
        // No display and no platform chosen: the driver picks the offscreen one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        driver.setProcessEnvironment(env);
    }
    driver.start(QCoreApplication::applicationDirPath() + "/../tarvo-run", arguments);
    DriverRun r;
    r.finished = driver.waitForFinished(300000);
    r.exitCode = driver.exitCode();
    r.out = driver.readAllStandardOutput().toStdString();
    r.err = driver.readAllStandardError().toStdString();
    return r;
}

// The example with two short time steps, saved into `folder` (or its
// subfolder `sub`): the pages need results, not converged ones.
void shortExample(const TempFolder& folder, const std::string& file, RDocument& doc,
                  const std::string& sub = {}) {
    EXPECT_EQ(tarvo::LoadDocument(doc, kExamples, file), tarvo::loadOK);
    doc.tend = 2.0 * doc.delt;
    doc.lmax = 10;
    const std::string target = folder.path() + "/" + (sub.empty() ? "" : sub + "/");
    std::filesystem::create_directories(target);
    EXPECT_EQ(tarvo::SaveDocument(doc, target, file, 1010101), 0);
}

int validLines(const RStringList& lines) {
    int n = 0;
    for (const auto& line : lines) {
        std::string expr, title;
        int style = 0;
        if (!GetEquStr(line, expr, title, style)) ++n;
    }
    return n;
}

// The pages the plot run makes of the document's field file, counted from
// the plot settings and the records' times: the domain page; per plotted
// record the flow-field page, the stream-line page (unless the record's
// density changed) and one page per field line; one graph page per line of
// each label's definition.
int expectedPages(const RDocument& doc, const std::string& folder, const std::string& file) {
    RResultModel m;
    EXPECT_EQ(m.ReadFigData(folder + "/", file.substr(0, file.size() - 4) + ".TVO"), figOK);
    const auto flowPages = [&] {
        if (!(m.resultHasFlow && doc.plotVelocityPressure)) return 0;
        return m.resultBlockFlag == 0 ? 2 : 1;
    };
    int plotted = 0, flow = 0, lastFlow = 0;
    double prev = -DBL_MAX;
    while (m.ReadOutData() == outOK) {
        lastFlow = flowPages();
        if (doc.plotLastStepOnly == 0 && m.resultTime > prev + doc.plotInterval * 0.999999) {
            ++plotted;
            flow += lastFlow;
            prev = m.resultTime;
        }
    }
    m.CloseReader();
    if (doc.plotLastStepOnly == 1) {
        plotted = 1;
        flow = lastFlow;
    }
    std::set<std::string> labels;
    for (const auto& s : doc.mesh->segments)
        if (!s.label.empty()) labels.insert(s.label);
    int graphs = 0;
    for (int32_t i = 1; i < doc.plotSettingCount(); ++i) {
        EXPECT_TRUE(labels.count(doc.plotSettingName[static_cast<size_t>(i)]))
            << doc.plotSettingName[static_cast<size_t>(i)] << " is no label of the drawing";
        graphs += validLines(doc.plotSettingText[static_cast<size_t>(i)]);
    }
    return 1 + flow + plotted * validLines(doc.plotSettingText[0]) + graphs;
}

struct PictureFacts {
    bool loaded = false;
    int width = 0, height = 0;
    size_t colours = 0;
    double inked = 0; // fraction of pixels that are not white
    bool hasFluidRegionColour = false;
};

PictureFacts look(const std::string& path) {
    PictureFacts f;
    const QImage image(QString::fromStdString(path));
    if (image.isNull()) return f;
    f.loaded = true;
    f.width = image.width();
    f.height = image.height();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    long inked = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = row[x] & 0xFFFFFF;
            colours.insert(c);
            if (c != 0xFFFFFF) ++inked;
            // Fluid region 0 on the domain page: (0.6, 1.0, 1.0).
            if (c == 0x99FFFF) f.hasFluidRegionColour = true;
        }
    }
    f.colours = colours.size();
    f.inked = static_cast<double>(inked) / (static_cast<double>(rgb.width()) * rgb.height());
    return f;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

std::set<std::string> pictureNames(int count) {
    std::set<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.insert(platform::Format("page-%03d.png", i));
    return out;
}

TEST(RunPages, CavityPagesArePicturesOfThePageSizeAndNotBlank) {
    TempFolder folder;
    RDocument doc;
    shortExample(folder, "Cavity.TVL", doc, "doc");
    // A folder that does not exist yet, two levels deep, named relative to
    // the folder the driver starts in (not the document's); no display.
    const std::string pages = folder.file("pictures/cavity");
    const DriverRun r =
        runDriver({"doc/Cavity.TVL", "--pages", "pictures/cavity"}, folder.path(), true);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const int expected = expectedPages(doc, folder.file("doc"), "Cavity.TVL");
    // Domain, flow field, stream lines, pressure, speed, vorticity along the lid.
    EXPECT_EQ(expected, 6);
    EXPECT_NE(r.out.find(platform::Format("pages: %d written to %s", expected, pages.c_str())),
              std::string::npos)
        << r.out;
    ASSERT_EQ(namesIn(pages), pictureNames(expected));

    std::vector<PictureFacts> facts;
    for (int i = 1; i <= expected; ++i) {
        SCOPED_TRACE(i);
        facts.push_back(look(pages + platform::Format("/page-%03d.png", i)));
        const PictureFacts& f = facts.back();
        ASSERT_TRUE(f.loaded);
        EXPECT_EQ(f.width, kPageWidth);
        EXPECT_EQ(f.height, kPageHeight);
        EXPECT_GE(f.colours, 2u);
        EXPECT_GT(f.inked, 0.002);
    }
    // The domain page shows the fluid region's colour; the flow-field and
    // the two expression pages are colour bands.
    EXPECT_TRUE(facts[0].hasFluidRegionColour);
    EXPECT_GT(facts[0].inked, 0.2);
    for (int i : {1, 3, 4}) {
        EXPECT_GE(facts[static_cast<size_t>(i)].colours, 10u) << "page " << i + 1;
        EXPECT_GT(facts[static_cast<size_t>(i)].inked, 0.2) << "page " << i + 1;
    }
    // The run's own files stay beside the document, as without pictures.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"doc", "pictures"}));
    EXPECT_EQ(namesIn(folder.file("doc")),
              (std::set<std::string>{"Cavity.TVL", "Cavity.LOG", "Cavity.TVO", "Cavity.TVR"}));
}

// Every example's plot definitions compile and give the pages their settings
// promise (two steps each keep it short).
TEST(RunPages, EveryExampleRecordsThePagesOfItsPlotSettings) {
    for (const runexamples::Example& e : runexamples::all()) {
        SCOPED_TRACE(e.file);
        TempFolder folder;
        RDocument doc;
        shortExample(folder, e.file, doc);
        ASSERT_GT(validLines(doc.plotSettingText.at(0)), 0);
        ASSERT_GT(doc.plotSettingCount(), 1);
        const std::string pages = folder.file("pages");
        const DriverRun r = runDriver({QString::fromStdString(folder.file(e.file)), "--pages",
                                       QString::fromStdString(pages)});
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const int expected = expectedPages(doc, folder.path(), e.file);
        EXPECT_EQ(namesIn(pages), pictureNames(expected));
        // The last page is a graph along a label: axes, frame and a curve.
        const PictureFacts last = look(pages + platform::Format("/page-%03d.png", expected));
        EXPECT_TRUE(last.loaded);
        EXPECT_GE(last.colours, 2u);
        EXPECT_GT(last.inked, 0.002);
    }
}

// A definition whose style number is a word does not keep the document from
// opening: the run goes ahead, the pages skip that line and the driver names
// it once; the document keeps the line as typed.
TEST(RunPages, ALineThePagesCannotUseIsSkippedAndNamed) {
    TempFolder folder;
    RDocument doc;
    shortExample(folder, "Cavity.TVL", doc);
    doc.plotSettingText.at(0).push_back("p # pressure # two");
    ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Cavity.TVL", 1010101), 0);
    const std::string pages = folder.file("pages");
    const DriverRun r = runDriver({QString::fromStdString(folder.file("Cavity.TVL")), "--pages",
                                   QString::fromStdString(pages)});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(namesIn(pages), pictureNames(expectedPages(doc, folder.path(), "Cavity.TVL")));
    const std::string note = "Plot definition \"p # pressure # two\" of \"Field Plot\" is "
                             "skipped: the style number is not an integer.";
    const size_t at = r.err.find(note);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << r.err;
    RDocument back;
    ASSERT_EQ(tarvo::LoadDocument(back, folder.path() + "/", "Cavity.TVL"), tarvo::loadOK);
    EXPECT_EQ(back.plotSettingText.at(0), doc.plotSettingText.at(0));
}

TEST(RunPages, APictureThatCannotBeWrittenNamesItsPathAndFails) {
    TempFolder folder;
    RDocument doc;
    shortExample(folder, "Cavity.TVL", doc);
    const QString document = QString::fromStdString(folder.file("Cavity.TVL"));

    // A folder that cannot be made (its parent is a file) is refused before
    // the run.
    const DriverRun a = runDriver(
        {document, "--pages", QString::fromStdString(folder.file("Cavity.TVL") + "/pages")});
    ASSERT_TRUE(a.finished);
    EXPECT_NE(a.exitCode, 0);
    EXPECT_NE(a.err.find("Cannot create the folder " + folder.file("Cavity.TVL") + "/pages"),
              std::string::npos)
        << a.err;
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(folder.names(), std::set<std::string>{"Cavity.TVL"});

    // A picture's name taken by a folder: the file cannot replace it.
    const std::string pages = folder.file("pages");
    std::filesystem::create_directories(pages + "/page-002.png");
    const DriverRun b = runDriver({document, "--pages", QString::fromStdString(pages)});
    ASSERT_TRUE(b.finished);
    EXPECT_NE(b.exitCode, 0);
    EXPECT_NE(b.err.find("Cannot write " + pages + "/page-002.png"), std::string::npos) << b.err;
    EXPECT_TRUE(std::filesystem::is_directory(pages + "/page-002.png"));
}

// A mesh beyond what one generation may make is a failed generation, said
// with its counts: four sides of 100,000 divisions once aborted the driver
// when memory ran out.
TEST(RunPages, AGenerationBeyondTheBoundFailsWithItsCounts) {
    TempFolder folder;
    RDocument doc;
    shortExample(folder, "Cavity.TVL", doc);
    // Two inner squares give twelve sides, enough to pass the grid-point
    // bound at the largest division a segment may have.
    edtest::square(*doc.mesh, 0.2, 0.2, 0.2);
    edtest::square(*doc.mesh, 0.6, 0.6, 0.2);
    for (RSegment& s : doc.mesh->segments)
        s.division = kMaxSegmentDivision;
    ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Cavity.TVL", 1010101), 0);
    const DriverRun r = runDriver({QString::fromStdString(folder.file("Cavity.TVL")), "--remesh"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    const std::string asked = "Mesh generation failed. The segments' divisions ask for " +
                              std::to_string(doc.mesh->points.size() +
                                             doc.mesh->segments.size() * kMaxSegmentDivision) +
                              " boundary points; at most " + std::to_string(kMaxMeshGridPoints) +
                              " can be meshed.";
    EXPECT_NE(r.err.find(asked), std::string::npos) << r.err;
}

TEST(RunPages, PagesWithoutAFolderIsAUsageError) {
    TempFolder folder;
    RDocument doc;
    shortExample(folder, "Cavity.TVL", doc);
    const DriverRun r = runDriver({QString::fromStdString(folder.file("Cavity.TVL")), "--pages"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage: tarvo-run DOCUMENT [--remesh] [--pages DIR]"), std::string::npos)
        << r.err;
    // Nothing ran.
    EXPECT_EQ(folder.names(), std::set<std::string>{"Cavity.TVL"});
}

} // namespace
