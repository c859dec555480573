// Plot settings and plot styles of the project document.
#include "document/CommaText.h"
#include "document/DocumentSections.h"
#include "document/PlotDefinition.h"
#include "platform/NumberFormat.h"

namespace tarvo {

namespace {

// Control characters count as blanks too. The cast keeps bytes above 127, as in UTF-8 text, from
// turning negative where char is signed and being trimmed away.
std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Removes blanks inside the text as well: "a + b" becomes "a+b".
std::string withoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// Leaves the line open, because the flow-field style adds a fifth item to it; every caller must
// call end() itself before writeLevels.
void writeLevelHeader(DocumentTextWriter& out, const RGraphicPlotStyle& s) {
    out.integer(static_cast<int>(s.levels.size()));
    out.text(",");
    out.integer(s.paintStyle);
    out.text(",");
    out.integer(s.contourArea);
    out.text(",");
    out.integer(s.autoLevel);
}

// Writes one level per line and no end mark; readLevels relies on the count in the header to know
// where they stop.
void writeLevels(DocumentTextWriter& out, const RGraphicPlotStyle& s) {
    for (double level : s.levels) {
        out.real23(level, "level");
        out.end();
    }
}

// Level lines after a header that announced `count` of them; the count comes
// from the file, so nothing is reserved ahead of the lines themselves.
void readLevels(DocumentLineReader& in, RGraphicPlotStyle& s, int32_t count) {
    if (count < 0) throw DocumentReadError{"negative level count"};
    // PlotSaveProblem applies the same limit before a save, so the two must change together.
    if (count > kMaxPlotLevels)
        throw DocumentReadError{"a plot style has " + std::to_string(count) + " levels (at most " +
                                std::to_string(kMaxPlotLevels) + ")"};
    s.levels.clear();
    for (int32_t k = 0; k < count; ++k)
        s.levels.push_back(ItemReal(in.nextItems(), 0));
}

// Reads the settings line, then for each definition a name line and its raw text up to $END. The
// section has no end line of its own, so a count of 0 returns without reading further.
void readSettings(DocumentLineReader& in, RDocument& doc) {
    const auto items = in.nextItems();
    // Kept as stored whatever its value: the pages take any value but 0 as
    // ticked and say so, and the document is written back as it was read.
    doc.plotLastStepOnly = ItemInt(items, 0);
    doc.plotVelocityPressure = ItemInt(items, 1);
    const int32_t count = ItemInt(items, 2);
    if (count < 0) throw DocumentReadError{"negative plot definition count"};
    // The interval is optional; a line of three items gives 0.
    doc.plotInterval = items.size() >= 4 ? ItemReal(items, 3) : 0;
    if (count <= 0) {
        // No definitions: the arrays count for nothing.
        doc.plotSettingName.clear();
        doc.plotSettingText.clear();
        return;
    }
    // The definitions are gathered apart and moved in together, so a read that fails among them
    // leaves the document's names and texts a matching pair.
    std::vector<std::string> names;
    std::vector<RStringList> texts;
    for (int32_t i = 0; i < count; ++i) {
        names.push_back(in.nextRaw());
        // Lines are kept as typed; the pages skip and name a line they
        // cannot use, so no definition makes the document unopenable.
        texts.push_back(ReadRawSection(in));
    }
    doc.plotSettingName = std::move(names);
    doc.plotSettingText = std::move(texts);
}

// Expects a header of five items, the levels, the arrow line and the end line, in the order
// WritePlotSections gives them.
void readFlowFieldStyle(DocumentLineReader& in, RDocument& doc) {
    auto& s = doc.flowFieldStyle;
    const auto head = in.nextItems();
    const int32_t count = ItemInt(head, 0);
    s.paintStyle = ItemInt(head, 1);
    s.contourArea = ItemInt(head, 2);
    s.autoLevel = ItemInt(head, 3);
    doc.flowFieldContourVariable = ItemInt(head, 4);
    readLevels(in, s, count);
    const auto arrow = in.nextItems();
    s.arrowLengthRatio = ItemReal(arrow, 0);
    // The last two items may be absent; the style then keeps the value it already had.
    if (arrow.size() >= 2) s.maxVelocity = ItemReal(arrow, 1);
    if (arrow.size() >= 3) s.legend = ItemInt(arrow, 2);
    in.nextRaw(); // the end line
}

// Shared by the stream-line section and the user styles of kind 0. It stops after the legend line
// and reads no end line, since a user style has none; readStreamLineStyle reads its own.
void readFieldBlock(DocumentLineReader& in, RGraphicPlotStyle& s) {
    const auto head = in.nextItems();
    const int32_t count = ItemInt(head, 0);
    s.paintStyle = ItemInt(head, 1);
    s.contourArea = ItemInt(head, 2);
    s.autoLevel = ItemInt(head, 3);
    readLevels(in, s, count);
    s.legend = ItemInt(in.nextItems(), 0);
}

void readStreamLineStyle(DocumentLineReader& in, RDocument& doc) {
    readFieldBlock(in, doc.streamLineStyle);
    in.nextRaw(); // the end line
}

// No count is stored for the styles: where the next kind number would stand, $END closes the list.
// The old styles are cleared first and each new one is added once complete, so a failure midway
// leaves those read so far.
void readUserStyles(DocumentLineReader& in, RDocument& doc) {
    doc.graphicPlotStyles.clear();
    for (;;) {
        const auto kindLine = in.nextItems();
        if (UpperAscii(ItemText(kindLine, 0)) == "$END") return;
        RGraphicPlotStyle s;
        s.kind = ItemInt(kindLine, 0);
        // Kind 0 has the level layout; any other value takes the layout of two lines for each axis
        // followed by the curves. WritePlotSections makes the same choice, and the two must agree
        // or every following line is misread.
        if (s.kind == 0) {
            readFieldBlock(in, s);
        } else {
            auto items = in.nextItems();
            s.xScaleMode = ItemInt(items, 0);
            s.xLog = ItemInt(items, 1);
            s.xFlags = ItemInt(items, 2);
            items = in.nextItems();
            s.xMin = ItemReal(items, 0);
            s.xInterval = ItemReal(items, 1);
            s.xMinorInterval = ItemReal(items, 2);
            s.xMajorTicks = ItemInt(items, 3);
            s.xExponent = ItemInt(items, 4);
            items = in.nextItems();
            s.yScaleMode = ItemInt(items, 0);
            s.yLog = ItemInt(items, 1);
            s.yFlags = ItemInt(items, 2);
            items = in.nextItems();
            s.yMin = ItemReal(items, 0);
            s.yInterval = ItemReal(items, 1);
            s.yMinorInterval = ItemReal(items, 2);
            s.yMajorTicks = ItemInt(items, 3);
            s.yExponent = ItemInt(items, 4);
            // The curve count is the sixth item of the y axis's second line; the matching x line
            // has only five.
            const int32_t curves = ItemInt(items, 5);
            if (curves < 0) throw DocumentReadError{"negative curve count"};
            for (int32_t k = 0; k < curves; ++k) {
                const auto c = in.nextItems();
                RYAxisStyle curve;
                curve.markerLine = ItemInt(c, 0);
                curve.colorDash = ItemInt(c, 1);
                curve.labelPosition = ItemReal(c, 2);
                s.curves.push_back(std::move(curve));
            }
        }
        doc.graphicPlotStyles.push_back(std::move(s));
    }
}

} // namespace

// Splits "expression # title # style" at the first two marks. " u * 2 # Flow speed # 3" gives
// "u*2", "Flow speed" and "3": the expression loses all its blanks, the others only those at their
// ends. Further marks stay in the style, so "a#b#c#d" gives the style "c#d".
void SplitPlotDefinition(const std::string& line, std::string& expr, std::string& title,
                         std::string& style) {
    // Cleared first because the returns below can leave before setting them, and callers may pass
    // strings that are already filled.
    title.clear();
    style.clear();
    const size_t hash = line.find('#');
    // With a mark in the very first place the whole line is the expression, mark included; a blank
    // before the mark gives an empty expression instead.
    if (hash == std::string::npos || hash == 0) {
        expr = withoutBlanks(line);
        return;
    }
    expr = withoutBlanks(line.substr(0, hash));
    const std::string rest = trimmed(line.substr(hash + 1));
    const size_t second = rest.find('#');
    if (second == std::string::npos) {
        title = rest;
        return;
    }
    title = trimmed(rest.substr(0, second));
    style = trimmed(rest.substr(second + 1));
}

// Returns the first reason found, the style before the expression. "a#b#c" fails for its style, "
// # Title" for its missing expression; an empty style is accepted.
std::optional<std::string> UnusablePlotDefinition(const std::string& line) {
    std::string expr, title, style;
    SplitPlotDefinition(line, expr, title, style);
    int n = 0;
    if (!style.empty() && !platform::TryStrToInt(style, n))
        return "the style number is not an integer";
    // A blank line separates definitions; only a line with text but no
    // expression is worth naming.
    if (expr.empty() && !trimmed(line).empty()) return "it has no expression";
    return std::nullopt;
}

// Writes four sections that the readers above take back by position, so an item or line added here
// needs the same change there. Each record() call names the style or settings whose values follow,
// for use when one of them cannot be written.
void WritePlotSections(DocumentTextWriter& out, const RDocument& doc) {
    out.line("$GRAPHICPLOTSETTINGS");
    out.record("the plot settings");
    out.integer(doc.plotLastStepOnly);
    out.text(",");
    out.integer(doc.plotVelocityPressure);
    out.text(",");
    out.integer(doc.plotSettingCount());
    out.text(",");
    out.real23(doc.plotInterval, "plot interval");
    out.end();
    for (int32_t i = 0; i < doc.plotSettingCount(); ++i) {
        // The name is read as the line it is, wherever it stands.
        out.textLine(doc.plotSettingName[i],
                     [&] { return "the name of plot definition " + std::to_string(i); });
        // The texts may be fewer than the names. Such a definition gets only its $END, which keeps
        // the number of blocks equal to the count written above.
        if (static_cast<size_t>(i) < doc.plotSettingText.size()) {
            const RStringList& lines = doc.plotSettingText[i];
            for (size_t k = 0; k < lines.size(); ++k)
                out.textLine(RawLineText(lines[k]), [&] {
                    return "line " + std::to_string(k) + " of plot definition " + std::to_string(i);
                });
        }
        out.line("$END");
    }

    const auto& f = doc.flowFieldStyle;
    out.line("$FLOWFIELDPLOTSTYLE");
    out.record("the flow-field plot style");
    writeLevelHeader(out, f);
    // The contour variable is the fifth header item, which readFlowFieldStyle expects and the
    // stream-line header lacks.
    out.text(",");
    out.integer(doc.flowFieldContourVariable);
    out.end();
    writeLevels(out, f);
    out.real23(f.arrowLengthRatio, "arrow length ratio");
    out.text(",");
    out.real23(f.maxVelocity, "largest velocity");
    out.text(",");
    out.integer(f.legend);
    out.end();
    out.line("$END");

    const auto& s = doc.streamLineStyle;
    out.line("$STREAMLINEPLOTSTYLE");
    out.record("the stream-line plot style");
    writeLevelHeader(out, s);
    out.end();
    writeLevels(out, s);
    out.integer(s.legend);
    out.end();
    out.line("$END");

    out.line("$GRAPHICPLOTSTYLES");
    for (size_t i = 0; i < doc.graphicPlotStyles.size(); ++i) {
        const RGraphicPlotStyle& g = doc.graphicPlotStyles[i];
        out.record("plot style", static_cast<long long>(i));
        out.integer(g.kind);
        out.end();
        if (g.kind == 0) {
            writeLevelHeader(out, g);
            out.end();
            writeLevels(out, g);
            out.integer(g.legend);
            out.end();
            continue;
        }
        // Puts both axes in one shape so that a single loop writes them alike, x first as
        // readUserStyles expects; the names are for reporting a value that cannot be written.
        const struct {
            int32_t scaleMode, log, flags;
            double min, interval, minor;
            int32_t ticks, exponent;
            const char *minName, *intervalName, *minorName;
        } axes[2] = {{g.xScaleMode, g.xLog, g.xFlags, g.xMin, g.xInterval, g.xMinorInterval,
                      g.xMajorTicks, g.xExponent, "x minimum", "x interval", "x minor interval"},
                     {g.yScaleMode, g.yLog, g.yFlags, g.yMin, g.yInterval, g.yMinorInterval,
                      g.yMajorTicks, g.yExponent, "y minimum", "y interval", "y minor interval"}};
        for (int a = 0; a < 2; ++a) {
            const auto& ax = axes[a];
            out.integer(ax.scaleMode);
            out.text(",");
            out.integer(ax.log);
            out.text(",");
            out.integer(ax.flags);
            out.end();
            out.real23(ax.min, ax.minName);
            out.text(",");
            out.real23(ax.interval, ax.intervalName);
            out.text(",");
            out.real23(ax.minor, ax.minorName);
            out.text(",");
            out.integer(ax.ticks);
            out.text(",");
            out.integer(ax.exponent);
            // Only the y line carries the curve count, which must equal the number of curve lines
            // written below.
            if (a == 1) {
                out.text(",");
                out.integer(static_cast<int>(g.curves.size()));
            }
            out.end();
        }
        for (const auto& c : g.curves) {
            out.integer(c.markerLine);
            out.text(",");
            out.integer(c.colorDash);
            out.text(",");
            out.real23(c.labelPosition, "curve label position");
            out.end();
        }
    }
    out.line("$END");
}

// Gives the first style with too many levels, or an empty string when all fit. A count of exactly
// kMaxPlotLevels passes, as it does in readLevels.
std::string PlotSaveProblem(const RDocument& doc) {
    auto tooMany = [](const RGraphicPlotStyle& s, const std::string& name) {
        if (static_cast<long long>(s.levels.size()) <= kMaxPlotLevels) return std::string();
        return name + " has " + std::to_string(s.levels.size()) + " levels (at most " +
               std::to_string(kMaxPlotLevels) + ")";
    };
    std::string why = tooMany(doc.flowFieldStyle, "the flow-field plot style");
    if (why.empty()) why = tooMany(doc.streamLineStyle, "the stream-line plot style");
    // Stops at the first problem. Levels of other kinds are not checked because WritePlotSections
    // does not write them.
    for (size_t i = 0; why.empty() && i < doc.graphicPlotStyles.size(); ++i)
        if (doc.graphicPlotStyles[i].kind == 0)
            why = tooMany(doc.graphicPlotStyles[i], "plot style " + std::to_string(i));
    return why;
}

// The keyword must come in capitals, as it is compared exactly. On false nothing has been read
// from `in`, so the caller can still offer the section elsewhere; on true the reader stands after
// the section's last line.
bool ReadPlotSection(const std::string& keyword, DocumentLineReader& in, RDocument& doc) {
    if (keyword == "$GRAPHICPLOTSETTINGS")
        readSettings(in, doc);
    else if (keyword == "$FLOWFIELDPLOTSTYLE")
        readFlowFieldStyle(in, doc);
    else if (keyword == "$STREAMLINEPLOTSTYLE")
        readStreamLineStyle(in, doc);
    else if (keyword == "$GRAPHICPLOTSTYLES")
        readUserStyles(in, doc);
    else
        return false;
    return true;
}

} // namespace tarvo
