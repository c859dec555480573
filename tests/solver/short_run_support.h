#pragma once
// A run of two short steps of the fixture's document, for tests that look
// at the regions and values its cells start with.
#include "tests/app/run_support.h"

#include "results/ResultModel.h"

#include <filesystem>
#include <string>

namespace runtest {

class ShortRunFixture : public RunFixture {
protected:
    // The document `source` (a path below the source tree) copied into the
    // fixture's folder as `name` and opened from there.
    void openCopy(const std::string& source, const std::string& name) {
        std::filesystem::copy_file(std::string(TARVO_SOURCE_DIR) + "/" + source, path(name),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(tarvo::LoadDocument(doc, folder.path() + "/", name), tarvo::loadOK);
        doc.docFolder = folder.path() + "/";
        doc.docFileName = name;
        doc.hasFileName = true;
    }

    // Saves the document, runs it for two steps of 1e-3 and opens the field
    // file `tvo` of its folder in `model`; the run ends by its time or, as
    // nothing may flow, as steady.
    void runTwoSteps(RResultModel& model, const std::string& tvo) {
        ASSERT_EQ(tarvo::SaveDocument(doc, doc.docFolder, doc.docFileName, 1010101), 0);
        doc.delt = 1e-3;
        doc.tend = 2e-3;
        doc.tgridA = -1.0;
        ASSERT_EQ(execute(), RRunStart::Started);
        waitRunEnd();
        EXPECT_TRUE(view.summary.end == RRunEnd::Time || view.summary.end == RRunEnd::Steady);
        ASSERT_EQ(model.ReadFigData(folder.path() + "/", tvo), figOK);
    }
};

} // namespace runtest
