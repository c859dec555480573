#pragma once
// The plot definitions of a document: reading a definition line, the style
// it selects and the definition of a name; and the working state of the plot
// settings dialog: the plot definitions per item ("Field Plot", then the
// labelled segments), the plotting switches, the interval text and the
// working copies of the plot styles. The document changes only through
// ApplyPlotSettings.
#include "document/Document.h"

#include <optional>
#include <string>
#include <vector>

// Splits a definition line "expression # title # style": false for a valid
// line (then expr is the bracketed expression without blanks), true for a
// line to skip.
bool GetEquStr(const std::string& line, std::string& expr, std::string& title, int& n);

// The style a definition line's number selects for `kind` (0 field plot,
// 1 segment plot), copied; the default style otherwise. A segment style
// without curves gets one default curve, and a contour area outside 0..2 is
// taken as 0 (every cell), so no document can make the pages divide by zero
// or contour triangles that were never set.
RGraphicPlotStyle ChooseGraphicStyle(const RDocument& doc, int n, int kind);

// Index of the first plot definition named `name` without regard to case, as
// the labelled segments and the plot settings dialog match them, or -1.
int FindPlotSetting(const RDocument& doc, const std::string& name);

struct RPlotSettingsEdit {
    std::vector<std::string> itemName; // "Field Plot", then the segment labels
    std::vector<RStringList> itemText; // definition lines per item
    // Stored definitions that no item shows (their label has no labelled
    // segment now): written back unchanged after the shown items.
    std::vector<std::string> keptName;
    std::vector<RStringList> keptText;
    // Whether each kept definition held lines when loaded: one the user
    // empties is dropped on OK, one stored empty stays as it was.
    std::vector<bool> keptHeldLines;
    std::string intervalText;
    // The document's interval and the text first shown for it.
    double storedInterval = 0;
    std::string storedIntervalText;
    bool lastStepOnly = false;
    bool velocityPressure = false;
    RGraphicPlotStyle flowFieldStyle;
    RGraphicPlotStyle streamLineStyle;
    int32_t flowFieldContourVariable = 0;
    std::vector<RGraphicPlotStyle> graphicPlotStyles;
};

// Name of item 0.
inline constexpr const char* kFieldPlotName = "Field Plot";

// How the dialog lists a kept definition, after the labels' own items.
std::string KeptPlotItemName(const std::string& name);

// Takes the document's values: the field item from entry 0, each segment item
// from the first later entry whose name equals its label regardless of case;
// the entries no item takes up are kept aside unchanged.
RPlotSettingsEdit LoadPlotSettings(const RDocument& doc);

// True when the interval text is a number of 0 or more that the document can
// store back.
bool PlotIntervalAccepted(const std::string& text);

// Whether OK is offered: always while "last step only" is ticked, otherwise
// only for an accepted interval.
bool PlotSettingsOkEnabled(const RPlotSettingsEdit& edit);

// The definition lines the pages will skip, each named with its item and the
// reason; OK stores them as typed.
std::vector<std::string> UnusablePlotLines(const RPlotSettingsEdit& edit);

// Writes everything back (the shown items under their labels' spelling, then
// the kept definitions but those the user emptied) and marks the document
// modified. Returns the error
// text and changes nothing when the interval, in use, is not a number of 0 or
// more, or a style holds more levels than a document may. With "last step
// only" ticked an interval text that is not a number of 0 or more keeps the
// stored interval.
std::optional<std::string> ApplyPlotSettings(const RPlotSettingsEdit& edit, RDocument& doc);
