#include "results/ResultMenu.h"

#include "platform/prompt.h"
#include "results/LabeledSegments.h"

#include <cstdio>
#include <filesystem>

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool readable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void disableResultCommands(RResultMenuState& menu) {
    menu.ShowContour1 = false;
    menu.ConfigureGraphicPlot1 = false;
    menu.OutputTextFile1 = false;
    menu.Kurvo1 = false;
}

} // namespace

std::string LogFilePath(const RDocument& doc) {
    return ResultPath(doc.docFolder, ResultFileName(doc, ".LOG"));
}

std::string FieldFilePath(const RDocument& doc) {
    return ResultPath(doc.docFolder, ResultFileName(doc, ".TVO"));
}

void Browse1Click(RDocument& doc, RResultModel& model, RResultMenuState& menu,
                  const std::function<bool()>& kurvoInstalled) {
    const std::string log = LogFilePath(doc);
    menu.ShowLog1 = isFile(log) && readable(log);

    menu.ShowContour1 = isFile(FieldFilePath(doc));
    menu.ConfigureGraphicPlot1 = menu.ShowContour1;
    menu.OutputTextFile1 = menu.ShowContour1;
    menu.Kurvo1 = menu.ShowContour1 && kurvoInstalled && kurvoInstalled();

    if (!doc.mesh || doc.mesh->state < 2 || !menu.ShowContour1) return;
    DeleteLabeledSegment(doc);
    if (model.ReadFigData(doc.docFolder, ResultFileName(doc, ".TVO")) != figOK) {
        platform::ShowMessage("Result file is invalid.");
        disableResultCommands(menu);
        return;
    }
    doc.labeledSegmentCount = 0;
    if (model.MeshEqualToOutFile(doc)) SetLabeledSegment(doc, model);
    const int code = model.ReadOutData();
    model.CloseReader();
    if (code != outOK) {
        // Without a first record there is nothing to show or write: the
        // mesh and the chains built on it go, with the commands that use them.
        platform::ShowMessage("Result file is invalid.");
        model.DeleteFileResult();
        DeleteLabeledSegment(doc);
        disableResultCommands(menu);
    }
}
