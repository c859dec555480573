// The File menu's document commands: New, Open, Save As's sibling commands,
// a dropped document and the save question that guards them; the results
// that an untitled document owns and takes along when it is saved, and the
// question before Save overwrites another program's version of the file.
#include "document/DocumentIO.h"
#include "app/ui/TarvoMain.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string toStd(const QString& s) {
    return s.toUtf8().toStdString();
}
QString toQ(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Folder part (with its trailing separator) and file part of a path.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const QFileInfo info(toQ(path));
    QString dir = info.absolutePath();
    if (!dir.endsWith('/')) dir += '/';
    folder = toStd(dir);
    name = toStd(info.fileName());
}

// The extension of a path with its dot, upper-cased; empty without one.
std::string upperExtension(const std::string& path) {
    const std::string name = toStd(QFileInfo(toQ(path)).fileName());
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    return tarvo::UpperAscii(name.substr(dot));
}

constexpr int kMaxDroppedPathLength = 1024;

// The files a run leaves beside its document: field, restart and log file.
constexpr const char* kResultExtensions[] = {".TVO", ".TVR", ".LOG"};

// `name` with its extension (if any) replaced by `extension`.
std::string withExtension(const std::string& name, const std::string& extension) {
    const size_t dot = name.find_last_of('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

// Moves a result file to its new name; the rename replaces the target in one
// step. Across file systems the copy goes through a working file beside the
// target. Empty on success, else the system's reason.
std::string moveResultFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    if (errno != EXDEV) return std::strerror(errno);
    std::ifstream in(from, std::ios::binary);
    if (!in) return std::strerror(errno);
    const platform::WriteStatus status = platform::ReplaceFile(to, [&in](platform::AtomicFile& f) {
        std::vector<char> buffer(1 << 16);
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            if (in.gcount() > 0 && !f.write(buffer.data(), size_t(in.gcount()))) return false;
        }
        return in.eof();
    });
    if (status != platform::WriteStatus::Ok) return "the copy could not be written";
    std::error_code ec;
    std::filesystem::remove(from, ec);
    return {};
}

} // namespace

void TTarvoMain::buildFileControls() {
    New1 = new QAction("&New", this);
    New1->setShortcut(QKeySequence("Ctrl+N"));
    connect(New1, &QAction::triggered, this, [this] { New1Click(); });
    Open1 = new QAction("&Open ...", this);
    Open1->setShortcut(QKeySequence("Ctrl+O"));
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    File1->insertAction(Save1, New1);
    File1->insertAction(Save1, Open1);
    SaveAs1 = new QAction("Save &As ...", this);
    connect(SaveAs1, &QAction::triggered, this, [this] { SaveAs1Click(); });
    const auto actions = File1->actions();
    const qsizetype at = actions.indexOf(Save1);
    if (at >= 0 && at + 1 < actions.size())
        File1->insertAction(actions[at + 1], SaveAs1);
    else
        File1->addAction(SaveAs1);
    connect(File1, &QMenu::aboutToShow, this, [this] { File1Click(); });
}

void TTarvoMain::File1Click() {
    Save1->setEnabled(doc.modified);
}

bool TTarvoMain::AskSaveCurrent() {
    if (!doc.modified) return true;
    const int answer =
        platform::MessageBox("Save current document?", "Tarvo", platform::btnYesNoCancel,
                             platform::PromptIcon::Question);
    if (answer == platform::resCancel) return false;
    if (answer == platform::resYes) {
        Save1Click();
        return saveSucceeded;
    }
    return true;
}

