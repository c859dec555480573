// Random sequences of edit commands with extreme values, driven through the
// editor's model functions the way the dialogs, the property list and the
// Edit menu drive them (texts converted as the dialogs convert them, commands
// offered only when the menu offers them). After every command the document
// is written to memory and read back: what was written reads back as the same
// drawing and writes the same text again, no number in it or in the drawing
// is non-finite, every outline is a closed chain of its segments, and the
// outlines are the drawing's faces, each once, no two of one connected piece
// overlapping anywhere.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentIO.h"
#include "document/ScaleData.h"
#include "editor/Copy.h"
#include "editor/Divide.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/PropertyList.h"
#include "editor/RoundCorner.h"
#include "editor/Selection.h"
#include "editor/Transform.h"
#include "mesh/Coord.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "tests/editor/closed_outlines_support.h"

namespace {

constexpr int kVersion = 1010101;
constexpr int kMaxCommands = 48;
// Keeps one input well under a second: commands that would grow the drawing
// past this are not run (the drawing bounds themselves have unit tests).
constexpr size_t kMaxItems = 2500;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz_editor: %s %s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Every question is answered Yes, every message OK.
class YesPrompt : public platform::PromptHandler {
public:
    int prompt(platform::PromptRequest& r) override {
        if (r.buttons & platform::btnYes) return platform::resYes;
        return platform::resOK;
    }
};

class Input {
public:
    Input(const uint8_t* d, size_t n) : d_(d), n_(d ? n : 0) {}
    bool empty() const { return pos_ >= n_; }
    uint8_t byte() { return pos_ < n_ ? d_[pos_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    double raw() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
};

const double kExtremes[] = {0.0,      -0.0,     1e-300,  1e154,   1.34e154, -1.34e154,
                            1e200,    -1e200,   1.7e308, DBL_MAX, -DBL_MAX, DBL_MIN,
                            4.9e-324, 2.2e-310, 1e-10,   5e-11,   1e15,     1e16,
                            1e100,    1e-160,   1e155,   0.999,   -0.999,   0.9999999999999999,
                            1e8,      1e-8,     1e22,    6.7e153};

const char* const kOddTexts[] = {
    "INF",      "-INF",   "NAN",    "inf",      "nan",
    "Infinity", "1e309",  "-1e309", "1e-400",   "",
    " ",        "abc",    "1,5",    "0x1p3",    " 12 ",
    "+5",       "-0",     "1E200",  "-1E200",   "1.7976931348623157E308",
    "1.8e308",  "2.5",    "1e154",  "1.34e154", "4.9E-324",
    "1e-320",   "nan(1)", "- 1",    "1e",       "."};

const char* const kIntTexts[] = {
    "0",      "-1",    "1",   "2",   "7", "2147483647", "-2147483648", "2147483648", "100000",
    "100001", "99999", "1e3", "2.5", "x", "",           " 3 ",         "-0",         "+4"};

double number(Input& in) {
    const uint8_t mode = in.byte() % 16;
    if (mode < 8) return static_cast<int8_t>(in.byte()) / 4.0; // a small grid, so edits connect
    if (mode < 10) {
        const int mant = static_cast<int16_t>(in.u16());
        const int exp = static_cast<int>(in.byte() % 41) - 20;
        return mant * std::pow(10.0, exp);
    }
    if (mode < 14) return kExtremes[in.byte() % (sizeof kExtremes / sizeof kExtremes[0])];
    return in.raw();
}

std::string numberText(Input& in) {
    const uint8_t mode = in.byte() % 10;
    if (mode < 6) return platform::Format("%.17g", number(in));
    if (mode < 8) return platform::FloatToStr(number(in));
    return kOddTexts[in.byte() % (sizeof kOddTexts / sizeof kOddTexts[0])];
}

std::string intText(Input& in) {
    const uint8_t mode = in.byte() % 8;
    if (mode < 6) return std::to_string(static_cast<int>(in.byte() % 24) - 2);
    return kIntTexts[in.byte() % (sizeof kIntTexts / sizeof kIntTexts[0])];
}

std::string repeatText(Input& in) {
    const uint8_t mode = in.byte() % 8;
    if (mode < 6) return std::to_string(in.byte() % 5 + 1);
    const char* odd[] = {"0", "-1", "x", "2.5", "", "9"};
    return odd[in.byte() % 6];
}

std::string labelText(Input& in) {
    // Letters, digits and the punctuation a cell passes, plus a few that
    // only a paste brings (the label check refuses those).
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-.*_ ,\"$";
    const size_t n = in.byte() % 12;
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += alphabet[in.byte() % (sizeof alphabet - 1)];
    if (in.byte() % 16 == 0) s += "\xC3\xA9"; // a character beyond code 126
    return s;
}

bool readReal(const std::string& text, double& v) {
    return platform::TryStrToFloat(text, v);
}

// --------------------------------------------------------------- the checks

bool finite(double v) {
    return std::isfinite(v);
}

void checkFiniteModel(const RDocument& doc) {
    const RTriangleMesh& m = *doc.mesh;
    for (size_t i = 0; i < m.points.size(); ++i)
        if (!finite(m.points[i].x) || !finite(m.points[i].y))
            fail("non-finite point", std::to_string(i));
    for (size_t i = 0; i < m.segments.size(); ++i) {
        const RSegment& s = m.segments[i];
        if (!finite(s.radius) || !finite(s.hx) || !finite(s.hy) || !finite(s.bias))
            fail("non-finite segment", std::to_string(i) + " radius " +
                                           platform::Format("%g", s.radius) + " handle " +
                                           platform::Format("%g %g", s.hx, s.hy));
    }
    for (size_t i = 0; i < m.outlines.size(); ++i) {
        const ROutline& o = m.outlines[i];
        if (!finite(o.hx) || !finite(o.hy) || !finite(o.area))
            fail("non-finite outline", std::to_string(i));
    }
    if (!finite(doc.delp)) fail("non-finite default element length");
}

// Every outline is a closed chain of the drawing's own segments: each
// segment starts where the one before it ended, the last ends where the
// first started. A segment comes at most twice, and then once each way (a
// bridge to an island inside the region, walked out and back); at least two
// come once.
bool closedFrom(const RTriangleMesh& m, const ROutline& o, int start) {
    int cur = start;
    std::map<int, std::pair<int, int>> seen; // segment: times, the point it first left from
    for (int si : o.segments) {
        const RSegment& s = m.segments[si];
        if (s.start != cur && s.end != cur) return false;
        auto [it, fresh] = seen.insert({si, {1, cur}});
        if (!fresh && (it->second.first > 1 || it->second.second == cur)) return false;
        if (!fresh) ++it->second.first;
        cur = s.start == cur ? s.end : s.start;
    }
    int once = 0; // a chain of segments walked out and back encloses nothing
    for (const auto& entry : seen)
        once += entry.second.first == 1;
    return once >= 2 && cur == start;
}

void checkOutlines(const RTriangleMesh& m) {
    for (size_t k = 0; k < m.outlines.size(); ++k) {
        const ROutline& o = m.outlines[k];
        auto broken = [&](const char* what) {
            std::string list = std::to_string(k) + ":";
            for (int si : o.segments)
                list += " " + std::to_string(si);
            fail(what, list);
        };
        if (o.segments.size() < 2) broken("outline with fewer than two segments:");
        for (int si : o.segments)
            if (si < 0 || static_cast<size_t>(si) >= m.segments.size())
                broken("outline names a missing segment:");
        const RSegment& first = m.segments[o.segments[0]];
        if (!closedFrom(m, o, first.start) && !closedFrom(m, o, first.end))
            broken("outline is not a closed chain:");
    }
    // The outlines are the drawing's faces, each once, where it has faces.
    const std::string faces = edtest::facesUndecided(m) ? "" : edtest::faceFault(m);
    if (!faces.empty()) fail("outlines are not the faces:", faces);
    // And geometrically: no position lies inside two outlines of one
    // connected piece. The check's own arithmetic squares coordinates, so it
    // runs on drawings whose coordinates it can square.
    bool measurable = true;
    for (const RPoint& p : m.points)
        measurable = measurable && std::fabs(p.x) < 1e100 && std::fabs(p.y) < 1e100;
    for (const RSegment& sg : m.segments)
        measurable = measurable && std::fabs(sg.hx) < 1e100 && std::fabs(sg.hy) < 1e100;
    if (measurable) {
        const std::string overlap = edtest::overlapFault(m);
        if (!overlap.empty()) fail("outlines overlap:", overlap);
    }
}

// The numbers of the text: everything but the labels, which follow the
// first comma of a segment or outline line.
void checkFiniteText(const std::string& text) {
    size_t pos = 0;
    std::string section;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line[0] == '$') {
            section = line.substr(0, line.find(' '));
            // The default element length is the one number outside the
            // drawing that an edit sets.
            if (section != "$DELP") continue;
        }
        if (section == "$SEG_LINE" || section == "$SEG_PATH")
            line = line.substr(0, line.find(','));
        else if (section != "$SEG_POINT" && section != "$DELP")
            continue;
        for (char& c : line)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (line.find("inf") != std::string::npos || line.find("nan") != std::string::npos)
            fail("non-finite number written:", line);
    }
}

void sameReal(double a, double b, const char* what) {
    if (tarvo::Real23(a) != tarvo::Real23(b))
        fail("read back differs:",
             std::string(what) + " " + tarvo::Real23(a) + " " + tarvo::Real23(b));
}

void sameDrawing(const RTriangleMesh& a, const RTriangleMesh& b) {
    if (a.points.size() != b.points.size() || a.segments.size() != b.segments.size() ||
        a.outlines.size() != b.outlines.size())
        fail("read back has other counts");
    for (size_t i = 0; i < a.points.size(); ++i) {
        const RPoint &p = a.points[i], &q = b.points[i];
        sameReal(p.x, q.x, "point x");
        sameReal(p.y, q.y, "point y");
        if (p.code != q.code || p.group != q.group || p.segments != q.segments)
            fail("read back differs: point", std::to_string(i));
    }
    for (size_t i = 0; i < a.segments.size(); ++i) {
        const RSegment &s = a.segments[i], &t = b.segments[i];
        sameReal(s.hx, t.hx, "segment hx");
        sameReal(s.hy, t.hy, "segment hy");
        sameReal(s.radius, t.radius, "segment radius");
        sameReal(s.bias, t.bias, "segment bias");
        if (s.start != t.start || s.end != t.end || s.division != t.division || s.type != t.type ||
            s.boundaryCode != t.boundaryCode || s.label != t.label)
            fail("read back differs: segment", std::to_string(i));
    }
    for (size_t i = 0; i < a.outlines.size(); ++i) {
        const ROutline &o = a.outlines[i], &r = b.outlines[i];
        sameReal(o.hx, r.hx, "outline hx");
        sameReal(o.hy, r.hy, "outline hy");
        sameReal(o.area, r.area, "outline area");
        if (o.region != r.region || o.segments != r.segments || o.label != r.label)
            fail("read back differs: outline", std::to_string(i));
    }
}

// Save to memory and Open of what was saved. With `resave`, the opened
// document is also written again (the whole text, not only the drawing).
std::unique_ptr<RDocument> roundTrip(const RDocument& doc, std::string& text, bool resave) {
    checkFiniteModel(doc);
    text = tarvo::WriteDocumentText(doc, kVersion);
    checkFiniteText(text);
    auto again = std::make_unique<RDocument>();
    const int code = tarvo::ReadDocumentText(*again, text);
    if (code != tarvo::loadOK)
        fail("saved document does not open:",
             std::to_string(code) + " " + tarvo::LastLoadErrorText());
    if (!again->mesh) fail("opened document has no domain model");
    sameDrawing(*doc.mesh, *again->mesh);
    sameReal(doc.delp, again->delp, "default element length");
    if (resave && tarvo::WriteDocumentText(*again, kVersion) != text)
        fail("opened document writes otherwise");
    return again;
}

// ------------------------------------------------------------- the commands

struct Editor {
    std::unique_ptr<RDocument> doc;
    RCoord coord{640, 480};
    editor::RRollbackSnapshot snapshot;

