// The plot settings' working state: definitions taken up by item name
// without regard to case, the interval rules (including the path through
// "last step only"), and what OK writes back, definitions it does not show
// and lines the pages cannot use included.
#include "results/PlotSettings.h"

#include "document/PlotDefinition.h"

#include <gtest/gtest.h>

namespace {

void setLabels(RDocument& doc, std::initializer_list<const char*> labels) {
    for (const char* l : labels) {
        RLabeledSegment s;
        s.name = l;
        doc.labeledSegments.push_back(s);
    }
    doc.labeledSegmentCount = static_cast<int32_t>(doc.labeledSegments.size());
}

} // namespace

// A label takes up the first definition stored under it without regard to
// case and OK stores it under the label's spelling; what no label takes up is
// written back unchanged after the shown items.
TEST(PlotSettings, DefinitionsMatchedByNameWithoutCase) {
    RDocument doc;
    setLabels(doc, {"wall", "Inlet", "gap", "Out"});
    doc.plotSettingName = {"anything", "WALL", "inlet", "Inlet", "old", "Out", "Out"};
    doc.plotSettingText = {{"T#temperature"}, {"u"}, {"v"}, {"p"}, {"q"}, {"rho"}, {"mu"}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    ASSERT_EQ(e.itemName, (std::vector<std::string>{"Field Plot", "wall", "Inlet", "gap", "Out"}));
    EXPECT_EQ(e.itemText[0], RStringList{"T#temperature"});
    EXPECT_EQ(e.itemText[1], RStringList{"u"}); // "WALL" is the label "wall"
    EXPECT_EQ(e.itemText[2], RStringList{"v"}); // the first match, "inlet"
    EXPECT_TRUE(e.itemText[3].empty());
    EXPECT_EQ(e.itemText[4], RStringList{"rho"});

    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.plotSettingName, (std::vector<std::string>{"Field Plot", "wall", "Inlet", "gap",
                                                             "Out", "Inlet", "old", "Out"}));
    EXPECT_EQ(doc.plotSettingText,
              (std::vector<RStringList>{
                  {"T#temperature"}, {"u"}, {"v"}, {}, {"rho"}, {"p"}, {"q"}, {"mu"}}));
    EXPECT_TRUE(doc.modified);
    // Opened again, every item shows what it showed.
    RPlotSettingsEdit again = LoadPlotSettings(doc);
    EXPECT_EQ(again.itemText, e.itemText);
}

TEST(PlotSettings, SegmentDefinitionsSurviveReopening) {
    RDocument doc;
    setLabels(doc, {"wall"});
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    e.itemText[1] = {"u#speed#2", "v"};
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    RPlotSettingsEdit again = LoadPlotSettings(doc);
    EXPECT_EQ(again.itemText[1], (RStringList{"u#speed#2", "v"}));
}

TEST(PlotSettings, IntervalRules) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"0", true},       {"0.5", true}, {"1E3", true},  {"-1", false},
                 {"-0.001", false}, {"", false},   {"abc", false}, {"1,5", false},
                 // the largest number the document stores back, and past it
                 {"1.79769313486231e308", true},   {"1.7976931348623157e308", false},
                 {"1.7976931348623153E+308", false}};
    for (const auto& c : cases)
        EXPECT_EQ(PlotIntervalAccepted(c.text), c.accepted) << c.text;

    RPlotSettingsEdit e;
    e.intervalText = "-1";
    e.lastStepOnly = true;
    EXPECT_TRUE(PlotSettingsOkEnabled(e));
    // Unticking validates the text again.
    e.lastStepOnly = false;
    EXPECT_FALSE(PlotSettingsOkEnabled(e));
    e.intervalText = "0";
    EXPECT_TRUE(PlotSettingsOkEnabled(e));
}

