/*
 * Builds the main window and carries a document through its life: start-up with or without a file
 * argument, load, save, and the questions asked on closing. The document state sits in doc, and
 * documentLock holds the lock on its file, which is taken before the file is read or written and
 * handed over only when that step allows it. The save commands report through saveSucceeded and
 * saveFailed_, which the close query reads. Painting and mode changes are passed on to editorHooks
 * when it is set.
 */
#include "app/ui/TarvoMain.h"

#include "document/DocumentIO.h"
#include "document/ScaleData.h"
#include "document/VersionInfo.h"
#include "app/ui/SettingsStore.h"
#include "platform/Prompt.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/MenuKeys.h"
#include "platform/ui/UiThread.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor; it does not own the window.
TTarvoMain* TarvoMain = nullptr;
TQuillMainForm* QuillMainForm = nullptr;

namespace {

std::string toStd(const QString& s) {
    return s.toUtf8().toStdString();
}
// The length is passed explicitly, so text with a zero byte inside is converted whole.
QString toQ(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The canvas cursors of the editor's add-point (slot 1) and connect (slot 2)
// modes: a cross with a small square, a cross with a short stroke.
QCursor makeDrawingCursor(bool line) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(15, 2, 15, 28);
    p.drawLine(2, 15, 28, 15);
    if (line)
        p.drawLine(20, 27, 29, 18);
    else
        p.drawRect(20, 20, 6, 6);
    p.end();
    // The hot spot (15, 15) is where the two long strokes cross, so a click lands on the centre of
    // the cross.
    return QCursor(pixmap, 15, 15);
}

// The file path can be asked for only while an application object exists; without one the result
// is empty.
std::string programFile() {
    return QCoreApplication::instance() ? toStd(QCoreApplication::applicationFilePath())
                                        : std::string();
}

// Folder part (with its trailing separator) and file part of a path.
void splitPath(const QString& path, std::string& folder, std::string& name) {
    const QFileInfo info(path);
    QString dir = info.absolutePath();
    // absolutePath() ends with a slash only for the root folder, so "/data/a.TVL" gives "/data/"
    // and "a.TVL", while "/a.TVL" keeps the single "/".
    if (!dir.endsWith('/')) dir += '/';
    folder = toStd(dir);
    name = toStd(info.fileName());
}

// The extension of a file name with its dot, upper-cased; empty without one.
std::string upperExtension(const std::string& name) {
    // The last dot counts: "plan.old.tvl" gives ".TVL", and a name ending in a dot gives just ".".
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    return tarvo::UpperAscii(name.substr(dot));
}

} // namespace

// The list is created on first use, so code that registers an installer during static
// initialisation finds it ready whatever the order of the source files.
std::vector<TTarvoMain::TInstaller>& TTarvoMain::Installers() {
    static std::vector<TInstaller> installers;
    return installers;
}

// Created on first use rather than at program start, because a QCursor needs the GUI application
// to exist. Slot 0 keeps the default cursor.
std::array<QCursor, 3>& ScreenCursors() {
    static std::array<QCursor, 3> cursors;
    return cursors;
}

// ------------------------------------------------------------ canvas

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

// The painter lives only as long as this event, so a receiver must draw before it returns and must
// not keep the reference.
void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    Q_EMIT paint(canvas);
}

void TPaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT resized(width(), height());
}

// ------------------------------------------------------------ status bar

void TStatusBar::SetText(int panel, const std::string& text) {
    // A panel number outside 0 to 2, or a panel not built yet, is ignored.
    if (panel >= 0 && panel < 3 && Panels[panel]) Panels[panel]->setText(toQ(text));
    // Writing to panel 0 calls markChanged even when the text is empty or the same as before.
    if (panel == 0 && markChanged) markChanged();
}

std::string TStatusBar::Text(int panel) const {
    if (panel < 0 || panel >= 3 || !Panels[panel]) return {};
    return toStd(Panels[panel]->text());
}

