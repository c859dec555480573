#pragma once
// Labelled segments: per label of the drawing, the chain of field-file faces
// along the segments that carry it, ordered from one end to the other with
// the direction in which each face is passed; and the document's plot
// definitions kept one per label, after the "Field Plot" definition, with
// those of labels the drawing no longer has kept after them.
#include "document/Document.h"
#include "results/ResultModel.h"

#include <cstdint>
#include <vector>

// Builds `doc.labeledSegments` (one per entry of the segment-label table, in
// its order; `labeledSegmentCount` becomes the table's length) from the
// model's faces and rebuilds the plot definitions. A label whose runs do not
// join into one chain, or whose chain passes two points no face joins, gets
// no faces. The plot definitions become "Field Plot", one per label in label
// order, then the stored definitions no label takes, in their stored order
// (those without lines are dropped). The modified flag is not touched.
void SetLabeledSegment(RDocument& doc, const RResultModel& model);

// The chain of table entry `label` as field-file grid-point numbers in
// `points` (its length in `count`); returns the number of runs that could not
// be joined to it (0 = success).
int SegSort(const RDocument& doc, int label, int& count, std::vector<int32_t>& points);

// Releases the labelled segments; afterwards there are none.
void DeleteLabeledSegment(RDocument& doc);

// Label comparison of the mesh generator and the plot definitions: ASCII
// letters without regard to case.
bool SameLabel(const std::string& a, const std::string& b);
