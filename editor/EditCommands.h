#pragma once
// The editor's model side of the edit commands: the remake-grid question,
// the edit-done sequence, the Edit menu's states, Delete, Undo and Redo, and
// the checked adds of the point and segment dialogs.
#include "document/Document.h"
#include "mesh/Coord.h"

#include <exception>
#include <string>

namespace editor {

// "You should remake grid again, OK?" (caption "Warning", Yes/No), asked only
// while a mesh exists; true when the change may go on.
bool AskRemakeGrid(const RTriangleMesh& mesh);

// The model part of the edit-done sequence: modified, mesh state 1, the
// tolerance from the view extent (which refits `coord`) and the selection
// lists rebuilt. The window writes "Changed" and repaints.
void EditDoneModel(RDocument& doc, RCoord& coord);

// After Undo or Redo: tolerance, refit and selection lists. The document is
// marked modified, so that a close after an undo asks to save.
void AfterUndoRedo(RDocument& doc, RCoord& coord);

// The Edit menu's item states, from the selection lists of the last rebuild.
struct REditMenuState {
    bool undo = false, redo = false, move = false, copy = false, del = false;
    bool divide = false, roundCorner = false, adjustMeshSize = false;
};
REditMenuState EditMenuState(const RTriangleMesh& mesh);

// Deletes the listed segments and points (with their segments) in one undo
// frame, from the ends of the ascending lists. No question is asked here.
// All or nothing: when the drawing cannot be taken apart as asked, throws
// RRefusedEdit (a message in words) with the drawing, the selection lists
// and the undo ring as they were.
void DeleteSelection(RTriangleMesh& mesh);

// Undo and Redo of the window: one step of the undo ring, all or nothing
// like every other edit (false when there is no step to take). Throw
// RRefusedEdit as DeleteSelection does.
bool UndoStep(RTriangleMesh& mesh);
bool RedoStep(RTriangleMesh& mesh);

// The message of an edit that failed half-way and was put back: what could
// not be done, why, and that the drawing is as it was. An RRefusedEdit
// already says it in words and keeps its own message.
std::string FailedEditMessage(const std::string& what, const std::exception& e);

// The point dialog's add: false (nothing changed, no frame) when another
// point lies within the tolerance, the position lies on a segment, a
// coordinate is not finite or the drawing holds as many points as it may;
// otherwise one undo frame and a new selected point in a group of its own.
bool AddPoint(RTriangleMesh& mesh, double x, double y);

// The segment dialog's OK after the question and the conversions.
enum SegmentDialogResult {
    segAdded = 0,
    segOutOfRange = 1,     // silent; the dialog stays open
    segInvalidOutline = 2, // "Invalid Outline!" shown; the dialog stays open
    segCrossing = 3,       // "Crossing!" shown, obstacles flagged; the dialog closes
    segTooMany = 4,        // the drawing bound's message shown; the dialog closes
};
// A segment whose handle would not be a finite number shows "Invalid Value",
// a division count outside the bound shows DivisionBoundMessage(), a loop
// that closes without a closed outline "The segment could not be added:
// ... The drawing is as it was."; each gives segOutOfRange.
int SegmentDialogApply(RTriangleMesh& mesh, double& delp, int first, int second, double radius,
                       double bias, int division, int type, int code, bool setStandard);

// The world position in the point dialog's edits and in status panel 1:
// printf("%14.7f"), "." whatever the locale.
std::string Fixed14(double v);
// Status panel 1: "%14.7f,%14.7f".
std::string CursorText(double x, double y);
// Status panel 2 in the mesh view: "%d Grids, %d Triangles".
std::string MeshSizeText(const RTriangleMesh& mesh);

} // namespace editor