// ------------------------------------------------------------ busy

TTarvoMain::TBusy::TBusy(TTarvoMain& window, const std::string& text) : window_(window) {
    // Override cursors belong to a widget application; under a plain QCoreApplication this step is
    // skipped, and the destructor makes the same test so that the two calls stay paired.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QStatusBar* bar = window_.StatusBar1.bar;
    if (!bar) return;
    // Kept so that a busy text shown inside another one gives the outer text back when it ends.
    previous_ = bar->currentMessage();
    bar->showMessage(toQ(text));
    // Painted now: the work that follows keeps the event loop waiting. The
    // loop itself is not run, so no close or drop can reach the document
    // while it is written.
    if (bar->isVisible()) bar->repaint();
}

// Runs on every way out of the guarded block, early returns and exceptions included, so neither
// the wait cursor nor the busy text is left behind.
TTarvoMain::TBusy::~TBusy() {
    if (QStatusBar* bar = window_.StatusBar1.bar) {
        if (previous_.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(previous_);
        if (bar->isVisible()) bar->repaint();
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------ construction

TTarvoMain::TTarvoMain(QWidget* owner, const QStringList& arguments) : QMainWindow(owner) {
    // Set before the controls are built and the installers run, so code called from there can
    // already reach the window through the global.
    TarvoMain = this;
    buildControls();
    // The installers find the controls in place, but coord and the settings store are created only
    // after them.
    for (const TInstaller& install : Installers()) install(*this);
    QuillMainForm = nullptr;
    // The domain model (undo depth 30), the mesh generator bound to it, the
    // equation and description lists and the document defaults come with
    // the document itself.
    coord = std::make_unique<RCoord>(PaintBox1->width(), PaintBox1->height());
    settingsStore = std::make_unique<RUserSettingsStore>();

    ScreenCursors()[1] = makeDrawingCursor(false);
    ScreenCursors()[2] = makeDrawingCursor(true);
    PaintBox1->setCursor(Qt::ArrowCursor);

    doc.gReset();

    // Without an argument the window starts untitled, with a default folder below the user's
    // documents: "/docs" gives the document folder "/docs/Tarvo/" and the tree root "/docs". The
    // folder is not created here; that waits for the save dialog. If the system names no documents
    // folder, both settings keep the values they had.
    if (arguments.isEmpty()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty()) {
            QString folder = documents;
            if (!folder.endsWith('/')) folder += '/';
            doc.docFolder = toStd(folder) + "Tarvo/";
            doc.hasFileName = false;
            settings.treeRootFolder = toStd(documents);
        }
        doc.docFileName.assign(1, '$'); // not = "$": GCC 12 warns falsely on it
        SetCaption("Untitled");
        beginUntitled();
    } else {
        // Only the first argument is used. A refused or failed file does not stop the constructor:
        // the outcome is left in startup, and the common steps below still run.
        startWithArgument(arguments.front());
    }

    CardPanel1->setCurrentIndex(0);
    // Both ways of starting meet here, after any load, so the undo counters begin at zero whatever
    // the load did to them.
    doc.mesh->undoOldest = 0;
    doc.mesh->undoCurrent = 0;
    doc.mesh->undoCount = 0;
    dragging = false;
    // Needs coord, which was created above from the canvas size, and the document as it stands
    // after the load.
    doc.mesh->setTolerance(updateScaleData(coord.get()));
    PaintBox1->update();
    doc.resultGridCount = 0;
    doc.labeledSegmentCount = 0;
    doc.defaultGraphicPlotStyle = MakeDefaultGraphicPlotStyle();
    platform::ui::installScreenFontFaces(); // the built-in fonts name the screen's own
    settings.ResetPenFont();
    setAcceptDrops(true);
}

// Checks the extension, then takes the lock, then loads, so a file of another kind is never locked
// and a file in use elsewhere is never read. Each failure shows its message, records its kind in
// startup and returns.
void TTarvoMain::startWithArgument(const QString& argument) {
    const std::string given = toStd(argument);
    splitPath(argument, doc.docFolder, doc.docFileName);
    // The comparison is made in upper case, so "a.tvl" passes as well; a name without a dot gives
    // an empty extension and is refused.
    if (upperExtension(doc.docFileName) != ".TVL") {
        platform::ShowMessage("This is not a Tarvo document file.");
        startup = TStartup::notADocument;
        return;
    }
    // An empty handle means the lock was refused, and the lock object words the reason.
    RMutexHandle handle = documentLock.Inquire(given);
    if (!handle) {
        platform::ShowMessage(documentLock.RefusalText(given));
        startup = TStartup::alreadyOpened;
        return;
    }
    // The lock is handed over before loading, so the failure branch below has to release it again.
    documentLock.CatchDocumentFile(std::move(handle));
    const int code = loadfile(doc.docFolder, doc.docFileName);
    if (code != 0) {
        documentLock.ReleaseDocumentFile();
        platform::ShowMessage(
            tarvo::WithLoadReason("Error occurred during load : " + std::to_string(code)));
        startup = TStartup::loadFailed;
        startupLoadCode = code;
        return;
    }
    // Set only after a successful load; until then Save asks for a file name instead of writing to
    // the path that was given.
    doc.hasFileName = true;
    SetCaption(doc.docFileName);
}

TTarvoMain::~TTarvoMain() {
    // A normal close has released the lock already; this covers a window destroyed without passing
    // the close query.
    documentLock.ReleaseDocumentFile();
    // The global may point to a newer window by now, and that one must stay reachable.
    if (TarvoMain == this) TarvoMain = nullptr;
}

// Creates the widgets, then the connections, then the run, file and menu parts that build on them.
// It runs before coord exists, so handlers connected here must cope with its absence.
void TTarvoMain::buildControls() {
    setMinimumSize(400, 300);
    resize(790, 586);

    auto* menus = menuBar();
    File1 = menus->addMenu("&File");
    Save1 = File1->addAction("&Save", QKeySequence("Ctrl+S"), this, [this] { Save1Click(); });
    File1->addSeparator();
    Exit1 = File1->addAction("E&xit", QKeySequence("Ctrl+Q"), this, [this] { Exit1Click(); });
    Edit1 = menus->addMenu("&Edit");
    Run1 = menus->addMenu("&Run");
    Result1 = menus->addMenu("Re&sult");
    ShowLog1 = Result1->addAction("Show Log");
    ConfigureGraphicPlot1 = Result1->addAction("Configure Graphic Plot ...");
    ShowContour1 = Result1->addAction("Show Graphic Plot");
    OutputTextFile1 = Result1->addAction("Output Text File ...");
    Kurvo1 = Result1->addAction("Kurvo ...");
    // There are no results to show at first, so these commands start disabled.
    for (QAction* a : {ShowLog1, ConfigureGraphicPlot1, ShowContour1, OutputTextFile1, Kurvo1})
        a->setEnabled(false);
    Help1 = menus->addMenu("&Help");

    ToolBar1 = addToolBar("Tools");
    ToolBar1->setMovable(false);
    auto makeButton = [this](const char* text, bool checkable) {
        auto* b = new QToolButton(ToolBar1);
        b->setText(text);
        b->setToolTip(text);
        b->setCheckable(checkable);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButton1 = makeButton("make grid", true);
    ToolButton2 = ToolBar1->addSeparator();
    ToolButton3 = makeButton("select", true);
    ToolButton4 = makeButton("add point", true);
    ToolButton5 = makeButton("connect points", true);
    // Qt keeps one button checked among the auto-exclusive ones with the same parent. The "make
    // grid" button shares the tool bar but is not auto-exclusive, so it toggles independently of
    // the three editing modes.
    for (QToolButton* b : {ToolButton3, ToolButton4, ToolButton5})
        b->setAutoExclusive(true);
    ToolButton3->setChecked(true);
    ToolButton6 = ToolBar1->addSeparator();
    ToolButton7 = makeButton("enlarge", false);
    ToolButton8 = makeButton("reduce", false);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);

    CardPanel1 = new QStackedWidget(central);
    CardPanel1->setMinimumWidth(220);
    CardPanel1->setMaximumWidth(300);
    Card1 = new QWidget(CardPanel1);
    auto* card1Layout = new QVBoxLayout(Card1);
    card1Layout->setContentsMargins(2, 2, 2, 2);
    ValueListEditor1 = new QTableWidget(0, 2, Card1);
    ValueListEditor1->setHorizontalHeaderLabels({"Property", "Value"});
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    card1Layout->addWidget(ValueListEditor1, 1);
    CategoryPanelGroup1 = new QWidget(Card1);
    auto* groupLayout = new QVBoxLayout(CategoryPanelGroup1);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    CategoryPanel1 = new QGroupBox("Conditional select", CategoryPanelGroup1);
    auto* panelLayout = new QVBoxLayout(CategoryPanel1);
    ComboBox2 = new QComboBox(CategoryPanel1);
    panelLayout->addWidget(ComboBox2);
    // Collapsible: unchecked hides the panel's controls.
    CategoryPanel1->setCheckable(true);
    CategoryPanel1->setChecked(true);
    // Also follows changes made by code: FormShow unchecks the box, which hides the combo box at
    // start.
    connect(CategoryPanel1, &QGroupBox::toggled, ComboBox2, &QWidget::setVisible);
    groupLayout->addWidget(CategoryPanel1);
    card1Layout->addWidget(CategoryPanelGroup1);
    CardPanel1->addWidget(Card1);

    Card2 = new QWidget(CardPanel1);
    auto* monitor = new QGridLayout(Card2);
    // One line of the monitor: the caption and the numbers of its one or two value labels, where 0
    // stands for no label. The numbers index MonitorLabels and also form the object names.
    struct Row {
        const char* caption;
        int first;
        int second;
    };
    const Row rows[] = {{"Time", 11, 0},    {"dt", 23, 0},           {"Iteration", 12, 0},
                        {"Omega", 13, 0},   {"Error", 14, 15},       {"", 16, 0},
                        {"Courant", 17, 0}, {"Fourier", 18, 0},      {"Mass", 19, 20},
                        {"Rate", 22, 0},    {"Heat balance", 21, 0}, {"Warning(s)", 24, 0}};
    int r = 0;
    for (const Row& row : rows) {
        monitor->addWidget(new QLabel(row.caption, Card2), r, 0);
        // The first label goes to column 1 and the second to column 2. The "Error" row, for
        // example, puts Label14 beside the caption and Label15 to its right.
        for (int k : {row.first, row.second}) {
            if (k == 0) continue;
            MonitorLabels[k] = new QLabel(Card2);
            MonitorLabels[k]->setObjectName(QString("Label%1").arg(k));
            monitor->addWidget(MonitorLabels[k], r, k == row.first ? 1 : 2);
        }
        ++r;
    }
    ProgressBar1 = new QProgressBar(Card2);
    ProgressBar1->setRange(0, 100);
    // The row counter runs on from the captions: twelve rows use 0 to 11, so the bar takes row 12
    // and the button row 13. The empty row 14 then gets the stretch, which keeps everything above
    // it packed at the top.
    monitor->addWidget(ProgressBar1, r++, 0, 1, 3);
    StopButton = new QPushButton("Stop", Card2);
    monitor->addWidget(StopButton, r++, 0, 1, 3);
    monitor->setRowStretch(r, 1);
    CardPanel1->addWidget(Card2);
    row->addWidget(CardPanel1);

    Panel3 = new QWidget(central);
    auto* panelColumn = new QVBoxLayout(Panel3);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, Panel3);
    PaintBox1 = new TPaintBox(Splitter1);
    PaintBox1->setMinimumSize(100, 100);
    PaintBox1->setAutoFillBackground(true);
    Memo1 = new QPlainTextEdit(Splitter1);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Splitter1->addWidget(PaintBox1);
    Splitter1->addWidget(Memo1);
    // When the window grows, the canvas and the text box below it share the extra height four to
    // one.
    Splitter1->setStretchFactor(0, 4);
    Splitter1->setStretchFactor(1, 1);
    panelColumn->addWidget(Splitter1);
    row->addWidget(Panel3, 1);
    setCentralWidget(central);

    StatusBar1.bar = statusBar();
    const int widths[3] = {100, 200, 50};
    for (int i = 0; i < 3; ++i) {
        StatusBar1.Panels[i] = new QLabel(StatusBar1.bar);
        // The last panel takes the rest of the bar: its mesh size
        // ("532 Grids, 976 Triangles") is wider than its own 50 pixels.
        if (i < 2) {
            StatusBar1.Panels[i]->setFixedWidth(widths[i]);
            StatusBar1.bar->addWidget(StatusBar1.Panels[i]);
        } else {
            StatusBar1.Panels[i]->setMinimumWidth(widths[i]);
            StatusBar1.bar->addWidget(StatusBar1.Panels[i], 1);
        }
    }

    connect(PaintBox1, &TPaintBox::paint, this,
            [this](QPainter& canvas) { PaintBox1Paint(canvas); });
    // Keeps the coordinate mapping at the canvas size. A resize that arrives before coord is
    // created can be ignored, since the constructor passes it the size of that moment.
    connect(PaintBox1, &TPaintBox::resized, this, [this](int w, int h) {
        if (coord) {
            coord->width = w;
            coord->height = h;
        }
    });
    // The activated signal comes from the user's choice and not from an index set by code, so code
    // that changes the selection has to call ComboBox2Click itself.
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Click(); });
    buildRunControls();
    buildFileControls();
    buildMenuCommands();
    // A key of a menu item finds the item as the menu would show it now.
    platform::ui::UpdateMenusBeforeTheirKeys(this, menus);
    // Every dialog gives the keyboard back to the window it came from.
    platform::ui::ReturnFocusFromClosedDialogs();
}