    RTriangleMesh& m() { return *doc->mesh; }
    size_t items() { return m().points.size() + m().segments.size(); }

    void editDone() { editor::EditDoneModel(*doc, coord); }
    void repaint() { editor::RebuildSelection(m()); }

    void addPoint(Input& in) {
        double x = 0, y = 0;
        const std::string tx = numberText(in), ty = numberText(in);
        if (items() >= kMaxItems) return;
        if (!readReal(tx, x) || !readReal(ty, y)) return;
        if (editor::AddPoint(m(), x, y)) editDone();
    }

    void connect(Input& in) {
        const int n = static_cast<int>(m().points.size());
        const int a = n ? in.u16() % n : 0, b = n ? in.u16() % n : 0;
        const std::string tr = numberText(in), tb = numberText(in), td = intText(in),
                          tc = intText(in);
        const uint8_t typeByte = in.byte();
        const int type = typeByte % 2;
        const bool standard = in.byte() % 4 == 0;
        // The canvas picks two distinct points that are not joined yet; a
        // document written by hand may join them again (two half circles
        // make a circle), and the edits go on from there.
        const bool joinAgain = (typeByte & 0x80) != 0;
        if (n < 2 || a == b || (!joinAgain && m().isConnect(a, b) >= 0) || items() >= kMaxItems)
            return;
        double radius = 0, bias = 0;
        int division = 0, code = 0;
        if (!readReal(tr, radius) || !readReal(tb, bias) || !platform::TryStrToInt(td, division) ||
            !platform::TryStrToInt(tc, code))
            return;
        const std::string before = tarvo::WriteDocumentText(*doc, kVersion);
        const int frames = m().undoCount;
        const int r = editor::SegmentDialogApply(m(), doc->delp, a, b, radius, bias, division, type,
                                                 code, standard);
        if (r == editor::segAdded) {
            editDone();
            return;
        }
        if (tarvo::WriteDocumentText(*doc, kVersion) != before || m().undoCount != frames)
            fail("connect", "refused but changed the drawing or its undo ring");
        repaint();
    }

