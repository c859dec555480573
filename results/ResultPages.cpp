/*
 * Makes one complete plot run: the field pages first, then the segment graphs if those ended with
 * status 0. The model's arrays and the labelled segments are released at the end on success and
 * failure alike.
 */
#include "results/ResultPages.h"

#include "results/LabeledSegments.h"

RPageRunResult RecordResultPages(RResultModel& m, RDocument& doc, const RPageStarter& start,
                                 double lineWidth) {
    const std::string field = ResultFileName(doc, ".TVO");
    RPageRunResult result;
    // Said once per run, before the labelled segments go with the run.
    const std::vector<std::string> settingNotes = PlotSettingNotes(doc);
    // Captures locals by reference, so it must not be kept beyond this call.
    const auto reopen = [&m, &doc, &field] { return m.ReadFigData(doc.docFolder, field); };
    if (m.ReadFigData(doc.docFolder, field) == figOK) {
        result = RunFieldPages(m, doc, start, reopen);
        if (result.status == 0) {
            RPageRunResult graphs = RunSegmentPages(m, doc, start, reopen, lineWidth);
            // The graphs' result replaces the field pages' result, so what the latter found is
            // carried over. Notes end up in the order settings, field pages, graphs.
            graphs.damaged = result.damaged;
            graphs.note = result.note;
            graphs.plottedRecords = result.plottedRecords;
            graphs.notes.insert(graphs.notes.begin(), result.notes.begin(), result.notes.end());
            result = graphs;
        }
    } else {
        result.status = 3;
        result.message = "Result file is invalid.";
    }
    result.notes.insert(result.notes.begin(), settingNotes.begin(), settingNotes.end());
    // The run's arrays go with it; the menu reads the file anew.
    m.DeleteFileResult();
    DeleteLabeledSegment(doc);
    doc.labeledSegmentCount = 0;
    return result;
}