// In use ("last step only" unticked), an interval that is not a number of 0
// or more is refused and nothing changes. Ticked, the box is disabled and
// nothing it holds is refused: a text that is not an interval keeps the
// stored one. An untouched box keeps the stored value exactly.
TEST(PlotSettings, IntervalIsRefusedOnlyWhileInUse) {
    struct Case {
        const char* text;
        bool lastStepOnly;
        bool stored;
        double interval; // the document's afterwards
    } cases[] = {{"abc", false, false, 2},  {"-1", false, false, 2}, {"0.25", false, true, 0.25},
                 {"abc", true, true, 2},    {"-1", true, true, 2},   {"", true, true, 2},
                 {"0.25", true, true, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.lastStepOnly ? " ticked" : ""));
        RDocument doc;
        setLabels(doc, {});
        doc.plotInterval = 2;
        doc.plotSettingName = {"Field Plot"};
        doc.plotSettingText = {{"p"}};
        RPlotSettingsEdit e = LoadPlotSettings(doc);
        EXPECT_EQ(e.intervalText, "2");
        e.lastStepOnly = c.lastStepOnly;
        e.itemText[0] = {"changed"};
        e.intervalText = c.text;
        auto error = ApplyPlotSettings(e, doc);
        EXPECT_EQ(!error.has_value(), c.stored);
        EXPECT_EQ(doc.plotInterval, c.interval);
        EXPECT_EQ(doc.plotLastStepOnly, c.stored && c.lastStepOnly ? 1 : 0);
        EXPECT_EQ(doc.plotSettingText[0], RStringList{c.stored ? "changed" : "p"});
        EXPECT_EQ(doc.modified, c.stored);
    }
    RDocument doc;
    RPlotSettingsEdit bad = LoadPlotSettings(doc);
    bad.intervalText = "abc";
    EXPECT_EQ(*ApplyPlotSettings(bad, doc), "'abc' is not a valid floating point value");
    bad.intervalText = "1.7976931348623157e308";
    EXPECT_EQ(*ApplyPlotSettings(bad, doc), "Invalid Value");
    EXPECT_EQ(doc.plotInterval, 0);
    EXPECT_FALSE(doc.modified);

    // 15 digits do not give every stored interval back.
    doc.plotInterval = 0.1 + 0.2;
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.plotInterval, 0.1 + 0.2);
}

TEST(PlotSettings, StylesAreWorkingCopies) {
    RDocument doc;
    setLabels(doc, {});
    doc.graphicPlotStyles.resize(2);
    doc.graphicPlotStyles[1].levels = {1, 0.5};
    doc.flowFieldContourVariable = 1;
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    e.graphicPlotStyles[1].levels.push_back(0);
    e.graphicPlotStyles.pop_back();
    e.flowFieldStyle.legend = 1;
    // Not applied (Cancel): the document keeps its styles.
    EXPECT_EQ(doc.graphicPlotStyles.size(), 2u);
    EXPECT_EQ(doc.graphicPlotStyles[1].levels.size(), 2u);
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.graphicPlotStyles.size(), 1u);
    EXPECT_EQ(doc.flowFieldStyle.legend, 1);
    EXPECT_EQ(doc.flowFieldContourVariable, 1);
}

// Without labelled segments (no mesh, or a mesh other than the results') the
// dialog shows only "Field Plot"; OK keeps the segment definitions as they were.
TEST(PlotSettings, WithoutLabelsSegmentDefinitionsAreKept) {
    RDocument doc;
    setLabels(doc, {});
    doc.plotSettingName = {"Field Plot", "wall", "axis"};
    doc.plotSettingText = {{"p"}, {"u", "", "v # speed # 1"}, {}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    ASSERT_EQ(e.itemName.size(), 1u);
    e.itemText[0] = {"T"};
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.plotSettingName, (std::vector<std::string>{"Field Plot", "wall", "axis"}));
    EXPECT_EQ(doc.plotSettingText,
              (std::vector<RStringList>{{"T"}, {"u", "", "v # speed # 1"}, {}}));
}