    void select(Input& in) {
        const uint8_t what = in.byte() % 3;
        const int i = in.u16();
        auto& mm = m();
        if (what == 0 && !mm.points.empty())
            mm.points[i % mm.points.size()].selected ^= true;
        else if (what == 1 && !mm.segments.empty())
            mm.segments[i % mm.segments.size()].selected ^= true;
        else if (what == 2 && !mm.outlines.empty())
            mm.outlines[i % mm.outlines.size()].selected ^= true;
        repaint();
    }

    void view(Input& in) {
        switch (in.byte() % 4) {
        case 0:
            editor::SelectAll(m());
            break;
        case 1:
            m().deselect(7);
            break;
        case 2:
            if (!editor::Enlarge(m())) return;
            m().setTolerance(::updateScaleData(m(), coord));
            break;
        default:
            editor::Reduce(m());
            m().setTolerance(::updateScaleData(m(), coord));
            break;
        }
        repaint();
    }

    void property(Input& in) {
        static const char* const keys[] = {
            "x",    "y",      "radius", "bias", "number of mesh", "boundary code",
            "type", "region", "label"};
        const int k = in.byte() % 9;
        const std::string key = keys[k];
        std::string value;
        if (k < 4)
            value = numberText(in);
        else if (k == 4 || k == 5 || k == 7)
            value = in.byte() % 4 ? intText(in) : numberText(in);
        else if (k == 6)
            value = in.byte() % 2 ? "InnerBorder" : "Outline";
        else
            value = labelText(in);
        // Only a row the list shows can be edited; a read-only one only by
        // its pick list.
        bool shown = false;
        for (const auto& row : editor::PropertyRows(m()))
            if (row.key == key) shown = !row.readOnly || row.pickList;
        if (!shown) return;
        std::string converted;
        if (editor::PropertyConvert(key, value, converted) != editor::RPropertyValue::Apply) return;
        if (key == "label" && !editor::LabelAllowed(converted)) return;
        try {
            editor::PropertyApply(m(), snapshot, key, converted);
        } catch (...) {
            if (snapshot.held()) snapshot.Pop(m());
            return;
        }
        if (snapshot.held()) fail("property list left its snapshot held");
        editDone();
    }

