#pragma once
// The segment graphs: the values of the faces along a labelled segment, and
// one graph page per definition line of each labelled segment with one curve
// per plotted record.
#include "document/Document.h"
#include "results/PageCommon.h"
#include "results/ResultHosts.h"
#include "results/ResultModel.h"

#include <functional>
#include <vector>

// The face values of every face of a labelled segment's chain, in order.
std::vector<RFaceValues> SegmentFaceValues(const RResultModel& m, const RLabeledSegment& seg);

// The segment graphs: one graph page per valid definition line of every
// labelled segment with faces, one curve per plotted record. `reopen` reads
// the field file's header and mesh again (0 on success). 0 done, 1 an
// expression failed, 2 a page could not be started (message set).
RPageRunResult RunSegmentPages(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                               const std::function<int()>& reopen, double lineWidth);