// A kept definition the user empties is dropped; one stored empty, or
// edited, stays in its place after the shown items.
TEST(PlotSettings, AnEmptiedKeptDefinitionIsDropped) {
    RDocument doc;
    setLabels(doc, {"wall"});
    doc.plotSettingName = {"Field Plot", "old", "wall", "gone", "blank"};
    doc.plotSettingText = {{"p"}, {"u"}, {"v"}, {"T", "p"}, {}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    ASSERT_EQ(e.keptName, (std::vector<std::string>{"old", "gone", "blank"}));
    e.keptText[0] = {"u # edited"};
    e.keptText[1].clear();
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.plotSettingName,
              (std::vector<std::string>{"Field Plot", "wall", "old", "blank"}));
    EXPECT_EQ(doc.plotSettingText, (std::vector<RStringList>{{"p"}, {"v"}, {"u # edited"}, {}}));
}

// A definition line the pages cannot use (its style number is not an
// integer, or it has no expression) is stored as typed: the document reader
// takes it back, and the pages skip and name it. OK lists such lines.
TEST(PlotSettings, LinesThePagesCannotUseAreStoredAsTyped) {
    RDocument doc;
    setLabels(doc, {"wall"});
    doc.plotSettingName = {"Field Plot", "wall"};
    doc.plotSettingText = {{"p"}, {"u"}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    e.intervalText = "1";
    struct Case {
        const char* line;
        const char* why; // null: usable or blank
    };
    for (const Case& c : {Case{"u # speed # 2", nullptr}, Case{"u # speed", nullptr},
                          Case{"u", nullptr}, Case{"", nullptr}, Case{"   ", nullptr},
                          Case{"u # speed # x", "the style number is not an integer"},
                          Case{"u # speed # 1.5", "the style number is not an integer"},
                          Case{"u # speed # 2 3", "the style number is not an integer"},
                          Case{"p # pressure # two", "the style number is not an integer"},
                          Case{" # speed", "it has no expression"}}) {
        SCOPED_TRACE(c.line);
        doc.plotSettingText = {{"p"}, {"u"}};
        doc.modified = false;
        e.itemText[1] = {"v", c.line};
        ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
        EXPECT_EQ(doc.plotSettingText[1], (RStringList{"v", c.line}));
        EXPECT_TRUE(doc.modified);
        const std::vector<std::string> unusable = UnusablePlotLines(e);
        if (c.why) {
            EXPECT_EQ(unusable, std::vector<std::string>{std::string("\"") + c.line +
                                                         "\" of \"wall\": " + c.why});
        } else {
            EXPECT_TRUE(unusable.empty());
        }
    }
}

// Repeated Adds in the styles dialog can pile up more levels than the
// document reader takes back: OK refuses such a style.
TEST(PlotSettings, StylesOfMoreLevelsThanTheReaderTakesAreNotStored) {
    for (size_t count : {static_cast<size_t>(tarvo::kMaxPlotLevels),
                         static_cast<size_t>(tarvo::kMaxPlotLevels) + 1}) {
        for (int which : {0, 1, 2}) {
            RDocument doc;
            doc.graphicPlotStyles.resize(1);
            RPlotSettingsEdit e = LoadPlotSettings(doc);
            e.intervalText = "1";
            const auto levelsOf = [&doc](int w) {
                return (w == 0   ? doc.flowFieldStyle
                        : w == 1 ? doc.streamLineStyle
                                 : doc.graphicPlotStyles.at(0))
                    .levels;
            };
            const std::vector<double> before = levelsOf(which);
            RGraphicPlotStyle& style = which == 0   ? e.flowFieldStyle
                                       : which == 1 ? e.streamLineStyle
                                                    : e.graphicPlotStyles.at(0);
            style.levels.assign(count, 0.0);
            for (size_t k = 0; k < count; ++k)
                style.levels[k] = -static_cast<double>(k);
            auto error = ApplyPlotSettings(e, doc);
            const bool fits = count <= static_cast<size_t>(tarvo::kMaxPlotLevels);
            EXPECT_EQ(!error.has_value(), fits) << count << " " << which;
            if (fits) {
                EXPECT_EQ(levelsOf(which), style.levels) << which;
            } else {
                EXPECT_EQ(levelsOf(which), before) << which;
            }
            EXPECT_EQ(doc.modified, fits);
        }
    }
}
