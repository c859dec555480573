#pragma once
// What opening the "Result" menu does: which result commands are offered,
// and the read of the field file's header, mesh and first record into the
// result model, with the labelled segments when the document's mesh is the
// file's.
#include "document/Document.h"
#include "results/ResultModel.h"

#include <functional>
#include <string>

// Enabled states of the Result menu's items.
struct RResultMenuState {
    bool ShowLog1 = false;              // "Show Log"
    bool ConfigureGraphicPlot1 = false; // "Configure Graphic Plot ..."
    bool ShowContour1 = false;          // "Show Graphic Plot"
    bool OutputTextFile1 = false;       // "Output Text File ..."
    bool Kurvo1 = false;                // "Kurvo ..."
    // The field file about whose other mesh the user was told last; cleared
    // when a file matches the document's mesh again.
    std::string otherMeshToldFor;
    // Whether a result file belongs to the document (an untitled document
    // shares its file names with earlier untitled ones); unset: every file.
    std::function<bool(const std::string& path)> ownFile;
};

// Runs every time the menu opens. `kurvoInstalled` tells whether the
// plotting program is registered (none: not registered). Messages go through
// the prompt service. A field file that cannot be read disables "Show
// Graphic Plot" only; a mesh read before a bad first record stays, with its
// labelled segments.
void Browse1Click(RDocument& doc, RResultModel& model, RResultMenuState& menu,
                  const std::function<bool()>& kurvoInstalled);

// Why the field file at `path` cannot be read, with the system's reason;
// empty when it can be opened or does not exist.
std::string FieldFileUnreadable(const std::string& path);

// Reads the field file's header and mesh into `model` after releasing the
// labelled segments; on failure says why and returns false.
bool ReadResultMesh(RDocument& doc, RResultModel& model);

// The run log and field file of the document.
std::string LogFilePath(const RDocument& doc);
std::string FieldFilePath(const RDocument& doc);
