#include "editor/EditCommands.h"

#include "document/DocumentSections.h"
#include "document/ScaleData.h"
#include "editor/AddSegment.h"
#include "editor/EditLimits.h"
#include "editor/Selection.h"
#include "editor/TransformTransaction.h"
#include "mesh/AdjustMeshSize.h"
#include "mesh/DrawingFaces.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace editor {

bool AskRemakeGrid(const RTriangleMesh& mesh) {
    if (mesh.state < 2) return true;
    return platform::MessageBox("You should remake grid again, OK?", "Warning",
                                platform::btnYesNo) == platform::resYes;
}

void EditDoneModel(RDocument& doc, RCoord& coord) {
    doc.modified = true;
    doc.mesh->state = 1;
    // A half circle's handle as Save writes it and Open reads it back: the
    // end points it was worked from may hold digits that are not stored.
    tarvo::SettleHalfCircleHandles(doc);
    doc.mesh->setTolerance(::updateScaleData(*doc.mesh, coord));
    RebuildSelection(*doc.mesh);
}

void AfterUndoRedo(RDocument& doc, RCoord& coord) {
    doc.modified = true;
    doc.mesh->setTolerance(::updateScaleData(*doc.mesh, coord));
    RebuildSelection(*doc.mesh);
}

REditMenuState EditMenuState(const RTriangleMesh& mesh) {
    REditMenuState st;
    st.undo = mesh.canUndo();
    st.redo = mesh.canRedo();
    const bool valid = SelectionListsValid(mesh);
    const size_t np = valid ? mesh.selPoints.size() : 0;
    const size_t ns = valid ? mesh.selSegments.size() : 0;
    const size_t no = valid ? mesh.selOutlines.size() : 0;
    st.del = np + ns > 0;
    st.copy = np + ns + no > 0;
    if (no == 0 && np > 0) {
        const std::vector<char> inLoop = SegmentsInLoops(mesh);
        st.move = true;
        for (int p : mesh.selPoints)
            if (MustBeFixedPt(mesh, inLoop, p)) {
                st.move = false;
                break;
            }
    }
    st.divide = ns > 0;
    if (np > 0) {
        st.roundCorner = true;
        for (int p : mesh.selPoints) {
            const std::vector<int>& segs = mesh.points[p].segments;
            if (segs.size() != 2) {
                st.roundCorner = false;
                break;
            }
            const RSegment& a = mesh.segments.at(segs[0]);
            const RSegment& b = mesh.segments.at(segs[1]);
            if (a.radius != 0 || b.radius != 0 || a.type != b.type) {
                st.roundCorner = false;
                break;
            }
        }
    }
    st.adjustMeshSize = !mesh.segments.empty();
    return st;
}

std::string FailedEditMessage(const std::string& what, const std::exception& e) {
    if (dynamic_cast<const RRefusedEdit*>(&e)) return e.what();
    const std::string why =
        dynamic_cast<const std::bad_alloc*>(&e) ? "there is not enough memory" : e.what();
    return what + ": " + why + ". The drawing is as it was.";
}

namespace {

// Runs an edit in a transaction; a failure puts everything back and is
// passed on as a refusal that says what could not be done.
template <class Op> auto allOrNothing(RTriangleMesh& mesh, const char* what, Op&& op) {
    try {
        return RunTransaction(mesh, op);
    } catch (const RRefusedEdit&) {
        throw;
    } catch (const std::exception& e) {
        throw RRefusedEdit(FailedEditMessage(what, e));
    }
}

} // namespace

void DeleteSelection(RTriangleMesh& mesh) {
    // Lists that no longer match the model would delete the wrong objects.
    if (!SelectionListsValid(mesh)) RebuildSelection(mesh);
    allOrNothing(mesh, "The selection could not be deleted", [&] {
        mesh.PushFU();
        // The points whose pieces the Delete changes: their faces are
        // settled at the end.
        std::vector<int> seeds;
        auto ends = [&](int s) {
            const RSegment& seg = mesh.segments.at(s);
            seeds.push_back(seg.start);
            seeds.push_back(seg.end);
        };
        while (!mesh.selSegments.empty()) {
            ends(mesh.selSegments.back());
            mesh.deleteSegment(mesh.selSegments.back());
            mesh.selSegments.pop_back();
        }
        while (!mesh.selPoints.empty()) {
            const int p = mesh.selPoints.back();
            while (!mesh.points[p].segments.empty()) {
                ends(mesh.points[p].segments.back());
                mesh.deleteSegment(mesh.points[p].segments.back());
            }
            // The last point moves into the freed place.
            const int last = static_cast<int>(mesh.points.size()) - 1;
            mesh.deletePoint(p);
            std::vector<int> kept;
            for (int q : seeds)
                if (q != p) kept.push_back(q == last ? p : q);
            seeds = std::move(kept);
            mesh.selPoints.pop_back();
        }
        SettleOutlineFaces(mesh, &seeds);
    });
}

