/*
 * Builds the text of the run log: a summary of the settings at the start and single lines for
 * steps, warnings and the end. ConditionSummaryLines gathers the summary in memory from the
 * document and the prepared solver, and ConditionSummary adds the date and writes it to a file.
 * The line functions just return strings and leave the writing to their callers. MonitorString is
 * the one that also changes the solver, by replacing zero scales. The solver needs its cells, with
 * regions and areas, before the summary is made.
 */
#include "solver/RunLog.h"

#include "document/Document.h"
#include "document/VersionInfo.h"
#include "equation/EquationEval.h"
#include "platform/TextFile.h"
#include "platform/NumberFormat.h"
#include "solver/InitialValues.h"
#include "solver/Vela.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

using platform::Format;

namespace {

// Size of a region: area in the plane, area times the radius (volume per
// radian) when axisymmetric.
double regionSize(const RVela& vela, int code) {
    // The radius is y for method 1 and x for the remaining axisymmetric case, taken at the cell's
    // own point: an area of 0.02 at y = 0.5 adds 0.01. A region without cells gives 0.
    double sum = 0.0;
    for (const RVelaCell& c : vela.cell) {
        if (c.region != code) continue;
        sum += vela.method == 0 ? c.area : (vela.method == 1 ? c.area * c.y : c.area * c.x);
    }
    return sum;
}

std::string absoluteFolder(const std::string& folder) {
    // With an error code the path lookup reports failure without throwing, and the log then shows
    // the folder as given. An empty folder means the current one.
    std::error_code ec;
    const std::filesystem::path p =
        std::filesystem::absolute(std::filesystem::path(folder.empty() ? "." : folder), ec);
    return ec ? folder : p.string();
}

} // namespace

