// The main window's menu commands besides the document commands and the run:
// the dialog launchers with their protocol, the enable rule of the Run menu
// and the Help menu's outside programs and pages.
#include "app/ui/TarvoMain.h"

#include "app/ui/SettingsStore.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/DescriptionDialog.h"
#include "app/ui/UpdateCheckDialog.h"
#include "app/ui/DocumentBrowser.h"
#include "app/ui/PreferenceDialog.h"
#include "mesh/ui/AdjustMeshSizeDialog.h"
#include "platform/ui/DesktopApps.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUrl>

namespace {

QAction* insertBefore(QMenu* menu, QAction* before, const QString& caption) {
    auto* action = new QAction(caption, menu);
    if (before && menu->actions().contains(before))
        menu->insertAction(before, action);
    else
        menu->addAction(action);
    return action;
}

// The program's folder with its trailing separator.
QString programFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

void TTarvoMain::buildMenuCommands() {
    // The desktop's own application for the file or page, found in its
    // MIME database and started with an argument list.
    if (!shellOpen)
        shellOpen = [](const QUrl& url) {
            return platform::OpenWithDesktop(url.isLocalFile() ? url.toLocalFile()
                                                               : url.toString());
        };
    if (!startProgram)
        startProgram = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };

    // File: beside New, Open, Save, Save As and Exit.
    OpenFromPreviewList1 = insertBefore(File1, Save1, "Open From Thumbnail ...");
    Description1 = insertBefore(File1, Exit1, "Description ...");
    Preference1 = insertBefore(File1, Exit1, "Preference ...");
    PageSetup1 = insertBefore(File1, Exit1, "Page Setup ...");
    PageSetup1->setVisible(false);
    Print1 = insertBefore(File1, Exit1, "Print ...");
    Print1->setShortcut(QKeySequence("Ctrl+P"));
    Print1->setVisible(false);
    connect(OpenFromPreviewList1, &QAction::triggered, this,
            [this] { OpenFromPreviewList1Click(); });
    connect(Description1, &QAction::triggered, this, [this] { Description1Click(); });
    connect(Preference1, &QAction::triggered, this, [this] { Preference1Click(); });
    connect(PageSetup1, &QAction::triggered, this, [this] { PageSetup1Click(); });

    // Edit.
    AdjustMeshSize1 = Edit1->addAction("Adjust Mesh Size ...");
    connect(AdjustMeshSize1, &QAction::triggered, this, [this] { AdjustMeshSize1Click(); });

    // Run: the definition dialogs come before "Execute".
    DefineProperty1 = insertBefore(Run1, Execute1, "Define Property ...");
    DefineUserAddedScalar1 = insertBefore(Run1, Execute1, "Define User Added Scalar ...");
    DefineInitialCondition1 = insertBefore(Run1, Execute1, "Define Initial Condition ...");
    DefineBoundaryCondition1 = insertBefore(Run1, Execute1, "Define Boundary Condition ...");
    SetControlData1 = insertBefore(Run1, Execute1, "Set Control Data ...");
    connect(DefineProperty1, &QAction::triggered, this, [this] { DefineProperty1Click(); });
    connect(DefineUserAddedScalar1, &QAction::triggered, this,
            [this] { DefineUserAddedScalar1Click(); });
    connect(DefineInitialCondition1, &QAction::triggered, this,
            [this] { DefineInitialCondition1Click(); });
    connect(DefineBoundaryCondition1, &QAction::triggered, this,
            [this] { DefineBoundaryCondition1Click(); });
    connect(SetControlData1, &QAction::triggered, this, [this] { SetControlData1Click(); });
    connect(Run1, &QMenu::aboutToShow, this, [this] { Run1Click(); });

    // Result: the two dialogs this window launches.
    connect(ConfigureGraphicPlot1, &QAction::triggered, this,
            [this] { ConfigureGraphicPlot1Click(); });
    connect(OutputTextFile1, &QAction::triggered, this, [this] { OutputTextFile1Click(); });

    // Help.
    UsersManual1 = Help1->addAction("User's Manual");
    Version1 = Help1->addAction("Version");
    CheckUpdate1 = Help1->addAction("Check Update ...");
    Calculator1 = Help1->addAction("Calculator");
    VisitWebsite1 = Help1->addAction("Visit Website");
    connect(UsersManual1, &QAction::triggered, this, [this] { UsersManual1Click(); });
    connect(Version1, &QAction::triggered, this, [this] { Version1Click(); });
    connect(CheckUpdate1, &QAction::triggered, this, [this] { CheckUpdate1Click(); });
    connect(Calculator1, &QAction::triggered, this, [this] { Calculator1Click(); });
    connect(VisitWebsite1, &QAction::triggered, this, [this] { VisitWebsite1Click(); });
    connect(Help1, &QMenu::aboutToShow, this, [this] { Help1Click(); });
}

// ---- the dialog protocol

void TTarvoMain::ProtocolDialog(const std::function<void()>& showModal) {
    if (!showModal) return;
    // The dialog clears the flag when shown; cleared here as well so that a
    // dialog that never showed cannot pass on an earlier dialog's answer.
    dialogAccepted = 0;
    showModal();
    if (dialogAccepted == 1) {
        doc.modified = true;
        StatusBar1.SetText(0, "Changed");
    }
}

