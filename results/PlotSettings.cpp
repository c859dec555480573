#include "results/PlotSettings.h"

#include "document/PlotDefinition.h"
#include "platform/NumberFormat.h"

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
        if (doc.plotSettingName[i] == name) return static_cast<int>(i);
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
    if (stored > 0) e.itemText[0] = doc.plotSettingText[0];
    // A segment item takes up only a definition stored under its label as
    // spelled; one that differs in case belongs to another label.
    for (size_t item = 1; item < e.itemName.size(); ++item)
        for (size_t k = 1; k < stored; ++k)
            if (doc.plotSettingName[k] == e.itemName[item]) {
                e.itemText[item] = doc.plotSettingText[k];
                break;
            }
    e.intervalText = platform::FloatToStr(doc.plotInterval);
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

bool PlotIntervalAccepted(const std::string& text) {
    double v = 0;
    return platform::TryStrToFloat(text, v) && v >= 0;
}

bool PlotSettingsOkEnabled(const RPlotSettingsEdit& edit) {
    return edit.lastStepOnly || PlotIntervalAccepted(edit.intervalText);
}

std::optional<std::string> ApplyPlotSettings(const RPlotSettingsEdit& edit, RDocument& doc) {
    double interval = 0;
    if (!platform::TryStrToFloat(edit.intervalText, interval))
        return "'" + edit.intervalText + "' is not a valid floating point value";
    // Ticking "last step only" offers OK whatever the text; a negative
    // interval is still never stored.
    if (interval < 0) return "The interval must be 0 or more.";
    for (size_t i = 0; i < edit.itemText.size() && i < edit.itemName.size(); ++i)
        if (auto error = tarvo::PlotDefinitionsError(edit.itemName[i], edit.itemText[i])) return error;
    // The document reader refuses a style of more levels; repeated Adds in the
    // styles dialog can reach that.
    auto tooManyLevels = [](const RGraphicPlotStyle& style) {
        return style.levels.size() > static_cast<size_t>(tarvo::kMaxPlotLevels);
    };
    if (tooManyLevels(edit.flowFieldStyle) || tooManyLevels(edit.streamLineStyle) ||
        std::any_of(edit.graphicPlotStyles.begin(), edit.graphicPlotStyles.end(), tooManyLevels))
        return "A plot style may hold at most " + std::to_string(tarvo::kMaxPlotLevels) + " levels.";
    doc.plotInterval = interval;
    doc.plotLastStepOnly = edit.lastStepOnly ? 1 : 0;
    doc.plotVelocityPressure = edit.velocityPressure ? 1 : 0;
    doc.plotSettingName = edit.itemName;
    doc.plotSettingText = edit.itemText;
    doc.flowFieldContourVariable = edit.flowFieldContourVariable;
    CopyGraphicStyle(&edit.flowFieldStyle, &doc.flowFieldStyle);
    CopyGraphicStyle(&edit.streamLineStyle, &doc.streamLineStyle);
    doc.graphicPlotStyles.resize(edit.graphicPlotStyles.size());
    for (size_t i = 0; i < edit.graphicPlotStyles.size(); ++i)
        CopyGraphicStyle(&edit.graphicPlotStyles[i], &doc.graphicPlotStyles[i]);
    doc.modified = true;
    return std::nullopt;
}
