// Adjust-mesh-size: division counts from a standard length or a ratio, the
// limits, and the dialog's questions and refusals.
#include "mesh/TriangleMesh.h"
#include "mesh/AdjustMeshSize.h"
#include "mesh/ui/AdjustMeshSizeDialog.h"
#include "platform/Prompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// Segments from (0,0) along the x axis with the given chords and divisions.
RTriangleMesh makeMesh(std::initializer_list<std::pair<double, int>> segs) {
    // Every pair gets its own two points on its own row: segment i joins points 2i and 2i + 1 at y
    // = i, so no end is shared and a chord of 0 simply gives two points in one place.
    RTriangleMesh mesh(30);
    double y = 0;
    for (const auto& [chord, division] : segs) {
        const int a = static_cast<int>(mesh.points.size());
        mesh.points.push_back(RPoint{});
        mesh.points.back().x = 0;
        mesh.points.back().y = y;
        mesh.points.push_back(RPoint{});
        mesh.points.back().x = chord;
        mesh.points.back().y = y;
        RSegment s;
        s.start = a;
        s.end = a + 1;
        s.division = division;
        mesh.segments.push_back(s);
        y += 1;
    }
    return mesh;
}

// Division counts in segment order, so that one comparison covers the whole mesh, including the
// segments a call should have left alone.
std::vector<int> divisions(const RTriangleMesh& mesh) {
    std::vector<int> out;
    for (const RSegment& s : mesh.segments)
        out.push_back(s.division);
    return out;
}

TEST(AdjustMeshSize, StandardLengthGivesRoundedDivisions) {
    // chord / L + 0.5 truncated, at least 1.
    RTriangleMesh mesh = makeMesh({{10, 1}, {3, 7}, {0.4, 5}, {2.5, 1}, {2.49, 1}, {0, 3}});
    double delp = 0;
    ASSERT_TRUE(AdjustDivisionsByLength(mesh, 1.0, delp));
    // At length 1 the chord itself is rounded: 2.5 + 0.5 = 3, 2.49 + 0.5 = 2.99 gives 2, and 0.4 +
    // 0.5 = 0.9 gives 0, which is raised to 1. The old counts play no part: 7 becomes 3.
    EXPECT_EQ(divisions(mesh), (std::vector<int>{10, 3, 1, 3, 2, 1}));
    EXPECT_EQ(delp, 1.0);
    // Longer than twice every chord: one division each.
    ASSERT_TRUE(AdjustDivisionsByLength(mesh, 25.0, delp));
    // The longest chord decides: 10 / 25 + 0.5 = 0.9 truncates to 0 and is raised to 1. Starting
    // from the counts of the first call makes no difference.
    EXPECT_EQ(divisions(mesh), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(delp, 25.0);
}

TEST(AdjustMeshSize, ArcUsesItsChord) {
    // A half circle of radius 1 over the chord (0,0)-(2,0): length pi, chord 2.
    RTriangleMesh mesh = makeMesh({{2, 1}});
    mesh.segments[0].radius = 1.0;
    double delp = 0;
    ASSERT_TRUE(AdjustDivisionsByLength(mesh, 0.5, delp));
    // 2 / 0.5 + 0.5 = 4.5, truncated to 4.
    EXPECT_EQ(mesh.segments[0].division, 4); // not round(pi / 0.5) = 6
}

TEST(AdjustMeshSize, ChordIsTheStraightDistance) {
    RTriangleMesh mesh(30);
    mesh.points.resize(2);
    mesh.points[0].x = 1;
    mesh.points[0].y = 2;
    mesh.points[1].x = 4;
    mesh.points[1].y = 6;
    RSegment s;
    s.start = 0;
    s.end = 1;
    mesh.segments.push_back(s);
    // The ends differ by 3 and 4, so the distance is 5. Neither point lies at the origin, so both
    // ends must enter the difference.
    EXPECT_DOUBLE_EQ(SegmentChord(mesh, 0), 5.0);
    mesh.segments[0].end = 9; // no such point
    // A bad point index yields a chord of 0 instead of an out-of-range read; a length adjustment
    // turns such a chord into one division.
    EXPECT_EQ(SegmentChord(mesh, 0), 0.0);
}

TEST(AdjustMeshSize, RatioScalesDivisions) {
    struct Case {
        double ratio;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1.0, {4, 1, 3, 5}},
        {2.0, {2, 1, 2, 3}}, // 4/2 = 2; 0.5+0.5 = 1; 1.5+0.5 = 2; 2.5+0.5 = 3
        {0.5, {8, 2, 6, 10}},
        {3.0, {1, 1, 1, 2}}, // 4/3+0.5 = 1.83; 1/3+0.5 = 0.83 -> 0 -> 1
    };
    for (const Case& c : cases) {
        // A ratio works on the current counts, so reusing one mesh would compound the ratios from
        // case to case.
        RTriangleMesh mesh = makeMesh({{10, 4}, {3, 1}, {6, 3}, {1, 5}});
        // No valid result is negative, so a call that left delp unset would show.
        double delp = -1;
        ASSERT_TRUE(AdjustDivisionsByRatio(mesh, c.ratio, delp)) << c.ratio;
        EXPECT_EQ(divisions(mesh), c.expected) << c.ratio;
        double longest = 0;
        // These must match the chords given to makeMesh above. The expected delp comes from the
        // new counts, not the old: for ratio 2 it is max(10/2, 3/1, 6/2, 1/3) = 5, for ratio 3 it
        // is 10/1 = 10.
        const double chords[] = {10, 3, 6, 1};
        for (int i = 0; i < 4; ++i)
            longest = std::max(longest, chords[i] / c.expected[i]);
        EXPECT_DOUBLE_EQ(delp, longest) << c.ratio;
    }
    // Ratio 1: unchanged divisions, delp the longest chord per division (3 / 1).
    RTriangleMesh mesh = makeMesh({{10, 4}, {3, 1}});
    double delp = 0;
    ASSERT_TRUE(AdjustDivisionsByRatio(mesh, 1.0, delp));
    EXPECT_EQ(delp, 3.0);
}