void TTarvoMain::DefineProperty1Click() {
    ProtocolDialog(showPropertyDialog ? [this] { showPropertyDialog(*this); } : std::function<void()>());
}
void TTarvoMain::DefineUserAddedScalar1Click() {
    ProtocolDialog(showScalarDialog ? [this] { showScalarDialog(*this); } : std::function<void()>());
}
void TTarvoMain::DefineInitialCondition1Click() {
    ProtocolDialog(showInitialConditionDialog ? [this] { showInitialConditionDialog(*this); } : std::function<void()>());
}
void TTarvoMain::DefineBoundaryCondition1Click() {
    ProtocolDialog(showBoundaryConditionDialog ? [this] { showBoundaryConditionDialog(*this); } : std::function<void()>());
}
void TTarvoMain::SetControlData1Click() {
    ProtocolDialog(showControlDataDialog ? [this] { showControlDataDialog(*this); } : std::function<void()>());
}

void TTarvoMain::Description1Click() {
    ProtocolDialog([this] {
        Form21 = new TForm21(this, doc, dialogAccepted);
        Form21->exec();
        delete Form21;
    });
}

void TTarvoMain::AdjustMeshSize1Click() {
    if (!doc.mesh) return;
    ProtocolDialog([this] {
        Form18 = new TForm18(this, doc.mesh.get(), doc.delp, dialogAccepted);
        Form18->exec();
        delete Form18;
    });
    if (dialogAccepted != 1) return;
    // The divisions changed: the mesh no longer fits the drawing.
    doc.mesh->state = 1;
    PaintBox1->update();
}

void TTarvoMain::OutputTextFile1Click() {
    if (showOutputDialog) showOutputDialog(*this);
}

void TTarvoMain::ConfigureGraphicPlot1Click() {
    // The dialog marks the document modified itself.
    if (showPlotSettingsDialog) showPlotSettingsDialog(*this);
}

void TTarvoMain::Version1Click() {
    Form20 = new TForm20(this);
    Form20->exec();
    delete Form20;
}

void TTarvoMain::CheckUpdate1Click() {
    Form23 = new TForm23(this);
    Form23->exec();
    delete Form23;
}

void TTarvoMain::Preference1Click() {
    Form31 = new TForm31(this, settings, settingsStore.get());
    Form31->exec();
    delete Form31;
}

void TTarvoMain::OpenFromPreviewList1Click() {
    if (!AskSaveCurrent()) return;
    // The browser starts in the documents folder, above the default folder of
    // untitled documents; a fresh home has neither yet.
    if (!doc.hasFileName && !settings.treeRootFolder.empty()) {
        std::string root = settings.treeRootFolder;
        if (root.back() != '/') root += '/';
        if (doc.docFolder.rfind(root, 0) == 0) MakeDocumentFolder(doc.docFolder);
    }
    Form30 = new TForm30(this, settings, dialogAccepted,
                         [this](const std::string& path) { OpenSub(path); });
    Form30->exec();
    delete Form30;
}

// ---- menus opening

void TTarvoMain::Run1Click() {
    if (Execute1)
        Execute1->setEnabled(doc.mesh && doc.mesh->state == 2 && CardPanel1->currentIndex() == 0);
}

void TTarvoMain::Help1Click() {}

void TTarvoMain::PageSetup1Click() {
    QPrinter printer;
    QPageSetupDialog PrinterSetupDialog1(&printer, this);
    PrinterSetupDialog1.exec();
}

// ---- Help: outside programs and pages, never through a shell

QString TTarvoMain::ManualPath() {
    // Beside the program, as a copied installation has it, then in the
    // program's data folders (<prefix>/share/tarvo and the user's own).
    const QString name = QStringLiteral("Tarvo_Manual.PDF");
    QStringList candidates{programFolder() + name,
                           programFolder() + QStringLiteral("../share/tarvo/") + name};
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << folder + QStringLiteral("/tarvo/") + name;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation))
        candidates << folder + QLatin1Char('/') + name;
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile()) return QFileInfo(path).absoluteFilePath();
    return {};
}

void TTarvoMain::UsersManual1Click() {
    const QString path = ManualPath();
    if (path.isEmpty() || !shellOpen(QUrl::fromLocalFile(path)))
        platform::ShowMessage("Manual.PDF open error");
}

void TTarvoMain::Calculator1Click() {
    // A calculator put beside the program first, then the desktop's own.
    const QString path = programFolder() + "Calc.exe";
    const QFileInfo program(path);
    bool started = false;
    if (program.isFile() && program.isExecutable()) {
        started = startProgram(path, QStringList());
    } else if (const auto calculator = platform::CalculatorCommand()) {
        started = startProgram(calculator->program, calculator->arguments);
    }
    if (!started) platform::ShowMessage("The calculator cannot be used.");
}

void TTarvoMain::VisitWebsite1Click() {
    const std::string site = ReadSiteAddress();
    const QUrl page(QString::fromStdString(site + "tarvo.html"), QUrl::StrictMode);
    const bool web = page.isValid() && (page.scheme() == "http" || page.scheme() == "https");
    if (site.empty() || !web || !shellOpen(page)) platform::ShowMessage("Web Browser open error");
}