// ------------------------------------------------------------ document

void TTarvoMain::SetCaption(const std::string& caption) {
    setWindowTitle(toQ(caption));
}

// Index 1 is Card2, the run monitor, because it was added second. The visible card is thus the
// sign that a run is on, and both the close query and the painting depend on it.
bool TTarvoMain::RunShown() const {
    return CardPanel1 && CardPanel1->currentIndex() == 1;
}

// Falls back to the default tolerance while the mapping or the mesh is missing. The leading :: in
// the call matters: without it the name would find this method instead of the free function.
double TTarvoMain::updateScaleData(RCoord* c) {
    if (!c || !doc.mesh) return RTriangleMesh::defaultTolerance;
    return ::updateScaleData(*doc.mesh, *c);
}

int TTarvoMain::loadfile(const std::string& folder, const std::string& name) {
    TBusy busy(*this, "Opening " + name + " ...");
    const int code = tarvo::LoadDocument(doc, folder, name);
    // On failure the caption, status text, tolerance and editor are left alone, and the caller
    // reports the code.
    if (code != tarvo::loadOK) return code;
    SetCaption(doc.docFileName);
    StatusBar1.SetText(0, tarvo::LastLoadNoteText());
    dragging = false;
    // The tolerance depends on the mesh and the mapping, so it is worked out again for the loaded
    // document, before the hooks are told of the reset.
    doc.mesh->setTolerance(updateScaleData(coord.get()));
    if (editorHooks) editorHooks->DocumentReset();
    PaintBox1->update();
    return code;
}

