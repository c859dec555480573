/*
 * Shows recorded pages in a tabbed dialog where they can be selected, panned, zoomed, copied,
 * printed and exported. The paint box passes its events to its page view, which turns them into
 * scroll positions, a selection rectangle or a new zoom, and repaints from a cached replay of the
 * page. The window holds the mouse mode, cursors and status panels that the views read and write.
 * Pages come from the book, whose callbacks add a view and tab for each one. Scrolling, copying
 * and exporting depend on the page being complete, so that flag is tested again before they run.
 */
#include "plotpage/ui/PlotWindow.h"

#include "document/Settings.h"
#include "app/ui/TarvoMain.h"
#include "plotpage/ui/QtPlotCanvas.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/ui/MenuKeys.h"
#include "platform/ui/SharedPrinter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Landscape A4 in millimetres, the page that ComputeStartSize fits the window around.
constexpr double kA4W = 297.0, kA4H = 210.0;
constexpr double kPxPerMm = 96.0 / 25.4;
// Stays below 2147483647, so a page extent that passes this limit still fits an int.
constexpr double kZoomLimit = 2000000000.0; // pixels a page may be wide or high

QColor Tc(TColor c) { return TQtPlotCanvas::ToQColor(c); }
// TColor keeps red in its lowest byte: 0x008080 is red 0x80, green 0x80 and blue 0, which is
// olive.
const TColor kSilver = 0xC0C0C0, kSkyBlue = 0xF0CAA6, kOlive = 0x008080, kTeal = 0x808000,
             kPurple = 0x800080;

// Cuts toward zero and limits the result, because casting a double outside the int range is
// undefined. NaN gives 0, -3.7 gives -3 and 3e9 gives 2147483647.
int ClampInt(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

QIcon ToolIcon(int kind) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    if (kind == 0) { // arrow
        const QPointF arrow[] = {{3, 1}, {3, 13}, {6, 10}, {9, 15}, {11, 14}, {8, 9}, {12, 9}};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
    } else if (kind == 1) { // hand
        p.setBrush(QColor(255, 224, 189));
        p.drawRoundedRect(3, 6, 10, 9, 2, 2);
        for (int k = 0; k < 4; ++k) p.drawRect(3 + 2 * k, 1 + (k == 0 ? 3 : 0), 2, 6);
    } else { // magnifier
        p.setBrush(Qt::white);
        p.drawEllipse(1, 1, 10, 10);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(10, 10, 15, 15);
    }
    return QIcon(pm);
}

QCursor HandCursor(bool closed) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(8, closed ? 12 : 14, 16, 14, 4, 4);
    for (int k = 0; k < 4; ++k)
        p.drawRoundedRect(8 + 4 * k, closed ? 9 : 4, 4, closed ? 6 : 12, 2, 2);
    p.drawRoundedRect(3, 14, 6, 4, 2, 2);
    // Both hands share the hot spot 16,16, so the pointer does not jump when a pan swaps the open
    // hand for the closed one.
    return QCursor(pm, 16, 16);
}
} // namespace

QCursor MakeMagnifierCursor(bool plus) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(14, 14), 9, 9);
    p.drawLine(21, 21, 30, 30);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(10, 14, 18, 14);
    if (plus) p.drawLine(14, 10, 14, 18);
    // The hot spot is the centre of the glass, so a click zooms around the point seen in the
    // middle of the lens.
    return QCursor(pm, 14, 14);
}

// ---- paint box ---------------------------------------------------------------

TQuillPaintBox::TQuillPaintBox(TQuillPageView* view, QWidget* parent)
    : QWidget(parent), view_(view) {
    // Without tracking, moves would arrive only while a button is down and the pointer position in
    // the status bar would stand still.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so PBPaint has to cover the whole box
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQuillPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    view_->PBPaint(p);
}

void TQuillPaintBox::resizeEvent(QResizeEvent*) {
    // An incomplete page gets its bars sized later, by the onComplete callback.
    if (view_->page->complete) view_->CalcBarSize();
}

void TQuillPaintBox::mousePressEvent(QMouseEvent* e) {
    view_->PBMouseDown(e->button(), e->position().toPoint());
}

void TQuillPaintBox::mouseMoveEvent(QMouseEvent* e) { view_->PBMouseMove(e->position().toPoint()); }

void TQuillPaintBox::mouseReleaseEvent(QMouseEvent* e) {
    view_->PBMouseUp(e->button(), e->position().toPoint());
}

// ---- page view ---------------------------------------------------------------

