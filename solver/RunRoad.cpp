/*
 * Checks a document, builds a solver from it and starts the run on a thread of its own. ExecuteRun
 * guards against a second run and turns exceptions into messages; prepareAndStart does the work in
 * a fixed order: document check, run event, solver and mesh, equations, boundary texts, start
 * state, threads. The solver, the event and both thread objects are shared through ctx.run. The
 * event is taken before the first working file is made. Until the solver thread has started, an
 * exit gives the event back and removes the working files.
 */
#include "solver/RunRoad.h"

#include "equation/EquationEval.h"
#include "equation/Lexer.h"
#include "mesh/OutlineNesting.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "solver/FieldFile.h"
#include "solver/FieldFileCheck.h"
#include "solver/InitialValues.h"
#include "solver/RunThreads.h"
#include "solver/Restart.h"
#include "solver/RunLog.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

using platform::Format;

namespace {

// Characters up to code 32 count as blanks, control characters included. The unsigned cast keeps
// bytes above 127 from turning negative and being cut off as blanks.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32)
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32)
        --b;
    return s.substr(a, b - a);
}

// Changes ASCII letters alone, whatever the locale, so the bytes of a multibyte character pass
// unchanged.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Where outlines lie inside one another the innermost one decides the region. The result is -1 for
// a point outside them all.
int regionAt(const RTriangleMesh& mesh, const ROutlineNesting& nesting, double x, double y) {
    const int k = nesting.innermost(mesh, x, y);
    return k >= 0 ? mesh.outlines[static_cast<size_t>(k)].region : -1;
}

// Tests the centroid, which lies strictly inside the triangle and so not on an outline that runs
// along a cell edge. A vertex number out of range gives -1, the same as lying outside.
int cellRegion(const RTriangleMesh& mesh, const ROutlineNesting& nesting, int c) {
    const RCellTriangle& t = mesh.cells[static_cast<size_t>(c)];
    double x = 0.0, y = 0.0;
    for (int k = 0; k < 3; ++k) {
        const int g = t.vertex[k];
        if (g < 0 || g >= static_cast<int>(mesh.gridPoints.size())) return -1;
        x += mesh.gridPoints[static_cast<size_t>(g)].x;
        y += mesh.gridPoints[static_cast<size_t>(g)].y;
    }
    return regionAt(mesh, nesting, x / 3.0, y / 3.0);
}

// scalarSet returns a reference to this object when a boundary has no entry for a scalar, so it
// has to live as long as the program.
const RBoundarySet kNoCondition{};

const RBoundarySet& scalarSet(const RBC& bc, int s) {
    if (!bc.phi || s < 0 || s >= static_cast<int>(bc.phi->size())) return kNoCondition;
    return (*bc.phi)[static_cast<size_t>(s)];
}

// A region without a text for this scalar starts it from 0.
std::string scalarText(const std::shared_ptr<std::vector<std::string>>& phi, int s) {
    if (!phi || s < 0 || s >= static_cast<int>(phi->size())) return "0";
    return (*phi)[static_cast<size_t>(s)];
}

// Applies one initial text to the cells of a region; true on failure.
bool applyInitial(const RDocument& doc, const RVela& vela, std::vector<RInitialValue>& iv,
                  const std::string& text, int kind, int region) {
    int isFile = 0, column = 0;
    double value = 0.0;
    std::string file;
    // The text is either a number or a file with a column; isFile tells SetInitialValueSub which
    // of `value` and `file` to use. Both calls report failure by a nonzero result.
    if (GetInitialFileName(text, isFile, value, file, column)) return true;
    return SetInitialValueSub(doc, vela, iv, kind, region, isFile, value, file, column) != 0;
}

// Indexed by the group number. The closing bracket belongs to the heading opened in
// prepareAndStart: group 1 becomes "[Equation group 1 : Viscousity]".
const char* const kGroupName[10] = {"Density]",   "Viscousity]",   "Porosity]",
                                    "Force]",     "Fluid source]", "Thermal conductivity]",
                                    "Enthalpy]",  "Heat source]",  "UAS diffusion]",
                                    "UAS source]"};