// Writes the document and returns the save code without showing a message or touching the modified
// flag, which are the caller's job. A null lock is allowed and skips the lock handling.
int TTarvoMain::savefile(const std::string& folder, const std::string& name,
                         platform::FileLock* lock) {
    TBusy busy(*this, "Saving " + name + " ...");
    tarvo::SaveOptions options;
    // SaveDocument gets a pointer to the member that saveFailureText reads later; it is emptied
    // first so that an older reason cannot appear in a new message.
    options.reason = &saveFailure_;
    saveFailure_.clear();
    // The write replaces the file, and the lock goes with it to the new one.
    if (lock) options.beforeReplace = [lock](int fd) { lock->lockReplacement(fd); };
    const int code = tarvo::SaveDocument(doc, folder, name, VersionInfo(programFile()), options);
    // Called after a failure too, so the lock learns whether the file was really replaced.
    if (lock) lock->replacementDone(code == tarvo::saveOK, tarvo::DocumentPath(folder, name));
    return code;
}

std::string TTarvoMain::saveFailureText(const std::string& folder, const std::string& name) const {
    // A folder that ends with a slash is joined directly, so "/data/" and "a.TVL" read as
    // '/data/a.TVL'; otherwise DocumentPath does the joining.
    const bool separated = !folder.empty() && folder.back() == '/';
    return "Cannot save '" + (separated ? folder + name : tarvo::DocumentPath(folder, name)) +
           "': " + saveFailure_ + ".";
}

