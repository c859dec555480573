/*
 * Drives the drawing canvas: mouse events, tool buttons and menu items become edits of
 * main.doc.mesh, and the result is painted through a cached pixmap with overlays on top. The
 * shared state is main.mouseMode: 0 selects, 1 adds a point, 2 and 3 await the first and second
 * end of a new segment, 4 and 5 the two points of a divide line. Dialog commands clear
 * main.dialogAccepted, show the dialog and call EditDone if it was accepted. Repaint then rebuilds
 * what is derived from the model and discards the cached picture.
 */
#include "editor/ui/DomainEditor.h"

#include "editor/AddSegment.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/HitTest.h"
#include "editor/SegmentPicture.h"
#include "editor/Selection.h"
#include "editor/ui/DomainCanvas.h"
#include "editor/ui/DialogRunner.h"
#include "editor/ui/PointDialog.h"
#include "editor/ui/SegmentDialog.h"
#include "editor/ui/WaitCursor.h"
#include "mesh/ui/MeshGenerationDialog.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <exception>

TDomainEditor* DomainEditor = nullptr;

namespace {

// viewBlank is the mesh view before any mesh has been generated; its picture is plain white.
enum View { viewBlank = 0, viewDomain = 1, viewMesh = 2 };

// Exceptions never leave an event handler: they are reported as the
// application object reported them.
template <class F> void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        platform::ShowMessage(e.what());
    }
}

// FNV-1a over the bytes of plain values.
class Fingerprint {
public:
    // Hashes raw bytes, so T must be trivially copyable and free of padding, whose undefined bytes
    // would make equal values differ. Structures are therefore fed in field by field.
    template <class T> void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) {
            h_ ^= b;
            h_ *= 1099511628211ull;
        }
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// QToolBar wraps every added widget in an action. Gives null when the button is not on this bar.
QAction* toolAction(QToolBar* bar, QWidget* button) {
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == button) return a;
    return nullptr;
}

} // namespace

TDomainEditor::TDomainEditor(TTarvoMain& m) : main(m) {
    DomainEditor = this;
    QMenu* edit = main.Edit1;
    QAction* before = main.AdjustMeshSize1;
    // Every item goes in front of the same anchor, so the calls below read in menu order; without
    // an anchor they are appended. The outer lambda copies `slot` because it outlives this call.
    auto add = [&](const char* caption, const char* keys, void (TDomainEditor::*slot)()) {
        auto* a = new QAction(caption, edit);
        if (keys) a->setShortcut(QKeySequence(keys));
        connect(a, &QAction::triggered, this, [this, slot] { guarded([&] { (this->*slot)(); }); });
        if (before)
            edit->insertAction(before, a);
        else
            edit->addAction(a);
        return a;
    };
    auto separator = [&] {
        if (before)
            edit->insertSeparator(before);
        else
            edit->addSeparator();
    };
    Undo1 = add("Undo", "Ctrl+Z", &TDomainEditor::Undo1Click);
    Redo1 = add("Redo", "Ctrl+B", &TDomainEditor::Redo1Click);
    separator();
    Move1 = add("Move ...", nullptr, &TDomainEditor::Move1Click);
    Copy1 = add("Copy ...", "Ctrl+C", &TDomainEditor::Copy1Click);
    Delete1 = add("Delete", "Del", &TDomainEditor::Delete1Click);
    separator();
    SelectAll1 = add("Select All", "Ctrl+A", &TDomainEditor::SelectAll1Click);
    separator();
    Divide1 = add("Divide ...", nullptr, &TDomainEditor::Divide1Click);
    Roundcorner1 = add("Round Corner ...", nullptr, &TDomainEditor::Roundcorner1Click);
    separator();
    connect(edit, &QMenu::aboutToShow, this, [this] { guarded([this] { Edit1Click(); }); });
    // The shell's handler runs first; an accepted size dialog changed the
    // divisions that the property list shows.
    if (main.AdjustMeshSize1)
        connect(main.AdjustMeshSize1, &QAction::triggered, this, [this] {
            guarded([this] { AdjustMeshSizeDone(); });
        });

    connect(main.ToolButton3, &QToolButton::clicked, this,
            [this] { guarded([this] { ToolButton3Click(); }); });
    connect(main.ToolButton4, &QToolButton::clicked, this,
            [this] { guarded([this] { ToolButton4Click(); }); });
    connect(main.ToolButton5, &QToolButton::clicked, this,
            [this] { guarded([this] { ToolButton5Click(); }); });
    connect(main.ToolButton7, &QToolButton::clicked, this,
            [this] { guarded([this] { ToolButton7Click(); }); });
    connect(main.ToolButton8, &QToolButton::clicked, this,
            [this] { guarded([this] { ToolButton8Click(); }); });
    // clicked comes after a checkable button has changed, so the handler already sees the new
    // state. The signal carries no modifiers, hence the query here.
    connect(main.ToolButton1, &QToolButton::clicked, this, [this] {
        guarded([this] { ToolButton1MouseUp(QApplication::keyboardModifiers()); });
    });
    // The shell releases "make grid" on New and Open: the editing tools come back.
    connect(main.ToolButton1, &QToolButton::toggled, this, [this](bool down) {
        if (down) return;
        setViewTools(true);
        // Restores the cursor without changing the mode: 0 gives the arrow, 1 gives cursor 1, and
        // 2 to 5 give cursor 2.
        const int mode = main.mouseMode;
        main.PaintBox1->setCursor(mode == 0 ? QCursor(Qt::ArrowCursor)
                                            : ScreenCursors()[mode == 1 ? 1 : 2]);
    });
    connect(main.PaintBox1, &TPaintBox::resized, this,
            [this] { guarded([this] { Panel3Resize(); }); });
    main.PaintBox1->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the rubber line and the
    // position readout would stand still.
    main.PaintBox1->setMouseTracking(true);
}

