/*
 * Evaluates user-written expressions at the cells and labelled-segment faces of a field file's
 * time records and writes the values as comma-separated text or as Tecplot zones. The three Save
 * methods go through run(), which checks the request, opens the field file and then the output,
 * and walks the records, handing them to the writer for the chosen kind. A writer binds one
 * RHostValues to an ExprRunner, refills that same host for each cell or face and appends the
 * results to the Sink's buffer. The writers share writtenCount, which they raise once a value or a
 * zone has gone out; run() discards the output while it is still zero and commits it otherwise.
 */
#include "results/TextOutput.h"

#include "equation/EquationEval.h"
#include "platform/AtomicFile.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "results/RecordWalk.h"
#include "results/ResultHosts.h"
#include "results/ResultMenu.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

namespace {

// Strips blanks and control characters from both ends. The cast to unsigned char keeps bytes from
// 0x80 up, such as those of UTF-8 text, from comparing as negative and being cut off.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Drops the space character alone, at any position; tabs and other control characters stay in the
// expression.
std::string noBlanks(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

// One group per definition: each is compiled at the first cell or face
// of a part and run again for the others, since the names' addresses
// stay bound and only the values behind them change.
struct ExprRunner {
    // The evaluator gets at least one group even for n = 0, while `compiled` has exactly n
    // entries, so run() must not be called with g >= n.
    explicit ExprRunner(size_t n) : eval(static_cast<int>(std::max<size_t>(n, 1)), 100), compiled(n, 0) {}
    // Binds the host's names to `h` and allows every group.
    void bind(RHostValues& h, int uas, bool segment) {
        // The names are tied to the addresses inside `h`, so the host must stay in place, and its
        // arrays must keep their buffers, for as long as this runner evaluates. Cells are refilled
        // through BindHostCell and faces through assignHost for that reason.
        DefineHostNames(eval, uas, h, segment);
        for (int g = 0; g < eval.groupCount; ++g)
            eval.SetAllowedCode(g, 0);
    }
    // False when the definition failed (errors or warnings).
    bool run(size_t g, const std::string& expr, double& value) {
        eval.currentGroup = static_cast<int32_t>(g);
        eval.abortFlag = 0;
        if (!compiled[g]) {
            eval.compile_and_go(expr);
            // Set even when the compilation failed. The callers give up at the first false, so a
            // broken definition is not run again by the same runner.
            compiled[g] = 1;
        } else {
            // A repeated run skips the compilation, so the counts are cleared here; otherwise the
            // test below could see those of an earlier evaluation.
            eval.errorCount = 0;
            eval.warningCount = 0;
            eval.calculate();
        }
        if (eval.errorCount + eval.warningCount > 0) return false;
        value = eval.stack[1];
        if (!std::isfinite(value)) {
            // An overflow (1e308*10) is no more a value than a division by
            // zero: it is reported the same way instead of written as INF.
            eval.message.push_back(platform::Format("? WARNING   Group:%2d ", static_cast<int>(g)) +
                                   (std::isnan(value) ? "result is not a number"
                                                      : "result is not finite (overflow)"));
            // Counted as a warning because failed() looks at the counts to decide whether to show
            // the messages; without it the output would stop with no explanation.
            ++eval.warningCount;
            return false;
        }
        return true;
    }
    // Appends every definition's value for the bound cell or face, each
    // after a comma; false at the first that fails. `written` marks that a
    // value went out.
    bool appendRow(std::string& b, const std::vector<std::string>& exprs, int32_t& written) {
        for (size_t g = 0; g < exprs.size(); ++g) {
            double value = 0;
            // The values appended before the failing one stay in `b`; nothing is rolled back, and
            // `written` may already be 1.
            if (!run(g, exprs[g], value)) return false;
            AppendE158(b, value, ',');
            written = 1;
        }
        return true;
    }
    REquationEval eval;
    std::vector<char> compiled;
};

double valueOrZero(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : 0.0; }

// Scalar groups present in the record: group 0 temperature, k user scalar k.
int uasCount(const RResultModel& m) {
    // Limited by the groups really present, less the temperature group. With resultUASCount 5 and
    // three groups the result is min(5, 2) = 2; with no groups at all, -1 is raised to 0.
    const int groups = static_cast<int>(m.resultScalars.size());
    return std::max(0, std::min(m.resultUASCount, groups - 1));
}

// Every value of a face of a labelled segment, as the segment graphs take
// them; `minEpsilon` gives an interior face the smaller of its cells'
// porosities (the text output).
std::vector<RHostValues> faceValues(const RResultModel& m, const RLabeledSegment& seg, int uas,
                                   bool minEpsilon) {
    // Walks the chain in order and builds one host per face. Boundary faces take the owner cell's
    // values as they are; interior faces start from a weighted mean of both cells, and some
    // quantities are then replaced depending on whether the sides are solid or fluid. Position,
    // velocity, normal and flux come from the face itself.
    std::vector<RHostValues> out;
    const size_t n = std::min(seg.faces.size(), seg.orient.size());
    out.reserve(n);
    double run = 0;
    auto cellVals = [&](size_t i) {
        RHostValues h;
        h.phi.assign(static_cast<size_t>(uas), 0);
        // Gives the five scalar arrays the same length, `uas`, before the cell is bound, so the
        // loops over h.phi.size() below can index each of them.
        h.cphi = h.Sphi = h.dphidx = h.dphidy = h.phi;
        BindHostCell(m, h, i);
        return h;
    };
    for (size_t k = 0; k < n; ++k) {
        const int f = seg.faces[k];
        // A face index out of range ends the chain there: the faces before it are still returned,
        // those after it are dropped.
        if (f < 0 || f >= m.resultFaceCount) break;
        const RFaceResult& face = m.resultFaces[static_cast<size_t>(f)];
        // A and B are the face's ends in the direction of travel along the segment. A non-zero
        // `orient` swaps them, which also reverses the normal and the sign of the flux.
        const int nA = seg.orient[k] == 0 ? face.node[0] : face.node[1];
        const int nB = seg.orient[k] == 0 ? face.node[1] : face.node[0];
        const auto& A = m.resultGrids[static_cast<size_t>(nA)];
        const auto& B = m.resultGrids[static_cast<size_t>(nB)];
        const double L = std::hypot(B.x - A.x, B.y - A.y);
        RHostValues h = cellVals(static_cast<size_t>(face.owner));
        if (face.neighbor >= 0) {
            const RHostValues a = h;
            const RHostValues b = cellVals(static_cast<size_t>(face.neighbor));
            const double Aa = m.resultCells[static_cast<size_t>(face.owner)].area;
            const double Ab = m.resultCells[static_cast<size_t>(face.neighbor)].area;
            const double sum = Aa + Ab;
            // Each value is weighted by the other cell's area, so the smaller cell counts more.
            // With areas Aa = 1 and Ab = 3 and values 10 and 20 the result is (10*3 + 20*1) / 4 =
            // 12.5. Two zero areas fall back to the plain average instead of dividing by zero.
            auto mean = [&](double va, double vb) {
                return sum != 0 ? (va * Ab + vb * Aa) / sum : 0.5 * (va + vb);
            };
            h.p = mean(a.p, b.p);
            h.rho = mean(a.rho, b.rho);
            h.mu = mean(a.mu, b.mu);
            h.epsilon = mean(a.epsilon, b.epsilon);
            h.force[0] = mean(a.force[0], b.force[0]);
            h.force[1] = mean(a.force[1], b.force[1]);
            h.S = mean(a.S, b.S);
            h.region = mean(a.region, b.region);
            h.omega = mean(a.omega, b.omega);
            h.dudx = mean(a.dudx, b.dudx);
            h.dudy = mean(a.dudy, b.dudy);
            h.dvdx = mean(a.dvdx, b.dvdx);
            h.dvdy = mean(a.dvdy, b.dvdy);
            h.dpdx = mean(a.dpdx, b.dpdx);
            h.dpdy = mean(a.dpdy, b.dpdy);
            h.T = mean(a.T, b.T);
            h.lambda = mean(a.lambda, b.lambda);
            h.Cp = mean(a.Cp, b.Cp);
            h.H = mean(a.H, b.H);
            h.q = mean(a.q, b.q);
            for (size_t s = 0; s < h.phi.size(); ++s) {
                h.phi[s] = mean(a.phi[s], b.phi[s]);
                h.cphi[s] = mean(a.cphi[s], b.cphi[s]);
                h.Sphi[s] = mean(a.Sphi[s], b.Sphi[s]);
                h.dphidx[s] = mean(a.dphidx[s], b.dphidx[s]);
                h.dphidy[s] = mean(a.dphidy[s], b.dphidy[s]);
            }
            // The unit normal points to the left of the direction A to B: for A = (0,0) and B =
            // (1,0) it is (0,1). A face of zero length gets a zero normal and so a zero flux.
            const double xnorm = L > 0 ? (A.y - B.y) / L : 0;
            const double ynorm = L > 0 ? (B.x - A.x) / L : 0;
            const double flux = xnorm * face.uf + ynorm * face.vf;
            // Regions from 1000 up count as solid. The test reads the cells' own regions, since
            // h.region is already a mean of two numbers and says nothing about either side.
            const bool solidA = m.resultCells[static_cast<size_t>(face.owner)].region >= 1000;
            const bool solidB = m.resultCells[static_cast<size_t>(face.neighbor)].region >= 1000;
            // On a solid-fluid face the flow quantities come from the fluid side alone, so that
            // the solid's values are not mixed in. Density, temperature, the other thermal values
            // and the user scalars keep the mean, as does everything on a face between two solids.
            if (solidA != solidB) {
                const RHostValues& fl = solidA ? b : a;
                h.p = fl.p;
                h.mu = fl.mu;
                h.epsilon = fl.epsilon;
                h.force[0] = fl.force[0];
                h.force[1] = fl.force[1];
                h.S = fl.S;
                h.omega = fl.omega;
                h.dudx = fl.dudx;
                h.dudy = fl.dudy;
                h.dvdx = fl.dvdx;
                h.dvdy = fl.dvdy;
                h.dpdx = fl.dpdx;
                h.dpdy = fl.dpdy;
            } else if (!solidA) {
                // Undoes the swap of A and B, so the upstream cell does not depend on the
                // direction of travel. A flux of -2 with orient 0 gives s*flux = -2 and picks the
                // owner; the same face walked backwards has flux +2 and s = -1, again -2. Zero
                // flux also picks the owner.
                const double s = seg.orient[k] == 0 ? 1.0 : -1.0;
                const RHostValues& up = s * flux <= 0 ? a : b;
                h.rho = up.rho;
                h.epsilon = up.epsilon;
                h.T = up.T;
                h.lambda = up.lambda;
                h.Cp = up.Cp;
                h.H = up.H;
                h.q = up.q;
                for (size_t sc = 0; sc < h.phi.size(); ++sc)
                    if (m.resultScalars[sc + 1].attr2 != 0) {
                        h.phi[sc] = up.phi[sc];
                        h.cphi[sc] = up.cphi[sc];
                        h.Sphi[sc] = up.Sphi[sc];
                    }
            }
            // Comes after the solid and upstream choices because it overrides both: porosities 0.4
            // and 1.0 give 0.4 whichever way the flow goes.
            if (minEpsilon) h.epsilon = std::min(a.epsilon, b.epsilon);
        }
        h.time = m.resultTime;
        h.x = (A.x + B.x) * 0.5;
        h.y = (A.y + B.y) * 0.5;
        h.u = face.uf;
        h.v = face.vf;
        h.dface = L;
        // Distance from the start of the chain to the middle of the face. Faces of length 2 and 4
        // give 1 and then 2 + 2 = 4; `run` grows by the full length only afterwards.
        h.distance = run + 0.5 * L;
        run += L;
        h.xnorm = L > 0 ? (A.y - B.y) / L : 0;
        h.ynorm = L > 0 ? (B.x - A.x) / L : 0;
        h.flux = h.xnorm * face.uf + h.ynorm * face.vf;
        out.push_back(std::move(h));
    }
    return out;
}

// Copies the values of `src` into the bound host without moving its arrays.
void assignHost(RHostValues& dst, const RHostValues& src) {
    // The array buffers are moved out, filled element by element and moved back at the end, so
    // pointers into them stay valid. A plain dst = src could reallocate them and leave the
    // compiled expressions reading freed memory.
    auto phi = std::move(dst.phi), cphi = std::move(dst.cphi), Sphi = std::move(dst.Sphi),
         dx = std::move(dst.dphidx), dy = std::move(dst.dphidy);
    const std::vector<double>* from[5] = {&src.phi, &src.cphi, &src.Sphi, &src.dphidx,
                                          &src.dphidy};
    std::vector<double>* to[5] = {&phi, &cphi, &Sphi, &dx, &dy};
    // The bound arrays keep their own length: elements that `src` lacks become 0, and surplus ones
    // in `src` are ignored.
    for (int a = 0; a < 5; ++a)
        for (size_t k = 0; k < to[a]->size(); ++k)
            (*to[a])[k] = valueOrZero(*from[a], k);
    // Carries the members outside the five arrays across. They can simply be assigned, since they
    // live inside `dst` itself and their addresses do not change.
    RHostValues tmp = src;
    tmp.phi.clear();
    tmp.cphi.clear();
    tmp.Sphi.clear();
    tmp.dphidx.clear();
    tmp.dphidy.clear();
    dst = std::move(tmp);
    dst.phi = std::move(phi);
    dst.cphi = std::move(cphi);
    dst.Sphi = std::move(Sphi);
    dst.dphidx = std::move(dx);
    dst.dphidy = std::move(dy);
}

// True for text that would not survive as a bare comma-text field: a blank, a control character, a
// comma, a double quote or DEL. An empty text needs no quotes.
bool needsQuote(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"' || c == 127) return true;
    return false;
}

} // namespace

// For "u * 2 # Speed # 3" the parts are expr "(u*2)", title "Speed" and n = 3. A missing or empty
// style leaves n at 0. `expr` is only usable when the result is false, since the parentheses are
// added last.
bool SplitDefinitionLine(std::string_view line, std::string& expr, std::string& title, int& n) {
    title.clear();
    n = 0;
    const size_t hash = line.find('#');
    // A '#' in the very first position does not start a title; the whole line is then taken as the
    // expression.
    if (hash == std::string_view::npos || hash == 0) {
        expr = noBlanks(line);
    } else {
        expr = noBlanks(line.substr(0, hash));
        const std::string rest = trim(line.substr(hash + 1));
        const size_t h2 = rest.find('#');
        if (h2 != std::string::npos) {
            title = trim(std::string_view(rest).substr(0, h2));
            const std::string num = trim(std::string_view(rest).substr(h2 + 1));
            // A style that is present but not an integer rejects the whole line, even if its
            // expression is good.
            if (!num.empty() && !platform::TryStrToInt(num, n)) return true;
        } else {
            title = rest;
        }
    }
    // Catches blank lines and lines with blanks alone before the '#'. It has to come before the
    // parentheses are added, or "()" would pass as an expression.
    if (expr.empty()) return true;
    expr = "(" + expr + ")";
    return false;
}

// 1.5 becomes " 1.50000000E+00", padded on the left to 15 characters. Longer results are not cut:
// -1e-100 takes 16. A zero `lead` adds no separator.
void AppendE158(std::string& out, double v, char lead) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 8);
    size_t len = static_cast<size_t>(r.ptr - buf);
    if (std::isfinite(v)) {
        // to_chars writes a small 'e'; the search runs from the back because the exponent is at
        // the end.
        for (size_t i = len; i-- > 0;)
            if (buf[i] == 'e') {
                buf[i] = 'E';
                break;
            }
    } else {
        // Infinity and NaN have no exponent to patch, so their letters are raised as a whole,
        // giving "INF" or "NAN" in the same padded field.
        for (size_t i = 0; i < len; ++i)
            buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(buf[i])));
    }
    if (lead) out += lead;
    if (len < 15) out.append(15 - len, ' ');
    out.append(buf, len);
}

