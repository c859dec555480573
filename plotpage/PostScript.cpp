/*
 * Turns recorded plot pages into a PostScript document. SavePostScript writes one header built
 * from the sheet boxes of the chosen pages, then appends the block that PSDraw makes by replaying
 * each page's display list. Coordinates are written in page units followed by the operator `u`,
 * which each page defines as its own factor to points. Lines gather in the current path and are
 * painted by the `stroke` that opens the next move, pen change or page end, so the order of the
 * emitted operators matters.
 */
#include "plotpage/PostScript.h"

#include "plotpage/QuillPage.h"
#include "platform/AtomicFile.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace {
// sm, msm and rsm show text starting at, centred on and ending at the point. They expect the stack
// -angle, string, angle, x, y, height; the second rotate uses up the -angle at the bottom and so
// undoes the first. `ff` is a placeholder until a plfont record redefines it.
const char* const kProlog[] = {
    "/ff {/dummy findfont} def",
    "/sm {ff exch u scalefont setfont",
    "u exch u exch moveto rotate show rotate stroke newpath} def",
    "/msm {ff exch u scalefont setfont",
    "u exch u exch moveto rotate dup stringwidth",
    "0 mul exch -0.5 mul exch rmoveto",
    "show rotate stroke newpath} def",
    "/rsm {ff exch u scalefont setfont",
    "u exch u exch moveto rotate dup stringwidth",
    "0 mul exch -1 mul exch rmoveto",
    "show rotate stroke newpath} def",
    // `name latin1` gives the font with ISO Latin-1 codes, so text bytes
    // 160-255 print as their Latin-1 characters; quote, hyphen and grave keep
    // their ASCII glyphs. Composite fonts are left as they are.
    "/latin1 {findfont dup /FontType get 0 ne {dup length dict begin",
    "{1 index /FID ne {def} {pop pop} ifelse} forall",
    "/Encoding ISOLatin1Encoding 256 array copy",
    "dup 39 /quotesingle put dup 45 /hyphen put dup 96 /grave put def",
    "currentdict end /Latin1Font exch definefont} if} def",
};

// Page units: the number followed by " u".
std::string U(double v) { return PSNumber(v) + " u"; }

// TColor keeps red in the low byte, so shifts 0, 8 and 16 give red, green and blue.
double Unit255(TColor c, int shift) { return static_cast<double>((c >> shift) & 0xFF) / 255.0; }
} // namespace

// A PostScript point is 1/72 inch, so this is the pixel factor at a resolution of 72.
double PointsPerUnit(std::string_view unit) { return PixelsPerUnit(unit, 72.0); }

std::string PSNumber(double v) {
    // PostScript has no notation for infinities or NaN, so they are written as 0. Magnitudes below
    // 1e-99 would need a three-digit exponent and become 0 too.
    if (!std::isfinite(v) || (v != 0 && std::fabs(v) < 1e-99)) v = 0;
    std::string s = platform::Format("%15.7E", v);
    // Callers join numbers without separators and rely on the leading space. The width of 15
    // normally supplies it, but -1e100 prints as -1.0000000E+100, which fills the field, so a
    // space is added.
    if (s.empty() || s[0] != ' ') s.insert(s.begin(), ' ');
    return s;
}

// The name is written straight after a slash, where a blank or a delimiter would end the token and
// leave the rest to be run as code. Empty, overlong and non-ASCII names also fall back to
// Helvetica.
std::string PSFontName(std::string_view name) {
    if (name.empty() || name.size() > 127) return "Helvetica";
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) return "Helvetica";
        if (std::string_view("()<>[]{}/%").find(ch) != std::string_view::npos) return "Helvetica";
    }
    return std::string(name);
}

// A line break in the title would end its %%Title comment and start a new line of the file, so
// control characters become '?'.
std::string PSTitle(std::string_view title) {
    std::string t(title);
    for (char& ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) ch = '?';
    }
    return t;
}