void TTarvoMain::Save1Click() {
    if (!doc.hasFileName) {
        SaveAs1Click();
        return;
    }
    // Both flags are cleared before anything can return. Afterwards saveFailed_ means the save was
    // tried or refused, while two false flags mean the Save As dialog was cancelled.
    saveSucceeded = false;
    saveFailed_ = false;
    if (!overwriteChangedFile()) {
        saveFailed_ = true; // the changes are still only here
        return;
    }
    // The lock already held goes along, so it can follow the file when the write replaces it.
    if (savefile(doc.docFolder, doc.docFileName, documentLock.Held()) != tarvo::saveOK) {
        saveFailed_ = true;
        platform::ShowMessage(saveFailureText(doc.docFolder, doc.docFileName));
        return;
    }
    // Reached only after a successful write; on the earlier returns the document still counts as
    // modified.
    doc.modified = false;
    StatusBar1.SetText(0, "");
    dragging = false;
    saveSucceeded = true;
}

// Returns false on cancel and leaves path untouched.
bool TTarvoMain::ExecuteSaveDialog(std::string& path) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "plan" becomes "plan.TVL".
    dialog.setDefaultSuffix("TVL");
    dialog.setNameFilter("Tarvo document file (*.TVL)");
    if (doc.hasFileName) {
        dialog.setDirectory(toQ(doc.docFolder));
        dialog.selectFile(toQ(doc.docFileName));
    } else if (MakeDocumentFolder(doc.docFolder)) {
        // An untitled document starts in its default folder.
        dialog.setDirectory(toQ(doc.docFolder));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = toStd(dialog.selectedFiles().front());
    return true;
}