TEST(AdjustMeshSize, WithoutSegments) {
    RTriangleMesh mesh(30);
    double delp = 7;
    ASSERT_TRUE(AdjustDivisionsByLength(mesh, 0.25, delp));
    // The length is handed back even with nothing to divide, whereas the ratio has to derive it
    // from the segments and so ends at 0 below, replacing this value.
    EXPECT_EQ(delp, 0.25);
    ASSERT_TRUE(AdjustDivisionsByRatio(mesh, 2.0, delp));
    EXPECT_EQ(delp, 0.0);
}

TEST(AdjustMeshSize, RefusesValuesThatWouldOverflowTheDivisionCount) {
    RTriangleMesh mesh = makeMesh({{100000, 2}, {1, 1}});
    double delp = 0.5;
    ASSERT_TRUE(AdjustDivisionsByLength(mesh, 1.0, delp)); // exactly at the limit
    EXPECT_EQ(mesh.segments[0].division, kMaxSegmentDivision);

    // 0.99 is only just too short: 100000 / 0.99 is about 101010 divisions. The tiny lengths give
    // quotients far beyond an int, or infinite for 4.9e-324, so the limit has to be checked before
    // the conversion to int.
    const double badLengths[] = {0.0, -1.0, 0.99, 1e-9, 1e-300, 4.9e-324, NAN, INFINITY};
    for (double length : badLengths) {
        RTriangleMesh m = makeMesh({{100000, 2}, {1, 1}});
        double d = 0.5;
        EXPECT_FALSE(AdjustDivisionsByLength(m, length, d)) << length;
        // The second segment alone would fit at 0.99, yet it keeps its count too: a refusal
        // applies to the whole mesh, with no segment adjusted before the failing one is found.
        EXPECT_EQ(divisions(m), (std::vector<int>{2, 1})) << length; // nothing changed
        EXPECT_EQ(d, 0.5) << length;
    }
    // Small ratios multiply the counts: 3 / 1e-9 is 3e9, past both the limit and a 32-bit int.
    const double badRatios[] = {0.0, -2.0, 1e-9, 1e-300, NAN, INFINITY};
    for (double ratio : badRatios) {
        RTriangleMesh m = makeMesh({{10, 3}, {1, 1}});
        double d = 0.5;
        EXPECT_FALSE(AdjustDivisionsByRatio(m, ratio, d)) << ratio;
        EXPECT_EQ(divisions(m), (std::vector<int>{3, 1})) << ratio;
        EXPECT_EQ(d, 0.5) << ratio;
    }
    // A ratio that brings one division to the limit is still taken.
    RTriangleMesh m = makeMesh({{10, 1}});
    double d = 0;
    ASSERT_TRUE(AdjustDivisionsByRatio(m, 1e-5, d));
    // 1 / 1e-5 + 0.5 is about 100000.5, truncated to 100000; the added half also absorbs the
    // rounding error of the quotient.
    EXPECT_EQ(m.segments[0].division, kMaxSegmentDivision);
}

