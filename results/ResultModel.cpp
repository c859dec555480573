/*
 * Forms result paths and names, opens a field file by folder and name, and compares its mesh with
 * the document's.
 */
#include "results/ResultModel.h"

std::string ResultPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ResultFileName(const RDocument& doc, const std::string& extension) {
    std::string name = doc.docFileName;
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    // Only a dot after the last slash starts an extension: "a.b/case" becomes "a.b/case.TVO", and
    // "case.x" becomes "case.TVO".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name + extension;
}

int RResultModel::ReadFigData(const std::string& folder, const std::string& name) {
    // The old results go first, so a file that cannot be opened leaves none behind.
    DeleteFileResult();
    auto file = std::make_unique<results::RFileLines>(ResultPath(folder, name));
    if (!file->isOpen()) return figCannotOpen;
    return ReadFigData(std::move(file));
}

bool RResultModel::MeshEqualToOutFile(RDocument& doc) const {
    if (!HasMesh() || !doc.mesh) return false;
    const RTriangleMesh& mesh = *doc.mesh;
    if (mesh.gridPoints.size() < 3) return false;
    if (static_cast<int64_t>(mesh.gridPoints.size()) - 3 != resultGridCount) return false;
    if (static_cast<int64_t>(mesh.cells.size()) != resultCellCount) return false;
    for (size_t i = 0; i < mesh.cells.size(); ++i) {
        const RCellTriangle& d = mesh.cells[i];
        const RCellResult& r = resultCells[i];
        for (int k = 0; k < 3; ++k) {
            // The document's mesh has three grid points ahead of the file's, so file node 0 is
            // document vertex 3.
            if (d.vertex[k] != r.node[k] + 3) return false;
            // Every negative neighbour in the document counts as -1.
            if ((d.neighbor[k] < 0 ? -1 : d.neighbor[k]) != r.neighbor[k]) return false;
        }
    }
    doc.labeledSegmentCount = doc.delaunay ? static_cast<int32_t>(doc.integTable1().size()) : 0;
    return true;
}
