// Documents built from the input: values and texts in every table a dialog
// writes (control data, properties, scalars, boundary and region conditions,
// plot settings, output definitions and plot styles, the description, and the
// drawing's labels and codes). What Save would write opens to the same
// document and writes the same bytes again, or Save refuses with a reason;
// a refusal because the text would not read back is the writer's fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/DocumentIO.h"
#include "tests/mesh/domain_support.h"

namespace {

using tarvo::Real23;

// Reads values from the input; past its end every value is zero or empty.
class Input {
public:
    // A null data pointer makes the size zero whatever the caller passed, so byte() never
    // dereferences it.
    Input(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // The bound is inclusive: for count(3) a byte of 7 gives 7 % 4 = 3. Once the input has run out
    // the count is 0, so the tables still to be built stay empty.
    int count(int most) { return byte() % (most + 1); }
    // The first byte picks the range, so small codes and negative numbers come up as readily as
    // full 32-bit values. The bytes 1, 0xFE give -2; the bytes 0, 13 give 13 % 8 = 5.
    int32_t integer() {
        switch (byte() % 4) {
        case 0:
            return byte() % 8;
        case 1:
            return static_cast<int8_t>(byte());
        case 2:
            return static_cast<int16_t>(byte() | byte() << 8);
        default: {
            uint32_t v = 0;
            // The first byte ends up on top: 0, 0, 1, 4 give 260. The shifts are done unsigned, so
            // a set high bit does not overflow.
            for (int k = 0; k < 4; ++k)
                v = v << 8 | byte();
            return static_cast<int32_t>(v);
        }
        }
    }
    // A first byte of remainder 0 leads to eighths from -8 to 23.875, which a double holds
    // exactly, and remainder 1 to thousandths, which it usually has to round. With the input used
    // up both bytes are zero and the result is (0 - 64) / 8 = -8.
    double real() {
        switch (byte() % 4) {
        case 0:
            return (static_cast<int>(byte()) - 64) / 8.0;
        case 1:
            return static_cast<int8_t>(byte()) * 1e-3;
        default: {
            // Every 64-bit pattern can come out, infinities, NaNs and subnormals among them, so
            // Save meets values that it has to store or refuse.
            uint64_t bits = 0;
            for (int k = 0; k < 8; ++k)
                bits = bits << 8 | byte();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        }
    }
    // A text as a table cell takes it: pieces that the document's own syntax
    // gives a meaning to, and plain bytes. A memo's line has no line break.
    std::string text(bool line = false) {
        static const char* const pieces[] = {
            "$END",   "$end", "$End", " ",   ",",    "\"",   "'",
            "\r",     "\n",   "\r\n", "#",   "$",    "\t",   "$FLUID_REGION",
            "$TARVO", "@",    "0",    "1e5", "\"\"", "$END "};
        // The table has 20 pieces, so bytes 0 to 19 name a piece and never stand for themselves:
        // byte 10 adds "#", not a line feed. Another piece would move this border and change what
        // existing inputs build.
        constexpr int kPieces = sizeof pieces / sizeof pieces[0];
        std::string out;
        const int n = count(15);
        // Byte 0xFF takes one more byte as a length: 0xFF, 3 adds 3 * 40 = 120 letters, and one
        // such pair can add up to 10200.
        for (int k = 0; k < n; ++k) {
            const uint8_t b = byte();
            if (b < kPieces)
                out += pieces[b];
            else if (b == 0xFF)
                out.append(static_cast<size_t>(byte()) * 40, 'x');
            else
                out += static_cast<char>(b);
        }
        // Each break character becomes one space, so "\r\n" leaves two and the length stays the
        // same.
        if (line)
            for (char& c : out)
                if (c == '\r' || c == '\n') c = ' ';
        for (char& c : out)
            if (c == '\0') c = ' ';
        return out;
    }
    // An entry with a break in it could come back as two and change the length of the list, which
    // text(true) rules out. Entries may still be empty.
    RStringList lines(int most) {
        RStringList out(static_cast<size_t>(count(most)));
        for (auto& l : out)
            l = text(true);
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

RBoundarySet boundarySet(Input& in) {
    RBoundarySet s;
    s.type = in.integer();
    for (auto& e : s.expr)
        e = in.text();
    return s;
}

// No scalars means a null pointer, not an empty vector. samePhi tells the two apart, so an empty
// vector here would not match a pointer that the reader leaves null.
std::shared_ptr<std::vector<std::string>> scalarTexts(Input& in, size_t n) {
    if (n == 0) return nullptr;
    auto phi = std::make_shared<std::vector<std::string>>();
    for (size_t k = 0; k < n; ++k)
        phi->push_back(in.text());
    return phi;
}

// Fills just what sameField compares, so a setting added to one belongs in the other. The arrow
// length and velocity of the flow field are read by build after this call.
void fieldStyle(Input& in, RGraphicPlotStyle& s) {
    s.levels.resize(static_cast<size_t>(in.count(4)));
    for (auto& v : s.levels)
        v = in.real();
    s.paintStyle = in.integer();
    s.contourArea = in.integer();
    s.autoLevel = in.integer();
    s.legend = in.integer();
}

// The order of the reads is the input's format: adding, dropping or moving one changes what the
// later bytes mean in stored inputs. The scalars have to come before the conditions, whose phi
// arrays take their length from the scalar count. A field filled here needs its match in compare,
// or its loss can go unseen.
void build(Input& in, RDocument& d) {
    // Control data.
    d.restart = in.integer();
    d.meshType = in.integer();
    d.method = in.integer();
    d.lmax = in.integer();
    d.iprt = in.integer();
    d.iprn = in.integer();
    for (double* v : {&d.delt, &d.tstart, &d.tend, &d.delp, &d.omega, &d.omegaQ, &d.alpha, &d.eps,
                      &d.epsDif, &d.steadyRate, &d.meshAngle, &d.tgridA})
        *v = in.real();
    d.heat = in.byte() & 1;
    d.noFlow = in.byte() & 1;
    d.initialFileEncodingType = in.integer();
    d.heatCalcMethod = in.integer();
    d.autoDelt = in.integer();
    d.autoDeltOn = in.byte() & 1;
    // The times are neither sorted nor limited to positive values.
    d.timeGrid.resize(static_cast<size_t>(in.count(3)));
    for (auto& t : d.timeGrid)
        t = in.real();
    // Properties and the description.
    for (int g = 0; g < 8; ++g)
        d.equationList[g] = in.lines(3);
    d.fileDescription = in.lines(4);
    // Scalars.
    d.uas.resize(static_cast<size_t>(in.count(3)));
    for (auto& s : d.uas) {
        s.type = in.integer();
        s.convection = in.integer();
        s.timeDependency = in.integer();
        s.u0 = in.real();
        s.v0 = in.real();
        s.name = in.text();
        s.omega = in.real();
        s.calcMethod = in.integer();
    }
    const size_t n = d.uas.size();
    // Without scalars no input is used for these two lists, and the next byte read is the count of
    // boundary conditions.
    if (n > 0) {
        d.equationList[eqScalarDiffusion] = in.lines(3);
        d.equationList[eqScalarSource] = in.lines(3);
    }
    // Conditions.
    d.bc.resize(static_cast<size_t>(in.count(3)));
    for (auto& rec : d.bc) {
        rec.flow = boundarySet(in);
        rec.temp = boundarySet(in);
        // With no scalars phi stays null, as in scalarTexts; otherwise it holds one set for each
        // scalar, in the scalars' order.
        if (n > 0) {
            rec.phi = std::make_shared<std::vector<RBoundarySet>>();
            for (size_t k = 0; k < n; ++k)
                rec.phi->push_back(boundarySet(in));
        }
    }
    d.fluid.resize(static_cast<size_t>(in.count(3)));
    for (auto& rec : d.fluid) {
        rec.u = in.text();
        rec.v = in.text();
        rec.T = in.text();
        rec.phi = scalarTexts(in, n);
    }
    d.solid.resize(static_cast<size_t>(in.count(2)));
    for (auto& rec : d.solid) {
        rec.T = in.text();
        rec.phi = scalarTexts(in, n);
    }
    // The drawing: two squares and a lone point, with labels and codes.
    RTriangleMesh& m = *d.mesh;
    // The squares span x from 0 to 1 and from 2 to 3, so they share no point or side, and the lone
    // point at (1.5, 0.5) falls in the gap between them.
    for (int q = 0; q < 2; ++q) {
        const double x = 2.0 * q;
        const int p[4] = {domaintest::addPoint(m, x, 0), domaintest::addPoint(m, x + 1, 0),
                          domaintest::addPoint(m, x + 1, 1), domaintest::addPoint(m, x, 1)};
        const int region = in.integer();
        // The modulo closes the square: side 3 runs from p[3] back to p[0].
        for (int k = 0; k < 4; ++k) {
            const int s = domaintest::connect(m, p[k], p[(k + 1) % 4], region);
            m.segments[static_cast<size_t>(s)].label = in.text();
            m.segments[static_cast<size_t>(s)].boundaryCode = in.integer();
        }
    }
    const int lone = domaintest::addPoint(m, 1.5, 0.5);
    m.points[static_cast<size_t>(lone)].code = in.integer();
    // This runs after both squares are joined and replaces whatever region an outline has by then.
    for (auto& o : m.outlines) {
        o.label = in.text();
        o.region = in.integer();
    }
    // Plot settings and output definitions.
    d.plotLastStepOnly = in.integer();
    d.plotVelocityPressure = in.integer();
    d.plotInterval = in.real();
    const size_t defs = static_cast<size_t>(in.count(3));
    // Names and texts are pushed in pairs so that the two lists keep one length. The first name is
    // fixed; later ones come from the input and may be empty or repeated.
    for (size_t k = 0; k < defs; ++k) {
        d.plotSettingName.push_back(k == 0 ? "Field Plot" : in.text());
        d.plotSettingText.push_back(in.lines(3));
    }
    // Plot styles.
    fieldStyle(in, d.flowFieldStyle);
    d.flowFieldStyle.arrowLengthRatio = in.real();
    d.flowFieldStyle.maxVelocity = in.real();
    d.flowFieldContourVariable = in.integer();
    fieldStyle(in, d.streamLineStyle);
    d.graphicPlotStyles.resize(static_cast<size_t>(in.count(3)));
    for (auto& s : d.graphicPlotStyles) {
        s.kind = in.integer();
        // Kind 0 carries field settings, any other kind axes and curves. What the kind does not
        // use keeps its default, and compare looks only at the half that belongs to the kind.
        if (s.kind == 0) {
            fieldStyle(in, s);
            continue;
        }
        for (int32_t* v : {&s.xScaleMode, &s.xLog, &s.xFlags, &s.xMajorTicks, &s.xExponent,
                           &s.yScaleMode, &s.yLog, &s.yFlags, &s.yMajorTicks, &s.yExponent})
            *v = in.integer();
        for (double* v :
             {&s.xMin, &s.xInterval, &s.xMinorInterval, &s.yMin, &s.yInterval, &s.yMinorInterval})
            *v = in.real();
        s.curves.resize(static_cast<size_t>(in.count(3)));
        for (auto& c : s.curves) {
            c.markerLine = in.integer();
            c.colorDash = in.integer();
            c.labelPosition = in.real();
        }
    }
}

// The abort is what makes the fuzzer record the input as a failure; a plain return would count as
// a pass.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "doctables: %s\n", what);
    std::abort();
}

// Reals as the document stores them.
bool same(double a, double b) {
    // Two doubles that give the same stored text are equal here even if their last bits differ. A
    // plain == would also reject a NaN against itself.
    return Real23(a) == Real23(b);
}
bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!same(a[k], b[k])) return false;
    return true;
}
bool same(const std::string& a, const std::string& b) {
    return a == b;
}
bool same(const RBoundarySet& a, const RBoundarySet& b) {
    return a.type == b.type && a.expr == b.expr;
}
// The overloads of same for texts and boundary sets have to stay above this template, since its
// calls find them by ordinary lookup from here.
template <typename T>
bool samePhi(const std::shared_ptr<std::vector<T>>& a, const std::shared_ptr<std::vector<T>>& b) {
    // Two null pointers match, while null against an empty vector does not: !a is true and !b is
    // false.
    if (!a || !b) return !a == !b;
    if (a->size() != b->size()) return false;
    for (size_t k = 0; k < a->size(); ++k)
        if (!same((*a)[k], (*b)[k])) return false;
    return true;
}
bool sameField(const RGraphicPlotStyle& a, const RGraphicPlotStyle& b) {
    return same(a.levels, b.levels) && a.paintStyle == b.paintStyle &&
           a.contourArea == b.contourArea && a.autoLevel == b.autoLevel && a.legend == b.legend;
}
// The curve counts are settled before the loop, which indexes both lists by positions in a.
bool sameSegmentStyle(const RGraphicPlotStyle& a, const RGraphicPlotStyle& b) {
    if (a.curves.size() != b.curves.size()) return false;
    for (size_t k = 0; k < a.curves.size(); ++k)
        if (a.curves[k].markerLine != b.curves[k].markerLine ||
            a.curves[k].colorDash != b.curves[k].colorDash ||
            !same(a.curves[k].labelPosition, b.curves[k].labelPosition))
            return false;
    return a.xScaleMode == b.xScaleMode && a.xLog == b.xLog && a.xFlags == b.xFlags &&
           a.xMajorTicks == b.xMajorTicks && a.xExponent == b.xExponent &&
           a.yScaleMode == b.yScaleMode && a.yLog == b.yLog && a.yFlags == b.yFlags &&
           a.yMajorTicks == b.yMajorTicks && a.yExponent == b.yExponent && same(a.xMin, b.xMin) &&
           same(a.xInterval, b.xInterval) && same(a.xMinorInterval, b.xMinorInterval) &&
           same(a.yMin, b.yMin) && same(a.yInterval, b.yInterval) &&
           same(a.yMinorInterval, b.yMinorInterval);
}

// Here a is the document as built and b the one read back; the first difference ends the run. This
// is the check that catches a value Save leaves out, because two writes that both leave it out
// would still agree.
void compare(const RDocument& a, const RDocument& b) {
    if (a.restart != b.restart || a.meshType != b.meshType || a.method != b.method ||
        a.lmax != b.lmax || a.iprt != b.iprt || a.iprn != b.iprn)
        fail("control integers");
    if (!same(a.delt, b.delt) || !same(a.tstart, b.tstart) || !same(a.tend, b.tend) ||
        !same(a.delp, b.delp) || !same(a.omega, b.omega) || !same(a.omegaQ, b.omegaQ) ||
        !same(a.alpha, b.alpha) || !same(a.eps, b.eps) || !same(a.epsDif, b.epsDif) ||
        !same(a.steadyRate, b.steadyRate) || !same(a.meshAngle, b.meshAngle) ||
        !same(a.tgridA, b.tgridA) || !same(a.timeGrid, b.timeGrid))
        fail("control reals");
    if (a.heat != b.heat || a.noFlow != b.noFlow ||
        a.initialFileEncodingType != b.initialFileEncodingType ||
        a.heatCalcMethod != b.heatCalcMethod)
        fail("control switches");
    // The automatic time step keeps its count and switch as its signed value.
    const long long av = a.autoDeltOn ? a.autoDelt : -static_cast<long long>(a.autoDelt);
    // A count of 5 switched off and a count of -5 switched on both give -5 and so match. The
    // negation is done in long long because the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const long long bv = b.autoDeltOn ? b.autoDelt : -static_cast<long long>(b.autoDelt);
    if (av != bv) fail("automatic time step");
    if (a.equationList != b.equationList) fail("properties or scalar equations");
    if (a.fileDescription != b.fileDescription) fail("description");
    if (a.uas.size() != b.uas.size()) fail("scalar count");
    for (size_t k = 0; k < a.uas.size(); ++k) {
        const RUAS &x = a.uas[k], &y = b.uas[k];
        if (x.type != y.type || x.convection != y.convection ||
            x.timeDependency != y.timeDependency || !same(x.u0, y.u0) || !same(x.v0, y.v0) ||
            x.name != y.name || !same(x.omega, y.omega) || x.calcMethod != y.calcMethod)
            fail("scalar");
    }
    if (a.bc.size() != b.bc.size()) fail("boundary condition count");
    for (size_t k = 0; k < a.bc.size(); ++k)
        if (!same(a.bc[k].flow, b.bc[k].flow) || !same(a.bc[k].temp, b.bc[k].temp) ||
            !samePhi(a.bc[k].phi, b.bc[k].phi))
            fail("boundary condition");
    if (a.fluid.size() != b.fluid.size()) fail("fluid region count");
    for (size_t k = 0; k < a.fluid.size(); ++k)
        if (a.fluid[k].u != b.fluid[k].u || a.fluid[k].v != b.fluid[k].v ||
            a.fluid[k].T != b.fluid[k].T || !samePhi(a.fluid[k].phi, b.fluid[k].phi))
            fail("fluid region");
    if (a.solid.size() != b.solid.size()) fail("solid region count");
    for (size_t k = 0; k < a.solid.size(); ++k)
        if (a.solid[k].T != b.solid[k].T || !samePhi(a.solid[k].phi, b.solid[k].phi))
            fail("solid region");
    const RTriangleMesh &ma = *a.mesh, &mb = *b.mesh;
    // The counts are settled first because the loops below index mb by positions in ma.
    // Coordinates take no part: build makes them from constants, not from the input.
    if (ma.points.size() != mb.points.size() || ma.segments.size() != mb.segments.size() ||
        ma.outlines.size() != mb.outlines.size())
        fail("drawing counts");
    for (size_t k = 0; k < ma.points.size(); ++k)
        if (ma.points[k].code != mb.points[k].code) fail("point code");
    for (size_t k = 0; k < ma.segments.size(); ++k)
        if (ma.segments[k].label != mb.segments[k].label ||
            ma.segments[k].boundaryCode != mb.segments[k].boundaryCode)
            fail("segment label or code");
    for (size_t k = 0; k < ma.outlines.size(); ++k)
        if (ma.outlines[k].label != mb.outlines[k].label ||
            ma.outlines[k].region != mb.outlines[k].region)
            fail("outline label or region");
    if (a.plotLastStepOnly != b.plotLastStepOnly ||
        a.plotVelocityPressure != b.plotVelocityPressure || !same(a.plotInterval, b.plotInterval))
        fail("plot settings");
    if (a.plotSettingName != b.plotSettingName || a.plotSettingText != b.plotSettingText)
        fail("output definitions");
    if (!sameField(a.flowFieldStyle, b.flowFieldStyle) ||
        !same(a.flowFieldStyle.arrowLengthRatio, b.flowFieldStyle.arrowLengthRatio) ||
        !same(a.flowFieldStyle.maxVelocity, b.flowFieldStyle.maxVelocity) ||
        a.flowFieldContourVariable != b.flowFieldContourVariable)
        fail("flow-field style");
    if (!sameField(a.streamLineStyle, b.streamLineStyle)) fail("stream-line style");
    if (a.graphicPlotStyles.size() != b.graphicPlotStyles.size()) fail("plot style count");
    for (size_t k = 0; k < a.graphicPlotStyles.size(); ++k) {
        const auto &x = a.graphicPlotStyles[k], &y = b.graphicPlotStyles[k];
        // The kinds are compared first, so the kind of x can choose the comparison for both.
        if (x.kind != y.kind || (x.kind == 0 ? !sameField(x, y) : !sameSegmentStyle(x, y)))
            fail("plot style");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both writes get the same version, as their texts are compared byte for byte.
    constexpr int32_t kVersion = 1010101;
    Input in(data, size);
    RDocument doc;
    build(in, doc);
    std::string refusal;
    const std::string bytes = tarvo::SavedDocumentBytes(doc, kVersion, refusal);
    if (!refusal.empty()) {
        // Refused for a value or a bound, with a reason: nothing is written.
        if (!bytes.empty()) fail("refused, yet bytes");
        // This relies on the wording of the writer's message. If the phrase changes there, such a
        // refusal passes as an ordinary one.
        if (refusal.find("would not read back") != std::string::npos) {
            std::fprintf(stderr, "doctables: %s\n", refusal.c_str());
            fail("the writer wrote a text that does not read back");
        }
        return 0;
    }
    // The mark is checked before the second write is compared, because substr(3) below drops it:
    // the saved bytes carry it and the text from WriteDocumentText does not.
    if (bytes.size() < 3 || bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) fail("no byte-order mark");
    RDocument back;
    if (tarvo::ReadDocumentText(back, bytes) != tarvo::loadOK) fail("saved, yet does not open");
    compare(doc, back);
    if (tarvo::WriteDocumentText(back, kVersion) != bytes.substr(3)) fail("written differently");
    return 0;
}
