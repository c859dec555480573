// The example documents: each is written from its builder, reads back, passes
// the run road's checks once meshed, and runs to its end through the
// headless driver (with a shortened end time).
#include "tests/app/run_support.h"

#include "document/DocumentIO.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>
#include <fstream>

namespace {

const std::string kExamples = std::string(TARVO_SOURCE_DIR) + "/examples/";

// TARVO_WRITE_EXAMPLES=1 rewrites examples/ from the builders.
TEST(Examples, WriteWhenAsked) {
    if (!std::getenv("TARVO_WRITE_EXAMPLES")) GTEST_SKIP() << "TARVO_WRITE_EXAMPLES not set";
    for (const runexamples::Example& e : runexamples::all()) {
        RDocument doc;
        e.build(doc);
        ASSERT_EQ(tarvo::SaveDocument(doc, kExamples, e.file, 1010101), 0) << e.file;
    }
}

TEST(Examples, ReadBackWithTheirMeshAndPassTheChecks) {
    for (const runexamples::Example& e : runexamples::all()) {
        SCOPED_TRACE(e.file);
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, e.file), tarvo::loadOK);
        EXPECT_EQ(doc.mesh->state, 1);
        runtest::generateMesh(doc);
        EXPECT_EQ(RunDocumentCheck(doc), "");
        // The file holds what its builder makes.
        RDocument built;
        e.build(built);
        EXPECT_EQ(doc.bcCount(), built.bcCount());
        EXPECT_EQ(doc.equationList, built.equationList);
        EXPECT_EQ(doc.method, built.method);
        EXPECT_EQ(doc.uasCount(), built.uasCount());
        EXPECT_EQ(doc.mesh->segments.size(), built.mesh->segments.size());
        EXPECT_EQ(doc.tend, built.tend);
        // With the plot settings that make its pages.
        EXPECT_EQ(doc.plotSettingName, built.plotSettingName);
        EXPECT_EQ(doc.plotSettingText, built.plotSettingText);
        EXPECT_EQ(doc.plotLastStepOnly, built.plotLastStepOnly);
        EXPECT_EQ(doc.plotVelocityPressure, built.plotVelocityPressure);
        EXPECT_EQ(doc.plotInterval, built.plotInterval);
        EXPECT_EQ(doc.flowFieldContourVariable, built.flowFieldContourVariable);
        EXPECT_EQ(doc.flowFieldStyle.autoLevel, built.flowFieldStyle.autoLevel);
        EXPECT_EQ(doc.flowFieldStyle.levels, built.flowFieldStyle.levels);
        EXPECT_EQ(doc.flowFieldStyle.arrowLengthRatio, built.flowFieldStyle.arrowLengthRatio);
        ASSERT_EQ(doc.graphicPlotStyles.size(), built.graphicPlotStyles.size());
        for (size_t k = 0; k < doc.graphicPlotStyles.size(); ++k) {
            EXPECT_EQ(doc.graphicPlotStyles[k].kind, built.graphicPlotStyles[k].kind);
            EXPECT_EQ(doc.graphicPlotStyles[k].contourArea, built.graphicPlotStyles[k].contourArea);
            EXPECT_EQ(doc.graphicPlotStyles[k].curves.size(),
                      built.graphicPlotStyles[k].curves.size());
        }
    }
}

// The driver sits beside the test executables' folder.
std::string driverPath() {
    return QCoreApplication::applicationDirPath().toStdString() + "/../tarvo-run";
}

TEST(Examples, EveryExampleRunsToItsEndThroughTheDriver) {
    for (const runexamples::Example& e : runexamples::all()) {
        SCOPED_TRACE(e.file);
        TempFolder folder;
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, e.file), tarvo::loadOK);
        // Two steps run every part of the road.
        doc.tend = 2.0 * doc.delt;
        ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", e.file, 1010101), 0);
        QProcess driver;
        driver.start(QString::fromStdString(driverPath()),
                     {QString::fromStdString(folder.file(e.file))});
        ASSERT_TRUE(driver.waitForFinished(300000));
        const std::string out = driver.readAllStandardOutput().toStdString();
        EXPECT_EQ(driver.exitCode(), 0) << out << driver.readAllStandardError().toStdString();
        EXPECT_NE(out.find("> Normal end (time)"), std::string::npos) << out;
        EXPECT_NE(out.find("step 2: "), std::string::npos);
        const std::string stem = std::string(e.file).substr(0, std::string(e.file).size() - 4);
        std::set<std::string> expected = {e.file, stem + ".LOG", stem + ".TVO", stem + ".TVR"};
        EXPECT_EQ(folder.names(), expected);
    }
}

TEST(Examples, DriverExitsNonZeroWhenTheRunCannotStart) {
    TempFolder folder;
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, "Cavity.TVL"), tarvo::loadOK);
    doc.bc[2].flow.expr[1] = "2*3";
    ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Bad.TVL", 1010101), 0);
    QProcess driver;
    driver.start(QString::fromStdString(driverPath()),
                 {QString::fromStdString(folder.file("Bad.TVL"))});
    ASSERT_TRUE(driver.waitForFinished(60000));
    EXPECT_NE(driver.exitCode(), 0);
    EXPECT_NE(driver.readAllStandardError().toStdString().find(
                  "Expression in boundary code 2 is invalid."),
              std::string::npos);
}

} // namespace

namespace {

// A run that ends well but cannot put its files in place is no success: the
// driver says how it ended and that the files are not in place, and exits
// non-zero; the refusal of a segment with too many divisions names it.
TEST(Examples, DriverExitsNonZeroWhenTheResultsAreNotInPlace) {
    TempFolder folder;
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, "Cavity.TVL"), tarvo::loadOK);
    doc.tend = 2.0 * doc.delt;
    ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Cavity.TVL", 1010101), 0);
    std::filesystem::create_directory(folder.file("Cavity.TVO"));
    QProcess driver;
    driver.start(QString::fromStdString(driverPath()),
                 {QString::fromStdString(folder.file("Cavity.TVL"))});
    ASSERT_TRUE(driver.waitForFinished(300000));
    const std::string out = driver.readAllStandardOutput().toStdString();
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_NE(driver.exitCode(), 0);
    EXPECT_NE(out.find("end: time, results not put in place"), std::string::npos) << out;
    EXPECT_NE(err.find("Cannot replace " + folder.file("Cavity.TVO")), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("Cavity.LOG")));

    // Save refuses such a document, so it is written by hand as another
    // program might have written it.
    doc.mesh->segments[0].division = 2147483647;
    {
        std::ofstream huge(folder.file("Huge.TVL"), std::ios::binary);
        huge << "\xEF\xBB\xBF" << tarvo::WriteDocumentText(doc, 1010101);
        ASSERT_TRUE(huge.good());
    }
    QProcess huge;
    huge.start(QString::fromStdString(driverPath()),
               {QString::fromStdString(folder.file("Huge.TVL"))});
    ASSERT_TRUE(huge.waitForFinished(60000));
    EXPECT_NE(huge.exitCode(), 0);
    EXPECT_NE(huge.readAllStandardError().toStdString().find("Segment 0 has 2147483647 divisions"),
              std::string::npos);
}

} // namespace
