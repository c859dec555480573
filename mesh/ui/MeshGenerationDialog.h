#pragma once
// The "Generate mesh" dialog and the worker thread that runs a generation.
#include "mesh/Delaunay.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class TForm4;

// The worker: runs one whole generation, then frees itself after its end
// handler has run on the UI thread. The dialog is its parent, so a dialog
// that goes first takes it along.
class TDelaunayMesh : public QThread {
    Q_OBJECT
public:
    // Starts at once unless createSuspended; the dialog passes false.
    TDelaunayMesh(bool createSuspended, RDelaunay* generator, TForm4* form);
    ~TDelaunayMesh() override;

    // The worker's body. Never lets an exception out of the thread.
    void Execute();

public Q_SLOTS:
    // End handler, on the UI thread after Execute has returned.
    void DelaunayMeshDone(QObject* sender);

protected:
    void run() override { Execute(); }

private:
    RDelaunay* generator;
    TForm4* form;
    // How an exception ended the worker; set without allocating, as memory
    // may have run out.
    bool outOfMemory = false;
    bool failed = false;
    std::string errorText; // its text, when it could be kept
};

// Shows the stage and progress of a generation and offers Cancel. The
// generation starts when the dialog is shown; the dialog closes when it ends.
// Afterwards the caller asks the generator whether it was cancelled: not
// cancelled means a mesh was made, cancelled that the mesh was discarded.
class TForm4 : public QDialog, public RMeshStageView {
    Q_OBJECT
public:
    TForm4(QWidget* owner, RDelaunay* generator, const RMeshOptions& documentOptions);
    ~TForm4() override;

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;

    RDelaunay* delaunay; // not owned
    RMeshOptions options; // the document's settings, handed to the generator

    // Called on the worker: handed to the UI thread without waiting.
    void showStage(const std::string& text) override;
    void showProgress(int position) override;

public Q_SLOTS:
    void FormShow(QObject* sender);
    void Button1Click(QObject* sender);

public:
    // From the end handler: the worker has ended, the dialog may close.
    void generationEnded();
    // Esc only asks the generation to stop.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool started = false;
    bool ended = false;
    QPointer<TDelaunayMesh> worker;
    // Targets of the queued stage updates, made on the UI thread.
    QPointer<QLabel> labelRef;
    QPointer<QProgressBar> barRef;
};

// The dialog while it exists.
extern TForm4* Form4;
