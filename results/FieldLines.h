#pragma once
// The field file's lines and items under the result viewer's names: the
// reading code is the solver's, so that the restart check and every result
// reader read the file the same way.
#include "solver/FieldFileLines.h"

namespace results {
using fieldfile::ParseDouble;
using fieldfile::ParseInt;
using fieldfile::RFileLines;
using fieldfile::RItems;
using fieldfile::RLineSource;
using fieldfile::RMemoryLines;
using fieldfile::RNumberLine;
using fieldfile::WriterValues;
} // namespace results