std::string RunLogDate() {
    // localtime_r fills the local `t` instead of a buffer shared between threads. Years count from
    // 1900 and months from 0, hence the two additions.
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return Format("%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string FlowConditionText(int kind, const std::array<std::string, 10>& expr) {
    // Texts 0, 1 and 5 are the ones ResolveBoundaryTexts resolves for the flow, so a new kind that
    // shows another text needs a change there as well.
    switch (kind) {
    case 1:
        return "no slip";
    case 2:
        return "inlet (u_normal=" + expr[0] + ", u_parallel=" + expr[1] + ")";
    case 3:
        return "outlet (p=" + expr[5] + ")";
    case 4:
        return "free slip";
    default:
        return "-";
    }
}

// The flux into the cell as the solver computes it and the boundary dialog
// shows it, alpha * (T0 - T) + beta: alpha is text 3, the reference T0 or
// phi0 text 2 and beta text 4.
std::string ScalarConditionText(const char* symbol, int kind,
                                const std::array<std::string, 10>& expr) {
    // For kind 2 with texts "20", "10" and "5" in slots 2, 3 and 4 and the symbol T, the result is
    // "flux=10*(20-T)+5".
    switch (kind) {
    case 1:
        return std::string(symbol) + "=" + expr[2];
    case 2:
        return "flux=" + expr[3] + "*(" + expr[2] + "-" + symbol + ")+" + expr[4];
    default:
        return "-";
    }
}

std::vector<std::string> ConditionSummaryLines(const RDocument& doc, const RVela& vela,
                                               const std::string& date) {
    std::vector<std::string> out;
    out.push_back("[Path] " + absoluteFolder(doc.docFolder));
    out.push_back("[File] " + doc.docFileName);
    // The version is packed in one number with two decimal digits for each of the last three
    // parts: 1020304 is shown as 1.2.3.4.
    const int32_t v = VersionInfo(std::string());
    out.push_back("[Tarvo version] " +
                  Format("%d.%d.%d.%d", v / 1000000, (v / 10000) % 100, (v / 100) % 100, v % 100));
    out.push_back("[Execution date] " + date);
    out.emplace_back();
    out.push_back(Format("%d cells, %d grids, %d faces", vela.nCell, vela.nNode, vela.nFace));
    out.emplace_back();
    // In a run the summary is made before the equations are compiled, so these are messages the
    // evaluator held before that. The compile step clears the list afterwards.
    if (vela.eval)
        for (const std::string& m : vela.eval->message)
            out.push_back(m);

    if (doc.uasCount() > 0) {
        out.push_back("[User added scalar]");
        out.push_back("   No. Name              type Convection time_dependency     u0[m/s]      "
                      "  v0[m/s]       Omega");
        for (int s = 0; s < doc.uasCount(); ++s) {
            const RUAS& u = doc.uas[static_cast<std::size_t>(s)];
            out.push_back(Format("%6d %-15s%6d%7d%13d        %15.7E%15.7E%15.7E", s, u.name.c_str(),
                                 u.type, u.convection, u.timeDependency, u.u0, u.v0, u.omega));
        }
        out.emplace_back();
    }

    // The heading has to follow regionSize: method 0 gives a plain area, the other methods a
    // volume per radian.
    const bool plane = vela.method == 0;
    out.push_back("[Fluid Region]");
    out.push_back(plane ? "   No.     Area[m2]       u0[m/s]        v0[m/s]     T0[c. degree]"
                        : "   No.   Vol[m3/rad]      u0[m/s]        v0[m/s]     T0[c. degree]");
    for (int i = 0; i < doc.fluidCount(); ++i) {
        const RFLUID& f = doc.fluid[static_cast<std::size_t>(i)];
        // File references show the path the run reads.
        out.push_back(Format("%6d%15.7E%15s%15s%15s", i, regionSize(vela, i),
                             InitialTextForSummary(doc, f.u).c_str(),
                             InitialTextForSummary(doc, f.v).c_str(),
                             InitialTextForSummary(doc, f.T).c_str()));
    }
    if (doc.solidCount() > 0) {
        out.emplace_back();
        out.push_back("[Solid Region]");
        out.push_back(plane ? "   No.     Area[m2]    T0[c. degree]"
                            : "   No.   Vol[m3/rad]   T0[c. degree]");
        for (int j = 0; j < doc.solidCount(); ++j) {
            // Solids are numbered from 0 in the document but from 1000 in the mesh, so solid 2 is
            // listed and measured as region 1002.
            const RSOLID& s = doc.solid[static_cast<std::size_t>(j)];
            out.push_back(
                Format("%6d%15.7E%15s", j + 1000, regionSize(vela, j + 1000),
                       InitialTextForSummary(doc, s.T).c_str()));
        }
    }

    out.emplace_back();
    out.push_back("[Boundary Condition]");
    out.push_back("Code Fluid :Condition");
    for (int c = 0; c < doc.bcCount(); ++c) {
        const RBoundarySet& b = doc.bc[static_cast<std::size_t>(c)].flow;
        out.push_back(Format("%4d%6d :", c, b.type) + FlowConditionText(b.type, b.expr));
    }
    out.push_back("Code Temp. :Condition");
    for (int c = 0; c < doc.bcCount(); ++c) {
        const RBoundarySet& b = doc.bc[static_cast<std::size_t>(c)].temp;
        out.push_back(Format("%4d%6d :", c, b.type) + ScalarConditionText("T", b.type, b.expr));
    }
    for (int s = 0; s < doc.uasCount(); ++s) {
        out.push_back(Format("Code UAS%2d :Condition", s + 1));
        for (int c = 0; c < doc.bcCount(); ++c) {
            const RBC& b = doc.bc[static_cast<std::size_t>(c)];
            // Stands in when the boundary has no entry for this scalar. It is declared before the
            // reference `set` so that it outlives it.
            RBoundarySet none;
            const RBoundarySet& set =
                (b.phi && static_cast<std::size_t>(s) < b.phi->size()) ? (*b.phi)[s] : none;
            out.push_back(Format("%4d%6d :", c, set.type) +
                          ScalarConditionText("phi", set.type, set.expr));
        }
    }

    out.emplace_back();
    out.push_back("[Control data]");
    out.push_back(Format("Delta t:%15.7E, Final t:%15.7E", doc.delt, doc.tend));
    out.push_back(
        Format("Relaxation factor (velocity,temperature) :%6.4f,%5.4f", doc.omega, doc.omegaQ));
    out.push_back(doc.heat ? "Calculation of temperature field: ON"
                           : "Calculation of temperature field: OFF");
    if (doc.noFlow) out.push_back("Flow field is set from Restart file");
    out.push_back(Format("Iteration limit:%d", doc.lmax));
    out.push_back(Format("Epsilon:%15.7E, Steady rate:%15.7E", doc.eps, doc.steadyRate));
    // The section is left out when neither an interval nor specified times are given, so an empty
    // heading does not appear.
    if (doc.tgridA > 0 || doc.timeGridCount() > 0) {
        out.emplace_back();
        out.push_back("[Time grid]");
        if (doc.tgridA > 0) out.push_back(Format("Time interval:%15.7E", doc.tgridA));
        if (doc.timeGridCount() > 0) {
            // The first time is written without a comma and the loop adds the rest from index 1,
            // which is why the count is tested before timeGrid[0] is read.
            std::string line = Format("Specified time:%g", doc.timeGrid[0]);
            for (std::size_t i = 1; i < doc.timeGrid.size(); ++i)
                line += Format(",%g", doc.timeGrid[i]);
            out.push_back(line);
        }
    }
    out.emplace_back();
    return out;
}

void ConditionSummary(const RDocument& doc, const RVela& vela, const std::string& path) {
    // The lines are complete before the file is opened, so an error while gathering them leaves an
    // existing file at `path` as it was.
    const std::vector<std::string> lines = ConditionSummaryLines(doc, vela, RunLogDate());
    platform::TextWriter w(path, platform::TextEncoding::UTF8(),
                           platform::TextWriter::Mode::Replace);
    if (!w.isOpen()) throw std::runtime_error("Cannot create file " + path + ": " + w.errorText());
    for (const std::string& line : lines)
        w.writeLine(line);
    // Failures of the single writes are not looked at above; the status of close stands for the
    // whole file.
    if (w.close() != platform::WriteStatus::Ok)
        throw std::runtime_error("Cannot write file " + path + ": " + w.errorText());
}

std::string MonitorString(RVela& vela, bool noFlow, bool heat) {
    // The 1 stays in the solver after this call, so a restart file written later by rstout holds
    // it too.
    if (vela.uScale == 0.0) vela.uScale = 1.0;
    if (vela.qScale == 0.0) vela.qScale = 1.0;
    // The iteration counter starts from 0, so a value of 0 is shown as L=1.
    std::string line =
        Format("Time=%14.7E L=%6d Rate=%10.3E |", vela.time, vela.iteration + 1, vela.rate);
    if (!noFlow)
        line += Format(" Uerror=%10.3E Flux:%12.5E %12.5E |", vela.uError / vela.uScale,
                       vela.fluxIn, vela.fluxOut);
    if (heat) {
        // With a zero denominator the balance is shown as 0, which keeps a division by zero out of
        // the log line.
        const double balance =
            vela.heatBalanceDen == 0.0 ? 0.0 : vela.heatBalanceNum / vela.heatBalanceDen;
        line += Format(" Qerror(%d)=%10.3E Heat Balance=%10.3E |", vela.heatCalcType,
                       vela.qError / vela.qScale, balance);
    }
    for (int s = 0; s < vela.nUAS; ++s) {
        const std::size_t k = static_cast<std::size_t>(s);
        // The vectors are tested for length before use, so a short one falls back to scale 1,
        // error 0 or flags 0. An error of 0.002 with scale 4 is shown as 5.000E-04.
        const double scale =
            (k < vela.phiScale.size() && vela.phiScale[k] != 0.0) ? vela.phiScale[k] : 1.0;
        const double error = k < vela.phiError.size() ? vela.phiError[k] : 0.0;
        const int flags = k < vela.uas.size() ? vela.uas[k].calcFlags : 0;
        line += Format(" P%derror(%d)=%10.3E |", s + 1, flags, error / scale);
    }
    return line;
}

std::string IterationLimitLine(const std::string& monitor) {
    return "[Iteration limit]" + monitor;
}

std::string FatalErrorLine(int code) {
    return "> FATAL ERROR :" + std::to_string(code);
}

std::string FatalReasonLine(const std::string& reason) {
    return "> " + (reason.empty() ? std::string("The reason is not known.") : reason);
}

std::string PrintLinesDroppedLine(int dropped) {
    // The doubled percent sign prints a single one; the limit in the text comes from the constant,
    // so both change together.
    return Format("> %%PRINT: %d line(s) of this step dropped (at most %d a step)", dropped,
                  kMaxPrintLinesPerStep);
}

bool IsPrintLine(const std::string& message) {
    // rfind with position 0 tests the start of the message alone, so the same word later in a line
    // does not match.
    return message.rfind(">DEBUG_INFO", 0) == 0;
}

std::string TotalWarningLine(int warningCount) {
    return "> Total warning : " + std::to_string(warningCount);
}

std::string FloatingPointWarningLine(int count) {
    return "> Floating point calculation warning : " + std::to_string(count);
}

std::string ElapsedTimeLine(double elapsedSeconds, double cpuSeconds) {
    return Format("> Elapsed (CPU) time : %.3f (%.3f) seconds", elapsedSeconds, cpuSeconds);
}

std::string MessageListText(const std::vector<std::string>& messages) {
    // An empty list gives an empty text, without a line end.
    std::string text;
    for (const std::string& m : messages)
        text += m + "\r\n";
    return text;
}
