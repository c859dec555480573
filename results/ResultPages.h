#pragma once
// The plot pages of a field file without the window, as "Show Graphic Plot"
// records them: the field pages, then the segment graphs. Pages are started
// through a page starter (the plot window, or a page book in tests and
// benchmarks). The two halves are declared in FieldPages.h and
// SegmentPages.h.
#include "document/Document.h"
#include "results/FieldPages.h"
#include "results/PageCommon.h"
#include "results/ResultModel.h"
#include "results/SegmentPages.h"

// The whole page run of "Show Graphic Plot" after the plot window exists:
// reads the document's field file, records the field pages and then the
// segment graphs through `start`, and releases the result arrays and the
// labelled segments whatever the outcome, so the next opening of the
// "Result" menu reads the file anew. Status 3 with "Result file is invalid."
// when the file cannot be read. `notes` of the result says what the run
// passed over (unusable definition lines, definitions no labelled segment
// takes, records out of time order). The window and the headless driver both
// record their pages through this.
RPageRunResult RecordResultPages(RResultModel& m, RDocument& doc, const RPageStarter& start,
                                 double lineWidth);
