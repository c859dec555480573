#include "mesh/ui/MeshGenerationDialog.h"

#include "platform/Prompt.h"
#include "platform/ui/UiThread.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <exception>
#include <new>

TForm4* Form4 = nullptr;

// ---------------------------------------------------------------------------
// Worker

TDelaunayMesh::TDelaunayMesh(bool createSuspended, RDelaunay* g, TForm4* f)
    : QThread(f), generator(g), form(f) {
    // The end handler runs on the thread that owns this object: the UI thread.
    connect(this, &QThread::finished, this, [this] { DelaunayMeshDone(this); });
    if (!createSuspended) start(QThread::LowPriority);
}

TDelaunayMesh::~TDelaunayMesh() {
    wait();
}

void TDelaunayMesh::Execute() {
    // Nothing may leave the thread: an error ends the generation as failed.
    try {
        generator->generate(form ? form->options : RMeshOptions{}, form);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception& e) {
        failed = true;
        try {
            errorText = e.what();
        } catch (...) {
            errorText.clear();
        }
    } catch (...) {
        failed = true;
    }
}

void TDelaunayMesh::DelaunayMeshDone(QObject*) {
    wait(); // finished is emitted just before the thread returns
    std::string message = generator->failMessage();
    if (outOfMemory)
        message = "There is not enough memory for this mesh.";
    else if (failed)
        message = errorText.empty() ? "Mesh generation failed." : errorText;
    if (!message.empty()) {
        // A failed generation is discarded like a cancelled one; its memory
        // is given back before the message is shown.
        generator->cancel();
        generator->discard();
        platform::ShowMessage(message);
    }
    if (generator->cancelled()) generator->discard();
    if (form) form->generationEnded();
    deleteLater();
}

// ---------------------------------------------------------------------------
// Dialog

TForm4::TForm4(QWidget* owner, RDelaunay* generator, const RMeshOptions& documentOptions)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      delaunay(generator), options(documentOptions) {
    setWindowTitle("Generate mesh");
    setFixedSize(450, 79);
    Label1 = new QLabel("Label1", this);
    Label1->setGeometry(16, 8, 313, 17);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(16, 40, 313, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    Button1 = new QPushButton("Cancel", this);
    Button1->setGeometry(336, 32, 105, 33);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    labelRef = Label1;
    barRef = ProgressBar1;
    Form4 = this;
}

TForm4::~TForm4() {
    // A worker still running must not call into a dialog that is gone: stop it
    // and wait (it never waits for this thread, so this cannot deadlock), then
    // discard its mesh as the end handler would.
    if (worker && !ended && delaunay) {
        delaunay->cancel();
        worker->wait();
        delaunay->discard();
    }
    if (Form4 == this) Form4 = nullptr;
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started) FormShow(this);
}

void TForm4::FormShow(QObject*) {
    started = true;
    ProgressBar1->setValue(0);
    delaunay->clearCancel(); // before the worker starts: an early Cancel is not lost
    worker = new TDelaunayMesh(false, delaunay, this);
    Button1->setEnabled(true);
}

void TForm4::Button1Click(QObject*) {
    if (delaunay) delaunay->cancel();
}

void TForm4::reject() {
    // Esc: only ask the generation to stop; the end handler closes the dialog.
    if (ended)
        QDialog::reject();
    else
        Button1Click(this);
}

void TForm4::closeEvent(QCloseEvent* event) {
    if (ended) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    Button1Click(this);
}

void TForm4::generationEnded() {
    ended = true;
    done(delaunay && !delaunay->cancelled() ? QDialog::Accepted : QDialog::Rejected);
}

void TForm4::showStage(const std::string& text) {
    QPointer<QLabel> label = labelRef;
    QString caption = QString::fromStdString(text);
    platform::ui::Queue([label, caption] {
        if (label) label->setText(caption);
    });
}

void TForm4::showProgress(int position) {
    QPointer<QProgressBar> bar = barRef;
    platform::ui::Queue([bar, position] {
        if (bar) bar->setValue(position);
    });
}