double secondsSince(std::chrono::steady_clock::time_point t0) {
    // The steady clock does not jump when the system time is set, so a measured duration cannot
    // turn negative.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

// ------------------------------------------------------------ checks

int RegionAt(const RTriangleMesh& mesh, double x, double y) {
    // The nesting is built anew for this one point. A loop over many points should build it once
    // and call regionAt, as RunDocumentCheck does through checkBoundaryCondition.
    return regionAt(mesh, ROutlineNesting(mesh), x, y);
}

namespace {

// The conditions a boundary code must give at one segment, by what lies on
// either side: bits 1 flow, 2 temperature, 4 a scalar. With `why`, the first
// condition that fails and what it needs.
int checkBoundaryCondition(const RDocument& doc, const ROutlineNesting& nesting, int segment,
                           std::string* why = nullptr) {
    const RTriangleMesh& mesh = *doc.mesh;
    // A segment inside the mesh borders two cells and the first one found is used. The rules below
    // treat both sides alike, so the order of the cells does not change the result.
    int found = -1, edge = 0;
    for (int c = 0; c < static_cast<int>(mesh.cells.size()) && found < 0; ++c)
        for (int k = 0; k < 3; ++k)
            if (mesh.cells[static_cast<size_t>(c)].boundary[k] == segment) {
                found = c;
                edge = k;
                break;
            }
    // A segment that no cell edge refers to has nothing to check and passes.
    if (found < 0) return 0;
    if (segment < 0 || segment >= static_cast<int>(mesh.segments.size())) return 0;
    const int code = mesh.segments[static_cast<size_t>(segment)].boundaryCode;
    if (code < 0 || code >= doc.bcCount()) return 0; // refused earlier by its own check

    // Region of the cell found and of the one across the edge. A `b` of -1 means that nothing lies
    // beyond, which makes the segment an outer boundary.
    const int a = cellRegion(mesh, nesting, found);
    const int nb = mesh.cells[static_cast<size_t>(found)].neighbor[edge];
    const int b =
        (nb >= 0 && nb < static_cast<int>(mesh.cells.size())) ? cellRegion(mesh, nesting, nb) : -1;

    const RBC& bc = doc.bc[static_cast<size_t>(code)];
    const int flow = bc.flow.type;
    const int temp = bc.temp.type;
    bool flowBad = false, tempBad = false;
    // Where the segment lies, and what each condition needs there.
    const char* place = "between two fluid regions";
    const char* flowNeeds = "No B. C.";
    const char* tempNeeds = "No B. C.";
    // The texts here must follow the same cases, in the same order, as scalarBad below; otherwise
    // the message asks for a condition that the test refuses.
    auto scalarNeeds = [&](const RUAS& u) -> const char* {
        if (b < 0) return "Fixed or Flux";
        if (a >= 1000 || b >= 1000) return "No B. C. or Flux";
        if (u.convection != 0) return "No B. C.";
        return "No B. C. or Flux";
    };
    // Kind 0 is no condition, 1 fixed, 2 flux. Between two fluid regions a scalar with convection
    // accepts just 0, one without it 0 or 2; at a solid 1 is refused; on an outer boundary 0 is.
    auto scalarBad = [&](int kind, const RUAS& u) {
        if (b < 0) return kind == 0;
        if (a >= 1000 || b >= 1000) return kind == 1;
        if (u.convection != 0) return kind != 0;
        return kind != 0 && kind != 2;
    };
    if (b < 0) {
        place = "on an outer boundary";
        flowNeeds = "Non Slip, Inlet, Outlet or Free Slip";
        tempNeeds = "Fixed or Flux";
        // On the outside of a solid the flow type is not tested, since there is no flow there; the
        // temperature still needs a condition.
        if (a < 1000) flowBad = flow == 0;
        tempBad = temp == 0;
    } else if (a >= 1000 && b >= 1000) {
        place = "between two solid regions";
        tempNeeds = "No B. C. or Flux";
        tempBad = temp == 1;
    } else if (a >= 1000 || b >= 1000) {
        place = "between a fluid and a solid region";
        flowNeeds = "Non Slip or Free Slip";
        tempNeeds = "No B. C. or Flux";
        // Types 1 and 4 are no slip and free slip, the two flow conditions allowed where a fluid
        // meets a solid.
        flowBad = flow != 1 && flow != 4;
        tempBad = temp == 1;
    } else {
        flowBad = flow != 0;
        tempBad = temp != 0;
    }
    int result = 0;
    std::string reason;
    // A condition counts just when its field is computed: the flow unless it comes from the
    // restart file, the temperature with heat on.
    if (!doc.noFlow && flowBad) {
        result += 1;
        // `result` adds up the bits, while `reason` keeps the first failure. A bad flow and a bad
        // scalar give 1 + 4 = 5 with the text about the flow.
        reason = std::string("the flow needs ") + flowNeeds + " " + place;
    }
    if (doc.heat && tempBad) {
        result += 2;
        if (reason.empty())
            reason = std::string("the temperature needs ") + tempNeeds + " " + place;
    }
    for (int s = 0; s < doc.uasCount(); ++s) {
        const RUAS& u = doc.uas[static_cast<size_t>(s)];
        if (scalarBad(scalarSet(bc, s).type, u)) {
            result += 4;
            if (reason.empty())
                reason =
                    std::string("the scalar \"") +
                    (u.name.empty() ? std::string("phi{") + std::to_string(s + 1) + "}" : u.name) +
                    "\" needs " + scalarNeeds(u) + " " + place;
            // Stops at the first bad scalar, so that 4 is added once at most and the sum still
            // reads as separate bits.
            break;
        }
    }
    if (why) *why = reason;
    return result;
}

} // namespace

int CheckBoundaryCondition(const RDocument& doc, int segment) {
    return checkBoundaryCondition(doc, ROutlineNesting(*doc.mesh), segment);
}

// Returns the first fault as a text, or an empty one. Codes are tested before the conditions
// because checkBoundaryCondition lets an unknown boundary code pass as already refused.
std::string RunDocumentCheck(const RDocument& doc) {
    const RTriangleMesh& mesh = *doc.mesh;
    for (size_t i = 3; i < mesh.gridPoints.size(); ++i) {
        const RGridPoint& g = mesh.gridPoints[i];
        // The radius is y for method 1 and x for method 2. A point exactly on the axis, at 0, is
        // accepted.
        if ((doc.method == 1 && g.y < 0.0) || (doc.method == 2 && g.x < 0.0)) return "r<0.0 ?";
    }
    for (const RSegment& s : mesh.segments)
        if (s.boundaryCode >= doc.bcCount())
            return "Boundary code " + std::to_string(s.boundaryCode) + " NOT defined.";
    for (const ROutline& o : mesh.outlines) {
        // Codes from 1000 up are solids counted from 0: code 1002 needs at least three solid
        // regions, as 2 < 3.
        const bool known =
            o.region >= 1000 ? o.region - 1000 < doc.solidCount() : o.region < doc.fluidCount();
        if (!known)
            return "Region code " + std::to_string(o.region) + ": Unknown initial condition";
    }
    // Built once for the whole loop, as the nesting depends on the mesh alone and not on the
    // segment.
    const ROutlineNesting nesting(mesh);
    for (int s = 0; s < static_cast<int>(mesh.segments.size()); ++s) {
        std::string why;
        if (checkBoundaryCondition(doc, nesting, s, &why) != 0)
            return "Boundary code " +
                   std::to_string(mesh.segments[static_cast<size_t>(s)].boundaryCode) +
                   " is invalid: " + why + ".";
    }
    if (doc.fluidCount() < 1) return "At least one fluid region data required.";
    return {};
}

// Turns a boundary text into a zero-based index into the evaluator's variables, or -1 if it is
// neither the name of an existing variable nor a number. Longer expressions are not accepted.
int GetGlobalVarIndex(RVela& vela, int32_t& bcGlobalVarCount, const std::string& text) {
    REquationEval& e = *vela.eval;
    std::string t = trim(text);
    // A blank text stands for 0, like the texts a condition starts with; it
    // gets a variable of its own rather than whatever variable comes first.
    if (t.empty()) t.assign(1, '0');
    const std::string u = upper(t);
    std::string token;
    int code = 0;
    const int next = getToken(u, 0, token, code);
    if (code == tokencode::kIdentifier) {
        // The name has to be the whole text: for "U0+1" something is left after the first token
        // and the text is refused.
        if (next >= 0 && next < static_cast<int>(u.size())) return -1;
        int index = 0;
        // A result of 0 means that the variable was there already, so an unknown name is refused.
        // The index handed back counts from 1, hence the subtraction.
        if (e.getglobal(token, index) != 0) return -1;
        return index - 1;
    }
    double value = 0.0;
    if (!platform::TryStrToFloat(t, value)) return -1;
    bcGlobalVarCount += 1;
    int index = 0;
    // A number gets a variable of its own, the first one named BC_GLOBAL_VAR001. A result other
    // than 1 means that no new variable was made, and storing the value could then overwrite
    // another one.
    if (e.getglobal(Format("BC_GLOBAL_VAR%03d", bcGlobalVarCount), index) != 1) return -1;
    e.localVar[static_cast<size_t>(index - 1)].value = value;
    return index - 1;
}

// Fills varIndex of the solver's boundary sets from the document's texts. Returns the first
// boundary code with a bad text, or -1 if they all resolve. The counter restarts at 0, so the
// names of the constants begin again at 001.
int ResolveBoundaryTexts(const RDocument& doc, RVela& vela, int32_t& bcGlobalVarCount) {
    bcGlobalVarCount = 0;
    for (int c = 0; c < doc.bcCount() && c < vela.nBC; ++c) {
        const RBC& from = doc.bc[static_cast<size_t>(c)];
        RBC& to = vela.bc[static_cast<size_t>(c)];
        bool bad = false;
        auto resolve = [&](const RBoundarySet& src, RBoundarySet& dst, int slot) {
            // The index is stored even when it is -1, so the solver must not run on these sets
            // once a code has been returned as bad.
            const int r =
                GetGlobalVarIndex(vela, bcGlobalVarCount, src.expr[static_cast<size_t>(slot)]);
            dst.varIndex[static_cast<size_t>(slot)] = r;
            if (r < 0) bad = true;
        };
        // Flow uses texts 0, 1 and 5, temperature and scalars 2, 3 and 4: the same slots the
        // condition texts of the run log show.
        for (int slot : {0, 1, 5})
            resolve(from.flow, to.flow, slot);
        for (int slot : {2, 3, 4})
            resolve(from.temp, to.temp, slot);
        for (int s = 0; s < vela.nUAS; ++s) {
            if (!to.phi || s >= static_cast<int>(to.phi->size())) {
                bad = true;
                continue;
            }
            for (int slot : {2, 3, 4})
                resolve(scalarSet(from, s), (*to.phi)[static_cast<size_t>(s)], slot);
        }
        if (bad) return c;
    }
    return -1;
}

// The kind number selects the target: 1 is u, 2 is v, 3 is T and 4 + s is scalar s, so the third
// scalar is kind 6. The first text that cannot be applied ends it with 1, and the values set until
// then remain.
int PrepareInitialValue(const RDocument& doc, const RVela& vela,
                        std::vector<RInitialValue>& initialValue) {
    for (int i = 0; i < doc.fluidCount(); ++i) {
        const RFLUID& f = doc.fluid[static_cast<size_t>(i)];
        if (applyInitial(doc, vela, initialValue, f.u, 1, i)) return 1;
        if (applyInitial(doc, vela, initialValue, f.v, 2, i)) return 1;
        if (applyInitial(doc, vela, initialValue, f.T, 3, i)) return 1;
        for (int s = 0; s < doc.uasCount(); ++s)
            if (applyInitial(doc, vela, initialValue, scalarText(f.phi, s), 4 + s, i)) return 1;
    }
    for (int j = 0; j < doc.solidCount(); ++j) {
        const RSOLID& so = doc.solid[static_cast<size_t>(j)];
        const int region = j + 1000;
        // Solids have no velocity texts, so their cells are set to rest here instead of through
        // applyInitial.
        for (int c = 0; c < vela.nCell && c < static_cast<int>(initialValue.size()); ++c)
            if (vela.cell[static_cast<size_t>(c)].region == region) {
                initialValue[static_cast<size_t>(c)].u = 0.0;
                initialValue[static_cast<size_t>(c)].v = 0.0;
            }
        if (applyInitial(doc, vela, initialValue, so.T, 3, region)) return 1;
        for (int s = 0; s < doc.uasCount(); ++s)
            if (applyInitial(doc, vela, initialValue, scalarText(so.phi, s), 4 + s, region))
                return 1;
    }
    return 0;
}

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
    // A dot before the last slash belongs to a folder: "runs.d/case" with ".TVR" becomes
    // "runs.d/case.TVR", while "case.old" becomes "case.TVR".
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
    return name.substr(0, dot) + ext;
}