// Titles that need it are quoted, with inner quotes doubled: the titles u and T max give No.,u,"T
// max". An empty title leaves its field empty, so the columns still line up with the values.
std::string LabelRecord(const std::vector<std::string>& titles) {
    std::string line = "No.";
    for (const auto& t : titles) {
        line += ',';
        if (!needsQuote(t)) {
            line += t;
            continue;
        }
        line += '"';
        for (char c : t) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::string TecplotString(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), '"', '\'');
    return s;
}

// The output file: lines in the chosen encoding, CR LF, through the atomic
// replace. The text output puts the encoding's byte-order mark first; a
// Tecplot file never has one, since its readers take it as text.
struct RTextOutput::Sink {
    Sink(const std::string& path, const platform::TextEncoding& enc, bool bom)
        : file(path), enc(enc) {
        // A failed open is only recorded here; run() tests `opened` before it writes anything.
        opened = file.open();
        if (opened && bom) {
            const auto pre = enc.preamble();
            file.write(pre.data(), pre.size());
        }
        buf.reserve(1 << 16);
    }
    // Text collects in `buf` and goes to the file in chunks of about 64 KB. The size is tested
    // only after a line end, so a row being built through raw() is not flushed halfway and
    // EncodeText gets whole characters.
    void line(std::string_view s) {
        buf.append(s);
        buf += "\r\n";
        if (buf.size() >= (1 << 16)) flush();
    }
    std::string& raw() { return buf; } // append, then call endLine
    void endLine() {
        buf += "\r\n";
        if (buf.size() >= (1 << 16)) flush();
    }
    // The destructor does not call this, so whatever is still in `buf` is lost unless run()
    // flushes before it commits.
    void flush() {
        if (buf.empty()) return;
        if (plain())
            file.write(buf);
        else
            file.write(platform::EncodeText(buf, enc));
        buf.clear();
    }
    // For these two encodings the buffer goes out byte for byte, without conversion.
    bool plain() const {
        using K = platform::TextEncoding::Kind;
        return enc.kind() == K::UTF8 || enc.kind() == K::ANSI;
    }
    platform::AtomicFile file;
    platform::TextEncoding enc;
    std::string buf;
    bool opened = false;
};

