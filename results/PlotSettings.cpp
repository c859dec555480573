#include "results/PlotSettings.h"

#include "document/PlotDefinition.h"
#include "platform/NumberFormat.h"
#include "results/LabeledSegments.h"

#include <algorithm>

bool GetEquStr(const std::string& line, std::string& expr, std::string& title, int& n) {
    std::string style;
    tarvo::SplitPlotDefinition(line, expr, title, style);
    n = 0;
    if (!style.empty() && !platform::TryStrToInt(style, n)) return true;
    if (expr.empty()) return true;
    expr = "(" + expr + ")";
    return false;
}

RGraphicPlotStyle ChooseGraphicStyle(const RDocument& doc, int n, int kind) {
    RGraphicPlotStyle style;
    const int count = static_cast<int>(doc.graphicPlotStyles.size());
    if (n >= 1 && n <= count && doc.graphicPlotStyles[static_cast<size_t>(n - 1)].kind == kind)
        CopyGraphicStyle(&doc.graphicPlotStyles[static_cast<size_t>(n - 1)], &style);
    else
        CopyGraphicStyle(&doc.defaultGraphicPlotStyle, &style);
    if (style.contourArea < 0 || style.contourArea > 2) style.contourArea = 0;
    if (kind == 1 && style.curves.empty()) style.curves.push_back(RYAxisStyle{});
    return style;
}

int FindPlotSetting(const RDocument& doc, const std::string& name) {
    for (size_t i = 0; i < doc.plotSettingName.size(); ++i)
        if (SameLabel(doc.plotSettingName[i], name)) return static_cast<int>(i);
    return -1;
}

RPlotSettingsEdit LoadPlotSettings(const RDocument& doc) {
    RPlotSettingsEdit e;
    e.itemName.push_back(kFieldPlotName);
    for (int32_t i = 0;
         i < doc.labeledSegmentCount && i < static_cast<int32_t>(doc.labeledSegments.size()); ++i)
        e.itemName.push_back(doc.labeledSegments[static_cast<size_t>(i)].name);
    e.itemText.assign(e.itemName.size(), {});
    const size_t stored = std::min(doc.plotSettingName.size(), doc.plotSettingText.size());
    std::vector<bool> shown(stored, false);
    if (stored > 0) {
        e.itemText[0] = doc.plotSettingText[0];
        shown[0] = true;
    }
    // A segment item takes up the first definition stored under its label,
    // without regard to case, as the labelled segments do; OK stores it under
    // the label's spelling.
    for (size_t item = 1; item < e.itemName.size(); ++item)
        for (size_t k = 1; k < stored; ++k)
            if (!shown[k] && SameLabel(doc.plotSettingName[k], e.itemName[item])) {
                e.itemText[item] = doc.plotSettingText[k];
                shown[k] = true;
                break;
            }
    // What no item shows (labels of another mesh, or no mesh at all) is kept
    // as it was.
    for (size_t k = 1; k < stored; ++k)
        if (!shown[k]) {
            e.keptName.push_back(doc.plotSettingName[k]);
            e.keptText.push_back(doc.plotSettingText[k]);
            e.keptHeldLines.push_back(!doc.plotSettingText[k].empty());
        }
    e.intervalText = platform::FloatToStr(doc.plotInterval);
    e.storedInterval = doc.plotInterval;
    e.storedIntervalText = e.intervalText;
    e.lastStepOnly = doc.plotLastStepOnly != 0;
    e.velocityPressure = doc.plotVelocityPressure != 0;
    e.flowFieldContourVariable = doc.flowFieldContourVariable;
    CopyGraphicStyle(&doc.flowFieldStyle, &e.flowFieldStyle);
    CopyGraphicStyle(&doc.streamLineStyle, &e.streamLineStyle);
    e.graphicPlotStyles.resize(doc.graphicPlotStyles.size());
    for (size_t i = 0; i < doc.graphicPlotStyles.size(); ++i)
        CopyGraphicStyle(&doc.graphicPlotStyles[i], &e.graphicPlotStyles[i]);
    return e;
}