void TTarvoMain::SaveAs1Click() {
    saveSucceeded = false;
    saveFailed_ = false;
    std::string path;
    if (!ExecuteSaveDialog(path)) return;
    // The lock on the new file is taken before it is written, while the old lock is still held. If
    // anything fails up to the write, the document keeps its old name and its old lock.
    RMutexHandle handle = documentLock.Inquire(path);
    if (!handle) {
        saveFailed_ = true;
        platform::ShowMessage(documentLock.RefusalText(path));
        return;
    }
    std::string folder, name;
    splitPath(toQ(path), folder, name);
    if (savefile(folder, name, handle.get()) != tarvo::saveOK) {
        saveFailed_ = true;
        platform::ShowMessage(saveFailureText(folder, name));
        return; // the new lock goes with `handle`
    }
    // Has to run while hasFileName is still false and before doc takes the new folder and name,
    // since both change a few steps below.
    if (!doc.hasFileName) takeUntitledResults(folder, name);
    if (doc.hasFileName) documentLock.ReleaseDocumentFile();
    // Ownership of the lock moves to documentLock, after the lock on the former file has been
    // released.
    documentLock.CatchDocumentFile(std::move(handle));
    doc.docFolder = folder;
    doc.docFileName = name;
    SetCaption(doc.docFileName);
    doc.modified = false;
    doc.hasFileName = true;
    StatusBar1.SetText(0, "");
    saveSucceeded = true;
}