// Lines that SplitDefinitionLine rejects are left out, so an index here is not the line's index in
// itemText. `titles`, when given, gets one entry per expression, in step with the result. An item
// out of range gives an empty list.
std::vector<std::string> RTextOutput::validExprs(int item, std::vector<std::string>* titles) const {
    std::vector<std::string> exprs;
    if (item < 0 || item >= static_cast<int>(settings.itemText.size())) return exprs;
    for (const auto& l : settings.itemText[static_cast<size_t>(item)]) {
        std::string e, t;
        int n = 0;
        if (SplitDefinitionLine(l, e, t, n)) continue;
        exprs.push_back(e);
        if (titles) titles->push_back(t);
    }
    return exprs;
}

// Shows the evaluator's messages in one box, joined by line feeds. With both counts at zero it
// shows nothing and returns false.
bool RTextOutput::failed(REquationEval& eval) {
    if (eval.errorCount + eval.warningCount <= 0) return false;
    std::string text = "[ERROR]\r";
    for (size_t i = 0; i < eval.message.size(); ++i) {
        if (i) text += "\n";
        text += eval.message[i];
    }
    platform::ShowMessage(text);
    return true;
}

// Writes one row per selected cell: the 0-based cell number, then the values. Without a valid
// definition or a selected cell in range it writes nothing, not even the header, and still counts
// as success.
int RTextOutput::textOutScalarField(Sink& out) {
    std::vector<std::string> titles;
    const auto exprs = validExprs(0, &titles);
    if (exprs.empty()) return 0;
    std::vector<int32_t> cells;
    // Cell numbers beyond the current record's cells are skipped; the order and any repeats of the
    // selection are kept.
    for (int32_t c : settings.selCells)
        if (c >= 0 && c < model.resultCellCount) cells.push_back(c);
    if (cells.empty()) return 0;
    ExprRunner run(exprs.size());
    RHostValues h;
    run.bind(h, uasCount(model), false);
    if (!settings.fieldHeader.empty()) out.line(settings.fieldHeader);
    if (settings.fieldLabelRecord == 1) out.line(LabelRecord(titles));
    char num[16];
    for (int32_t c : cells) {
        BindHostCell(model, h, static_cast<size_t>(c));
        std::string& b = out.raw();
        auto r = std::to_chars(num, num + sizeof num, c);
        b.append(num, r.ptr);
        // The comma operator shows the messages, ignores failed()'s own result and returns 1,
        // which makes run() stop the walk. The other writers use the same form.
        if (!run.appendRow(b, exprs, writtenCount)) return failed(run.eval), 1;
        out.endLine();
    }
    if (!settings.fieldFooter.empty()) out.line(settings.fieldFooter);
    return 0;
}

