// The headless driver meshes a finely divided drawing with a boundary layer:
// one insertion there needs tens of millions of flips, which once ended the
// generation with "This is never happened.".
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <string>

namespace {

TEST(DriverFineDivisions, TheCavityWithTwoSidesDividedFourThousandTimesMeshes) {
    TempFolder folder;
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/", "Cavity.TVL"),
              tarvo::loadOK);
    ASSERT_EQ(doc.mesh->segments.size(), 4u);
    doc.mesh->segments[0].division = 4000; // bottom
    doc.mesh->segments[3].division = 4000; // left
    doc.meshType = 2;
    // Only the mesh is asked for: the run itself has nothing to do.
    doc.tend = doc.tstart;
    ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Fine.TVL", 1010101), 0);
    QProcess driver;
    driver.start(QCoreApplication::applicationDirPath() + "/../tarvo-run",
                 {QString::fromStdString(folder.file("Fine.TVL"))});
    ASSERT_TRUE(driver.waitForFinished(600000));
    const std::string out = driver.readAllStandardOutput().toStdString();
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_EQ(err.find("Mesh generation failed"), std::string::npos) << err;
    // "mesh: N cells, T s" comes only after a generation that made a mesh.
    const size_t at = out.find("mesh: ");
    ASSERT_NE(at, std::string::npos) << out << err;
    EXPECT_GT(std::stol(out.substr(at + 6)), 0L) << out;
    // Then the run refuses, as for any document whose end time is its start.
    EXPECT_NE((out + err).find("Nothing to run"), std::string::npos) << out << err;
}

} // namespace
