#pragma once
// Conditional selection: selects points, segments and closed paths by
// comparing one attribute with a typed value, replacing, narrowing or
// widening the current selection. Only the selected flags change.
#include "mesh/TriangleMesh.h"

#include <string>

namespace editor {

enum CondMode { condClear = 0, condAnd = 1, condOr = 2 };
enum CondAttribute {
    attrX = 0,
    attrY = 1,
    attrRadius = 2,
    attrBias = 3,
    attrDivision = 4,
    attrBoundaryCode = 5,
    attrSegmentType = 6,
    attrRegion = 7,
    attrLabel = 8,
};

bool IsComparisonMatch(int left, const std::string& op, int right);
bool IsComparisonMatch(double left, const std::string& op, double right);
bool IsComparisonMatch(const std::string& left, const std::string& op, const std::string& right);

struct RCondition {
    int mode = condClear;
    bool points = true, segments = true, paths = true;
    int attribute = attrX;
    std::string op = ">";
    std::string value;
};

// Runs the selection. False when the value does not convert at the first
// object that needs it: "Invalid condition" has been shown, and the flags
// changed before that object stay changed.
bool ConditionalSelect(RTriangleMesh& mesh, const RCondition& condition);

// The hint of the value field and the operators offered for an attribute.
const char* ConditionHint(int attribute);
bool ConditionIsText(int attribute);

} // namespace editor