// The name has to be the same for one document however its path is written, or two runs could hold
// different locks on it. Relative parts and links are therefore resolved, slashes made alike and
// ASCII letters raised.
std::string RunEventName(const RDocument& doc) {
    const std::string path = doc.docFolder + doc.docFileName;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    // Each step has a fallback: the path as given if it cannot be made absolute, and a purely
    // textual clean-up if the links cannot be resolved.
    if (ec) full = path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(full, ec);
    std::string name = (ec ? full.lexically_normal() : canonical).string();
    for (char& c : name)
        if (c == '\\') c = '/';
    return upper(name);
}

// ------------------------------------------------------------ run event

bool RRunEvent::Create(const std::string& name) {
    // A lock still held from an earlier Create is given up first. On a false result, an empty
    // refusal means that another run holds the lock; a filled one says why it could not be made.
    Close();
    refusal_.clear();
    const platform::NamedLock::Result result = lock_.acquire(name);
    if (result != platform::NamedLock::Result::Acquired) {
        if (result == platform::NamedLock::Result::Failed)
            refusal_ = lock_.error().empty() ? "the lock cannot be made" : lock_.error();
        lock_.release();
        return false;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // Clears a signal left from an earlier run, which would otherwise let the first WaitFor return
    // at once.
    signalled_ = false;
    return true;
}

void RRunEvent::Close() {
    lock_.release();
}

void RRunEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Set under the mutex, so that a waiter between its test and its sleep cannot miss it. The
        // notification follows after the lock is dropped, so the woken thread need not wait for
        // it.
        signalled_ = true;
    }
    signal_.notify_one();
}