// The header and footer enclose the segments together and appear as soon as the document has a
// labelled segment, even if none of them gives a row.
int RTextOutput::textOutScalarSegment(Sink& out) {
    if (doc.labeledSegmentCount <= 0 || doc.labeledSegments.empty()) return 0;
    if (!settings.segmentHeader.empty()) out.line(settings.segmentHeader);
    const int uas = uasCount(model);
    const int nseg = std::min<int>(doc.labeledSegmentCount,
                                   static_cast<int>(doc.labeledSegments.size()));
    for (int i = 0; i < nseg; ++i) {
        const RLabeledSegment& seg = doc.labeledSegments[static_cast<size_t>(i)];
        std::vector<std::string> titles;
        // Item 0 belongs to the field, so the definitions of segment i are at i + 1.
        const auto exprs = validExprs(i + 1, &titles);
        if (exprs.empty()) continue;
        const auto fv = faceValues(model, seg, uas, true);
        if (fv.empty()) continue;
        // Each segment gets its own runner and host, because its definitions differ and the
        // compiled ones hold addresses in this `h`.
        ExprRunner run(exprs.size());
        RHostValues h;
        run.bind(h, uas, true);
        if (settings.segmentLabelRecord == 1) out.line(LabelRecord(titles));
        for (size_t k = 0; k < fv.size(); ++k) {
            assignHost(h, fv[k]);
            std::string& b = out.raw();
            // Rows are named by the segment and the 0-based position in its chain, such as wall-0
            // and wall-1, not by the mesh's face number.
            b += seg.name;
            b += '-';
            b += std::to_string(k);
            if (!run.appendRow(b, exprs, writtenCount)) return failed(run.eval), 1;
            out.endLine();
        }
    }
    if (!settings.segmentFooter.empty()) out.line(settings.segmentFooter);
    return 0;
}