// ------------------------------------------------------------ show and close

void TTarvoMain::FormShow() {
    if (settingsStore) LoadSettingsAndPlaceWindow(this, settings, *settingsStore);
    CategoryPanel1->setChecked(false);
    // Called directly because nothing has been chosen by the user yet, so the combo box sends no
    // signal.
    ComboBox2Click();
}

// Only ever sets canClose to false, so the caller must pass it in as true. A run in progress
// refuses first, then a modified document asks, and the placement is saved once closing is
// certain.
void TTarvoMain::FormCloseQuery(bool& canClose) {
    if (RunShown()) {
        canClose = false;
        platform::ShowMessage("Not finished yet");
        return;
    }
    if (doc.modified) {
        const int answer =
            platform::MessageBox("Save current document?", "Tarvo", platform::btnYesNoCancel,
                                 platform::PromptIcon::Question);
        if (answer == platform::resCancel) {
            canClose = false;
            return;
        }
        if (answer == platform::resYes) {
            // An untitled document goes on to Save As from here, and both commands leave their
            // result in saveFailed_.
            Save1Click();
            // A save that was tried and failed keeps the window open, so the
            // changes are not lost; a cancelled Save As dialog closes.
            if (saveFailed_) {
                canClose = false;
                return;
            }
        }
    }
    // "Registry error" is shown there when the placement cannot be written.
    if (settingsStore) SaveWindowPlacement(this, *settingsStore);
    // Comes last, so a close that was refused or cancelled keeps the file locked.
    documentLock.ReleaseDocumentFile();
}

void TTarvoMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TTarvoMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        // Set before FormShow, which places the window and may show a message, so another show
        // event arriving meanwhile does not start it again. Later shows skip it and leave the
        // window where the user put it.
        shownOnce_ = true;
        FormShow();
    }
}

void TTarvoMain::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting here is what makes Qt deliver the drop. Whether the addresses are local files is
    // sorted out in dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TTarvoMain::dropEvent(QDropEvent* event) {
    // Addresses that are not local files are left out, so the list handed on can be empty.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    WMDropFiles(paths);
}

// ------------------------------------------------------------ editor services

void TTarvoMain::PaintBox1Paint(QPainter& canvas) {
    // Installed hooks decide for themselves what to draw; the choice below applies only without
    // them.
    if (editorHooks) {
        editorHooks->PaintBox1Paint(canvas);
        return;
    }
    // While the mesh is being generated (button down, no mesh yet) nothing
    // is drawn and no mesh data is read.
    if (RunShown())
        drawVelocity(canvas);
    else if (!ToolButton1->isChecked())
        drawDomain(canvas);
    else if (doc.mesh && doc.mesh->state > 1)
        drawMesh(canvas);
}

void TTarvoMain::drawMesh(QPainter& canvas) {
    if (editorHooks) editorHooks->drawMesh(canvas);
}

void TTarvoMain::drawDomain(QPainter& canvas) {
    if (editorHooks) editorHooks->drawDomain(canvas);
}

void TTarvoMain::drawVelocity(QPainter& canvas) {
    if (editorHooks) editorHooks->drawVelocity(canvas);
}

// Does nothing without hooks, so FormShow can call it in either case.
void TTarvoMain::ComboBox2Click() {
    if (editorHooks) editorHooks->ComboBox2Click();
}