    bool transform(Input& in, bool chain, RTransform& t) {
        const auto kind = static_cast<RTransform::Kind>(in.byte() % 3);
        RTransformTexts texts;
        if (kind == RTransform::Shift) {
            texts.dx = numberText(in);
            texts.dy = numberText(in);
            texts.shiftRepeat = repeatText(in);
        } else if (kind == RTransform::Mirror) {
            texts.xStart = numberText(in);
            texts.yStart = numberText(in);
            texts.xEnd = numberText(in);
            texts.yEnd = numberText(in);
        } else {
            texts.xCenter = numberText(in);
            texts.yCenter = numberText(in);
            texts.angle = numberText(in);
            texts.rotateRepeat = repeatText(in);
        }
        return ReadTransform(kind, texts, chain, t);
    }

    void move(Input& in) {
        RTransform t;
        const bool ok = transform(in, false, t);
        if (!ok || !editor::EditMenuState(m()).move) return;
        // A refused or failed move has put the model back; the dialog
        // reports it and nothing is accepted.
        try {
            if (!MoveSelection(m(), t)) return;
        } catch (const std::exception&) {
            return;
        }
        editDone();
    }

    void copy(Input& in) {
        const bool chain = in.byte() % 3 == 0;
        RTransform t;
        const bool ok = transform(in, chain, t);
        if (!ok || !editor::EditMenuState(m()).copy) return;
        size_t selected = m().selPoints.size() + 2 * m().selSegments.size();
        for (int o : m().selOutlines)
            selected += 2 * m().outlines[o].segments.size();
        if (items() + (chain ? 2 : 1) * selected * static_cast<size_t>(t.repeat) > kMaxItems)
            return;
        const std::string before = tarvo::WriteDocumentText(*doc, kVersion);
        const int frames = m().undoCount;
        try {
            if (chain) {
                std::vector<RAutoConnect> plan;
                CopySelectionAutoConnect(m(), t, doc->delp, plan);
            } else {
                CopySelection(m(), t);
            }
        } catch (const std::exception& e) {
            if (tarvo::WriteDocumentText(*doc, kVersion) != before || m().undoCount != frames)
                fail("copy", "refused but changed the drawing or its undo ring");
            if (!*e.what()) fail("copy", "refused without a message");
            return;
        }
        editDone();
    }