TDomainEditor::~TDomainEditor() {
    if (main.PaintBox1) main.PaintBox1->removeEventFilter(this);
    if (DomainEditor == this) DomainEditor = nullptr;
}

// ------------------------------------------------------------ pictures

bool TDomainEditor::meshViewShown() const {
    return main.ToolButton1 && main.ToolButton1->isChecked();
}

bool TDomainEditor::MustBeFixedPt(int point) const {
    if (!main.doc.mesh) return false;
    // The loop flags date from the last Repaint and are used only while their number matches the
    // segments. A change that keeps the count is not noticed here, so edits have to go through
    // Repaint.
    if (segmentInLoop.size() == main.doc.mesh->segments.size())
        return editor::MustBeFixedPt(*main.doc.mesh, segmentInLoop, point);
    return editor::MustBeFixedPt(*main.doc.mesh, point);
}

// Sums up what the painters read for this view. A property newly used in painting must be added
// here, or a change to it alone can leave the old picture on screen. generation_ tells documents
// apart even if a new mesh lands at the address of the old one.
std::uint64_t TDomainEditor::pictureFingerprint(int view) const {
    Fingerprint f;
    f.add(view);
    f.add(generation_);
    f.add(main.PaintBox1->width());
    f.add(main.PaintBox1->height());
    const RCoord& c = *main.coord;
    f.add(c.scale);
    f.add(c.xorg);
    f.add(c.yorg);
    f.add(c.width);
    f.add(c.height);
    const RTriangleMesh& m = *main.doc.mesh;
    f.add(&m);
    if (view == viewDomain) {
        // Each count precedes its items, so that the same values divided differently between the
        // lists give a different byte stream.
        f.add(m.points.size());
        for (const RPoint& p : m.points) {
            f.add(p.x);
            f.add(p.y);
            f.add(p.selected);
            f.add(p.excluded);
        }
        f.add(m.segments.size());
        for (const RSegment& s : m.segments) {
            f.add(s.start);
            f.add(s.end);
            f.add(s.radius);
            f.add(s.type);
            f.add(s.division);
            f.add(s.bias);
            f.add(s.hx);
            f.add(s.hy);
            f.add(s.selected);
            f.add(s.excluded);
        }
        f.add(m.outlines.size());
        for (const ROutline& o : m.outlines) {
            f.add(o.hx);
            f.add(o.hy);
            f.add(o.selected);
            f.add(o.segments.size());
            for (int s : o.segments)
                f.add(s);
        }
    } else if (view == viewMesh) {
        f.add(m.gridPoints.size());
        for (const RGridPoint& g : m.gridPoints) {
            f.add(g.x);
            f.add(g.y);
        }
        f.add(m.cells.size());
        for (const RCellTriangle& t : m.cells)
            for (int v : t.vertex)
                f.add(v);
    }
    return f.value();
}

