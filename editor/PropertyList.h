#pragma once
// The property list of the selection: the rows that show what the selected
// objects have in common, the checks of a typed value and the edit it makes,
// and the one-level rollback snapshot that point moves are tried under.
#include "mesh/TriangleMesh.h"

#include <string>
#include <vector>

namespace editor {

struct RPropertyRow {
    std::string key;
    std::string value;
    bool readOnly = false;
    bool pickList = false; // "type": chosen from InnerBorder / Outline only
    bool operator==(const RPropertyRow&) const = default;
};

// The rows for the selection lists of the last rebuild. `inLoop` is the
// per-segment "in an outline's loop" array of the same rebuild, so that the
// pinned test stays linear in the size of the selection.
std::vector<RPropertyRow> PropertyRows(const RTriangleMesh& mesh, const std::vector<char>& inLoop);
std::vector<RPropertyRow> PropertyRows(const RTriangleMesh& mesh);

// The key filter: false for the characters a cell discards (blank and the
// punctuation the document format or the lists cannot carry).
bool PropertyCharAllowed(char32_t c);
// A whole label as it is committed: false when any character of it would be
// discarded by the key filter (a paste bypasses the filter) or it is not
// valid UTF-8.
bool LabelAllowed(const std::string& label);

// Steps 2 and 3 of the validation: what a typed value does.
enum class RPropertyValue {
    Nothing, // empty after trimming (every key but "label"): everything stays
    Apply,   // `converted` holds the value to apply
    Refused, // does not convert to the key's number kind: refused with a message
};
RPropertyValue PropertyConvert(const std::string& key, const std::string& value,
                               std::string& converted);

// For a converted value the key's bound refuses, the message naming the
// bound; empty otherwise. A "number of mesh" is refused outside the
// divisions a segment may have, and when the selected segments taking it
// would ask the mesh generator for more boundary points than it meshes.
// Asked before the edit, as the segment dialog asks.
std::string PropertyBoundMessage(const RTriangleMesh& mesh, const std::string& key,
                                 const std::string& converted);

// The message a refused value shows, as the geometry dialogs word it.
inline constexpr const char* kInvalidPropertyValue = "Invalid Value";

// The one-level rollback snapshot of points, segments, outlines, paths and
// the group count.
class RRollbackSnapshot {
public:
    void Push(const RTriangleMesh& mesh);
    // Puts the snapshot back and releases it; false when none was taken.
    bool Pop(RTriangleMesh& mesh);
    bool held() const { return held_; }

private:
    bool held_ = false;
    std::vector<RPoint> points_;
    std::vector<RSegment> segments_;
    std::vector<ROutline> outlines_;
    std::vector<RPath> paths_;
    int groupCount_ = 0;
};

// Step 5: applies a converted value to the listed objects. The checks show
// their own messages; a refused object keeps its value. An edit whose result
// would hold a number that is not finite throws RRefusedEdit (message
// kInvalidPropertyValue) with the model as before, and so does a value that
// PropertyBoundMessage refuses (with that message); otherwise throws only
// what the model's checks throw. `snapshot` serves the trial moves of "x" and "y".
void PropertyApply(RTriangleMesh& mesh, RRollbackSnapshot& snapshot, const std::string& key,
                   const std::string& value);

} // namespace editor
