#include "results/ResultMenu.h"

#include "platform/Prompt.h"
#include "results/LabeledSegments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

} // namespace

std::string FieldFileUnreadable(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return "Result file cannot be read: " + path + " (" + ec.message() + ")";
    if (!std::filesystem::exists(status)) return {};
    // Only a regular file is opened: a pipe in its place would block the read.
    if (std::filesystem::is_directory(status))
        return "Result file cannot be read: " + path + " (" + std::strerror(EISDIR) + ")";
    if (!std::filesystem::is_regular_file(status))
        return "Result file cannot be read: " + path + " (not a regular file)";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        const int err = errno;
        return "Result file cannot be read: " + path + " (" + std::strerror(err) + ")";
    }
    std::fclose(f);
    return {};
}

bool ReadResultMesh(RDocument& doc, RResultModel& model) {
    DeleteLabeledSegment(doc);
    doc.labeledSegmentCount = 0;
    const std::string path = FieldFilePath(doc);
    const std::string why = FieldFileUnreadable(path);
    if (!why.empty()) {
        model.DeleteFileResult();
        platform::ShowMessage(why);
        return false;
    }
    if (model.ReadFigData(doc.docFolder, ResultFileName(doc, ".TVO")) != figOK) {
        platform::ShowMessage("Result file is invalid.");
        return false;
    }
    return true;
}

std::string LogFilePath(const RDocument& doc) {
    return ResultPath(doc.docFolder, ResultFileName(doc, ".LOG"));
}

std::string FieldFilePath(const RDocument& doc) {
    return ResultPath(doc.docFolder, ResultFileName(doc, ".TVO"));
}

void Browse1Click(RDocument& doc, RResultModel& model, RResultMenuState& menu,
                  const std::function<bool()>& kurvoInstalled) {
    const auto own = [&menu](const std::string& path) {
        return !menu.ownFile || menu.ownFile(path);
    };
    const std::string log = LogFilePath(doc);
    menu.ShowLog1 = isFile(log) && readable(log) && own(log);

    // Anything in the field file's place counts: what cannot be read is
    // said below, and the commands that do not need the file stay usable.
    const std::string field = FieldFilePath(doc);
    std::error_code ec;
    const bool present =
        (std::filesystem::exists(field, ec) ||
         (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)) &&
        own(field);
    menu.ShowContour1 = present;
    menu.ConfigureGraphicPlot1 = present;
    menu.OutputTextFile1 = present;
    menu.Kurvo1 = present && kurvoInstalled && kurvoInstalled();
    if (!present) menu.otherMeshToldFor.clear();

    if (!doc.mesh || doc.mesh->state < 2 || !present) return;
    if (!ReadResultMesh(doc, model)) {
        menu.ShowContour1 = false;
        return;
    }
    if (model.MeshEqualToOutFile(doc)) {
        SetLabeledSegment(doc, model);
        menu.otherMeshToldFor.clear();
    } else if (menu.otherMeshToldFor != field) {
        // Said once per field file, not at every opening of the menu.
        menu.otherMeshToldFor = field;
        platform::ShowMessage("The results belong to another mesh: graphs and output along "
                              "labelled segments are not made.");
    }
    const int code = model.ReadOutData();
    model.CloseReader();
    if (code != outOK) {
        // Nothing to plot without a first record; the mesh and the labelled
        // segments stay for the plot settings and the output dialog.
        platform::ShowMessage("Result file is invalid.");
        menu.ShowContour1 = false;
    }
}