void TDomainEditor::PaintBox1Paint(QPainter& canvas) {
    guarded([&] {
        if (main.RunShown()) {
            main.drawVelocity(canvas);
            return;
        }
        if (!main.doc.mesh || !main.coord) return;
        // With the mesh button down, state 2 shows the mesh while state 1 shows the blank view.
        const int view = !meshViewShown() ? viewDomain
                                          : (main.doc.mesh->state > 1 ? viewMesh : viewBlank);
        // The status text and the property list are set on every paint, outside the cache test,
        // because a reused picture does not bring them up to date.
        if (view == viewDomain) {
            editor::RebuildSelection(*main.doc.mesh);
            main.StatusBar1.SetText(2, "");
            // The divide pick keeps the list disabled until it ends.
            if (main.ValueListEditor1 && main.mouseMode != 4 && main.mouseMode != 5)
                main.ValueListEditor1->setEnabled(true);
        } else if (view == viewMesh) {
            main.StatusBar1.SetText(2, editor::MeshSizeText(*main.doc.mesh));
            if (main.ValueListEditor1) {
                main.ValueListEditor1->setRowCount(0);
                main.ValueListEditor1->setEnabled(false);
            }
        }
        const QSize size = main.PaintBox1->size();
        const qreal ratio = main.PaintBox1->devicePixelRatioF();
        const std::uint64_t key = pictureFingerprint(view);
        // Any one difference forces a new picture. The ratio is compared separately because the
        // logical size can stay the same: a 400 x 300 box takes an 800 x 600 pixmap at ratio 2.
        if (!pictureValid_ || key != pictureKey_ || picture_.deviceIndependentSize() != size ||
            picture_.devicePixelRatio() != ratio) {
            // Sharp on screens with more than one device pixel per pixel.
            picture_ = QPixmap(size * ratio);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::white);
            QPainter p(&picture_);
            p.setRenderHint(QPainter::Antialiasing, false);
            if (view == viewDomain)
                editor::PaintDomain(p, *main.doc.mesh, *main.coord);
            else if (view == viewMesh)
                editor::PaintMesh(p, *main.doc.mesh, *main.coord);
            p.end();
            pictureKey_ = key;
            pictureValid_ = true;
        }
        canvas.drawPixmap(0, 0, picture_);

        // Overlays: the band of the select mode, the rubber line of a pick.
        canvas.setRenderHint(QPainter::Antialiasing, false);
        canvas.setBrush(Qt::NoBrush);
        if (main.dragging && main.mouseMode == 0) {
            // Points 0 and 4 both stay at the pressed corner, so a polyline through five points
            // closes the rectangle.
            canvas.setPen(QPen(QColor(128, 0, 0), 1));
            canvas.drawPolyline(main.rubberBand.data(), 5);
        } else if (main.mouseMode == 3 || main.mouseMode == 5) {
            const RTriangleMesh& m = *main.doc.mesh;
            // The index is kept between events, so it is tested against the present number of
            // points before use.
            if (main.firstPoint >= 0 && static_cast<size_t>(main.firstPoint) < m.points.size()) {
                const RPoint& p = m.points[main.firstPoint];
                canvas.setPen(QPen(QColor(0, 128, 128), 1));
                canvas.drawLine(QPoint(main.coord->calcPX(p.x), main.coord->calcPY(p.y)),
                                main.rubberBand[2]);
            }
        }
    });
}

// Paints straight to the given painter, without the pixmap or the overlays. The mesh and coord
// must exist, as neither is tested.
void TDomainEditor::drawDomain(QPainter& canvas) {
    editor::RebuildSelection(*main.doc.mesh);
    editor::PaintDomain(canvas, *main.doc.mesh, *main.coord);
    if (RefillPropertyList) RefillPropertyList(*this);
    main.StatusBar1.SetText(2, "");
}

void TDomainEditor::drawMesh(QPainter& canvas) {
    if (main.ValueListEditor1) {
        main.ValueListEditor1->setRowCount(0);
        main.ValueListEditor1->setEnabled(false);
    }
    editor::PaintMesh(canvas, *main.doc.mesh, *main.coord);
    main.StatusBar1.SetText(2, editor::MeshSizeText(*main.doc.mesh));
}

// To be called after every change to the model. It tolerates a missing mesh, while Edit1Click does
// not, hence the tests. update() only queues a paint event, so several calls within one handler
// cost a single painting.
void TDomainEditor::Repaint() {
    if (main.doc.mesh) editor::RebuildSelection(*main.doc.mesh);
    if (main.doc.mesh) segmentInLoop = editor::SegmentsInLoops(*main.doc.mesh);
    // Shortcuts of disabled items do not fire: the states follow every change.
    if (main.doc.mesh) Edit1Click();
    pictureValid_ = false;
    if (!meshViewShown() && RefillPropertyList) RefillPropertyList(*this);
    if (main.PaintBox1) main.PaintBox1->update();
}

