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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// The system's reason for a failed file operation, worded as the run's
// copies word a full disk.
std::string systemReason(int err) {
    const std::string text = std::strerror(err);
    if (err == ENOSPC || err == EDQUOT) return "the disk is full (" + text + ")";
    return text;
}

std::string inQuotes(const std::string& path) {
    return "'" + path + "'";
}

// One result file on its way to its new name. It is first made complete
// under a working name beside the target (a second link on the same file
// system, a synced copy across file systems), so that no target is replaced
// and no old name given up until every file of the set has arrived.
struct ResultMove {
    std::string from, to;
    std::uintmax_t size = 0;
    std::string linked;                         // the working link
    std::unique_ptr<platform::AtomicFile> copy; // the working copy
    bool renameAtEnd = false;                   // no second link possible on this file system
    bool placed = false;                        // under the new name now
    std::string kept;        // the file it replaces, under a working name until the set is in
    bool keptByLink = false; // `kept` is a second link: the file is still in its place too
};

std::string copyResultFile(ResultMove& m) {
    const int in = ::open(m.from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return inQuotes(m.from) + " could not be read: " + systemReason(errno);
    auto out = std::make_unique<platform::AtomicFile>(m.to);
    std::string why;
    if (out->open()) {
        std::vector<char> block(1 << 16);
        for (;;) {
            const ssize_t n = ::read(in, block.data(), block.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = inQuotes(m.from) + " could not be read: " + systemReason(errno);
                break;
            }
            if (n == 0 || !out->write(block.data(), size_t(n))) break;
        }
        if (why.empty()) out->sync();
    }
    ::close(in);
    if (why.empty() && out->status() != platform::WriteStatus::Ok) {
        const int err = out->errorNumber();
        why = inQuotes(m.from) + " could not be copied to " + inQuotes(m.to) + ": " +
              (err ? systemReason(err) : out->errorText());
    }
    if (why.empty()) m.copy = std::move(out);
    return why;
}

// Makes the file complete beside its target; empty, or why not.
std::string stageResultFile(ResultMove& m) {
    const size_t slash = m.to.rfind('/');
    const std::string folder = m.to.substr(0, slash + 1);
    const std::string base = m.to.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string working = folder + "." + base + "." + std::to_string(getpid()) + "." +
                                    std::to_string(attempt) + ".move";
        if (::link(m.from.c_str(), working.c_str()) == 0) {
            m.linked = working;
            return {};
        }
        const int err = errno;
        if (err == EEXIST) continue;
        if (err == EXDEV) return copyResultFile(m);
        // A file system without second links: a rename moves it without a
        // copy when the others have arrived.
        if (err == EPERM || err == EOPNOTSUPP || err == EMLINK) {
            m.renameAtEnd = true;
            return {};
        }
        return inQuotes(m.from) + " could not be moved to " + inQuotes(m.to) + ": " +
               systemReason(err);
    }
    return inQuotes(m.from) + " could not be moved to " + inQuotes(m.to) + ": " +
           systemReason(EEXIST);
}

// The file that placing `m` replaces: where the copy's rename goes (through
// a symbolic link to the file it names), else the name itself.
std::string replacedBy(const ResultMove& m) {
    return m.copy ? m.copy->target() : m.to;
}

// A free working name beside `path` for a file kept while the set moves.
std::string keptName(const std::string& path, int attempt) {
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + "." +
           std::to_string(getpid()) + "." + std::to_string(attempt) + ".kept";
}

// Keeps the file that placing `m` will replace, so that a set that cannot
// arrive whole puts it back: a second link where the file system has them
// (the file stays in its place meanwhile), else it is moved aside just
// before it is replaced (keepAside). Empty, or why not.
std::string keepReplacedFile(ResultMove& m) {
    const std::string target = replacedBy(m);
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {}; // nothing replaced
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = keptName(target, attempt);
        if (::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, name.c_str(), 0) == 0) {
            m.kept = name;
            m.keptByLink = true;
            return {};
        }
        const int err = errno;
        if (err == EEXIST) continue;
        if (err == EPERM || err == EOPNOTSUPP || err == EMLINK) return {}; // moved aside later
        return inQuotes(target) + " could not be kept while it is replaced: " + systemReason(err);
    }
    return inQuotes(target) + " could not be kept while it is replaced: " + systemReason(EEXIST);
}

// Without a second link, the file to be replaced moves aside right before.
std::string keepAside(ResultMove& m) {
    if (!m.kept.empty()) return {};
    const std::string target = replacedBy(m);
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = keptName(target, attempt);
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (std::rename(target.c_str(), name.c_str()) != 0)
            return inQuotes(target) +
                   " could not be kept while it is replaced: " + systemReason(errno);
        m.kept = name;
        m.keptByLink = false;
        return {};
    }
    return inQuotes(target) + " could not be kept while it is replaced: " + systemReason(EEXIST);
}