// Writes the zone's data in block form: x of every node, y of every node, one block of cell values
// per definition, then the triangles. The order must match the VARIABLES and VARLOCATION lines
// that run() writes.
int RTextOutput::tecplotOutScalarField(Sink& out) {
    const auto exprs = validExprs(0, nullptr);
    const int n = model.resultCellCount;
    // Ten values go on a line, and the last line may be shorter: 12 values give lines of 10 and 2.
    // A count of zero writes nothing.
    auto block = [&](auto value, int count) {
        for (int i = 0; i < count; ++i) {
            AppendE158(out.raw(), value(i), ' ');
            if (i % 10 == 9 || i == count - 1) out.endLine();
        }
    };
    block([&](int i) { return model.resultGrids[static_cast<size_t>(i)].x; },
          model.resultGridCount);
    block([&](int i) { return model.resultGrids[static_cast<size_t>(i)].y; },
          model.resultGridCount);
    ExprRunner run(exprs.size());
    RHostValues h;
    run.bind(h, uasCount(model), false);
    // The definition is the outer loop because a block holds one variable for all cells;
    // appendRow, which writes one cell's definitions side by side, does not fit here.
    for (size_t g = 0; g < exprs.size(); ++g) {
        for (int i = 0; i < n; ++i) {
            BindHostCell(model, h, static_cast<size_t>(i));
            double value = 0;
            if (!run.run(g, exprs[g], value)) return failed(run.eval), 1;
            AppendE158(out.raw(), value, ' ');
            if (i % 10 == 9 || i == n - 1) out.endLine();
        }
    }
    for (int i = 0; i < n; ++i) {
        const RCellResult& c = model.resultCells[static_cast<size_t>(i)];
        // Node indices are 0-based in the model and 1-based in the file.
        out.line(std::to_string(c.node[0] + 1) + " " + std::to_string(c.node[1] + 1) + " " +
                 std::to_string(c.node[2] + 1));
    }
    // Raised only after a complete zone, and also used by run() to number the next one.
    ++writtenCount;
    return 0;
}