void TDomainEditor::DocumentReset() {
    // A half-finished pick holds a point index of the former document, so the mode steps back
    // before anything uses it.
    dropPendingPick();
    main.dragging = false;
    ++generation_;
    Repaint();
}

// Goes back to waiting for the first point, 3 to 2 and 5 to 4. firstPoint is then not read again
// until a new pick sets it.
void TDomainEditor::dropPendingPick() {
    if (main.mouseMode == 3) main.mouseMode = 2;
    if (main.mouseMode == 5) main.mouseMode = 4;
}

// ------------------------------------------------------------ mouse modes

void TDomainEditor::modeFromToolButtons() {
    // Takes the mode from the buttons even out of modes 4 and 5, which is how a divide pick ends;
    // checkMeshMode would keep the pick going. With none of the three buttons down the mode stays.
    if (main.ToolButton3->isChecked()) {
        main.mouseMode = 0;
        main.PaintBox1->setCursor(Qt::ArrowCursor);
    } else if (main.ToolButton4->isChecked()) {
        main.mouseMode = 1;
        main.PaintBox1->setCursor(ScreenCursors()[1]);
    } else if (main.ToolButton5->isChecked()) {
        main.mouseMode = 2;
        main.PaintBox1->setCursor(ScreenCursors()[2]);
    }
}

void TDomainEditor::checkMeshMode() {
    // A divide pick outranks the tool buttons, so its mode survives a call from elsewhere.
    if (main.mouseMode == 4 || main.mouseMode == 5) {
        main.PaintBox1->setCursor(ScreenCursors()[2]);
    } else if (main.ToolButton3->isChecked()) {
        main.mouseMode = 0;
        main.PaintBox1->setCursor(Qt::ArrowCursor);
    } else if (main.ToolButton4->isChecked()) {
        // Going from connecting to adding points drops the selection, while coming from the select
        // mode keeps it.
        if (main.mouseMode == 2 || main.mouseMode == 3) main.doc.mesh->deselect(7);
        main.mouseMode = 1;
        main.PaintBox1->setCursor(ScreenCursors()[1]);
    } else if (main.ToolButton5->isChecked()) {
        if (main.mouseMode == 1) main.doc.mesh->deselect(7);
        main.mouseMode = 2;
        main.PaintBox1->setCursor(ScreenCursors()[2]);
    }
    Repaint();
}

void TDomainEditor::ToolButton3Click() {
    checkMeshMode();
}
void TDomainEditor::ToolButton4Click() {
    checkMeshMode();
}
void TDomainEditor::ToolButton5Click() {
    checkMeshMode();
}

void TDomainEditor::findObject(int X, int Y, int& kind, int& index) const {
    editor::findObject(*main.doc.mesh, *main.coord, meshViewShown(), X, Y, kind, index);
}

void TDomainEditor::findObjectInRange(int x0, int y0, int x1, int y1, bool shift) {
    editor::findObjectInRange(*main.doc.mesh, *main.coord, meshViewShown(), x0, y0, x1, y1, shift);
}

std::string TDomainEditor::CursorText(int X, int Y) const {
    if (!main.coord) return editor::CursorText(0, 0);
    return editor::CursorText(main.coord->calcX(X), main.coord->calcY(Y));
}

void TDomainEditor::PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    // The drawing behind a run's live view is the run's mesh: no edits.
    if (main.mouseMode != 0 || main.RunShown()) return;
    // Only the select mode acts on the press; the others wait for the release. All corners start
    // at one spot, so the band begins with no area.
    main.rubberBand.fill(QPoint(X, Y));
    main.dragging = true;
}

void TDomainEditor::PaintBox1MouseMove(Qt::KeyboardModifiers, int X, int Y) {
    auto& band = main.rubberBand;
    const QPoint here(X, Y);
    // While a run is shown only the position under the cursor is read out.
    const bool editing = !main.RunShown();
    // Pressed at (10, 20) and moved to (50, 60), the band gets corner 2 at (50, 60), corner 1 at
    // (50, 20) and corner 3 at (10, 60).
    if (editing && main.dragging && here != band[2]) {
        band[2] = here;
        band[1] = QPoint(X, band[0].y());
        band[3] = QPoint(band[0].x(), Y);
        main.PaintBox1->update();
    } else if (editing && !main.dragging && (main.mouseMode == 3 || main.mouseMode == 5)) {
        band[2] = here;
        main.PaintBox1->update();
    }
    main.StatusBar1.SetText(1, CursorText(X, Y));
}