// Puts the staged file under its new name; empty, or why not.
std::string placeResultFile(ResultMove& m) {
    if (const std::string why = keepAside(m); !why.empty()) return why;
    if (m.copy) {
        if (m.copy->commit() != platform::WriteStatus::Ok) {
            const int err = m.copy->errorNumber();
            return inQuotes(m.from) + " could not be copied to " + inQuotes(m.to) + ": " +
                   (err ? systemReason(err) : m.copy->errorText());
        }
    } else {
        const std::string& source = m.renameAtEnd ? m.from : m.linked;
        if (std::rename(source.c_str(), m.to.c_str()) != 0)
            return inQuotes(m.from) + " could not be moved to " + inQuotes(m.to) + ": " +
                   systemReason(errno);
        m.linked.clear();
    }
    m.placed = true;
    return {};
}

// Moves the set of result files to their new names: all of them, or, when
// one cannot go, none (what had arrived is removed again and every file
// keeps its old name). Empty, or why not.
std::string moveResultFiles(std::vector<ResultMove>& moves) {
    // The biggest first: a disk too small for it fails before anything else
    // is copied.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const ResultMove& a, const ResultMove& b) { return a.size > b.size; });
    std::string why;
    for (ResultMove& m : moves)
        if (!(why = stageResultFile(m)).empty() || !(why = keepReplacedFile(m)).empty()) break;
    if (why.empty())
        for (ResultMove& m : moves)
            if (!(why = placeResultFile(m)).empty()) break;
    if (!why.empty()) {
        for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
            const std::string target = replacedBy(*m);
            if (m->placed) {
                if (m->renameAtEnd)
                    (void)std::rename(m->to.c_str(), m->from.c_str());
                else // the copy went where a link in the target's place points
                    (void)::unlink(target.c_str());
            }
            // What was replaced, or moved aside to be, goes back to its name;
            // a file still in its place drops its second link.
            if (!m->kept.empty()) {
                if (m->placed || !m->keptByLink)
                    (void)std::rename(m->kept.c_str(), target.c_str());
                else
                    (void)::unlink(m->kept.c_str());
            }
            if (!m->linked.empty()) (void)::unlink(m->linked.c_str());
            m->copy.reset(); // drops a working copy
        }
        return why;
    }
    for (ResultMove& m : moves) {
        if (!m.renameAtEnd) (void)::unlink(m.from.c_str());
        if (!m.kept.empty()) (void)::unlink(m.kept.c_str());
    }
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
    // Save follows the document's "Changed" mark as well, so that the state
    // it shows is never an earlier one.
    StatusBar1.markChanged = [this] { File1Click(); };
    File1Click();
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
    std::vector<ResultMove> moves;
    std::string existing;
    for (const char* extension : kResultExtensions) {
        ResultMove m;
        m.from = doc.docFolder + withExtension(doc.docFileName, extension);
        m.to = folder + withExtension(name, extension);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(m.from, ec) || !OwnResultFile(m.from)) continue;
        if (std::filesystem::equivalent(m.from, m.to, ec)) continue; // named so already
        if (std::filesystem::exists(std::filesystem::symlink_status(m.to, ec)))
            existing += "\n" + m.to;
        m.size = std::filesystem::file_size(m.from, ec);
        if (ec) m.size = 0;
        moves.push_back(std::move(m));
    }
    if (moves.empty()) return;
    if (!existing.empty() &&
        platform::MessageBox("The results of this document go with it under its new name, "
                             "and these files exist already:" +
                                 existing + "\nReplace them?",
                             "Tarvo", platform::btnYesNo,
                             platform::PromptIcon::Question) != platform::resYes)
        return;
    std::string left; // the old names, for the message below
    for (const ResultMove& m : moves)
        left += (left.empty() ? "" : ", ") + m.from.substr(m.from.rfind('/') + 1);
    std::string why;
    {
        TBusy busy(*this, "Saving " + name + " ...");
        why = moveResultFiles(moves);
    }
    if (why.empty()) return;
    platform::ShowMessage(inQuotes(folder + name) +
                          " was saved, but its results could not go with it: " + why +
                          ".\nThe results stay in " + inQuotes(doc.docFolder) + " as " + left +
                          ", where the next run of an untitled document replaces them.");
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
    clearRunView();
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
    // A document mended as it opened is changed, and the status bar says how.
    const std::string& note = tarvo::LastLoadNoteText();
    doc.modified = !note.empty();
    StatusBar1.SetText(0, note);
    clearRunView();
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
