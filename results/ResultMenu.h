#pragma once
// What opening the "Result" menu does: which result commands are offered,
// and the read of the field file's header, mesh and first record into the
// result model, with the labelled segments when the document's mesh is the
// file's.
#include "app/Document.h"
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
};

// Runs every time the menu opens. `kurvoInstalled` tells whether the
// plotting program is registered (none: not registered). Messages go through
// the prompt service. A field file that cannot be read leaves no result
// arrays and disables every command that needs them.
void Browse1Click(RDocument& doc, RResultModel& model, RResultMenuState& menu,
                  const std::function<bool()>& kurvoInstalled);

// The run log and field file of the document.
std::string LogFilePath(const RDocument& doc);
std::string FieldFilePath(const RDocument& doc);
