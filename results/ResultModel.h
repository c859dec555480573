#pragma once
// The result model: the mesh of the field file ".TVO" and the values of one
// time record, with the gradients derived from them, and the reader that
// fills it. The result pages, the text and Tecplot output and the
// plotting-program file read results only through this model.
//
// The reading itself is the solver's field-file reader (solver/FieldFileReader.h),
// the same that checks a field file before a restarted run continues it.
#include "document/Document.h"
#include "results/FieldLines.h"
#include "solver/FieldFileReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RResultModel : public RFieldFileReader {
public:
    using RFieldFileReader::ReadFigData;
    // Reads the header and mesh of `folder` + `name` (a separator is put
    // between them when the folder lacks one): 0 success with the reader
    // open, 1 cannot open, 2 invalid (the arrays are released and the reader
    // closed).
    int ReadFigData(const std::string& folder, const std::string& name);
    // True when the document's mesh is the field file's mesh; then sets the
    // document's labeledSegmentCount to the length of the segment-label table.
    bool MeshEqualToOutFile(RDocument& doc) const;
};

// Splits "<folder><name>" from the two parts the menu handler passes.
std::string ResultPath(const std::string& folder, const std::string& name);
// The document's file with the extension replaced (".TVO", ".LOG").
std::string ResultFileName(const RDocument& doc, const std::string& extension);