// `segment` must be a valid index; run() checks it before the first record. Each point starts with
// its distance along the segment, which is the "X" of the VARIABLES line.
int RTextOutput::tecplotOutScalarSegment(Sink& out, int segment) {
    const auto exprs = validExprs(segment + 1, nullptr);
    const auto fv =
        faceValues(model, doc.labeledSegments[static_cast<size_t>(segment)], uasCount(model), false);
    // A segment without faces still gives its zone, with no points: the
    // file then shows the times the result holds.
    out.line("ZONE T=\"Time:" + platform::Format("%15.8E", model.resultTime) + "\"");
    out.line("I=" + std::to_string(fv.size()) + ", F=POINT");
    ExprRunner run(exprs.size());
    RHostValues h;
    run.bind(h, uasCount(model), true);
    for (const auto& f : fv) {
        assignHost(h, f);
        std::string& b = out.raw();
        AppendE158(b, f.distance, ' ');
        for (size_t g = 0; g < exprs.size(); ++g) {
            double value = 0;
            if (!run.run(g, exprs[g], value)) return failed(run.eval), 1;
            AppendE158(b, value, ' ');
        }
        out.endLine();
    }
    ++writtenCount;
    return 0;
}

ROutputResult RTextOutput::SaveTextFile(const std::string& fileName,
                                        const platform::TextEncoding& enc) {
    return run(Kind::Text, fileName, enc, -1);
}
ROutputResult RTextOutput::SaveTecplotFileField(const std::string& fileName,
                                                const platform::TextEncoding& enc) {
    return run(Kind::TecplotField, fileName, enc, -1);
}
ROutputResult RTextOutput::SaveTecplotFileSegment(const std::string& fileName,
                                                  const platform::TextEncoding& enc, int segment) {
    return run(Kind::TecplotSegment, fileName, enc, segment);
}