TQuillPageView::TQuillPageView(TQuillMainForm* form_, RQuillPage* page_)
    : QWidget(nullptr), page(page_), form(form_) {
    const QString n = QString::number(page->pageNumber);
    setObjectName("QTabSheet" + n);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    paintBox = new TQuillPaintBox(this, this);
    paintBox->setObjectName("QPaintBox" + n);
    scrollBarH = new QScrollBar(Qt::Horizontal, this);
    scrollBarH->setObjectName("QScrollBarH" + n);
    scrollBarH->setFixedHeight(17);
    scrollBarV = new QScrollBar(Qt::Vertical, this);
    scrollBarV->setObjectName("QScrollBarV" + n);
    scrollBarV->setFixedWidth(17);
    // The bars take no focus, so using them leaves the keyboard where it was. The step of 8 holds
    // until CalcBarSize sets one from the visible size.
    for (QScrollBar* bar : {scrollBarH, scrollBarV}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(8);
    }
    auto* corner = new QWidget(this);
    corner->setFixedSize(17, 17);
    grid->addWidget(paintBox, 0, 0);
    grid->addWidget(scrollBarV, 0, 1);
    grid->addWidget(scrollBarH, 1, 0);
    grid->addWidget(corner, 1, 1);
    // valueChanged also fires for setValue calls from code, so panning and the edge correction in
    // PBPaint move the selection just as dragging the bar does.
    connect(scrollBarH, &QScrollBar::valueChanged, this, [this](int v) { SBHScroll(v); });
    connect(scrollBarV, &QScrollBar::valueChanged, this, [this](int v) { SBVScroll(v); });
    // The callback keeps a pointer to this view inside the page, so the view must still exist when
    // the page completes.
    page->onComplete = [this] {
        paintBox->setCursor(Qt::ArrowCursor);
        CalcBarSize();
        paintBox->update();
    };
}

int TQuillPageView::H() const { return scrollBarH->value(); }
int TQuillPageView::V() const { return scrollBarV->value(); }

// Stores the page extent in maxH or maxV and sets the bar to the full range. Callers follow it
// with CalcBarSize, which narrows the range by the visible size and so pulls back a position that
// is too far along.
void TQuillPageView::SetBarRange(QScrollBar* bar, int vclMax, int position) {
    (bar == scrollBarH ? maxH : maxV) = std::max(0, vclMax);
    // Signals are blocked because a zoom is not a scroll: SBHScroll and SBVScroll would otherwise
    // shift the selection by the jump in position.
    const QSignalBlocker block(bar);
    bar->setRange(0, std::max(0, vclMax));
    bar->setValue(std::max(0, position));
    (bar == scrollBarH ? lastH_ : lastV_) = bar->value();
}

// Fits the bars to the paint box using the extents that SetBarRange stored. Signals stay on here,
// so if the smaller range forces a new position, the scroll handlers move the selection along with
// the page.
void TQuillPageView::CalcBarSize() {
    const int extents[2] = {paintBox->width(), paintBox->height()};
    QScrollBar* bars[2] = {scrollBarH, scrollBarV};
    const int maxima[2] = {maxH, maxV};
    for (int k = 0; k < 2; ++k) {
        QScrollBar* bar = bars[k];
        const int extent = std::max(1, extents[k]);
        if (maxima[k] > extent) {
            bar->setEnabled(true);
            bar->setPageStep(extent);
            // One arrow click moves about half the visible part: 201 pixels when 400 are visible.
            bar->setSingleStep(extent / 2 + 1);
            // The class library's position + page size never passes maximum + 1.
            bar->setRange(0, maxima[k] + 1 - extent);
        } else {
            // The page fits in this direction. The empty range brings the position back to 0.
            bar->setEnabled(false);
            bar->setRange(0, 0);
        }
    }
}

// The selection is kept in paint box coordinates, so it has to move against the scroll to stay on
// the same part of the page. Scrolling from 100 to 130 gives d = -30 and shifts the corners 30
// pixels left.
void TQuillPageView::SBHScroll(int position) {
    const int d = lastH_ - position;
    for (QPoint& p : selection) p.rx() += d;
    lastH_ = position;
    paintBox->update();
}

void TQuillPageView::SBVScroll(int position) {
    const int d = lastV_ - position;
    for (QPoint& p : selection) p.ry() += d;
    lastV_ = position;
    paintBox->update();
}

// Corners 0 and 2 are the two ends of the drag in any direction, so p2 may lie left of or above
// p0. Code that needs a width or a left edge takes the absolute difference or the minimum.
void TQuillPageView::SetSelection(QPoint p0, QPoint p2) {
    selection[0] = p0;
    selection[1] = QPoint(p2.x(), p0.y());
    selection[2] = p2;
    selection[3] = QPoint(p0.x(), p2.y());
}

