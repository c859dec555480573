#pragma once
// The main window: one for the life of the process, owner of the whole
// project document (`doc`) and of the per-user settings (`settings`).
// Every dialog reaches it through `TarvoMain`.
#include "document/Document.h"
#include "document/DocumentLock.h"
#include "document/Settings.h"
#include "mesh/Coord.h"
#include "solver/RunView.h"

#include <QCursor>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class QUrl;

class TQuillMainForm;
// The open plot window, null while none is open.
extern TQuillMainForm* QuillMainForm;

// The canvas: a plain widget whose painting the main window does.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent);

Q_SIGNALS:
    void paint(QPainter& canvas);
    void resized(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The status bar with its three panels (widths 100, 200 and 50).
class TStatusBar {
public:
    QStatusBar* bar = nullptr;
    std::array<QLabel*, 3> Panels{};
    void SetText(int panel, const std::string& text);
    // After panel 0, the document's "Changed" mark, was written.
    std::function<void()> markChanged;
    std::string Text(int panel) const;
};

// What start-up made of the command line. Anything but startOK means the
// program ends after the one message it showed.
enum class TStartup { startOK = 0, notADocument = 1, alreadyOpened = 2, loadFailed = 3 };

// The domain editor's side of the main window: the canvas's pictures and
// what follows a new document. The editor installs it; without it the
// canvas stays blank. Only the pictures are required; the other hooks are
// empty unless the editor takes them.
class TEditorHooks {
public:
    virtual ~TEditorHooks() = default;
    virtual void PaintBox1Paint(QPainter& canvas) = 0;
    virtual void drawDomain(QPainter& canvas) = 0;
    virtual void drawMesh(QPainter& canvas) = 0;
    // After New, Open or a read: the model was replaced.
    virtual void DocumentReset() {}
    // The live view of a running solver, and the conditional-select panel's
    // attribute choice.
    virtual void drawVelocity(QPainter&) {}
    virtual void ComboBox2Click() {}
};

class TTarvoMain : public QMainWindow {
    Q_OBJECT
public:
    // `arguments` are the command line's arguments after the program name;
    // only the first one counts.
    explicit TTarvoMain(QWidget* owner = nullptr, const QStringList& arguments = {});
    ~TTarvoMain() override;

    // What the subsystems above the shell add to every main window (their
    // controllers and dialog hooks), run in order right after the controls
    // are built and before any document is read.
    using TInstaller = std::function<void(TTarvoMain&)>;
    static std::vector<TInstaller>& Installers();

    TStartup startup = TStartup::startOK;
    // The reader's code when start-up failed to load the document.
    int startupLoadCode = 0;

    // ---- the project document and the per-user settings
    RDocument doc;
    RSettings settings;

    // ---- model objects created here
    std::unique_ptr<RCoord> coord; // transform of PaintBox1
    RMutex documentLock;

    // ---- file commands and the dialog protocol
    bool saveSucceeded = false;
    int32_t dialogAccepted = 0;

    // ---- editor state
    int32_t mouseMode = 0;
    bool dragging = false;
    std::array<QPoint, 5> rubberBand{};
    int32_t firstPoint = 0;
    int32_t secondPoint = 0;
    std::unique_ptr<TEditorHooks> editorHooks;

    // ---- run state
    int32_t bcGlobalVarCount = 0;
    std::string logOverflowText;
    std::atomic<int32_t> drawingVelocity{0};
    // Held by the solver thread while it changes the solver's state (each
    // iteration, the step boundary); readers of a solver that may be running
    // take it. The live view draws from the run's picture buffer instead.
    std::mutex velocityLock;
    // The solver and threads of the current (or last) run.
    RRunState run;
    QAction* Execute1 = nullptr;
    // Run menu "Execute" and the run monitor's "Stop" (TarvoMainRun.cpp).
    void Execute1Click();
    void SpeedButton1Click();
    void buildRunControls();
    // A new or opened document starts without the last run's memo, status
    // and monitor (they are another document's).
    void clearRunView();

    // ---- settings store (the program's INI settings unless replaced)
    std::unique_ptr<RSettingsStore> settingsStore;

    // ---- controls
    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Run1 = nullptr;
    QMenu* Result1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* ShowLog1 = nullptr;
    QAction* ConfigureGraphicPlot1 = nullptr;
    QAction* ShowContour1 = nullptr;
    QAction* OutputTextFile1 = nullptr;
    QAction* Kurvo1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr; // make grid
    QAction* ToolButton2 = nullptr;     // separator
    QToolButton* ToolButton3 = nullptr; // select
    QToolButton* ToolButton4 = nullptr; // add point
    QToolButton* ToolButton5 = nullptr; // connect points
    QAction* ToolButton6 = nullptr;     // separator
    QToolButton* ToolButton7 = nullptr; // enlarge
    QToolButton* ToolButton8 = nullptr; // reduce
    QStackedWidget* CardPanel1 = nullptr;
    QWidget* Card1 = nullptr;
    QWidget* Card2 = nullptr;
    QTableWidget* ValueListEditor1 = nullptr;
    QWidget* CategoryPanelGroup1 = nullptr;
    QGroupBox* CategoryPanel1 = nullptr; // "Conditional select"
    QComboBox* ComboBox2 = nullptr;
    QPushButton* StopButton = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    std::array<QLabel*, 25> MonitorLabels{}; // Label11 .. Label24 at their numbers
    QWidget* Panel3 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TStatusBar StatusBar1;

    // Fits `c` to the drawing in view and returns the domain model's
    // tolerance (never zero or negative).
    double updateScaleData(RCoord* c);

    // The document reader and writer with the window's part: the hourglass,
    // and after a read the caption, status text, tolerance and repaint.
    int loadfile(const std::string& folder, const std::string& name);
    // Writes the document; `lock`, when given, moves to the written file.
    int savefile(const std::string& folder, const std::string& name,
                 platform::FileLock* lock = nullptr);
    // A failed save's message with the file and what the system said.
    std::string saveFailureText(const std::string& folder, const std::string& name) const;

    // The close query: false refuses the close.
    void FormCloseQuery(bool& canClose);
    // Reads the settings and places the window (first show).
    void FormShow();

    // File commands used by the close query.
    void Save1Click();
    void SaveAs1Click();
    // The path chosen in the Save As dialog; false when cancelled.
    virtual bool ExecuteSaveDialog(std::string& path);

    // Dropped documents (the shell's drop of files on the window).
    void WMDropFiles(const QStringList& paths);

    // The other file commands (TarvoMainFile.cpp).
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* SaveAs1 = nullptr;
    void File1Click();
    void New1Click();
    void Open1Click();
    void OpenSub(const std::string& path);
    void Exit1Click();
    // The path chosen in the Open dialog; false when cancelled.
    virtual bool ExecuteOpenDialog(std::string& path);
    // "Save current document?" for a modified document: false when the
    // command must stop (Cancel, or Yes and the save did not happen).
    bool AskSaveCurrent();
    // Whether the result file at `path` belongs to this document: every file
    // of a named document; for an untitled one, which shares its names with
    // every earlier untitled document, only what it wrote itself.
    bool OwnResultFile(const std::string& path) const;

    // ---- other menu commands and the dialog protocol (TarvoMainMenus.cpp)
    QAction* OpenFromPreviewList1 = nullptr;
    QAction* Description1 = nullptr;
    QAction* Preference1 = nullptr;
    QAction* PageSetup1 = nullptr; // hidden
    QAction* Print1 = nullptr;     // hidden, no handler
    QAction* AdjustMeshSize1 = nullptr;
    QAction* DefineProperty1 = nullptr;
    QAction* DefineUserAddedScalar1 = nullptr;
    QAction* DefineInitialCondition1 = nullptr;
    QAction* DefineBoundaryCondition1 = nullptr;
    QAction* SetControlData1 = nullptr;
    QAction* UsersManual1 = nullptr;
    QAction* Version1 = nullptr;
    QAction* CheckUpdate1 = nullptr;
    QAction* Calculator1 = nullptr;
    QAction* VisitWebsite1 = nullptr;
    void buildMenuCommands();
    void Run1Click();
    void Help1Click();
    void DefineProperty1Click();
    void DefineUserAddedScalar1Click();
    void DefineInitialCondition1Click();
    void DefineBoundaryCondition1Click();
    void SetControlData1Click();
    void Description1Click();
    void AdjustMeshSize1Click();
    void OutputTextFile1Click();
    void ConfigureGraphicPlot1Click();
    void Version1Click();
    void CheckUpdate1Click();
    void Preference1Click();
    void OpenFromPreviewList1Click();
    void PageSetup1Click();
    void UsersManual1Click();
    // The user's manual beside the program or in its data folders; empty
    // when there is none.
    static QString ManualPath();
    void Calculator1Click();
    void VisitWebsite1Click();
    // Shows a dialog of the protocol; when it was accepted the document is
    // marked modified with "Changed" in status panel 0.
    void ProtocolDialog(const std::function<void()>& showModal);
    // The dialogs of other subsystems behind their menu commands: each
    // creates its dialog with the main window as owner into its global
    // pointer, shows it modally and releases it. While one is unset its
    // command does nothing.
    std::function<void(TTarvoMain&)> showBoundaryConditionDialog, showPropertyDialog, showInitialConditionDialog, showControlDataDialog, showScalarDialog;
    std::function<void(TTarvoMain&)> showOutputDialog, showPlotSettingsDialog;
    // The desktop's "open" of a page or document, and the start of a program
    // by absolute path with an argument list (never through a shell).
    std::function<bool(const QUrl&)> shellOpen;
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;

    // ---- services of the domain editor
    void PaintBox1Paint(QPainter& canvas);
    void drawDomain(QPainter& canvas);
    void drawVelocity(QPainter& canvas);
    void drawMesh(QPainter& canvas);
    void ComboBox2Click();

    // A run is shown (card 1 of CardPanel1).
    bool RunShown() const;
    // Sets the caption ("Untitled" or the file name).
    void SetCaption(const std::string& caption);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // While a document is read or written: the wait cursor, and in the
    // status bar what is being done ("Saving Cavity.TVL ..."), both painted
    // at once and taken back when the object goes.
    class TBusy {
    public:
        TBusy(TTarvoMain& window, const std::string& text);
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TTarvoMain& window_;
        QString previous_; // the message of an enclosing TBusy
    };

    void buildControls();
    void buildFileControls();
    bool openLocked(const std::string& path);
    void restoreEditingButtons();
    void emptyUndoRing();
    void startWithArgument(const QString& argument);
    // An untitled document begins: the untitled results already on disk
    // are an earlier document's (TarvoMainFile.cpp).
    void beginUntitled();
    // Save As of the untitled document to `folder` + `name`, written: its
    // own results go along under the new name.
    void takeUntitledResults(const std::string& folder, const std::string& name);
    // Save: when another program replaced or wrote the document's file since
    // it was opened or saved here, asks before overwriting; false: keep it.
    bool overwriteChangedFile();
    std::vector<platform::FileVersion> foreignResults_; // see beginUntitled
    bool shownOnce_ = false;
    bool saveFailed_ = false; // the last Save or Save As was tried and failed
    std::string saveFailure_; // why the last save failed
};

// The one main window.
extern TTarvoMain* TarvoMain;

// The screen's cursor slots; 1 and 2 hold the editor's drawing cursors.
std::array<QCursor, 3>& ScreenCursors();