// Gives one byte per character, matching the encoding that `latin1` installs in the prolog. A
// character beyond 255 becomes one '?', and so does a whole surrogate pair.
std::string PSLatin1(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        const char16_t c = text[k];
        // A surrogate pair is one character outside Latin-1.
        if (c >= 0xD800 && c < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 &&
            text[k + 1] < 0xE000)
            ++k;
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

// The box describes the sheet upright: a page wider than high has its sides swapped and is flagged
// landscape. An 11 x 8.5 inch page gives 612 x 792 points.
PSSheetBox PSSheetBoxOf(double width, double height, std::string_view unit) {
    const double ppu = PointsPerUnit(unit);
    if (width > height) return {height * ppu, width * ppu, true};
    return {width * ppu, height * ppu, false};
}

namespace {
// "0 0 W H" with the extents rounded up to whole points.
std::string BoxText(double w, double h) {
    auto up = [](double v) {
        // The small allowance keeps rounding noise from adding a point: 612.0000001 stays 612,
        // while 595.3 becomes 596. NaN and values out of range give 0.
        const double c = std::ceil(v - 1e-6);
        return std::to_string(c > 0 && c < 1e9 ? static_cast<long long>(c) : 0);
    };
    return "0 0 " + up(w) + " " + up(h);
}
} // namespace

// The document box takes the largest width and the largest height, which may come from different
// pages. Landscape is claimed only when every page is landscape; an empty list is Portrait.
std::string PostScriptHeader(std::string_view title, const std::vector<PSSheetBox>& pages) {
    double w = 0, h = 0;
    bool landscape = !pages.empty();
    for (const PSSheetBox& b : pages) {
        w = std::max(w, b.width);
        h = std::max(h, b.height);
        landscape = landscape && b.landscape;
    }
    std::string s = "%!PS-Adobe-3.0\r\n%%Creator: Kurvo\r\n%%Title: " + PSTitle(title) + "\r\n";
    s += "%%Pages: " + std::to_string(pages.size()) + "\r\n";
    s += "%%BoundingBox: " + BoxText(w, h) + "\r\n";
    s += std::string("%%Orientation: ") + (landscape ? "Landscape" : "Portrait") + "\r\n";
    s += "%%EndComments\r\n";
    for (const char* line : kProlog) s += std::string(line) + "\r\n";
    s += "%%EndProlog\r\n";
    return s;
}

// Appends the page's PostScript to `out`. Returns false once a plexit record has closed the page,
// and true when the list ends or turns bad before one. The replay also updates currentPen and the
// default pen colour and width of the page object.
bool RQuillPage::PSDraw(int32_t, std::string& out, int32_t pageNumber) {
    const char* const nl = "\r\n";
    RQuillCoord c;
    TRegionBuffer region;
    RDisplayListReader reader(displayList);
    RPlotRecord r;
    double ppu = 0;
    for (;;) {
        if (reader.Next(r) != RDisplayListReader::Status::Record) return true;
        switch (static_cast<PlotCommand>(r.code)) {
        case PlotCommand::plsize: {
            // An unknown unit keeps the factor of an earlier plsize. Without one ppu stays 0, the
            // two page comments are left out and `u` maps each length to 0.
            if (const double p = PointsPerUnit(r.unit); p != 0) ppu = p;
            ClearRegion(region);
            const double w = r.f[0], h = r.f[1];
            out += "%%Page: " + std::to_string(pageNumber) + nl;
            if (ppu != 0) {
                const PSSheetBox box = PSSheetBoxOf(w, h, r.unit);
                out += std::string("%%PageOrientation: ") + (box.landscape ? "Landscape" : "Portrait") + nl;
                out += "%%PageBoundingBox: " + BoxText(box.width, box.height) + nl;
            }
            out += "0.24 setlinewidth";
            out += nl;
            out += "/u {" + PSNumber(ppu) + " mul } def" + nl;
            // Turns the page onto the upright sheet: after the rotation and the shift by -h, page
            // point (x, y) lands at (h - y, x), inside the swapped box of PSSheetBoxOf.
            if (w > h) out += "90 rotate 0" + U(-h) + " translate" + nl;
            out += "newpath 0 0 moveto 0" + U(h) + " lineto" + nl;
            out += U(w) + U(h) + " lineto" + nl;
            // The page rectangle becomes the clip path, so nothing drawn later shows outside it.
            out += U(w) + " 0 lineto closepath clip newpath" + nl;
            break;
        }
        case PlotCommand::plexit:
            out += "stroke showpage";
            out += nl;
            return false;
        case PlotCommand::plot: {
            // Widened to 64 bits so that negating the smallest int32 cannot overflow.
            const int64_t pen = r.i;
            const int64_t ap = pen < 0 ? -pen : pen;
            if (ap == 3) {
                out += "stroke newpath" + U(r.f[0]) + U(r.f[1]) + " moveto" + nl;
            } else if (ap == 2) {
                out += U(r.f[0]) + U(r.f[1]) + " lineto" + nl;
            }
            // A negative pen also makes the point the new origin. This follows the lineto because
            // the point is given in the old coordinates; path points already placed do not move
            // with the translate.
            if (pen < 0) out += U(r.f[0]) + U(r.f[1]) + " translate" + nl;
            break;
        }
        case PlotCommand::newpen: {
            TColor col;
            double width;
            if (r.i != 0) {
                const TPenAttr& e = PenEntry(r.i);
                col = e.Color;
                width = e.Width;
            } else {
                col = defaultPenColor;
                width = defaultPenWidth;
            }
            currentPen = r.i;
            // `stroke` paints with the colour and width in force when it runs, so the pending path
            // is painted before either changes. The width is written without `u`, unlike the
            // coordinates.
            out += "stroke newpath" + PSNumber(width) + " setlinewidth" + PSNumber(Unit255(col, 0)) +
                   PSNumber(Unit255(col, 8)) + PSNumber(Unit255(col, 16)) + " setrgbcolor" + nl;
            break;
        }
        case PlotCommand::symbol:
        case PlotCommand::mdsymb:
        case PlotCommand::rtsymb: {
            if (r.textUnits <= 0) break;
            const std::string text = PSLatin1(r.Text());
            std::string escaped;
            escaped.reserve(text.size() * 4);
            // Each byte goes out as an octal escape, 'A' as \101, so parentheses, backslashes and
            // bytes above 127 need no special case and the file stays ASCII.
            for (char ch : text) escaped += platform::Format("\\%03o", static_cast<unsigned char>(ch));
            const char* proc = r.code == 5 ? " sm" : r.code == 6 ? " msm" : " rsm";
            // Pushes the operands in the order the prolog procedures take them: the negated angle
            // lies beneath the string for the closing rotate.
            out += PSNumber(-r.f[3]) + " (" + escaped + ")" + nl + PSNumber(r.f[3]) +
                   PSNumber(r.f[0]) + PSNumber(r.f[1]) + PSNumber(r.f[2]) + proc + nl;
            break;
        }
        case PlotCommand::genten:
            out += U(r.f[0]) + U(r.f[1]) + " translate" + nl;
            break;
        case PlotCommand::factor:
            out += PSNumber(r.f[0]) + PSNumber(r.f[0]) + " scale" + nl;
            break;
        case PlotCommand::circle:
            out += "stroke newpath" + U(r.f[0]) + U(r.f[1]) + " moveto" + nl;
            // The first callback receives curve pieces, the second straight ones. Only their later
            // points are written, since curveto and lineto start from the current point. The path
            // stays open for the next `stroke`.
            ArcPieces(
                r.f[0], r.f[1], r.f[2], r.f[3], r.f[4], r.f[5],
                [&](const double (&xs)[4], const double (&ys)[4]) {
                    out += U(xs[1]) + U(ys[1]) + U(xs[2]) + U(ys[2]) + U(xs[3]) + U(ys[3]) +
                           " curveto" + nl;
                },
                [&](double, double, double x1, double y1) {
                    out += U(x1) + U(y1) + " lineto" + nl;
                });
            break;
        case PlotCommand::dash:
            out += "stroke newpath" + U(r.f[0]) + U(r.f[1]) + " moveto" + U(r.f[2]) + U(r.f[3]) +
                   " lineto" + nl;
            out += '[';
            out += U(r.f[4]);
            // The line is stroked at once and the dash array emptied again, so the strokes that
            // follow are solid.
            out += " ] 0 setdash stroke [] 0 setdash";
            out += nl;
            break;
        case PlotCommand::plfont:
            out += "/ff /" + PSFontName(FontEntry(r.i).PSFont) + " latin1 def" + nl;
            break;
        case PlotCommand::pladdp:
            region.Last().points.push_back({r.f[0], r.f[1]});
            ++region.count;
            break;
        case PlotCommand::plclpt:
            // plclpt ends a path: its hole flag goes to the path just filled, and the points that
            // follow start another.
            region.Last().hole = r.i;
            region.StartPath();
            break;
        case PlotCommand::plrgbp: {
            if (region.count == 0) break;
            size_t n = region.used;
            // StartPath after the last plclpt can leave an empty path at the end, which is
            // dropped.
            if (region.paths[n - 1].points.empty()) --n;
            out += "stroke newpath";
            out += nl;
            for (size_t k = 0; k < n; ++k) {
                const auto& pts = region.paths[k].points;
                if (pts.empty()) continue;
                // Hole paths are written backwards. `fill` uses the non-zero winding rule, so a
                // hole recorded the same way round as its outline then cancels it and stays open.
                const bool rev = region.paths[k].hole != 0;
                for (size_t j = 0; j < pts.size(); ++j) {
                    const auto& q = rev ? pts[pts.size() - 1 - j] : pts[j];
                    out += U(q.x) + U(q.y) + (j == 0 ? " moveto" : " lineto") + nl;
                }
                out += "closepath";
                out += nl;
            }
            // currentrgbcolor leaves the pen's three components on the stack, and the setrgbcolor
            // after `fill` takes them back, so the fill colour does not leak into later strokes.
            out += "currentrgbcolor" + PSNumber(r.f[0]) + PSNumber(r.f[1]) + PSNumber(r.f[2]) +
                   " setrgbcolor" + nl;
            out += "fill setrgbcolor";
            out += nl;
            ClearRegion(region);
            break;
        }
        case PlotCommand::pl_SetRGB: {
            auto comp = [](double v) {
                const double f = std::floor(v * 255.0);
                // The negated test also sends NaN to 0. Examples: 0.5 gives 127, 1.0 gives 255,
                // and larger values are held at 255.
                return !(f >= 0) ? 0u : f > 255 ? 255u : static_cast<unsigned>(f);
            };
            // Writes no PostScript: the new default takes effect when a later newpen record
            // selects pen 0.
            defaultPenColor = comp(r.f[0]) + 256 * comp(r.f[1]) + 65536 * comp(r.f[2]);
            break;
        }
        case PlotCommand::pl_SetWidth:
            defaultPenWidth = r.f[0];
            break;
        }
    }
}

// Writes pages first, first + step, ... below `end`, with first and end clamped to the list. The
// user is asked about an existing target before anything is opened, so declining leaves it
// untouched.
int32_t SavePostScript(const std::string& path, std::string_view title,
                       const std::vector<RQuillPage*>& pages, int first, int end, int step,
                       const std::function<void(int percent)>& progress) {
    if (first < 0) first = 0;
    if (end > static_cast<int>(pages.size())) end = static_cast<int>(pages.size());
    if (step <= 0 || first >= end) return psNoPage;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (platform::MessageBox(path + " already exists. Overwrite?", "", platform::btnOKCancel,
                                 platform::PromptIcon::Warning) != platform::resOK)
            return psDeclined;
    }
    platform::AtomicFile file(path);
    if (!file.open()) {
        // The system's reason after the message, so the user can act on it.
        platform::ShowMessage("PostScript file open error!\n" + file.errorText());
        return psCannotOpen;
    }
    std::vector<PSSheetBox> boxes;
    // The 64-bit index keeps `i += step` from overflowing with a large step. Null pages are
    // skipped here as in the writing loop, so they do not count in %%Pages.
    for (int64_t i = first; i < end; i += step) {
        const RQuillPage* p = pages[static_cast<size_t>(i)];
        if (p) boxes.push_back(PSSheetBoxOf(p->width, p->height, p->unitName));
    }
    file.write(PostScriptHeader(title, boxes));
    std::string block;
    int64_t k = 1;
    for (int64_t i = first; i < end; i += step, k += step) {
        block.clear();
        // The page number is the position in the whole list, not a count of pages written: first 2
        // with step 2 gives 3, 5, 7.
        if (pages[static_cast<size_t>(i)]) pages[static_cast<size_t>(i)]->PSDraw(0, block, static_cast<int32_t>(i + 1));
        // A failed write only ends the loop; the result of commit below decides what is reported.
        if (!file.write(block)) break;
        // k advances by step like i, so progress follows the range covered: 10 pages with step 3
        // report 10, 40, 70 and 100.
        if (progress) progress(static_cast<int>(100.0 * k / (end - first)));
    }
    if (file.commit() != platform::WriteStatus::Ok) {
        platform::ShowMessage("Unable to write " + path);
        return psWriteFailed;
    }
    return psWritten;
}