void RRunEvent::WaitFor() {
    std::unique_lock<std::mutex> guard(mutex_);
    // The condition covers a signal that came before the wait as well as a wake-up without one.
    // Clearing the flag afterwards makes one signal good for one wait; several signals before a
    // wait count as one.
    signal_.wait(guard, [this] { return signalled_; });
    signalled_ = false;
}

// ------------------------------------------------------------ Execute

namespace {

// "Illegal grid", with the mesh import's reason when it gave one, so that
// the user learns which cell and what is wrong with it.
std::string IllegalGridText(const std::string& reason) {
    static const std::string kPrefix = "Illegal grid data: ";
    if (reason.empty()) return "Illegal grid";
    // A reason that already starts with the prefix loses it, so the message does not say "Illegal
    // grid" twice.
    const std::string why = reason.rfind(kPrefix, 0) == 0 ? reason.substr(kPrefix.size()) : reason;
    return "Illegal grid: " + why + ".";
}

// The working files of a run that does not start are removed again: they
// would only stand beside the results of the last run (or fill a full disk).
// Made once the run event is held, so the files are this run's own.
class WorkingFilesGuard {
public:
    // The names are copied, so the guard does not depend on the solver still being there when it
    // cleans up.
    explicit WorkingFilesGuard(const RVela& vela)
        : names_{vela.logFileName + "$", vela.fieldFileName + "$", vela.restartFileName + "$"} {}
    ~WorkingFilesGuard() {
        if (!armed_) return;
        for (const std::string& name : names_) {
            // The error code versions are used because this also runs while an exception is
            // unwinding, where another one would end the program. A missing file is passed over.
            std::error_code ec;
            if (std::filesystem::is_regular_file(name, ec)) std::filesystem::remove(name, ec);
        }
    }
    // A copy would remove the files at its own end, while the run may still need them.
    WorkingFilesGuard(const WorkingFilesGuard&) = delete;
    WorkingFilesGuard& operator=(const WorkingFilesGuard&) = delete;
    void dismiss() { armed_ = false; }

private:
    std::vector<std::string> names_;
    bool armed_ = true;
};

// The step length must move the time at every moment of the run: a step
// below the rounding of the start or the end time would never get there.
std::string TimeStepFault(double time, double tend, double delt) {
    // The finite test also catches a NaN, which the comparison with 0 alone would let through.
    if (!std::isfinite(delt) || delt <= 0.0)
        return Format("The time step %g is not a positive number.", delt);
    // Rounding is coarsest at the time of largest size, which is one of the two ends, so testing
    // both covers the times between. At 1e9 neighbouring doubles are about 1.2e-7 apart, so a step
    // of 1e-8 is lost.
    if (time + delt == time || tend + delt == tend)
        return Format("The time step %g is too small: from the start time %g to the end time %g "
                      "the time would not advance.",
                      delt, time, tend);
    return {};
}

// The run appends its records to a copy of the old field file; without that
// copy its field file would lack the mesh and the earlier records. The old
// file must be this mesh's and read to its end, or nothing appended could be
// read: a record cut short at its end is dropped from the copy, any other
// fault refuses the restart. The copy holds exactly what was checked. The
// old file itself is never changed here.
bool ContinueFieldFile(const RDocument& doc, RVela& vela, RRunView& view) {
    const std::string& old = vela.fieldFileName;
    const std::string working = old + "$";
    std::string copyError;
    const RFieldFileCheck check = CheckAndCopyFieldFile(vela, old, working, copyError);
    using Status = RFieldFileCheck::Status;
    if (check.status == Status::Missing) {
        platform::ShowMessage("Restart file was not found, or is invalid. The field file '" + old +
                              "' cannot be used: " + check.reason + ".");
        return false;
    }
    if (check.status == Status::Damaged || check.status == Status::Foreign) {
        platform::ShowMessage("The field file '" + old + "' cannot be continued: " + check.reason +
                              ". The restart was not started; the files were left as they are.");
        return false;
    }
    // Tested before the CutShort message, so that the memo does not report a cut-back copy that
    // was not written.
    if (!copyError.empty()) {
        platform::ShowMessage("The field file '" + old + "' could not be copied to '" + working +
                              "': " + copyError +
                              ". The restart was not started; the files were left as they are.");
        return false;
    }
    if (check.status == Status::CutShort) {
        const std::string line =
            check.records > 0
                ? Format("> The field file ended in an incomplete record; it was cut back to its "
                         "last whole record, at time %g (%d record(s) kept).",
                         check.lastTime, check.records)
                : std::string("> The field file ended in an incomplete record; it was cut back "
                              "to its mesh, no record kept.");
        view.AddMemoLine(line);
        if (doc.iprn != 0) vela.eval->SymFileWriteLine(line);
    }
    return true;
}

// Runs on the caller's thread up to the start of the solver thread. Faults found here show their
// own message and return; exceptions go up to ExecuteRun. The event and the working files are held
// by local objects, so an early return needs no clean-up code.
RRunStart prepareAndStart(RRunContext& ctx, RRunRoadTimes* times) {
    RDocument& doc = *ctx.doc;
    RRunView& view = *ctx.view;
    const auto started = std::chrono::steady_clock::now();

    view.ClearMemo();
    ctx.logOverflowText->clear();

    const std::string fault = RunDocumentCheck(doc);
    if (!fault.empty()) {
        platform::ShowMessage(fault);
        return RRunStart::Failed;
    }

    // The run event is taken before any working file is made, so that a run
    // of the same document elsewhere never finds its files overwritten; every
    // failure below releases it again.
    auto event = std::make_unique<RRunEvent>();
    if (!event->Create(RunEventName(doc))) {
        // Only a run that holds the event is "in execution"; a lock that
        // cannot be made says why.
        if (event->Refusal().empty())
            platform::ShowMessage("Already in execution ?");
        else
            platform::ShowMessage("The run lock of '" + doc.docFolder + doc.docFileName +
                                  "' could not be taken: " + event->Refusal() + ".");
        return RRunStart::Refused;
    }

    RRunState& run = *ctx.run;
    // The old solver is let go before the new one is built, so that this state does not hold two
    // at the same time.
    run.solver.reset();
    run.solver = std::make_shared<RVela>(doc.mesh.get(), doc.bcCount(), doc.bc.data(),
                                         doc.uasCount(), doc.uas.data());
    RVela& vela = *run.solver;
    vela.delt = doc.delt;
    vela.deltUser = doc.delt;
    vela.tend = doc.tend;
    vela.omega = doc.omega;
    vela.heat = doc.heat;
    vela.noFlow = doc.noFlow;
    vela.method = doc.method;
    vela.omegaQ = doc.omegaQ;
    vela.eps = doc.eps;
    vela.heatCalcMethod = doc.heatCalcMethod;

    // Folder and name are joined as they are, so docFolder has to be empty or end with a
    // separator.
    vela.restartFileName = doc.docFolder + ChangeFileExt(doc.docFileName, ".TVR");
    vela.fieldFileName = doc.docFolder + ChangeFileExt(doc.docFileName, ".TVO");
    vela.logFileName = doc.docFolder + ChangeFileExt(doc.docFileName, ".LOG");
    // Declared after `event` and therefore destroyed before it: on a failure the files are removed
    // while the run event still keeps other runs away.
    WorkingFilesGuard workingFiles(vela);

    // The mesh has to be in the solver before the summary, which counts its cells and adds up
    // their areas.
    if (vela.GetMeshData() != 0) {
        platform::ShowMessage(IllegalGridText(vela.errorText));
        return RRunStart::Failed;
    }
    vela.resultPending = 0;
    vela.fatalCount = 0;
    vela.warningCount = 0;

    REquationEval& e = *vela.eval;
    if (doc.iprn != 0) {
        // The summary replaces the file, so it comes before the evaluator is given the name. The
        // other way round it would wipe out the equation listing.
        ConditionSummary(doc, vela, vela.logFileName + "$");
        e.symFileName = vela.logFileName + "$";
    }

    const auto compileStart = std::chrono::steady_clock::now();
    e.errorCount = 0;
    e.warningCount = 0;
    e.message.clear();
    // Groups 8 and 9 belong to the scalars and are compiled just when the document has some.
    const int groups = doc.uasCount() != 0 ? 10 : 8;
    for (int g = 0; g < groups; ++g) {
        e.SymFileWriteLine(Format("[Equation group %d : ", g) + kGroupName[g]);
        e.SymFileWriteLine("___ISN@___PNT:__STATEMENT____________");
        e.message.push_back("> Compiling equation " + std::to_string(g));
        e.currentGroup = g;
        e.compile(doc.equationList[static_cast<size_t>(g)]);
        e.message.push_back("> Equation " + std::to_string(g) + " done");
        e.SymFileWriteLine("");
    }
    e.message.push_back(Format("> %d error(s) %d warning(s)", e.errorCount, e.warningCount));
    if (times) times->compileSeconds = secondsSince(compileStart);
    if (e.errorCount > 0) {
        view.AddMemoLine(MessageListText(e.message));
        platform::ShowMessage("Error during compiling property equations.");
        return RRunStart::Failed;
    }
    if (e.warningCount > 0) {
        // The messages go to the memo before the question is asked, so that the user can read them
        // before deciding. An answer other than yes cancels, and the two guards undo what was
        // made.
        view.AddMemoLine(MessageListText(e.message));
        if (platform::MessageBox("Warnings during compilation, start calculation anyway ?", "Tarvo",
                                 platform::btnYesNo) != platform::resYes)
            return RRunStart::Cancelled;
    }

    // Names are looked up in the same evaluator, so this follows the compile. The constants add
    // variables of their own to it.
    const int badCode = ResolveBoundaryTexts(doc, vela, *ctx.bcGlobalVarCount);
    if (badCode >= 0) {
        platform::ShowMessage("Expression in boundary code " + std::to_string(badCode) +
                              " is invalid.");
        return RRunStart::Failed;
    }
    // The compile messages have been dealt with, so the counts and the list start empty for the
    // run itself.
    e.errorCount = 0;
    e.warningCount = 0;
    e.message.clear();

    if (doc.restart == 1) {
        // The order matters: RestartCondition derives its values from what rstin read, and the
        // field file is copied just when the restart state is good.
        if (rstin(vela, 0) != 0) {
            platform::ShowMessage("Restart file was not found, or is invalid.");
            return RRunStart::Failed;
        }
        vela.RestartCondition();
        if (!ContinueFieldFile(doc, vela, view)) return RRunStart::Failed;
    } else {
        figout(vela);
        std::vector<RInitialValue> initialValue = MakeInitialValues(vela.nCell, doc.uasCount());
        if (PrepareInitialValue(doc, vela, initialValue) != 0) {
            platform::ShowMessage("Initial data file is invalid.");
            return RRunStart::Failed;
        }
        if (vela.InitCondition(initialValue.data()) != 0) {
            platform::ShowMessage("Restart file was not found, or is invalid.");
            return RRunStart::Failed;
        }
        initialValue.clear();
        // The first record has to wait until InitCondition has filled the start state.
        filout(vela, true);
    }
    // The cells around each node serve only the field file's head, which a
    // fresh run has just written and a restart run takes over.
    std::vector<RVelaNode>().swap(vela.node);

    vela.CreateTimeGrid(doc.tgridA, doc.timeGridCount(), doc.timeGrid.data());
    // The start time is known only now: 0 for a fresh run, the time in the file for a restart. It
    // is written back to the document too.
    doc.tstart = vela.time;
    if (doc.tstart >= doc.tend) {
        // No message box here, but the memo (and the headless driver) says why.
        view.AddMemoLine(
            doc.restart == 1
                ? Format("> Nothing to run: the restart time %g of '", doc.tstart) +
                      vela.restartFileName + Format("' is not before the end time %g.", doc.tend)
                : Format("> Nothing to run: the start time %g is not before the end time %g.",
                         doc.tstart, doc.tend));
        return RRunStart::NotNeeded;
    }
    // Comes after the test of start against end, so a run that has nothing to do is not refused
    // for its step.
    const std::string stepFault = TimeStepFault(vela.time, vela.tend, vela.deltUser);
    if (!stepFault.empty()) {
        platform::ShowMessage(stepFault);
        return RRunStart::Failed;
    }

    RRunControl control;
    control.lmax = doc.lmax;
    control.eps = doc.eps;
    control.steadyRate = doc.steadyRate;
    control.iprn = doc.iprn;
    control.noFlow = doc.noFlow;
    control.heat = doc.heat;
    control.tstart = doc.tstart;
    control.tend = doc.tend;

    // The event moves to the run state before the redraw thread gets its plain pointer, as the
    // local pointer ends with this function.
    run.event = std::move(event);
    // Owned by ctx.run from here on. If a later line throws, ExecuteRun deletes it as long as
    // run.exec is still null.
    run.draw = new TTarvoVelocityDraw(false, run.event.get(), ctx.view);
    auto exec = std::make_unique<TTarvoExec>(true, ctx, control);
    view.SetProgress(0);
    view.EnterRunState();
    if (times) times->prepareSeconds = secondsSince(started);
    // Set before Start, because the new thread may already be at work, or even at its end, when
    // Start returns. If Start throws it goes back to null, which tells ExecuteRun that the
    // clean-up is its own.
    run.exec = exec.get();
    try {
        exec->Start();
    } catch (...) {
        run.exec = nullptr;
        view.LeaveRunState();
        throw;
    }
    workingFiles.dismiss(); // the solver thread's end handler has them now
    exec.release();         // frees itself after its end handler
    return RRunStart::Started;
}

} // namespace

RRunStart ExecuteRun(RRunContext& ctx, RRunRoadTimes* times) {
    RRunState& run = *ctx.run;
    // Returns without a message and before the memo or the solver of the current run is touched.
    if (run.InProgress()) return RRunStart::Refused;
    // Nothing may leave the command: a write or evaluation error ends it with
    // its text, like the failures above.
    auto abandon = [&run] {
        // A failure between the two threads' starts: the redraw thread goes.
        if (run.draw && !run.exec) {
            delete run.draw;
            run.draw = nullptr;
        }
        // The event is given back just when no solver thread exists. It goes after the redraw
        // thread, which holds a pointer to it.
        if (!run.exec) run.event.reset();
    };
    try {
        return prepareAndStart(ctx, times);
    } catch (const std::exception& e) {
        abandon();
        platform::ShowMessage(e.what());
    } catch (const RTVMathError&) {
        // Evaluation errors have a handler of their own, since they come with no text to show and
        // get a fixed one.
        abandon();
        platform::ShowMessage("Floating point error");
    } catch (...) {
        abandon();
        platform::ShowMessage("Unknown exception");
    }
    return RRunStart::Failed;
}
