#pragma once
// The working state of the plot settings dialog: the plot definitions per
// item ("Field Plot", then the labelled segments), the plotting switches, the
// interval text and the working copies of the plot styles. The document
// changes only through ApplyPlotSettings.
#include "app/Document.h"

#include <optional>
#include <string>
#include <vector>

struct RPlotSettingsEdit {
    std::vector<std::string> itemName; // "Field Plot", then the segment labels
    std::vector<RStringList> itemText; // definition lines per item
    std::string intervalText;
    bool lastStepOnly = false;
    bool velocityPressure = false;
    RGraphicPlotStyle flowFieldStyle;
    RGraphicPlotStyle streamLineStyle;
    int32_t flowFieldContourVariable = 0;
    std::vector<RGraphicPlotStyle> graphicPlotStyles;
};

// Name of item 0.
inline constexpr const char* kFieldPlotName = "Field Plot";

// Takes the document's values: the field item from entry 0, each segment item
// from the first later entry whose name equals its label regardless of case.
RPlotSettingsEdit LoadPlotSettings(const RDocument& doc);

// True when the interval text is a number of 0 or more.
bool PlotIntervalAccepted(const std::string& text);

// Whether OK is offered: always while "last step only" is ticked, otherwise
// only for an accepted interval.
bool PlotSettingsOkEnabled(const RPlotSettingsEdit& edit);

// Writes everything back and marks the document modified. Returns the error
// text and changes nothing when the interval is not a number of 0 or more.
std::optional<std::string> ApplyPlotSettings(const RPlotSettingsEdit& edit, RDocument& doc);