bool TTarvoMain::ExecuteOpenDialog(std::string& path) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("TVL");
    dialog.setNameFilter("Tarvo document file (*.TVL)");
    if (doc.hasFileName) dialog.setDirectory(toQ(doc.docFolder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = toStd(dialog.selectedFiles().front());
    return true;
}

void TTarvoMain::restoreEditingButtons() {
    if (!ToolButton1->isChecked()) return;
    ToolButton1->setChecked(false);
    for (QToolButton* b : {ToolButton3, ToolButton4, ToolButton5, ToolButton7, ToolButton8})
        b->setVisible(true);
    for (QAction* separator : {ToolButton2, ToolButton6})
        separator->setVisible(true);
}

void TTarvoMain::emptyUndoRing() {
    doc.mesh->undoOldest = 0;
    doc.mesh->undoCurrent = 0;
    doc.mesh->undoCount = 0;
}

bool TTarvoMain::overwriteChangedFile() {
    const bool separated = !doc.docFolder.empty() && doc.docFolder.back() == '/';
    const std::string path = separated ? doc.docFolder + doc.docFileName
                                       : tarvo::DocumentPath(doc.docFolder, doc.docFileName);
    if (!documentLock.ChangedOnDisk(path)) return true;
    return platform::MessageBox("'" + path +
                                    "' has been changed by another program since it was opened "
                                    "or saved here.\nSave over that version?",
                                "Tarvo", platform::btnYesNo,
                                platform::PromptIcon::Warning) == platform::resYes;
}

void TTarvoMain::beginUntitled() {
    foreignResults_.clear();
    for (const char* extension : kResultExtensions) {
        const platform::FileVersion v =
            platform::FileVersionOf(doc.docFolder + withExtension(doc.docFileName, extension));
        if (v.known) foreignResults_.push_back(v);
    }
}

bool TTarvoMain::OwnResultFile(const std::string& path) const {
    if (doc.hasFileName) return true;
    // A run of this document puts new files in place, so a file that is
    // still the version seen when the document began is an earlier one's.
    const platform::FileVersion v = platform::FileVersionOf(path);
    if (!v.known) return true;
    return std::find(foreignResults_.begin(), foreignResults_.end(), v) == foreignResults_.end();
}

void TTarvoMain::takeUntitledResults(const std::string& folder, const std::string& name) {
    struct Move {
        std::string from, to;
    };
    std::vector<Move> moves;
    std::string existing;
    for (const char* extension : kResultExtensions) {
        const std::string from = doc.docFolder + withExtension(doc.docFileName, extension);
        const std::string to = folder + withExtension(name, extension);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(from, ec) || !OwnResultFile(from)) continue;
        if (std::filesystem::equivalent(from, to, ec)) continue; // named so already
        if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) existing += "\n" + to;
        moves.push_back({from, to});
    }
    if (moves.empty()) return;
    if (!existing.empty() &&
        platform::MessageBox("The results of this document go with it under its new name, "
                             "and these files exist already:" +
                                 existing + "\nReplace them?",
                             "Tarvo", platform::btnYesNo,
                             platform::PromptIcon::Question) != platform::resYes)
        return;
    std::string failures;
    for (const Move& m : moves) {
        const std::string why = moveResultFile(m.from, m.to);
        if (!why.empty()) failures += "\n" + m.from + " to " + m.to + ": " + why;
    }
    if (!failures.empty())
        platform::ShowMessage("The results could not all be moved with the document:" + failures);
}

void TTarvoMain::New1Click() {
    if (!AskSaveCurrent()) return;
    documentLock.ReleaseDocumentFile();
    doc.NewDomainModel();
    doc.gReset();
    doc.hasFileName = false;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) {
        QString folder = documents;
        if (!folder.endsWith('/')) folder += '/';
        doc.docFolder = toStd(folder) + "Tarvo/";
    }
    doc.docFileName.assign(1, '$'); // untitled
    SetCaption("Untitled");
    beginUntitled();
    emptyUndoRing();
    doc.modified = false;
    StatusBar1.SetText(0, "");
    dragging = false;
    restoreEditingButtons();
    doc.mesh->setTolerance(updateScaleData(coord.get()));
    if (editorHooks) editorHooks->DocumentReset();
    PaintBox1->update();
}

void TTarvoMain::Open1Click() {
    if (!AskSaveCurrent()) return;
    std::string path;
    if (!ExecuteOpenDialog(path)) return;
    OpenSub(path);
}

bool TTarvoMain::openLocked(const std::string& path) {
    RMutexHandle handle = documentLock.Inquire(path);
    if (!handle) {
        platform::ShowMessage(documentLock.RefusalText(path));
        return false;
    }
    doc.NewDomainModel();
    std::string folder, name;
    splitPath(path, folder, name);
    if (loadfile(folder, name) != tarvo::loadOK) {
        platform::ShowMessage(tarvo::WithLoadReason("can't read"));
        handle.reset(); // the lock taken for this path goes now
        doc.modified = false;
        New1Click();
        return false;
    }
    documentLock.ReleaseDocumentFile();
    documentLock.CatchDocumentFile(std::move(handle));
    doc.docFolder = folder;
    doc.docFileName = name;
    SetCaption(doc.docFileName);
    doc.hasFileName = true;
    emptyUndoRing();
    doc.modified = false;
    StatusBar1.SetText(0, "");
    dragging = false;
    return true;
}

void TTarvoMain::OpenSub(const std::string& path) {
    if (!openLocked(path)) return;
    restoreEditingButtons();
    doc.mesh->setTolerance(updateScaleData(coord.get()));
    PaintBox1->update();
}

void TTarvoMain::Exit1Click() {
    close();
}

void TTarvoMain::WMDropFiles(const QStringList& paths) {
    if (RunShown() || paths.isEmpty()) return;
    const std::string path = toStd(paths.front().left(kMaxDroppedPathLength));
    if (!AskSaveCurrent()) return;
    if (upperExtension(path) != ".TVL") {
        platform::ShowMessage("This is not a Tarvo document file.");
        return;
    }
    if (!openLocked(path)) return;
    // A drop leaves the mesh view as Open does.
    restoreEditingButtons();
    doc.mesh->setTolerance(updateScaleData(coord.get()));
    PaintBox1->update();
}
