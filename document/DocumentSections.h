#pragma once
// The sections of the project document beyond the header and single-value
// lines: user-added scalars, boundary and region conditions; geometry, mesh
// and integral tables; plot settings and styles. Each Read* returns false
// when the keyword is not one of its own, and throws DocumentReadError on a
// bad line.
#include "document/DocumentFrame.h"
#include "document/PlotDefinition.h"

namespace tarvo {

void WriteScalarSections(DocumentTextWriter& out, const RDocument& doc);
void WriteBoundarySection(DocumentTextWriter& out, const RDocument& doc);
void WriteRegionSections(DocumentTextWriter& out, const RDocument& doc);
bool ReadConditionSection(const std::string& keyword, DocumentLineReader& in, RDocument& doc);

// Gives every per-scalar array exactly uasCount entries (new entries "0"),
// whatever order the sections came in.
void FitScalarArrays(RDocument& doc);

void WriteGeometrySections(DocumentTextWriter& out, const RDocument& doc);
bool ReadGeometrySection(const std::string& keyword, const std::vector<std::string>& items,
                         DocumentLineReader& in, RDocument& doc);

// Throws when a stored index points outside its array.
void ValidateGeometry(const RDocument& doc);
// Gives each segment whose radius is at or below half its chord the handle of
// the half circle it is drawn and meshed as, where the document holds another
// point (older documents hold the chord's midpoint). After ValidateGeometry.
void SettleHalfCircleHandles(RDocument& doc);
// True when the document stores the mesh sections of this domain model.
bool MeshIsStored(const RTriangleMesh& m);
// Why the reader would refuse the drawing or mesh as the writer would store
// them (counts past the bounds, indices outside their arrays, division
// counts out of range); empty when it would not.
std::string GeometrySaveProblem(const RDocument& doc);
// Why the drawing `back`, as Open reads back what Save writes of `drawn`,
// would not mesh as `drawn` does: the written digits put two of its points
// on one position or a point on a segment it does not end at, or take it
// past what the generator meshes at its size (DrawingScaleProblem) where
// `drawn` is within, or move a point by more
// than 1 % of the shortest segment at it, or an arc's midpoint off its ends
// by more than 1 % of its length. Names the point or the arc; empty when the
// drawings are one. Both hold the same records.
// `back` is only borrowed: its tolerance is set for the tests and put back.
std::string DrawingReadBackProblem(const RTriangleMesh& drawn, RTriangleMesh& back);
// The same for the plot styles (level counts).
std::string PlotSaveProblem(const RDocument& doc);

void WritePlotSections(DocumentTextWriter& out, const RDocument& doc);
bool ReadPlotSection(const std::string& keyword, DocumentLineReader& in, RDocument& doc);

} // namespace tarvo