void TDomainEditor::addPointRelease(int X, int Y) {
    main.doc.mesh->deselect(7);
    Repaint();
    TForm2 form(&main, main);
    form.LabeledEdit1->setEnabled(true);
    form.LabeledEdit2->setEnabled(true);
    // The click only proposes the coordinates; the enabled fields let the user correct them before
    // accepting.
    const double x = main.coord->calcX(X), y = main.coord->calcY(Y);
    form.LabeledEdit1->setText(QString::fromStdString(editor::Fixed14(x)).trimmed());
    form.LabeledEdit2->setText(QString::fromStdString(editor::Fixed14(y)).trimmed());
    // The flag is shared by the dialogs, so it is cleared before each showing; otherwise an
    // earlier acceptance would count for this one.
    main.dialogAccepted = 0;
    ShowEditorDialog(form);
    if (main.dialogAccepted) EditDone();
}

void TDomainEditor::pickFirstPoint(int X, int Y, int nextMode) {
    int kind = 0, index = -1;
    findObject(X, Y, kind, index);
    // A click beside every point leaves the mode as it was, and the user can simply try again.
    if (kind != editor::hitPoint) return;
    main.firstPoint = index;
    main.mouseMode = nextMode;
    // Puts the loose end of the rubber line at the click, so that no stale position is drawn
    // before the first move.
    main.rubberBand.fill(QPoint(X, Y));
}

void TDomainEditor::connectRelease(Qt::MouseButton button, int X, int Y) {
    RTriangleMesh& m = *main.doc.mesh;
    if (main.mouseMode == 2) {
        // The old selection goes even if the click then misses every point.
        m.deselect(7);
        pickFirstPoint(X, Y, 3);
        return;
    }
    // In mode 3 the right button gives up the first point but stays with the connect tool.
    if (button == Qt::RightButton) {
        main.mouseMode = 2;
        return;
    }
    const int n = static_cast<int>(m.points.size());
    if (main.firstPoint < 0 || main.firstPoint >= n) { // cannot happen; never trust it
        main.mouseMode = 2;
        return;
    }
    int kind = 0, index = -1;
    findObject(X, Y, kind, index);
    if (kind != editor::hitPoint) return;
    // A point cannot be joined to itself, nor to one for which isConnect returns 0 or above. Mode
    // 3 remains, so another second point can be chosen.
    if (index == main.firstPoint || m.isConnect(main.firstPoint, index) >= 0) {
        platform::ShowMessage("wrong point!");
        return;
    }
    main.secondPoint = index;
    TForm3 form(&main, main);
    form.ready = false;
    form.LabeledEdit1->setEnabled(true);
    form.LabeledEdit1->setText("0");
    form.LabeledEdit2->setText("0");
    const RPoint& a = m.points[main.firstPoint];
    const RPoint& b = m.points[index];
    // The proposed division rests on the straight distance: points (0, 0) and (3, 4) give L = 5.
    const double L = std::hypot(b.x - a.x, b.y - a.y);
    form.LabeledEdit3->setText(QString::number(editor::ProposeDivision(L, main.doc.delp, 1)));
    form.ComboBox1->setCurrentIndex(1);
    form.LabeledEdit4->setText("1");
    main.dialogAccepted = 0;
    ShowEditorDialog(form);
    // Reset whether or not the dialog was accepted, so the next click starts a new segment.
    main.mouseMode = 2;
    if (main.dialogAccepted) EditDone();
}

void TDomainEditor::divideRelease(Qt::MouseButton button, int X, int Y) {
    // The divide pick: its dialog comes from the divide command's hooks.
    if (main.mouseMode == 4) {
        if (button == Qt::RightButton) {
            CancelDividePick();
            return;
        }
        pickFirstPoint(X, Y, 5);
        return;
    }
    // The right button works in two stages: here it gives up only the first point, and in mode 4
    // it ends the whole pick.
    if (button == Qt::RightButton) {
        main.mouseMode = 4;
        return;
    }
    int kind = 0, index = -1;
    findObject(X, Y, kind, index);
    if (kind != editor::hitPoint) return;
    if (index == main.firstPoint) {
        platform::ShowMessage("wrong point!");
        return;
    }
    main.secondPoint = index;
    // The hook receives the indices before the dialog is shown. Mode, menus and toolbar are
    // restored before DivideSub too, so cancelling the dialog needs no further clean-up.
    if (createDivideDialogFromPick) createDivideDialogFromPick(*this, main.firstPoint, main.secondPoint);
    modeFromToolButtons();
    for (QAction* a : main.menuBar()->actions())
        a->setEnabled(true);
    for (QAction* a : main.ToolBar1->actions())
        a->setEnabled(true);
    if (main.ValueListEditor1) main.ValueListEditor1->setEnabled(true);
    DivideSub();
}

