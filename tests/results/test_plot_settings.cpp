// The plot settings' working state: definitions taken up by item name, the
// interval rules (including the path through "last step only"), and what OK
// writes back.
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

TEST(PlotSettings, DefinitionsMatchedByNameRespectingCase) {
    RDocument doc;
    setLabels(doc, {"wall", "Inlet", "gap", "Out"});
    doc.plotSettingName = {"anything", "WALL", "inlet", "Inlet", "old", "Out", "Out"};
    doc.plotSettingText = {{"T#temperature"}, {"u"}, {"v"}, {"p"}, {"q"}, {"rho"}, {"mu"}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    ASSERT_EQ(e.itemName, (std::vector<std::string>{"Field Plot", "wall", "Inlet", "gap", "Out"}));
    EXPECT_EQ(e.itemText[0], RStringList{"T#temperature"});
    EXPECT_TRUE(e.itemText[1].empty()); // "WALL" differs in case: not taken up
    EXPECT_EQ(e.itemText[2], RStringList{"p"}); // "inlet" passed over for "Inlet"
    EXPECT_TRUE(e.itemText[3].empty());
    EXPECT_EQ(e.itemText[4], RStringList{"rho"}); // the first exact match wins

    // OK writes the shown items only: the definitions under another case go.
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.plotSettingName, e.itemName);
    EXPECT_TRUE(doc.plotSettingText[1].empty());
    EXPECT_EQ(doc.plotSettingText[2], RStringList{"p"});
    EXPECT_EQ(doc.plotSettingText[4], RStringList{"rho"});
    EXPECT_TRUE(doc.modified);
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
                 {"-0.001", false}, {"", false},   {"abc", false}, {"1,5", false}};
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

TEST(PlotSettings, OkRefusesIntervalsThatAreNotStored) {
    RDocument doc;
    setLabels(doc, {});
    doc.plotInterval = 2;
    doc.plotSettingName = {"Field Plot"};
    doc.plotSettingText = {{"p"}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    EXPECT_EQ(e.intervalText, "2");
    e.lastStepOnly = true;
    e.itemText[0] = {"changed"};
    for (const char* text : {"abc", "-1"}) {
        e.intervalText = text;
        auto error = ApplyPlotSettings(e, doc);
        ASSERT_TRUE(error.has_value()) << text;
        EXPECT_EQ(doc.plotInterval, 2);
        EXPECT_EQ(doc.plotLastStepOnly, 0);
        EXPECT_EQ(doc.plotSettingText[0], RStringList{"p"});
        EXPECT_FALSE(doc.modified);
    }
    RPlotSettingsEdit bad;
    bad.intervalText = "abc";
    EXPECT_EQ(*ApplyPlotSettings(bad, doc),
              "'abc' is not a valid floating point value");
    e.intervalText = "0.25";
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.plotInterval, 0.25);
    EXPECT_EQ(doc.plotLastStepOnly, 1);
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

TEST(PlotSettings, WithoutLabelsOnlyTheFieldItemRemains) {
    RDocument doc;
    setLabels(doc, {});
    doc.plotSettingName = {"Field Plot", "wall"};
    doc.plotSettingText = {{"p"}, {"u"}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    ASSERT_EQ(e.itemName.size(), 1u);
    ASSERT_FALSE(ApplyPlotSettings(e, doc).has_value());
    EXPECT_EQ(doc.plotSettingName, std::vector<std::string>{"Field Plot"});
}

// The document reader refuses a definition whose style number is not an
// integer, so OK must not store one: the document would save but not open.
TEST(PlotSettings, StyleNumbersTheReaderRefusesAreNotStored) {
    RDocument doc;
    setLabels(doc, {"wall"});
    doc.plotSettingName = {"Field Plot", "wall"};
    doc.plotSettingText = {{"p"}, {"u"}};
    RPlotSettingsEdit e = LoadPlotSettings(doc);
    e.intervalText = "1";
    struct Case {
        const char* line;
        bool stored;
    };
    for (const Case& c : {Case{"u # speed # 2", true}, Case{"u # speed", true}, Case{"u", true},
                          Case{"u # speed # x", false}, Case{"u # speed # 1.5", false},
                          Case{"u # speed # 2 3", false}}) {
        doc.plotSettingText = {{"p"}, {"u"}};
        doc.modified = false;
        e.itemText[1] = {"v", c.line};
        auto error = ApplyPlotSettings(e, doc);
        EXPECT_EQ(!error.has_value(), c.stored) << c.line;
        if (c.stored) {
            EXPECT_EQ(doc.plotSettingText[1], (RStringList{"v", c.line}));
        } else {
            EXPECT_EQ(*error, std::string("plot definition \"") + c.line +
                                  "\" of \"wall\": the style number is not an integer");
            EXPECT_EQ(doc.plotSettingText[1], RStringList{"u"});
            EXPECT_FALSE(doc.modified);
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
                return (w == 0 ? doc.flowFieldStyle : w == 1 ? doc.streamLineStyle
                                                             : doc.graphicPlotStyles.at(0))
                    .levels;
            };
            const std::vector<double> before = levelsOf(which);
            RGraphicPlotStyle& style = which == 0   ? e.flowFieldStyle
                                       : which == 1 ? e.streamLineStyle
                                                    : e.graphicPlotStyles.at(0);
            style.levels.assign(count, 0.0);
            for (size_t k = 0; k < count; ++k) style.levels[k] = -static_cast<double>(k);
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