// The dialog works directly on these members: it adjusts the mesh and writes delp and accepted
// back, so the tests read the outcome here after a click. Messages go to the scripted prompt,
// which hands out queued answers and records what was asked.
class MeshSizeDialog : public ::testing::Test {
protected:
    RTriangleMesh mesh = makeMesh({{10, 4}, {3, 1}});
    double delp = 0;
    // Neither 0 nor 1, so that the dialog's own reset to 0 can be seen.
    int accepted = 7;
    platform::ScriptedPrompt prompts;
};

TEST_F(MeshSizeDialog, ShowsRoundedLengthAndRatioOne) {
    delp = 0.1 + 0.2; // 0.30000000000000004
    TForm18 form(nullptr, &mesh, delp, accepted);
    form.show();
    EXPECT_EQ(form.windowTitle().toStdString(), "Adjust Mesh Size");
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(form.mesh, &mesh);
    EXPECT_EQ(form.Edit1->text().toStdString(), "0.3");
    EXPECT_EQ(form.Edit2->text().toStdString(), "1");
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_TRUE(form.Edit1->isEnabled());
    EXPECT_FALSE(form.Edit2->isEnabled());
    // The two radio buttons exclude each other, and the edit box of the unselected one is
    // disabled.
    form.RadioButton2->click();
    EXPECT_FALSE(form.Edit1->isEnabled());
    EXPECT_TRUE(form.Edit2->isEnabled());
    form.RadioButton1->click();
    EXPECT_TRUE(form.Edit1->isEnabled());
    EXPECT_FALSE(form.Edit2->isEnabled());
}

TEST_F(MeshSizeDialog, NewDocumentLengthZeroIsRefused) {
    TForm18 form(nullptr, &mesh, delp, accepted);
    form.show();
    EXPECT_EQ(form.Edit1->text().toStdString(), "0");
    // The answer is queued before the click because the message is raised, and must be answered,
    // while the click is being handled.
    prompts.answer(platform::resOK);
    form.Button1->click();
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Invalid value"});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(divisions(mesh), (std::vector<int>{4, 1}));
}

TEST_F(MeshSizeDialog, InvalidTextsAreRefused) {
    // Some of these are not numbers in the accepted form; others are numbers out of range. 1e-9
    // reads well but would need 10 / 1e-9 = 1e10 divisions as a length, or 4 / 1e-9 = 4e9 as a
    // ratio. Both kinds end in the same message.
    for (const char* text : {"", "abc", "1,5", "-2", "1e-9", "2x", "nan", "inf"}) {
        for (bool ratio : {false, true}) {
            TForm18 form(nullptr, &mesh, delp, accepted);
            form.show();
            if (ratio) {
                form.RadioButton2->click();
                form.Edit2->setText(text);
            } else {
                form.Edit1->setText(text);
            }
            // The prompt outlives the form of one round, so earlier messages would otherwise add
            // up in texts().
            prompts.asked.clear();
            prompts.answer(platform::resOK);
            form.Button1->click();
            EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Invalid value"}) << text;
            EXPECT_TRUE(form.isVisible()) << text;
            EXPECT_EQ(accepted, 0) << text;
            EXPECT_EQ(divisions(mesh), (std::vector<int>{4, 1})) << text;
            EXPECT_EQ(delp, 0.0) << text;
        }
    }
    EXPECT_EQ(prompts.unexpected, 0);
}

// The standard length is the document's: a length whose 15 digits round
// past the largest double cannot be stored back and is refused like any
// invalid one; so is a ratio that would make such a standard length.
TEST(AdjustMeshSize, RefusesAStandardLengthTheDocumentCannotStore) {
    // To 15 digits these three become 1.79769313486232e308, which lies above DBL_MAX. The division
    // counts would be fine, one for each segment, so only the storage rule refuses them.
    for (double length : {DBL_MAX, 1.7976931348623155e308, 1.7976931348623153e308}) {
        RTriangleMesh m = makeMesh({{10, 4}, {3, 1}});
        double d = 0.5;
        EXPECT_FALSE(AdjustDivisionsByLength(m, length, d)) << length;
        EXPECT_EQ(divisions(m), (std::vector<int>{4, 1})) << length;
        EXPECT_EQ(d, 0.5);
    }
    RTriangleMesh m = makeMesh({{10, 4}, {3, 1}});
    double d = 0.5;
    // This value already has 15 digits and is kept unchanged by the rounding, making it the
    // largest such length that is taken.
    ASSERT_TRUE(AdjustDivisionsByLength(m, 1.79769313486231e308, d));
    EXPECT_EQ(divisions(m), (std::vector<int>{1, 1}));
    EXPECT_EQ(d, 1.79769313486231e308);

    // With one division and ratio 1 the resulting standard length is the chord itself. Chords this
    // long also require a distance that does not square the differences directly, as the square
    // would overflow to infinity.
    RTriangleMesh huge = makeMesh({{1.7976931348623155e308, 1}});
    EXPECT_FALSE(AdjustDivisionsByRatio(huge, 1, d));
    EXPECT_EQ(d, 1.79769313486231e308);
    RTriangleMesh large = makeMesh({{1.79769313486231e308, 1}});
    EXPECT_TRUE(AdjustDivisionsByRatio(large, 1, d));
    EXPECT_EQ(d, 1.79769313486231e308);
}