// Takes the menus, toolbar and property list out of reach between the two clicks. Every way out of
// the pick has to enable them again, as divideRelease and CancelDividePick do.
void TDomainEditor::StartDividePick() {
    main.mouseMode = 4;
    main.PaintBox1->setCursor(ScreenCursors()[2]);
    for (QAction* a : main.menuBar()->actions())
        a->setEnabled(false);
    for (QAction* a : main.ToolBar1->actions())
        a->setEnabled(false);
    if (main.ValueListEditor1) main.ValueListEditor1->setEnabled(false);
}

void TDomainEditor::CancelDividePick() {
    // Does nothing outside a pick, so it may be called at any time.
    if (main.mouseMode != 4 && main.mouseMode != 5) return;
    modeFromToolButtons();
    for (QAction* a : main.menuBar()->actions())
        a->setEnabled(true);
    for (QAction* a : main.ToolBar1->actions())
        a->setEnabled(true);
    if (main.ValueListEditor1) main.ValueListEditor1->setEnabled(true);
    Repaint();
}

void TDomainEditor::PaintBox1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                                     int Y) {
    // A run may have come into view between press and release; the drag is then dropped without
    // selecting.
    if (main.RunShown()) {
        main.dragging = false;
        return;
    }
    switch (main.mouseMode) {
    case 0:
        editor::SelectRelease(*main.doc.mesh, *main.coord, meshViewShown(), main.dragging,
                              main.rubberBand[0].x(), main.rubberBand[0].y(), X, Y,
                              (shift & Qt::ShiftModifier) != 0);
        break;
    case 1: addPointRelease(X, Y); break;
    case 2:
    case 3: connectRelease(button, X, Y); break;
    case 4:
    case 5: divideRelease(button, X, Y); break;
    default: break;
    }
    // Cleared only after the switch, because SelectRelease still needs to know about the drag.
    main.dragging = false;
    Repaint();
}

void TDomainEditor::Panel3Resize() {
    if (!main.coord) return;
    // The new size is stored before calcScaleData recomputes the mapping, so that pixels and world
    // coordinates agree with the box as it now is.
    main.coord->width = main.PaintBox1->width();
    main.coord->height = main.PaintBox1->height();
    main.coord->calcScaleData();
    pictureValid_ = false;
    main.PaintBox1->update();
}

