// What Save writes is the drawing: far from the origin the document's 15
// digits carry coarser steps than the coordinates in memory. Where they
// would put two points on one position, or take the drawing past what the
// generator meshes there, Save refuses naming the point and keeps the old
// file; where they only round the points a little, it saves as before.
#include "document/DocumentIO.h"
#include "tests/mesh/far_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvo;
using namespace fartest;

namespace {

constexpr int32_t kVersion = 1010101;

const std::string kMoveIn = " this far from the origin; move the drawing towards the origin";

} // namespace

// The squashed cavity (corners 0 to 3 from the bottom left, counter-
// clockwise): 0.003 high at 1e12, where the digits carry steps of 0.01 and
// the coordinates steps of 2^-13, its top corners are written on its bottom
// corners; 0.0021 high at 6e11, where the digits carry steps of 0.001, it
// is written 16 coordinate steps high from 17, too thin for a mesh there.
// Refused, the file keeps its bytes.
TEST(DocumentFarSave, DigitsThatMergePointsOrThinTheDrawingAreRefusedNamingThePoint) {
    struct Case {
        const char* name;
        double height;
        double at;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"0.003 high at 1e12", 0.003, 1e12,
         "point 3 at (1000000000000, 1000000000000) would be stored on point 0: the document's 15 "
         "digits cannot tell them apart" +
             kMoveIn},
        {"0.0021 high at 6e11", 0.0021, 6e11,
         "point 0 at (600000000000, 600000000000) would be stored so that the drawing would not "
         "mesh as it does now: it would be only 0.001953125 high, under 17 steps of its y "
         "coordinates (0.0020751953125)" +
             kMoveIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        ASSERT_TRUE(thinCavity(doc, c.height, 10, c.at, c.at));
        TempFolder folder;
        const std::string old = "the old file";
        writeBytes(folder.file("Thin.TVL"), old);
        std::string why;
        SaveOptions options;
        options.reason = &why;
        EXPECT_EQ(SaveDocument(doc, folder.path(), "Thin.TVL", kVersion, options), saveWriteError);
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(readBytes(folder.file("Thin.TVL")), old);
    }
}

// Digits that only round the points a little: the cavity moved near the far
// bound, turned and finely divided there, a thin rectangle where the digits
// still carry its sides, one whose short sides' points lie about a
// coordinate step apart, and one already too thin for a mesh ("make grid"
// says so; the file holds what is drawn). Each saves and opens again.
TEST(DocumentFarSave, DigitsThatOnlyRoundThePointsSave) {
    TempFolder folder;
    const std::string to = folder.path() + "/";
    EXPECT_TRUE(saveMovedCavity(1.0, 4e12, 4e12, to, "Moved.TVL"));
    EXPECT_TRUE(saveMovedCavity(1e20, 1e31, 0.0, to, "Huge.TVL"));
    EXPECT_TRUE(saveTiltedCavity(30.0, 28, 4e12, 4e12, 3, to, "Tilted.TVL"));
    EXPECT_TRUE(saveTiltedCavity(2.245, 1, 9.251e11, 9.251e11, 3, to, "Turned.TVL"));
    struct Thin {
        const char* name;
        double height;
        int divisions;
        double at;
    };
    for (const Thin t : {Thin{"Carried.TVL", 0.003, 10, 6e11}, Thin{"Crowded.TVL", 0.01, 60, 1e12},
                         Thin{"TooThin.TVL", 0.002, 10, 6e11}}) {
        SCOPED_TRACE(t.name);
        RDocument doc;
        ASSERT_TRUE(thinCavity(doc, t.height, t.divisions, t.at, t.at));
        std::string why;
        SaveOptions options;
        options.reason = &why;
        EXPECT_EQ(SaveDocument(doc, folder.path(), t.name, kVersion, options), saveOK) << why;
    }
    for (const char* name : {"Moved.TVL", "Huge.TVL", "Tilted.TVL", "Turned.TVL", "Carried.TVL",
                             "Crowded.TVL", "TooThin.TVL"}) {
        SCOPED_TRACE(name);
        RDocument back;
        EXPECT_EQ(LoadDocument(back, folder.path(), name), loadOK) << LastLoadErrorText();
    }
}