TEST_F(MeshSizeDialog, StandardLengthTheDocumentCannotStoreIsRefused) {
    TForm18 form(nullptr, &mesh, delp, accepted);
    form.show();
    form.Edit1->setText("1.7976931348623157e308");
    prompts.answer(platform::resOK);
    form.Button1->click();
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Invalid value"});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(divisions(mesh), (std::vector<int>{4, 1}));
    EXPECT_EQ(delp, 0.0);
}

TEST_F(MeshSizeDialog, StandardLengthAccepted) {
    TForm18 form(nullptr, &mesh, delp, accepted);
    form.show();
    // Blanks around the number are accepted.
    form.Edit1->setText(" 2.5 ");
    form.Button1->click();
    EXPECT_TRUE(prompts.asked.empty()); // no mesh: no question
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(divisions(mesh), (std::vector<int>{4, 1})); // 10/2.5 = 4; 3/2.5+0.5 = 1.7
    EXPECT_EQ(delp, 2.5);
}

TEST_F(MeshSizeDialog, RatioAccepted) {
    TForm18 form(nullptr, &mesh, delp, accepted);
    form.show();
    form.RadioButton2->click();
    // Edit1 still holds "0", which would be refused, so acceptance shows that only the selected
    // box is read.
    form.Edit2->setText("0.5");
    form.Button1->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(divisions(mesh), (std::vector<int>{8, 2}));
    EXPECT_EQ(delp, 1.5); // max(10/8, 3/2)
}

TEST_F(MeshSizeDialog, MeshedDocumentAsksFirst) {
    mesh.state = 2;
    {
        TForm18 form(nullptr, &mesh, delp, accepted);
        form.show();
        form.Edit1->setText("1");
        prompts.answer(platform::resNo);
        form.Button1->click();
        // Must stop the test on failure, since the next lines index the first question.
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, "You should remake grid again, OK?");
        EXPECT_EQ(prompts.asked[0].caption, "Warning");
        EXPECT_EQ(prompts.asked[0].buttons, unsigned(platform::btnYesNo));
        EXPECT_FALSE(form.isVisible()); // closed, nothing changed
        EXPECT_EQ(accepted, 0);
        EXPECT_EQ(divisions(mesh), (std::vector<int>{4, 1}));
    }
    {
        prompts.asked.clear();
        TForm18 form(nullptr, &mesh, delp, accepted);
        form.show();
        form.Edit1->setText("0");
        // Two answers for one click, used in order: Yes to the question, then OK to the refusal.
        // The value is checked only after the question, and the earlier Yes is not remembered for
        // the next click.
        prompts.answer(platform::resYes);
        prompts.answer(platform::resOK);
        form.Button1->click(); // asked, then refused
        EXPECT_TRUE(form.isVisible());
        form.Edit1->setText("1");
        prompts.answer(platform::resYes);
        form.Button1->click(); // asked again, then taken
        EXPECT_EQ(prompts.texts(),
                  (std::vector<std::string>{"You should remake grid again, OK?", "Invalid value",
                                            "You should remake grid again, OK?"}));
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(divisions(mesh), (std::vector<int>{10, 3}));
        EXPECT_EQ(delp, 1.0);
        EXPECT_EQ(mesh.state, 2); // the menu command drops the mesh, not the dialog
    }
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(MeshSizeDialog, CancelChangesNothing) {
    TForm18 form(nullptr, &mesh, delp, accepted);
    form.show();
    // A valid length that would give 10 and 3 divisions if it were applied.
    form.Edit1->setText("1");
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(divisions(mesh), (std::vector<int>{4, 1}));
    EXPECT_TRUE(prompts.asked.empty());
}

} // namespace