    void divide(Input& in) {
        std::string texts[5];
        for (auto& s : texts)
            s = numberText(in);
        if (!editor::EditMenuState(m()).divide || items() >= kMaxItems) return;
        double v[5];
        for (int i = 0; i < 5; ++i)
            if (!readReal(texts[i], v[i])) return;
        if (!(std::hypot(v[2] - v[0], v[3] - v[1]) >= 1e-10)) return;
        RCut cut;
        cut.sx = v[0];
        cut.sy = v[1];
        cut.ex = v[2];
        cut.ey = v[3];
        cut.radius = v[4];
        try {
            DivideSegment(m(), cut);
        } catch (const std::exception&) {
            return;
        }
        editDone();
    }

    void roundCorner(Input& in) {
        const std::string text = numberText(in);
        double r = 0;
        if (!editor::EditMenuState(m()).roundCorner || !readReal(text, r)) return;
        try {
            RoundCorners(m(), r, doc->delp);
        } catch (const std::exception&) {
            return;
        }
        editDone();
    }

    // A refused edit says so in words and leaves the drawing as it was.
    template <class Op> bool allOrNothing(const char* what, Op&& op) {
        const std::string before = tarvo::WriteDocumentText(*doc, kVersion);
        const int frames = m().undoCount, redos = m().redoCount;
        try {
            op();
        } catch (const editor::RRefusedEdit& e) {
            if (tarvo::WriteDocumentText(*doc, kVersion) != before || m().undoCount != frames ||
                m().redoCount != redos)
                fail(what, "refused but changed the drawing or its undo ring");
            if (!*e.what()) fail(what, "refused without a message");
            return false;
        }
        return true;
    }

    void undo() {
        if (!m().canUndo()) return;
        if (!allOrNothing("undo", [&] { editor::UndoStep(m()); })) return;
        editor::AfterUndoRedo(*doc, coord);
    }

    void redo() {
        if (!m().canRedo()) return;
        if (!allOrNothing("redo", [&] { editor::RedoStep(m()); })) return;
        editor::AfterUndoRedo(*doc, coord);
    }

    void del() {
        if (!editor::EditMenuState(m()).del) return;
        if (!allOrNothing("delete", [&] { editor::DeleteSelection(m()); })) return;
        editDone();
    }

    // Redo right after Undo brings back the drawing the Undo left.
    void undoRedo() {
        if (!m().canUndo()) return;
        const std::string before = tarvo::WriteDocumentText(*doc, kVersion);
        undo();
        if (!m().canRedo()) fail("no redo after an undo");
        redo();
        if (tarvo::WriteDocumentText(*doc, kVersion) != before)
            fail("undo and redo give another drawing");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static YesPrompt prompt;
    platform::setPromptHandler(&prompt);
    Input in(data, size);
    Editor ed;
    ed.doc = std::make_unique<RDocument>();
    ed.doc->NewDomainModel();
    std::string text;
    for (int i = 0; i < kMaxCommands && !in.empty(); ++i) {
        switch (in.byte() % 14) {
        case 0:
            ed.addPoint(in);
            break;
        case 1:
            ed.connect(in);
            break;
        case 2:
            ed.select(in);
            break;
        case 3:
            ed.view(in);
            break;
        case 4:
            ed.property(in);
            break;
        case 5:
            ed.move(in);
            break;
        case 6:
            ed.copy(in);
            break;
        case 7:
            ed.divide(in);
            break;
        case 8:
            ed.roundCorner(in);
            break;
        case 9:
            ed.undo();
            break;
        case 10:
            ed.redo();
            break;
        case 11:
            ed.del();
            break;
        case 12:
            ed.undoRedo();
            break;
        default: {
            // Open of the saved document; editing goes on in it.
            auto opened = roundTrip(*ed.doc, text, true);
            ed.doc = std::move(opened);
            ed.doc->mesh->setTolerance(::updateScaleData(*ed.doc->mesh, ed.coord));
            editor::RebuildSelection(*ed.doc->mesh);
            break;
        }
        }
        checkOutlines(ed.m());
        roundTrip(*ed.doc, text, false);
    }
    roundTrip(*ed.doc, text, true);
    platform::setPromptHandler(nullptr);
    return 0;
}
