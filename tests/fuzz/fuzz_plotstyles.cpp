// The plot settings and plot styles as text: the dialogs' edits (interval,
// level max / min / division, axis fields, curve label offset, arrow ratio
// and maximum velocity) from the first lines of the input, and the
// document's plot sections from the rest. The edits are kept or refused by
// their own rules (the interval only while in use), levels stay strictly
// descending, bounded and storable, every number the edits store reads back,
// stored axes show, store again and show the same, and accepted sections load
// into the plot settings dialog, apply (keeping what the dialog does not show)
// and write back into a document that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentIO.h"
#include "platform/NumberFormat.h"
#include "results/PlotSettings.h"
#include "results/PlotStyles.h"

namespace {

using namespace plotstyles;

void check(bool ok) {
    if (!ok) std::abort();
}

// Splits off up to `n` lines; the rest stays in `text`.
std::vector<std::string> takeLines(std::string_view& text, size_t n) {
    std::vector<std::string> lines;
    while (lines.size() < n) {
        const size_t eol = text.find('\n');
        lines.emplace_back(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    }
    return lines;
}

// Equal as the document holds them (15 significant digits), or both not a
// number.
bool same(double a, double b) {
    return a == b || (a != a && b != b) ||
           platform::Format("%.14E", a) == platform::Format("%.14E", b);
}

bool sameStyle(const RGraphicPlotStyle& a, const RGraphicPlotStyle& b) {
    if (a.curves.size() != b.curves.size() || a.levels.size() != b.levels.size()) return false;
    for (size_t i = 0; i < a.levels.size(); ++i)
        if (!same(a.levels[i], b.levels[i])) return false;
    for (size_t i = 0; i < a.curves.size(); ++i)
        if (a.curves[i].markerLine != b.curves[i].markerLine ||
            a.curves[i].colorDash != b.curves[i].colorDash ||
            !same(a.curves[i].labelPosition, b.curves[i].labelPosition))
            return false;
    return a.kind == b.kind && a.paintStyle == b.paintStyle && a.contourArea == b.contourArea &&
           a.autoLevel == b.autoLevel && a.legend == b.legend && same(a.yMin, b.yMin) &&
           same(a.yInterval, b.yInterval) && same(a.yMinorInterval, b.yMinorInterval) &&
           a.yMajorTicks == b.yMajorTicks && a.yExponent == b.yExponent &&
           a.yScaleMode == b.yScaleMode && a.yLog == b.yLog && a.yFlags == b.yFlags &&
           same(a.xMin, b.xMin) && same(a.xInterval, b.xInterval) &&
           same(a.xMinorInterval, b.xMinorInterval) && a.xMajorTicks == b.xMajorTicks &&
           a.xExponent == b.xExponent && a.xScaleMode == b.xScaleMode && a.xLog == b.xLog &&
           a.xFlags == b.xFlags;
}

void levels(const std::string& maxText, const std::string& minText, const std::string& divText) {
    const RLevelEnable e = LevelEnableRule(false, maxText, minText, divText, false);
    if (!e.add) return;
    // As the dialog's Add does it, onto a list that already holds values.
    double max = 0, min = 0;
    int n = 0;
    check(platform::TryStrToFloat(maxText, max) && platform::TryStrToInt(divText, n) && n >= 0);
    if (e.minEdit) check(platform::TryStrToFloat(minText, min) && max >= min);
    else min = max;
    std::vector<double> list = {1e300, 1.0, 0.5, -2.0};
    AddLevels(list, max, min, n);
    check(list.size() >= 4 && list.size() <= 4 + static_cast<size_t>(n) + 1);
    for (size_t i = 1; i < list.size(); ++i)
        check(list[i - 1] > list[i]);
    // Every level is one the document writes and reads back.
    for (double v : list)
        check(platform::ReadsBackAsReal(v));
}

void axis(const std::vector<std::string>& t, bool log, int flags) {
    RAxisTexts texts{t[0], t[1], t[2], t[3], t[4], (flags & 1) != 0, log, (flags & 2) != 0,
                     (flags & 4) != 0, (flags & 8) != 0};
    RGraphicPlotStyle style = MakeDefaultGraphicPlotStyle();
    if (!StoreAxis(texts, flags & 16, style)) return;
    for (double v : {style.xMin, style.xInterval, style.xMinorInterval, style.yMin,
                     style.yInterval, style.yMinorInterval})
        check(platform::ReadsBackAsReal(v));
    // What was stored shows as texts that store again and show the same
    // (the texts hold 15 digits, so the values may move in the last place).
    const RAxisTexts shown = AxisTexts(style, flags & 16);
    RGraphicPlotStyle again = style;
    check(StoreAxis(shown, flags & 16, again));
    const RAxisTexts reshown = AxisTexts(again, flags & 16);
    check(reshown.min == shown.min && reshown.interval == shown.interval &&
          reshown.minorInterval == shown.minorInterval && reshown.majorTicks == shown.majorTicks &&
          reshown.exponent == shown.exponent && reshown.log == shown.log &&
          reshown.fixedScale == shown.fixedScale && reshown.gridLine == shown.gridLine &&
          reshown.minorTick == shown.minorTick && reshown.outsideTick == shown.outsideTick);
}

void curve(const std::string& offset, int kind) {
    RCurveOption o;
    o.color = kind % 10;
    o.dash = (kind / 10) % 9;
    o.marker = (kind / 90) % 9;
    o.line = o.marker == 0 || (kind & 1);
    o.labelKind = (kind / 7) % 3;
    o.offsetText = offset;
    RYAxisStyle c;
    EncodeCurve(o, c);
    check(platform::ReadsBackAsReal(c.labelPosition));
    const RCurveOption d = DecodeCurve(c);
    check(d.color == o.color && d.dash == o.dash && d.marker == o.marker && d.line == o.line);
    RYAxisStyle again;
    EncodeCurve(d, again);
    check(again.colorDash == c.colorDash && again.markerLine == c.markerLine);
}

// The document with its plot sections replaced by `sections`.
std::string documentWith(std::string_view sections) {
    static const std::string head = [] {
        const std::string text = tarvo::WriteDocumentText(RDocument{}, 1010101);
        return text.substr(0, text.find("$GRAPHICPLOTSETTINGS"));
    }();
    return head + std::string(sections);
}

void sections(std::string_view text) {
    RDocument doc;
    if (tarvo::ReadDocumentText(doc, documentWith(text)) != tarvo::loadOK) return;
    for (const char* name : {"Inlet", "WALL"}) {
        RLabeledSegment seg;
        seg.name = name;
        doc.labeledSegments.push_back(seg);
    }
    doc.labeledSegmentCount = 2;
    const RPlotSettingsEdit edit = LoadPlotSettings(doc);
    check(edit.itemName.size() == 3 && edit.itemText.size() == 3);
    check(edit.graphicPlotStyles.size() == doc.graphicPlotStyles.size());
    RDocument applied;
    if (ApplyPlotSettings(edit, applied)) {
        check(!PlotIntervalAccepted(edit.intervalText));
        return;
    }
    // The shown items, then the definitions no item showed, as they were.
    std::vector<std::string> names = edit.itemName;
    names.insert(names.end(), edit.keptName.begin(), edit.keptName.end());
    std::vector<RStringList> texts = edit.itemText;
    texts.insert(texts.end(), edit.keptText.begin(), edit.keptText.end());
    check(applied.plotSettingName == names && applied.plotSettingText == texts);
    RDocument back;
    check(tarvo::ReadDocumentText(back, tarvo::WriteDocumentText(applied, 1010101)) ==
          tarvo::loadOK);
    back.labeledSegments = doc.labeledSegments;
    back.labeledSegmentCount = 2;
    const RPlotSettingsEdit again = LoadPlotSettings(back);
    check(again.itemName == edit.itemName && again.itemText == edit.itemText);
    check(again.keptName == edit.keptName && again.keptText == edit.keptText);
    check(again.intervalText == edit.intervalText && again.lastStepOnly == edit.lastStepOnly);
    check(sameStyle(again.flowFieldStyle, edit.flowFieldStyle));
    check(sameStyle(again.streamLineStyle, edit.streamLineStyle));
    check(again.graphicPlotStyles.size() == edit.graphicPlotStyles.size());
    for (size_t i = 0; i < edit.graphicPlotStyles.size(); ++i)
        check(sameStyle(again.graphicPlotStyles[i], edit.graphicPlotStyles[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    const uint8_t flags = size > 0 ? data[0] : 0;
    const std::vector<std::string> t = takeLines(text, 11);

    RPlotSettingsEdit edit;
    edit.intervalText = t[0];
    edit.lastStepOnly = flags & 1;
    check(PlotSettingsOkEnabled(edit) == (edit.lastStepOnly || PlotIntervalAccepted(t[0])));
    RDocument doc;
    const bool applied = !ApplyPlotSettings(edit, doc);
    // Refused only while the interval is in use; with "last step only" a text
    // that is not an interval keeps the stored one (0 here).
    check(applied == PlotSettingsOkEnabled(edit) && doc.modified == applied);
    if (applied)
        check(doc.plotInterval == (PlotIntervalAccepted(t[0]) ? platform::StrToFloat(t[0]) : 0.0));

    levels(t[1], t[2], t[3]);
    axis({t[4], t[5], t[6], t[7], t[8]}, flags & 2, flags >> 2);
    curve(t[9], flags);
    check(ArrowLengthRatioFromText(t[10]) == ArrowLengthRatioFromText(t[10]));
    check(MaxVelocityFromText(t[10]) >= 0);
    // What Close would store, it stores as the document holds it.
    check(platform::ReadsBackAsReal(ArrowLengthRatioFromText(t[10])) &&
          platform::ReadsBackAsReal(MaxVelocityFromText(t[10])));
    double typed = 0;
    if (platform::TryStrToFloat(t[10], typed))
        check(FlowFieldNumbersStorable(t[10], t[10]) == platform::ReadsBackAsReal(typed));

    sections(text);
    return 0;
}