bool TDomainEditor::eventFilter(QObject* watched, QEvent* event) {
    // The handlers below use the mesh and coord without testing them, so until both exist events
    // pass through untouched.
    if (watched != main.PaintBox1 || !main.doc.mesh || !main.coord)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        guarded([&] { PaintBox1MouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
        // true consumes the event, and the paint box itself does not see it.
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        guarded([&] { PaintBox1MouseMove(e->modifiers(), p.x(), p.y()); });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        guarded([&] { PaintBox1MouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
        return true;
    }
    // Qt sends this event in place of the second press, so that press starts no band; the release
    // that follows is still handled.
    case QEvent::MouseButtonDblClick: return true;
    default: return QObject::eventFilter(watched, event);
    }
}

// ------------------------------------------------------------ edit commands

bool TDomainEditor::AskRemakeGrid() {
    return editor::AskRemakeGrid(*main.doc.mesh);
}

// The model is brought up to date first, since Repaint derives its lists from it. A pending pick
// is dropped because the edit may have renumbered the points.
void TDomainEditor::EditDone() {
    editor::EditDoneModel(main.doc, *main.coord);
    main.StatusBar1.SetText(0, "Changed");
    dropPendingPick();
    Repaint();
}

int TDomainEditor::AddSegment(int start, int end, double radius, double bias, int division,
                              int type, int code, bool setStandard) {
    return editor::AddSegment(*main.doc.mesh, main.doc.delp, start, end, radius, bias, division,
                              type, code, setStandard);
}

void TDomainEditor::AdjustMeshSizeDone() {
    if (!main.doc.mesh || main.dialogAccepted != 1) return;
    // The mesh was dropped: the domain is drawn again, with its tools, as
    // after every other change that drops it.
    if (meshViewShown()) {
        // setChecked emits toggled but not clicked, so ToolButton1MouseUp does not run and the
        // return to the domain view is completed here.
        main.ToolButton1->setChecked(false);
        setViewTools(true);
        checkMeshMode();
    }
    main.StatusBar1.SetText(2, "");
    Repaint();
    ComboBox2Click();
}

void TDomainEditor::Edit1Click() {
    const editor::REditMenuState st = editor::EditMenuState(*main.doc.mesh);
    Move1->setVisible(true);
    Delete1->setVisible(true);
    Undo1->setEnabled(st.undo);
    Redo1->setEnabled(st.redo);
    Delete1->setEnabled(st.del);
    // The geometry dialogs are offered once they are installed.
    Copy1->setEnabled(st.copy && showMoveCopyDialog);
    Move1->setEnabled(st.move && showMoveCopyDialog);
    // Both hooks are needed: Divide1Click creates the dialog through one, and DivideSub shows it
    // through the other.
    Divide1->setEnabled(st.divide && createDivideDialog && showDivideDialog);
    Roundcorner1->setEnabled(st.roundCorner && showRoundCornerDialog);
    if (main.AdjustMeshSize1) main.AdjustMeshSize1->setEnabled(st.adjustMeshSize);
}

void TDomainEditor::setViewTools(bool up) {
    for (QToolButton* b : {main.ToolButton3, main.ToolButton4, main.ToolButton5,
                           main.ToolButton7, main.ToolButton8}) {
        // The toolbar lays a widget out by its action, so the action must be hidden; the call on
        // the button also covers one that is not on the bar.
        if (QAction* a = toolAction(main.ToolBar1, b)) a->setVisible(up);
        b->setVisible(up);
    }
    for (QAction* separator : {main.ToolButton2, main.ToolButton6})
        separator->setVisible(up);
    if (main.CategoryPanelGroup1) main.CategoryPanelGroup1->setVisible(up);
}

void TDomainEditor::Undo1Click() {
    if (main.RunShown() || !main.doc.mesh->canUndo()) return;
    stepUndoRing(editor::UndoStep);
}

void TDomainEditor::Redo1Click() {
    if (main.RunShown() || !main.doc.mesh->canRedo()) return;
    stepUndoRing(editor::RedoStep);
}

void TDomainEditor::stepUndoRing(bool (*step)(RTriangleMesh&)) {
    RTriangleMesh& m = *main.doc.mesh;
    // Read before the step, so that the path taken afterwards depends on the state the user
    // started from.
    const bool meshed = m.state >= 2;
    if (meshed && !AskRemakeGrid()) return;
    try {
        // Leaves scope before the catch block runs, so the message is not shown under the wait
        // cursor.
        TWaitCursor hourglass;
        step(m);
    } catch (const editor::RRefusedEdit& e) {
        platform::ShowMessage(e.what());
        Repaint();
        return;
    }
    editor::AfterUndoRedo(main.doc, *main.coord);
    main.StatusBar1.SetText(0, "Changed");
    dropPendingPick();
    if (!meshed) {
        Repaint();
        return;
    }
    // Undoing with a mesh present also leaves the mesh view. State 1 lets the next press of the
    // mesh button generate again, and checkMeshMode comes last because it repaints with all of
    // this in place.
    main.ToolButton1->setChecked(false);
    setViewTools(true);
    m.state = 1;
    checkMeshMode();
}

void TDomainEditor::Delete1Click() {
    // Asked again here because the menu item is only as current as its last refresh.
    if (main.RunShown() || !editor::EditMenuState(*main.doc.mesh).del) return;
    if (!AskRemakeGrid()) return;
    try {
        TWaitCursor hourglass;
        editor::DeleteSelection(*main.doc.mesh);
    } catch (const editor::RRefusedEdit& e) {
        // Nothing has changed, the mesh included.
        platform::ShowMessage(e.what());
        Repaint();
        return;
    }
    EditDone();
}

void TDomainEditor::SelectAll1Click() {
    if (main.RunShown()) return;
    // In the mesh view there is nothing to select, so the command only repaints.
    if (!meshViewShown()) editor::SelectAll(*main.doc.mesh);
    Repaint();
}

void TDomainEditor::Move1Click() {
    if (main.RunShown() || !editor::EditMenuState(*main.doc.mesh).move || !showMoveCopyDialog) return;
    main.dialogAccepted = 0;
    showMoveCopyDialog(*this, "Move");
    if (main.dialogAccepted) EditDone();
}

void TDomainEditor::Copy1Click() {
    if (main.RunShown() || !editor::EditMenuState(*main.doc.mesh).copy || !showMoveCopyDialog) return;
    main.dialogAccepted = 0;
    showMoveCopyDialog(*this, "Copy");
    if (main.dialogAccepted) EditDone();
}

void TDomainEditor::Divide1Click() {
    if (main.RunShown() || !editor::EditMenuState(*main.doc.mesh).divide || !createDivideDialog) return;
    createDivideDialog(*this);
    DivideSub();
}

// The common end of both routes: the menu creates the dialog in Divide1Click, a finished pick in
// divideRelease. If the user starts a pick from the dialog, the flag stays 0 and EditDone does not
// disturb mode 4.
void TDomainEditor::DivideSub() {
    if (!showDivideDialog) return;
    main.dialogAccepted = 0;
    showDivideDialog(*this);
    if (main.dialogAccepted) EditDone();
}

void TDomainEditor::Roundcorner1Click() {
    if (main.RunShown() || !editor::EditMenuState(*main.doc.mesh).roundCorner || !showRoundCornerDialog) return;
    main.dialogAccepted = 0;
    showRoundCornerDialog(*this);
    if (main.dialogAccepted) EditDone();
}

void TDomainEditor::ToolButton7Click() {
    if (!editor::Enlarge(*main.doc.mesh)) return;
    // The tolerance follows the scale, so it is taken from the freshly updated one. Reducing does
    // the same.
    main.doc.mesh->setTolerance(main.updateScaleData(main.coord.get()));
    Repaint();
}

void TDomainEditor::ToolButton8Click() {
    editor::Reduce(*main.doc.mesh);
    main.doc.mesh->setTolerance(main.updateScaleData(main.coord.get()));
    Repaint();
}

// With a mesh at hand (state 2) this only switches the view. Otherwise Shift first asks for the
// mesh angle, and a mesh is then generated if the button is down, the state is 1 and CheckPath
// returns 0. A refusal or cancellation on the way releases the button, so the last lines bring the
// domain view and its tools back.
void TDomainEditor::ToolButton1MouseUp(Qt::KeyboardModifiers shift) {
    RTriangleMesh& m = *main.doc.mesh;
    QToolButton* button = main.ToolButton1;
    if (m.state != 2) {
        bool toSwitch = false;
        if (shift & Qt::ShiftModifier) {
            std::string value = platform::FloatToStr(main.doc.meshAngle);
            if (!platform::InputQuery("Tarvo", "mesh angle [degree]", value)) {
                button->setChecked(false);
                toSwitch = true;
            } else {
                double angle = 0;
                // A text can parse and still give infinity or NaN, so finiteness is tested as well
                // before the document takes the angle.
                if (!platform::TryStrToFloat(value, angle) || !std::isfinite(angle)) {
                    // The angle stays; the drawing can still be edited.
                    platform::ShowMessage("'" + value + "' is not a valid floating point value");
                    button->setChecked(false);
                    toSwitch = true;
                } else {
                    main.doc.meshAngle = angle;
                    main.doc.modified = true;
                }
            }
        }
        if (!toSwitch) {
            TWaitCursor hourglass;
            // A click that releases the button must not generate anything, hence the test of the
            // button as well as the state.
            if (button->isChecked() && m.state == 1) {
                if (main.doc.delaunay->CheckPath() != 0) {
                    button->setChecked(false);
                } else {
                    {
                        // The inner block destroys the form before the generator is asked how the
                        // run ended.
                        TForm4 form(&main, main.doc.delaunay.get(), {main.doc.meshType, main.doc.meshAngle});
                        ShowEditorDialog(form);
                    }
                    if (main.doc.delaunay->cancelled()) {
                        button->setChecked(false);
                    } else {
                        // Set only after an uncancelled run; PaintBox1Paint draws the cells from
                        // this state on.
                        m.state = 2;
                        main.doc.modified = true;
                        main.StatusBar1.SetText(0, "Changed");
                    }
                }
            }
        }
    }
    // Read afresh, because the steps above may have released the button.
    const bool up = !button->isChecked();
    setViewTools(up);
    if (!up)
        main.PaintBox1->setCursor(Qt::ArrowCursor);
    else
        checkMeshMode();
    Repaint();
}
