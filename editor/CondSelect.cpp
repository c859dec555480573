/*
 * Tests one attribute of points, segments and closed paths against a typed value and writes the
 * outcome into their selected flags. ConditionalSelect picks the objects to test by their present
 * flag, reads the field that fits the attribute and hands it with the operator to
 * IsComparisonMatch. The typed text goes through one Operand shared by the whole run, so it is
 * converted at most once, and a text that does not convert stops the run at the first object
 * needing it.
 */
#include "editor/CondSelect.h"

#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <cmath>
#include <optional>

namespace editor {

namespace {

// An operator not listed above the last line, "<>" among them, tests for inequality. Real fields
// compare without tolerance, so "=" needs the exact value.
template <class T> bool compare(const T& l, const std::string& op, const T& r) {
    if (op == ">") return l > r;
    if (op == ">=") return l >= r;
    if (op == "=") return l == r;
    if (op == "<=") return l <= r;
    if (op == "<") return l < r;
    return l != r;
}

// Decides which conversion fills the Operand. ConditionalSelect must therefore use realTest for
// exactly these four and intTest for the other numeric attributes; the wrong one would hand back 0
// as a valid value.
bool isRealAttribute(int a) {
    return a == attrX || a == attrY || a == attrRadius || a == attrBias;
}

// The value converted once, when the first object needs it.
class Operand {
public:
    explicit Operand(const RCondition& c) : c_(c) {}
    bool real(double& v) {
        if (!converted_) convert();
        v = real_;
        return ok_;
    }
    bool integer(int& v) {
        if (!converted_) convert();
        v = int_;
        return ok_;
    }

private:
    void convert() {
        converted_ = true;
        // NaN is refused because it differs from every number, so "<>" would otherwise match each
        // object tested.
        if (isRealAttribute(c_.attribute))
            ok_ = platform::TryStrToFloat(c_.value, real_) && !std::isnan(real_);
        else
            ok_ = platform::TryStrToInt(c_.value, int_);
    }
    const RCondition& c_;
    bool converted_ = false, ok_ = false;
    double real_ = 0;
    int int_ = 0;
};

} // namespace

bool IsComparisonMatch(int l, const std::string& op, int r) {
    return compare(l, op, r);
}
bool IsComparisonMatch(double l, const std::string& op, double r) {
    return compare(l, op, r);
}
// Text has no order here: "<", ">" and the like give false, which under condAnd deselects every
// path and segment tested.
bool IsComparisonMatch(const std::string& l, const std::string& op, const std::string& r) {
    if (op == "=") return l == r;
    if (op == "<>") return l != r;
    return false;
}

const char* ConditionHint(int a) {
    switch (a) {
    case attrDivision:
    case attrBoundaryCode:
    case attrRegion:
        return "Integer value";
    case attrSegmentType:
        return "0:InnerBorder, 1:Outline";
    case attrLabel:
        return "String";
    default:
        return "Real value";
    }
}

bool ConditionIsText(int a) {
    return a == attrLabel;
}

bool ConditionalSelect(RTriangleMesh& m, const RCondition& c) {
    if (c.mode == condClear) m.deselect(7);
    // condAnd visits only selected objects and can only drop them; the other modes visit only
    // unselected ones and can only add. With condOr and radius > 5, an unselected segment of
    // radius 7 gets selected, while a selected one of radius 2 keeps its flag. An object the
    // attribute does not fit keeps its flag too.
    const bool onlySelected = c.mode == condAnd;
    Operand value(c);
    const int a = c.attribute;
    auto fail = [] {
        platform::ShowMessage("Invalid condition");
        return false;
    };
    // The new flag of one object; nullopt: the attribute does not apply.
    auto realTest = [&](double field, bool& flag) {
        double v = 0;
        if (!value.real(v)) return false;
        flag = IsComparisonMatch(field, c.op, v);
        return true;
    };
    auto intTest = [&](int field, bool& flag) {
        int v = 0;
        if (!value.integer(v)) return false;
        flag = IsComparisonMatch(field, c.op, v);
        return true;
    };
    if (c.paths) {
        for (ROutline& o : m.outlines) {
            if (o.selected != onlySelected) continue;
            if (a == attrRegion) {
                if (!intTest(o.region, o.selected)) return fail();
            } else if (a == attrLabel) {
                o.selected = IsComparisonMatch(o.label, c.op, c.value);
            }
        }
    }
    if (c.segments) {
        for (RSegment& s : m.segments) {
            if (s.selected != onlySelected) continue;
            bool ok = true;
            switch (a) {
            // X and Y of a segment are those of its handle, not of its end points.
            case attrX:
                ok = realTest(s.hx, s.selected);
                break;
            case attrY:
                ok = realTest(s.hy, s.selected);
                break;
            case attrRadius:
                ok = realTest(s.radius, s.selected);
                break;
            case attrBias:
                ok = realTest(s.bias, s.selected);
                break;
            case attrDivision:
                ok = intTest(s.division, s.selected);
                break;
            case attrBoundaryCode:
                ok = intTest(s.boundaryCode, s.selected);
                break;
            case attrSegmentType:
                ok = intTest(s.type, s.selected);
                break;
            case attrLabel:
                s.selected = IsComparisonMatch(s.label, c.op, c.value);
                break;
            default:
                break;
            }
            if (!ok) return fail();
        }
    }
    if (c.points) {
        for (RPoint& p : m.points) {
            if (p.selected != onlySelected) continue;
            bool ok = true;
            if (a == attrX) ok = realTest(p.x, p.selected);
            if (a == attrY) ok = realTest(p.y, p.selected);
            if (!ok) return fail();
        }
    }
    return true;
}

} // namespace editor