bool UndoStep(RTriangleMesh& mesh) {
    return allOrNothing(mesh, "Undo could not be done", [&] { return mesh.UndoFU(); });
}

bool RedoStep(RTriangleMesh& mesh) {
    return allOrNothing(mesh, "Redo could not be done", [&] { return mesh.RedoFU(); });
}

bool AddPoint(RTriangleMesh& mesh, double x, double y) {
    if (!Storable(x) || !Storable(y)) return false;
    if (!DrawingBoundMessage(mesh, 1, 0).empty()) return false;
    if (mesh.existingPt(x, y, -1) || mesh.isOnline(x, y)) return false;
    return allOrNothing(mesh, "The point could not be added", [&] {
        mesh.PushFU();
        RPoint p;
        p.x = x;
        p.y = y;
        p.code = 0;
        p.group = mesh.groupCount++;
        p.selected = true;
        p.excluded = false;
        mesh.points.push_back(p);
        return true;
    });
}

int SegmentDialogApply(RTriangleMesh& mesh, double& delp, int first, int second, double radius,
                       double bias, int division, int type, int code, bool setStandard) {
    const int n = static_cast<int>(mesh.points.size());
    if (first < 0 || first >= n || second < 0 || second >= n || first == second)
        return segOutOfRange;
    if (!Storable(radius) || !std::isfinite(bias) || !(bias > -1 && bias < 1) || code < 0)
        return segOutOfRange;
    if (!DivisionAllowed(division)) {
        platform::ShowMessage(DivisionBoundMessage());
        return segOutOfRange;
    }
    const std::string full = DrawingBoundMessage(mesh, 0, 1);
    if (!full.empty()) {
        platform::ShowMessage(full);
        return segTooMany;
    }
    if (type == 1 && (!OutlineAllowedAt(mesh, first) || !OutlineAllowedAt(mesh, second))) {
        platform::ShowMessage("Invalid Outline!");
        return segInvalidOutline;
    }
    const RSegment candidate =
        CandidateSegment(mesh, first, second, radius, bias, division, type, code);
    // Its handle, and the standard length it sets, must be numbers the
    // document stores, or the document could not be reopened.
    if (!SegmentFinite(candidate) || (setStandard && !Storable(StandardLength(mesh, candidate)))) {
        platform::ShowMessage("Invalid Value");
        return segOutOfRange;
    }
    if (FlagObstacles(mesh, candidate)) {
        platform::ShowMessage("Crossing!");
        return segCrossing;
    }
    // A closing segment whose region cannot be found (the outline search
    // has said so), whose loop has no closed outline, or whose region's area
    // or handle the document could not store, leaves the drawing, its undo
    // ring and delp as they were.
    const double delpBefore = delp;
    try {
        RunTransaction(mesh, [&] {
            mesh.PushFU();
            AppendSegment(mesh, delp, candidate, setStandard);
            RequireFinite(mesh, "Invalid Value");
        });
    } catch (const RRefusedEdit& e) {
        delp = delpBefore;
        platform::ShowMessage(e.what());
        return segOutOfRange;
    } catch (const std::out_of_range&) {
        delp = delpBefore;
        return segOutOfRange;
    } catch (const std::exception& e) {
        // The outline of the loop it closes could not be traced: refused
        // in words, with everything put back.
        delp = delpBefore;
        platform::ShowMessage(FailedEditMessage("The segment could not be added", e));
        return segOutOfRange;
    }
    return segAdded;
}

std::string Fixed14(double v) {
    return platform::Format("%14.7f", v);
}

std::string CursorText(double x, double y) {
    return platform::Format("%14.7f,%14.7f", x, y);
}

std::string MeshSizeText(const RTriangleMesh& mesh) {
    return platform::Format("%d Grids, %d Triangles", static_cast<int>(mesh.gridPoints.size()),
                            static_cast<int>(mesh.cells.size()));
}

} // namespace editor