ROutputResult RTextOutput::run(Kind kind, const std::string& fileName,
                               const platform::TextEncoding& enc, int segment) {
    // Turns the busy state on for the whole output and off again on every return path.
    struct Busy {
        const std::function<void(bool)>& f;
        explicit Busy(const std::function<void(bool)>& f) : f(f) {
            if (f) f(true);
        }
        ~Busy() {
            if (f) f(false);
        }
    } busy(onBusy);
    writtenCount = 0;
    // The busy state is lifted while the message is up and then restored, so that the calls stay
    // paired with the one in Busy's destructor.
    auto noData = [&] {
        if (onBusy) onBusy(false);
        platform::ShowMessage("No data");
        if (onBusy) onBusy(true);
        return ROutputResult::NoData;
    };

    std::vector<std::string> titles, exprs;
    // Tecplot files name their variables at the top, so their definitions are needed before
    // anything is opened. For text, missing definitions show up later as a writtenCount of zero.
    if (kind != Kind::Text) {
        if (kind == Kind::TecplotSegment &&
            (segment < 0 || segment >= static_cast<int>(doc.labeledSegments.size()) ||
             segment >= doc.labeledSegmentCount))
            return noData();
        const int item = kind == Kind::TecplotField ? 0 : segment + 1;
        exprs = validExprs(item, &titles);
        if (exprs.empty()) return noData();
    }

    std::string folder = doc.docFolder, name = ResultFileName(doc, ".TVO");
    if (!fieldFilePath.empty()) {
        // Splits after the last slash: "a/b.TVO" gives "a/" and "b.TVO", and a bare name is looked
        // for in "./".
        const size_t slash = fieldFilePath.find_last_of('/');
        folder = slash == std::string::npos ? std::string("./") : fieldFilePath.substr(0, slash + 1);
        name = slash == std::string::npos ? fieldFilePath : fieldFilePath.substr(slash + 1);
    }
    struct Closer {
        RResultModel& m;
        ~Closer() { m.CloseReader(); }
    } closer{model};
    // Read before the output is created, so an unreadable field file ends here without touching
    // the target.
    if (model.ReadFigData(folder, name) != figOK) {
        const std::string why = FieldFileUnreadable(ResultPath(folder, name));
        platform::ShowMessage(why.empty() ? "Result file is invalid." : why);
        return ROutputResult::BadField;
    }

    Sink out(fileName, enc, kind == Kind::Text);
    if (!out.opened) {
        platform::ShowMessage("Cannot create \"" + fileName + "\": " + out.file.errorText());
        return ROutputResult::WriteFailed;
    }
    if (kind != Kind::Text) {
        std::string title = "TITLE = \"" + TecplotString(doc.docFileName);
        if (kind == Kind::TecplotSegment)
            title += " (" + TecplotString(doc.labeledSegments[static_cast<size_t>(segment)].name) + ")";
        out.line(title + "\"");
        std::string vars = kind == Kind::TecplotField ? "VARIABLES = \"X\", \"Y\"" : "VARIABLES = \"X\"";
        // A definition without a title is named by its expression, parentheses included.
        for (size_t i = 0; i < exprs.size(); ++i)
            vars += ", \"" + TecplotString(titles[i].empty() ? exprs[i] : titles[i]) + "\"";
        out.line(vars);
    }

    auto writeRecord = [&]() -> int {
        if (kind == Kind::Text) {
            // The time header is itself a number pattern, filled with the record's time. These
            // lines do not raise writtenCount, so a file made of headers and footers alone is
            // discarded.
            if (!settings.timeHeader.empty())
                out.line(platform::FormatFloatPattern(settings.timeHeader, model.resultTime));
            if (textOutScalarField(out) != 0) return 1;
            if (textOutScalarSegment(out) != 0) return 1;
            if (!settings.timeFooter.empty()) out.line(settings.timeFooter);
            return 0;
        }
        if (kind == Kind::TecplotSegment) return tecplotOutScalarSegment(out, segment);
        // A single zone carries its time in the title alone. Several zones are numbered from
        // writtenCount, so the first is Z000001 with strand 1, and give the time as SOLUTIONTIME.
        if (settings.lastStepOnly == 1)
            out.line("ZONE T=\"Time:" + platform::Format("%15.8E", model.resultTime) + "\"");
        else
            out.line(platform::Format("ZONE T=\"Z%06d\", STRANDID=%d, SOLUTIONTIME=%14.8E",
                                      writtenCount + 1, writtenCount + 1, model.resultTime));
        out.line(platform::Format("N=%d, E=%d, F=FEBLOCK, ET=TRIANGLE", model.resultGridCount,
                                  model.resultCellCount));
        // Variables 1 and 2 are the node coordinates, so cell values start at 3: three definitions
        // give [3-5], one gives [3].
        if (exprs.size() >= 2)
            out.line(platform::Format("VARLOCATION=([3-%d]=CELLCENTERED)",
                                      static_cast<int>(exprs.size()) + 2));
        else
            out.line("VARLOCATION=([3]=CELLCENTERED)");
        return tecplotOutScalarField(out);
    };

    // A record that cannot be read (a killed run leaves one) ends the
    // records like the end of the file. Its failed read left part of it in
    // the model, so "last step only" reads the last complete record again.
    RRecordWalk walk(model, [this, &folder, &name] { return model.ReadFigData(folder, name); });
    bool evalFailed = false;
    while (walk.Next()) {
        // The walk still reads through every record, since only its end shows which one was the
        // last.
        if (settings.lastStepOnly == 1) continue;
        if (writeRecord() != 0) {
            evalFailed = true;
            break;
        }
    }
    // Writes the one wanted record after the walk. The order of the tests matters: RestoreLast()
    // is tried only for a damaged file, and writeRecord() runs only once the model holds a
    // complete record.
    if (!evalFailed && settings.lastStepOnly == 1 && walk.Complete() > 0 &&
        (!walk.Damaged() || walk.RestoreLast()) && writeRecord() != 0)
        evalFailed = true;
    model.CloseReader();

    // Nothing of value was written, so the new file is dropped. An evaluation error is reported
    // first, then a file without a single complete record, and what remains is plain "No data".
    if (writtenCount == 0) {
        out.file.discard();
        if (evalFailed) {
            // The file is gone: say so after the expression's message.
            noData();
            return ROutputResult::EvalFailed;
        }
        if (walk.Damaged() && walk.Complete() == 0) {
            platform::ShowMessage("Result file is invalid.");
            return ROutputResult::BadField;
        }
        return noData();
    }
    // Also reached after a failed expression if something had already gone out: the part written
    // so far is kept, and the result is still EvalFailed, without onCompleted.
    out.flush();
    if (out.file.commit() != platform::WriteStatus::Ok) {
        platform::ShowMessage("Cannot write \"" + fileName + "\": " + out.file.errorText());
        return ROutputResult::WriteFailed;
    }
    if (evalFailed) return ROutputResult::EvalFailed;
    if (onCompleted) {
        if (onBusy) onBusy(false);
        onCompleted();
        if (onBusy) onBusy(true);
    }
    return ROutputResult::Completed;
}