// Draws in two layers: the replayed page from the cache, then the selection outline on top.
// Dragging a selection therefore repaints without replaying the page.
void TQuillPageView::PBPaint(QPainter& painter) {
    const int W = paintBox->width(), Hh = paintBox->height();
    if (!page->complete) {
        painter.fillRect(paintBox->rect(), paintBox->palette().window());
        return;
    }
    // Keep the page's right and bottom edges at the paint box's edges.
    if (scrollBarH->isEnabled() && maxH - H() < W) scrollBarH->setValue(std::max(0, maxH - W));
    // The range set by CalcBarSize goes one pixel further than wanted. An extent of 1000 with 400
    // visible allows 0 to 601, and at 601 only 399 pixels of page remain, so the position goes
    // back to 600.
    if (scrollBarV->isEnabled() && maxV - V() < Hh) scrollBarV->setValue(std::max(0, maxV - Hh));
    // Taken after the edge correction, since that may change the scroll position the picture is
    // drawn for.
    const Key k{page->zoom, H(), V(), W, Hh, page->complete};
    // A null cache means the image could not be allocated. The key is not stored then, so the next
    // paint tries again.
    if (!(k == key_) || cache_.isNull()) {
        cache_ = QImage(std::max(1, W), std::max(1, Hh), QImage::Format_RGB32);
        if (!cache_.isNull()) {
            cache_.fill(Tc(kSilver));
            QPainter ip(&cache_);
            // Only the part the page covers turns white. Silver remains to the right and below
            // when the page is smaller than the box.
            ip.fillRect(QRect(0, 0, std::min(W, maxH - H()), std::min(Hh, maxV - V())), Qt::white);
            ip.setPen(QPen(Tc(kSkyBlue), 1));
            ip.setBrush(Qt::NoBrush);
            TQtPlotCanvas canvas(ip, QRectF(0, 0, W, Hh));
            canvas.MoveTo(0, maxV);
            page->DrawCanvas(canvas, 0, H(), V(), 96, page->zoom);
            ++replays;
            key_ = k;
        }
    }
    painter.drawImage(0, 0, cache_);
    // The outline shows while it is being dragged in select or zoom mode, and afterwards only if
    // selectionShown was set.
    const bool band = dragging && (form->mouseMode == 0 || form->mouseMode == 2);
    if (selectionShown || band) {
        QPen pen(Tc(band && form->mouseMode == 2 ? kTeal : kOlive), 1, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(selection, 4);
    }
    form->statusPanel[1]->setText(QString::number(ClampInt(page->zoom + 0.5)) + "%");
}

// Starts a drag with whichever button is pressed. Mode 3 does nothing here, as its zoom happens on
// release.
void TQuillPageView::PBMouseDown(Qt::MouseButton, QPoint p) {
    switch (form->mouseMode) {
    case 0:
    case 2:
        // Both ends start at the pointer, so a click without movement leaves an empty rectangle
        // that PBMouseUp and ZoomIn can recognise.
        SetSelection(p, p);
        dragging = true;
        selectionShown = false;
        paintBox->update();
        break;
    case 1:
        panLast = p;
        paintBox->setCursor(form->cursorPanDrag);
        dragging = true;
        break;
    default:
        break;
    }
}

void TQuillPageView::PBMouseMove(QPoint p) {
    if (dragging && (form->mouseMode == 0 || form->mouseMode == 2) && selection[2] != p) {
        SetSelection(selection[0], p);
        paintBox->update();
    } else if (dragging && form->mouseMode == 1) {
        // Moving the pointer 10 pixels right lowers the scroll position by 10, so the page follows
        // the hand.
        scrollBarH->setValue(H() + panLast.x() - p.x());
        scrollBarV->setValue(V() + panLast.y() - p.y());
        // Moves on even when a bar is at its end, so turning back pans at once instead of first
        // making up the distance lost there.
        panLast = p;
    }
    // The guard keeps the divisions below from running on a zero scale or zoom.
    const double S = page->screenScale;
    if (S > 0 && page->zoom > 0) {
        // Turns pixels into page units: at pointer 300, scroll 100, zoom 200 and scale 4, x is 400
        // * 100 / 200 / 4 = 50. For y the result is taken from the page height, because page
        // coordinates count upward from the bottom.
        const double x = (p.x() + H()) * 100.0 / page->zoom / S;
        const double y = page->height - (p.y() + V()) * 100.0 / page->zoom / S;
        form->statusPanel[2]->setText(QString::fromStdString(
            platform::Format("%10.3f,%10.3f  ", x, y) + page->unitName));
    }
}

void TQuillPageView::PBMouseUp(Qt::MouseButton button, QPoint p) {
    switch (form->mouseMode) {
    case 0:
        // A click without a drag leaves both ends equal and so removes the selection.
        selectionShown = selection[0] != selection[2];
        dragging = false;
        paintBox->update();
        break;
    case 1:
        scrollBarH->setValue(H() + panLast.x() - p.x());
        scrollBarV->setValue(V() + panLast.y() - p.y());
        dragging = false;
        paintBox->setCursor(form->cursorPan);
        break;
    case 2:
        dragging = false;
        if (button == Qt::RightButton) {
            selectionShown = false;
            ZoomOut(p);
        } else {
            ZoomIn(p);
        }
        break;
    case 3:
        ZoomOut(p);
        // Zooming out returns to zoom-in mode even if Shift is still held. When Shift is released
        // later, keyReleaseEvent finds mode 2 and passes the event on.
        form->mouseMode = 2;
        paintBox->setCursor(form->cursorZoomIn);
        break;
    }
}

// Zooms to the dragged box, or one step in around p when the box is under 3 pixels both ways. The
// target is first worked out in pixels at 100 percent, which does not depend on the zoom, and then
// scaled to the new one.
void TQuillPageView::ZoomIn(QPoint p) {
    selectionShown = false;
    const double Z = page->zoom, S = page->screenScale;
    const QPoint a = selection[0], b = selection[2];
    const int w = std::abs(b.x() - a.x()), h = std::abs(b.y() - a.y());
    double Zn, ptx, pty;
    bool click = false;
    if (w >= 3 || h >= 3) {
        const double boxW = std::max(1, paintBox->width()), boxH = std::max(1, paintBox->height());
        // The side that fills the paint box first decides the zoom. A 200 by 100 box in an 800 by
        // 600 paint box has ratio 2 against 1.33, so the width decides and the zoom grows 4 times.
        // Testing h == 0 first avoids dividing by zero.
        if (h == 0 || double(w) / h > boxW / boxH) {
            Zn = Z * boxW / w;
        } else {
            Zn = Z * boxH / h;
        }
        ptx = (std::min(a.x(), b.x()) + H()) / Z * 100;
        pty = (std::min(a.y(), b.y()) + V()) / Z * 100;
    } else {
        // A click goes to the next fixed step above the current zoom, so 112 becomes 200, and from
        // 800 up it doubles.
        Zn = Z < 20 ? 20 : Z < 50 ? 50 : Z < 100 ? 100 : Z < 200 ? 200 : Z < 400 ? 400
             : Z < 800 ? 800 : 2 * Z;
        ptx = (p.x() + H()) / Z * 100;
        pty = (p.y() + V()) / Z * 100;
        click = true;
    }
    // Written as a negated "less than" so that a NaN or infinite extent is refused too. The zoom
    // stays as it was, and the repaint removes the dragged outline.
    if (!(page->width * S * Zn / 100 < kZoomLimit) || !(page->height * S * Zn / 100 < kZoomLimit)) {
        paintBox->update();
        return;
    }
    page->zoom = Zn;
    // After a click the same page point stays under the pointer: at zoom 100, scroll 0 and p 300,
    // going to 200 puts the point at 600, and scroll 300 shows it at 300 again. A dragged box has
    // its top left corner moved to that of the paint box instead.
    SetBarRange(scrollBarH, ClampInt(page->width * S * Zn / 100),
                ClampInt(ptx * Zn / 100 + 0.5) - (click ? p.x() : 0));
    SetBarRange(scrollBarV, ClampInt(page->height * S * Zn / 100),
                ClampInt(pty * Zn / 100 + 0.5) - (click ? p.y() : 0));
    CalcBarSize();
    // Matches the remembered positions to the bars, so the next scroll shifts the selection by the
    // true distance.
    lastH_ = H();
    lastV_ = V();
    paintBox->update();
}

// Goes to the next fixed step below the current zoom, so 112 becomes 100, and halves it from 20
// down until kMinZoom. The point under the pointer stays in place unless that would need a
// position outside the bar's range.
void TQuillPageView::ZoomOut(QPoint p) {
    const double Z = page->zoom, S = page->screenScale;
    double Zn = Z > 800 ? 800 : Z > 400 ? 400 : Z > 200 ? 200 : Z > 100 ? 100 : Z > 50 ? 50
                : Z > 20 ? 20 : Z / 2;
    Zn = std::max(Zn, TQuillMainForm::kMinZoom);
    const int h = std::max(0, ClampInt(((p.x() + H()) / Z * 100) * Zn / 100 + 0.5) - p.x());
    const int v = std::max(0, ClampInt(((p.y() + V()) / Z * 100) * Zn / 100 + 0.5) - p.y());
    page->zoom = Zn;
    SetBarRange(scrollBarH, ClampInt(page->width * S * Zn / 100), h);
    SetBarRange(scrollBarV, ClampInt(page->height * S * Zn / 100), v);
    CalcBarSize();
    lastH_ = H();
    lastV_ = V();
    paintBox->update();
}

// ---- window --------------------------------------------------------------------

std::function<void(TQuillMainForm&)>& TQuillMainForm::ExportDialogFactory() {
    // A static inside the function exists from the first call on, so it can be set during program
    // start-up whatever the initialisation order. While it is empty, the menu command does
    // nothing.
    static std::function<void(TQuillMainForm&)> f;
    return f;
}

std::function<void(TQuillMainForm&)>& TQuillMainForm::PrintDialogFactory() {
    static std::function<void(TQuillMainForm&)> f;
    return f;
}

TQuillMainForm::StartSize TQuillMainForm::ComputeStartSize(int fitWindow, double startupRatio,
                                                           int W, int H) {
    StartSize s;
    double e = 1;
    if (fitWindow == 1) {
        // The margins stand for what surrounds the page. A 1920 by 1080 screen leaves 1879 by 888,
        // so the height decides: e is about 1.119, the window 1297 by 1040 and the zoom about 112.
        const double w = W - 41, h = H - 192;
        if (w / h > kA4W / kA4H) {
            e = h * 25.4 / 96 / kA4H;
        } else {
            e = w * 25.4 / 96 / kA4W;
        }
        // A screen smaller than the margins gives a negative or zero factor, which is replaced by
        // the smallest zoom.
        if (!(e > 0) || !std::isfinite(e)) e = kMinZoom / 100;
        s.width = static_cast<int>(std::floor(kA4W * e * 96 / 25.4 + 41.5));
        s.height = static_cast<int>(std::floor(kA4H * e * 96 / 25.4 + 152.5));
        s.zoom = 100 * e;
        return s;
    }
    // The ratio comes from the settings as stored: keep it within the zooms
    // the window itself allows, so halving always brings the page onto the
    // screen.
    const double maxRatio = kZoomLimit * 100 / (kA4W * 96 / 25.4);
    // Zero, negative, NaN and infinite ratios all become 100.
    const double ratio = startupRatio > 0 && std::isfinite(startupRatio)
                             ? std::clamp(startupRatio, kMinZoom, maxRatio)
                             : 100.0;
    auto wide = [&] { return std::floor(ratio * e * 0.01 * kA4W * 96 / 25.4 + 41.5); };
    auto high = [&] { return std::floor(ratio * e * 0.01 * kA4H * 96 / 25.4 + 152.5); };
    // Halves the zoom until the window fits. On a 1024 by 768 screen 100 percent needs 1164 by
    // 946, so it drops to 50 and 602 by 549. It also stops where another halving would go below
    // kMinZoom.
    for (int k = 0; k < 64 && (wide() > W || high() > H) && ratio * e / 2 >= kMinZoom; ++k) e /= 2;
    s.width = static_cast<int>(std::min(wide(), 1e6));
    s.height = static_cast<int>(std::min(high(), 1e6));
    s.zoom = ratio * e;
    return s;
}

// Keeps the pen and font tables by pointer, so they must outlive the window and hold ten entries
// each. The book's callbacks are set at the end, when the tabs and status panels they use exist.
TQuillMainForm::TQuillMainForm(QWidget* owner, TPenAttr* pens_, TFontAttr* fonts_,
                               int fitWindow, double startupRatio, QSize screen)
    : QDialog(owner), pens(pens_), fonts(fonts_), book(pens_, fonts_) {
    QuillMainForm = this;
    setObjectName("QuillMainForm");
    cursorPan = HandCursor(false);
    cursorPanDrag = HandCursor(true);
    cursorZoomIn = MakeMagnifierCursor(true);
    cursorZoomOut = MakeMagnifierCursor(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    layout->setMenuBar(MainMenu1);
    File1 = MainMenu1->addMenu("File");
    Export1 = File1->addAction("Export ...");
    File1->addSeparator()->setVisible(false);
    File1->addAction("Preference ...")->setVisible(false);
    File1->addSeparator();
    PageSetup1 = File1->addAction("Page Setup ...");
    Print1 = File1->addAction("Print ...");
    File1->addSeparator();
    Close1 = File1->addAction("Close");
    Edit1 = MainMenu1->addMenu("Edit");
    Copy1 = Edit1->addAction("Copy");
    Copy1->setShortcut(QKeySequence::Copy);
    SelectAll1 = Edit1->addAction("Select All");
    SelectAll1->setShortcut(QKeySequence::SelectAll);
    // Opening a menu first runs its click handler, which enables the items according to the page
    // in front.
    connect(File1, &QMenu::aboutToShow, this, &TQuillMainForm::File1Click);
    connect(Edit1, &QMenu::aboutToShow, this, &TQuillMainForm::Edit1Click);
    // Copy's and Select All's keys find them as the page shown now allows.
    platform::ui::UpdateMenusBeforeTheirKeys(this, MainMenu1);
    connect(Export1, &QAction::triggered, this, &TQuillMainForm::Export1Click);
    connect(PageSetup1, &QAction::triggered, this, &TQuillMainForm::PageSetup1Click);
    connect(Print1, &QAction::triggered, this, &TQuillMainForm::Print1Click);
    connect(Close1, &QAction::triggered, this, &TQuillMainForm::Close1Click);
    connect(Copy1, &QAction::triggered, this, &TQuillMainForm::Copy1Click);
    connect(SelectAll1, &QAction::triggered, this, &TQuillMainForm::SelectAll1Click);

    ToolBar1 = new QToolBar(this);
    toolGroup = new QActionGroup(this);
    toolGroup->setExclusive(true);
    ToolButton1 = ToolBar1->addAction(ToolIcon(0), "Select");
    ToolButton2 = ToolBar1->addAction(ToolIcon(1), "Pan");
    ToolButton3 = ToolBar1->addAction(ToolIcon(2), "Zoom");
    for (QAction* a : {ToolButton1, ToolButton2, ToolButton3}) {
        a->setCheckable(true);
        toolGroup->addAction(a);
    }
    ToolButton1->setChecked(true);
    connect(ToolButton1, &QAction::triggered, this, &TQuillMainForm::ToolButton1Click);
    connect(ToolButton2, &QAction::triggered, this, &TQuillMainForm::ToolButton2Click);
    connect(ToolButton3, &QAction::triggered, this, &TQuillMainForm::ToolButton3Click);
    layout->addWidget(ToolBar1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setTabPosition(QTabWidget::South);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TQuillMainForm::PageControl1Change);
    layout->addWidget(PageControl1, 1);

    Panel1 = new QWidget(this);
    auto* progress = new QHBoxLayout(Panel1);
    progress->setContentsMargins(4, 2, 4, 2);
    Label1 = new QLabel(Panel1);
    ProgressBar1 = new QProgressBar(Panel1);
    Button1 = new QPushButton("Cancel", Panel1);
    progress->addWidget(Label1);
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(Button1);
    Panel1->hide();
    layout->addWidget(Panel1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const int widths[3] = {100, 100, 50};
    for (int k = 0; k < 3; ++k) {
        statusPanel[k] = new QLabel(StatusBar1);
        statusPanel[k]->setMinimumWidth(widths[k]);
        StatusBar1->addWidget(statusPanel[k], k == 2 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);

    // The default QSize is invalid, which selects the primary screen, or 1024 by 768 when there is
    // none.
    if (!screen.isValid()) {
        const QScreen* s = QGuiApplication::primaryScreen();
        screen = s ? s->geometry().size() : QSize(1024, 768);
    }
    const StartSize size = ComputeStartSize(fitWindow, startupRatio, screen.width(), screen.height());
    zoom = size.zoom;
    book.zoom = zoom;
    setMinimumSize(548, 396);
    resize(std::max(548, size.width), std::max(396, size.height));
    // The tools stay disabled until the creator calls SetInteractiveMode with a nonzero value.
    SetInteractiveMode(0);

    book.onOrientation = [](bool landscape) {
        platform::SharedPrinter().setPageOrientation(landscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
    };
    book.onPageAdded = [this](RQuillPage& p) {
        auto* view = new TQuillPageView(this, &p);
        // Must come before addTab: adding the first tab makes it current and calls
        // PageControl1Change, which looks the view up here. Appending to both also keeps each tab
        // index equal to its index in views_.
        views_.push_back(view);
        PageControl1->addTab(view, "Page" + QString::number(p.pageNumber));
        view->SetBarRange(view->scrollBarH, ClampInt(p.width * p.screenScale * 0.01 * p.zoom + 0.5), 0);
        view->SetBarRange(view->scrollBarV, ClampInt(p.height * p.screenScale * 0.01 * p.zoom + 0.5), 0);
        view->CalcBarSize();
        SetPaintBoxCursor(view);
    };
    book.onUnknownUnit = [this] { close(); };
}

// The book is a member and goes before the QWidget base deletes child widgets. Without the
// explicit delete below, the views would outlive the pages they point to.
TQuillMainForm::~TQuillMainForm() {
    // The views point into the pages: they go first.
    delete PageControl1;
    // ActiveView tests this pointer, so a late event during destruction gets no view instead of a
    // deleted one.
    PageControl1 = nullptr;
    views_.clear();
    if (QuillMainForm == this) QuillMainForm = nullptr;
}

RQuillPage* TQuillMainForm::plsizeEx(double width, double height, std::string_view unit) {
    return book.plsizeEx(width, height, unit);
}

RQuillPage* TQuillMainForm::plsizeEx(double width, double height, const char16_t* unit) {
    return book.plsizeEx(width, height, unit);
}

RQuillPage* TQuillMainForm::NewPage(double width, double height, const std::string& unit) {
    return book.NewPage(width, height, unit);
}

void TQuillMainForm::SetInteractiveMode(int on) {
    for (QAction* a : {ToolButton1, ToolButton2, ToolButton3}) a->setEnabled(on != 0);
}

void TQuillMainForm::SetStatusNote(const QString& text) {
    statusPanel[0]->setText(text);
    statusPanel[0]->setToolTip(text);
}

// Accepts any index, including the -1 that QTabWidget reports when it has no tabs, and returns
// null outside the range.
TQuillPageView* TQuillMainForm::View(int index) const {
    return index >= 0 && index < static_cast<int>(views_.size()) ? views_[static_cast<size_t>(index)]
                                                                 : nullptr;
}

TQuillPageView* TQuillMainForm::ActiveView() const {
    return PageControl1 ? View(PageControl1->currentIndex()) : nullptr;
}

// The four attribute methods accept 0 to 9 and silently ignore other indices or a missing table.
// The getters then leave the caller's value unchanged.
void TQuillMainForm::SetPenAttr(int index, const TPenAttr& a) {
    if (index >= 0 && index <= 9 && pens) pens[index] = a;
}
void TQuillMainForm::GetPenAttr(int index, TPenAttr& a) const {
    if (index >= 0 && index <= 9 && pens) a = pens[index];
}
void TQuillMainForm::SetFontAttr(int index, const TFontAttr& a) {
    if (index >= 0 && index <= 9 && fonts) fonts[index] = a;
}
void TQuillMainForm::GetFontAttr(int index, TFontAttr& a) const {
    if (index >= 0 && index <= 9 && fonts) a = fonts[index];
}

// Overwrites all ten pens and fonts with defaults. Fonts alternate, with the Gothic face at even
// indices and the Mincho face at odd ones.
void TQuillMainForm::pl_Initialize() {
    const TColor colours[10] = {0x000000, 0x0000FF, 0xFF0000, 0x00FFFF, 0x008000,
                                0x000080, 0x800000, 0x00FF00, 0xFF00FF, 0x008080};
    for (int k = 0; k < 10; ++k) {
        if (pens) pens[k] = {0.5, colours[k]};
        if (fonts) {
            fonts[k].Italic = false;
            fonts[k].Weight = 400;
            fonts[k].FaceName = k % 2 == 0 ? kGothicProportionalFace : kMinchoProportionalFace;
            fonts[k].PSFont = k % 2 == 0 ? "MS-PGothic" : "MS-PMincho";
        }
    }
}

void TQuillMainForm::SetPaintBoxCursor(TQuillPageView* v) {
    if (!v) return;
    switch (mouseMode) {
    case 0:
        v->paintBox->setCursor(Qt::ArrowCursor);
        break;
    case 1:
        v->paintBox->setCursor(cursorPan);
        break;
    case 2:
        v->paintBox->setCursor(cursorZoomIn);
        break;
    default:
        v->paintBox->setCursor(cursorZoomOut);
        break;
    }
}

// Besides preparing the menu, this refreshes the enabled states that Export1Click and Print1Click
// test before they go on.
void TQuillMainForm::File1Click() {
    const TQuillPageView* v = ActiveView();
    const bool complete = v && v->page->complete;
    Export1->setEnabled(complete);
    Print1->setEnabled(complete);
}

void TQuillMainForm::Edit1Click() {
    const TQuillPageView* v = ActiveView();
    const bool complete = v && v->page->complete;
    Copy1->setEnabled(complete);
    SelectAll1->setEnabled(complete);
}

void TQuillMainForm::Export1Click() {
    File1Click();
    if (!Export1->isEnabled()) return;
    if (auto& f = ExportDialogFactory()) f(*this);
}

void TQuillMainForm::PageSetup1Click() {
    // Works on the shared printer, the same one whose orientation the book's callback sets, so
    // choices made here last beyond this window.
    QPageSetupDialog dialog(&platform::SharedPrinter(), this);
    dialog.exec();
}

void TQuillMainForm::Print1Click() {
    File1Click();
    if (!Print1->isEnabled()) return;
    if (auto& f = PrintDialogFactory()) f(*this);
}

void TQuillMainForm::Close1Click() { close(); }

// Replays the selected part of the page into a new image instead of copying the screen, so areas
// scrolled out of view are included and the dashed outline is not.
void TQuillMainForm::Copy1Click() {
    Edit1Click(); // a shortcut reaches here without the menu opening
    TQuillPageView* v = ActiveView();
    if (!v || !Copy1->isEnabled()) return;
    const QPoint a = v->selection[0], b = v->selection[2];
    const int w = std::abs(b.x() - a.x()), h = std::abs(b.y() - a.y());
    if (w == 0 || h == 0) return; // nothing selected yet
    QImage bitmap;
    // Both ways an allocation can fail, an exception or a null image, lead to the same message.
    try {
        bitmap = QImage(w, h, QImage::Format_RGB32);
    } catch (const std::bad_alloc&) {
        bitmap = QImage();
    }
    if (bitmap.isNull()) {
        platform::ShowMessage("lack of memory");
        return;
    }
    bitmap.fill(Qt::white);
    bool failed;
    {
        QPainter p(&bitmap);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        TQtPlotCanvas canvas(p, QRectF(0, 0, w, h));
        canvas.MoveTo(0, h);
        // The offset is the selection's left or top edge plus the scroll position. A selection
        // from 100 to 300 at scroll 50 gives an image 200 wide that starts at page pixel 150.
        failed = v->page->DrawCanvas(canvas, 0, std::min(a.x(), b.x()) + v->H(),
                                     std::min(a.y(), b.y()) + v->V(), 96, v->page->zoom);
    }
    // A replay that broke off leaves the previous clipboard contents in place.
    if (!failed) QGuiApplication::clipboard()->setImage(bitmap);
}

void TQuillMainForm::SelectAll1Click() {
    Edit1Click();
    TQuillPageView* v = ActiveView();
    if (!v || !SelectAll1->isEnabled()) return;
    const double S = v->page->screenScale, Z = v->page->zoom;
    // The page's corner lies at minus the scroll position in paint box coordinates. An extent of
    // 1000 scrolled by 50 runs from -50 to 949, the last pixel inside the page, so the outline
    // stays visible at the far edges.
    v->SetSelection(QPoint(-v->H(), -v->V()),
                    QPoint(ClampInt(v->page->width * S * Z / 100 - v->H() - 1),
                           ClampInt(v->page->height * S * Z / 100 - v->V() - 1)));
    v->selectionShown = true;
    v->paintBox->update();
}

void TQuillMainForm::ToolButton1Click() {
    mouseMode = 0;
    ToolButton1->setChecked(true);
    SetPaintBoxCursor(ActiveView());
}

void TQuillMainForm::ToolButton2Click() {
    mouseMode = 1;
    ToolButton2->setChecked(true);
    if (TQuillPageView* v = ActiveView()) {
        // Clears the outline on the page in front only. PageControl1Change does the same for other
        // pages when their tab is opened.
        v->selectionShown = false;
        v->paintBox->update();
        SetPaintBoxCursor(v);
    }
}

void TQuillMainForm::ToolButton3Click() {
    mouseMode = 2;
    ToolButton3->setChecked(true);
    if (TQuillPageView* v = ActiveView()) {
        v->selectionShown = false;
        v->paintBox->update();
        SetPaintBoxCursor(v);
    }
}

void TQuillMainForm::PageControl1Change(int index) {
    TQuillPageView* v = View(index);
    if (!v) return;
    if (mouseMode != 0 && v->selectionShown) {
        v->selectionShown = false;
        v->paintBox->update();
    }
    SetPaintBoxCursor(v);
    // The window may have been resized while another tab was in front, as its resizeEvent adjusts
    // only the active view.
    if (v->page->complete) v->CalcBarSize();
    statusPanel[1]->setText(QString::number(ClampInt(v->page->zoom + 0.5)) + "%");
}

// Shift turns zoom-in into zoom-out while it is held, and only in that mode. Other keys, and Shift
// in the other modes, go on to QDialog.
void TQuillMainForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Shift && mouseMode == 2) {
        mouseMode = 3;
        SetPaintBoxCursor(ActiveView());
        return;
    }
    QDialog::keyPressEvent(e);
}

void TQuillMainForm::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Shift && mouseMode == 3) {
        mouseMode = 2;
        SetPaintBoxCursor(ActiveView());
        return;
    }
    QDialog::keyReleaseEvent(e);
}

void TQuillMainForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (TQuillPageView* v = ActiveView(); v && v->page->complete) v->CalcBarSize();
}

void TQuillMainForm::showEvent(QShowEvent* e) {
    // Set on showing because documentPath is still empty during construction and is filled in by
    // the creator afterwards.
    setWindowTitle(documentPath.empty() ? QString("Untitled")
                                        : QString::fromStdString(documentPath));
    QDialog::showEvent(e);
}