std::string KeptPlotItemName(const std::string& name) {
    return name + " (not drawn)";
}

bool PlotIntervalAccepted(const std::string& text) {
    double v = 0;
    return platform::TryStrToFloat(text, v) && v >= 0 && platform::ReadsBackAsReal(v);
}

bool PlotSettingsOkEnabled(const RPlotSettingsEdit& edit) {
    return edit.lastStepOnly || PlotIntervalAccepted(edit.intervalText);
}

std::vector<std::string> UnusablePlotLines(const RPlotSettingsEdit& edit) {
    std::vector<std::string> out;
    for (size_t i = 0; i < edit.itemText.size() && i < edit.itemName.size(); ++i)
        for (const std::string& line : edit.itemText[i])
            if (auto why = tarvo::UnusablePlotDefinition(line))
                out.push_back("\"" + line + "\" of \"" + edit.itemName[i] + "\": " + *why);
    return out;
}

std::optional<std::string> ApplyPlotSettings(const RPlotSettingsEdit& edit, RDocument& doc) {
    // OK is offered only for an interval in use that is a number of 0 or more.
    if (!edit.lastStepOnly && !PlotIntervalAccepted(edit.intervalText)) {
        double typed = 0;
        if (!platform::TryStrToFloat(edit.intervalText, typed))
            return "'" + edit.intervalText + "' is not a valid floating point value";
        if (!platform::ReadsBackAsReal(typed)) return "Invalid Value";
        return "The interval must be 0 or more.";
    }
    // The text shown at the start stands for the stored value itself, which
    // its 15 digits may not give back exactly. With "last step only" ticked
    // the box is disabled and the interval unused: a text that is not an
    // interval leaves the stored one as it is.
    double interval = edit.storedInterval;
    if (edit.intervalText != edit.storedIntervalText && PlotIntervalAccepted(edit.intervalText))
        interval = platform::StrToFloat(edit.intervalText);
    // The document reader refuses a style of more levels; repeated Adds in the
    // styles dialog can reach that.
    auto tooManyLevels = [](const RGraphicPlotStyle& style) {
        return style.levels.size() > static_cast<size_t>(tarvo::kMaxPlotLevels);
    };
    if (tooManyLevels(edit.flowFieldStyle) || tooManyLevels(edit.streamLineStyle) ||
        std::any_of(edit.graphicPlotStyles.begin(), edit.graphicPlotStyles.end(), tooManyLevels))
        return "A plot style may hold at most " + std::to_string(tarvo::kMaxPlotLevels) +
               " levels.";
    doc.plotInterval = interval;
    doc.plotLastStepOnly = edit.lastStepOnly ? 1 : 0;
    doc.plotVelocityPressure = edit.velocityPressure ? 1 : 0;
    // Lines the pages cannot use are stored as typed (the pages skip and name
    // them); the shown items first, then what the dialog did not show.
    doc.plotSettingName = edit.itemName;
    doc.plotSettingText = edit.itemText;
    doc.plotSettingText.resize(doc.plotSettingName.size());
    for (size_t k = 0; k < edit.keptName.size() && k < edit.keptText.size(); ++k) {
        // An emptied definition holds nothing to keep: it goes.
        if (edit.keptText[k].empty() && k < edit.keptHeldLines.size() && edit.keptHeldLines[k])
            continue;
        doc.plotSettingName.push_back(edit.keptName[k]);
        doc.plotSettingText.push_back(edit.keptText[k]);
    }
    doc.flowFieldContourVariable = edit.flowFieldContourVariable;
    CopyGraphicStyle(&edit.flowFieldStyle, &doc.flowFieldStyle);
    CopyGraphicStyle(&edit.streamLineStyle, &doc.streamLineStyle);
    doc.graphicPlotStyles.resize(edit.graphicPlotStyles.size());
    for (size_t i = 0; i < edit.graphicPlotStyles.size(); ++i)
        CopyGraphicStyle(&edit.graphicPlotStyles[i], &doc.graphicPlotStyles[i]);
    doc.modified = true;
    return std::nullopt;
}
