// The File menu's document commands: New, Open, Save As's sibling commands,
// a dropped document and the save question that guards them.
#include "document/DocumentIO.h"
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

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
        std::string message = "'";
        message += path;
        message += "' has been already opened.";
        platform::ShowMessage(message);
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
