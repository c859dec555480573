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

void WritePlotSections(DocumentTextWriter& out, const RDocument& doc);
bool ReadPlotSection(const std::string& keyword, DocumentLineReader& in, RDocument& doc);

} // namespace tarvo
