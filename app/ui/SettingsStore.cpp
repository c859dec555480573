#include "app/ui/SettingsStore.h"

#include "app/ui/UpdateCheck.h"
#include "platform/Prompt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

std::string ReadSiteAddress() {
    RUserSettingsStore store;
    std::unique_ptr<RSettingsKey> key = store.OpenKey(false);
    std::string address;
    if (!key || !key->ReadString("SiteAddress", address))
        return std::string(tarvo::kDefaultSiteAddress);
    return tarvo::NormalizeSiteAddress(address);
}

RWindowPlacement LoadSettingsAndPlaceWindow(QWidget* window, RSettings& settings,
                                            RSettingsStore& store) {
    window->setEnabled(false);
    const RWindowPlacement placement = settings.ReadSettings(store);
    const std::string error = store.LastError();
    PlaceWindow(window, placement);
    window->setEnabled(true);
    // Said once at start, so that a damaged file does not go unnoticed until
    // the placement cannot be written on close.
    if (!error.empty()) platform::ShowMessage(error + ".\nThe built-in settings are used.");
    return placement;
}

std::string RegistryErrorText(const RSettingsStore& store) {
    const std::string error = store.LastError();
    return error.empty() ? std::string("Registry error") : "Registry error\n" + error + ".";
}

namespace {

// The form's size when the centred placement gives none (mode 0).
constexpr int kDefaultWidth = 764;
constexpr int kDefaultHeight = 620;

// A rectangle in 64-bit numbers: stored values may be anything, and their
// sums must not overflow.
struct Span {
    qint64 left, top, width, height;
    qint64 right() const { return left + width - 1; }
    qint64 bottom() const { return top + height - 1; }
};

qint64 overlap(qint64 a0, qint64 a1, qint64 b0, qint64 b1) {
    return std::max<qint64>(0, std::min(a1, b1) - std::max(a0, b0) + 1);
}

// Whether a user can reach a window at `rect` (its inner rectangle): some
// screen shows a good stretch of its top edge, where the title bar is.
bool reachable(const Span& rect, const QList<QScreen*>& screens) {
    const qint64 needed = std::clamp<qint64>(rect.width, 1, 64);
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        if (rect.top >= area.top() && rect.top <= area.bottom() &&
            overlap(rect.left, rect.right(), area.left(), area.right()) >= needed)
            return true;
    }
    return false;
}

// Whether the window with its frame is no larger than the desktop.
bool fits(const Span& rect, const QList<QScreen*>& screens, const QMargins& frame) {
    QRect desktop;
    for (const QScreen* screen : screens)
        desktop = desktop.united(screen->availableGeometry());
    return rect.width + frame.left() + frame.right() <= desktop.width() &&
           rect.height + frame.top() + frame.bottom() <= desktop.height();
}

// The screen whose work area lies nearest to the rectangle's centre.
QRect nearestWorkArea(const Span& rect, const QList<QScreen*>& screens) {
    const qint64 cx = rect.left + rect.width / 2, cy = rect.top + rect.height / 2;
    QRect best;
    double bestDistance = -1;
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        const qint64 dx = cx < area.left()    ? area.left() - cx
                          : cx > area.right() ? cx - area.right()
                                              : 0;
        const qint64 dy = cy < area.top()      ? area.top() - cy
                          : cy > area.bottom() ? cy - area.bottom()
                                               : 0;
        const double distance = double(dx) * double(dx) + double(dy) * double(dy);
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = area;
        }
    }
    return best;
}

} // namespace

QRect OnScreenRect(const RWindowRect& stored, const QList<QScreen*>& screens,
                   const QMargins& frame) {
    // Corners stored the wrong way round still span a rectangle.
    Span rect{stored.left, stored.top, stored.width, stored.height};
    if (rect.width < 0) {
        rect.left += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.top += rect.height;
        rect.height = -rect.height;
    }
    const bool usable = stored.width > 0 && stored.height > 0;
    if (screens.isEmpty() || (usable && reachable(rect, screens) && fits(rect, screens, frame)))
        return QRect(stored.left, stored.top, stored.width, stored.height);
    if (rect.width == 0) rect.width = kDefaultWidth;
    if (rect.height == 0) rect.height = kDefaultHeight;
    const QRect area = nearestWorkArea(rect, screens);
    // The whole window, its frame and title bar included, inside that work
    // area; shrunk where it is larger.
    const QRect inner = area.marginsRemoved(frame);
    if (inner.width() < 1 || inner.height() < 1) return area;
    const qint64 width = std::min<qint64>(rect.width, inner.width());
    const qint64 height = std::min<qint64>(rect.height, inner.height());
    const qint64 left = std::clamp<qint64>(rect.left, inner.left(), inner.right() + 1 - width);
    const qint64 top = std::clamp<qint64>(rect.top, inner.top(), inner.bottom() + 1 - height);
    return QRect(int(left), int(top), int(width), int(height));
}

namespace {

// The frame around the window's inner rectangle as far as it is known: a
// window manager's frame once the window is framed, else a title bar's
// height from the style. Asked of the window system each time: the widget's
// own copy is renewed only when the window moves, and the frame may come
// after the last move.
QMargins frameOf(const QWidget* window, bool* known = nullptr) {
    const QWindow* handle = window->windowHandle();
    QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (known) *known = !frame.isNull();
    if (frame.isNull()) frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return frame;
}

// A window manager frames a window only after it is shown, so the first
// placement works with a guessed frame. This places the window again, by the
// stored rectangle and the real frame, whenever the window has moved or been
// framed, until it has sat where that places it for a few checks in a row.
class PlacementKeeper : public QObject {
public:
    PlacementKeeper(QWidget* window, const RWindowRect& stored)
        : QObject(window), window_(window), stored_(stored) {
        window->installEventFilter(this);
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { check(); });
        if (window->isVisible()) timer_.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            timer_.start();
            check();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            check();
            break;
        case QEvent::WindowStateChange:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            // The user took over, or the window left its normal state.
            finish();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check() {
        if (placing_ || !window_->isVisible() || window_->windowState() != Qt::WindowNoState)
            return;
        // The window manager's frame appears after the window is shown; a
        // window never framed (no manager) has its guess and is left alone.
        if (++ticks_ > kMaxTicks) return finish();
        bool known = false;
        const QMargins frame = frameOf(window_, &known);
        if (!known) return;
        QRect target = OnScreenRect(stored_, QGuiApplication::screens(), frame);
        // The size the window can take: setGeometry() keeps to its limits.
        target.setSize(
            target.size().expandedTo(window_->minimumSize()).boundedTo(window_->maximumSize()));
        if (window_->geometry() == target) {
            // The frame may still change while the manager settles it.
            if (++settled_ >= kSettledChecks) finish();
            return;
        }
        settled_ = 0;
        if (++placements_ > kMaxPlacements) return finish();
        placing_ = true;
        window_->setGeometry(target);
        placing_ = false;
    }
    void finish() {
        timer_.stop();
        window_->removeEventFilter(this);
        deleteLater();
    }

    // About five seconds of ticks and events, and a few placements: a
    // manager that will not put the window where asked is not fought. In
    // place for a few checks in a row, with the frame known, is settled.
    static constexpr int kMaxTicks = 100;
    static constexpr int kMaxPlacements = 4;
    static constexpr int kSettledChecks = 4;
    QWidget* window_;
    RWindowRect stored_;
    QTimer timer_;
    int ticks_ = 0;
    int placements_ = 0;
    int settled_ = 0;
    bool placing_ = false;
};

} // namespace

void PlaceWindow(QWidget* window, const RWindowPlacement& placement) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    RWindowRect rect;
    if (!PlacementRect(placement, work.width(), work.height(), rect)) return;
    window->setWindowState(Qt::WindowNoState);
    if (placement.mode == 2) {
        // The saved rectangle is the window's inner one, as written on
        // close; it is set as that, so no frame is added on every start.
        window->setGeometry(OnScreenRect(rect, QGuiApplication::screens(), frameOf(window)));
        if (rect.state == 0) new PlacementKeeper(window, rect);
    } else {
        window->move(rect.left, rect.top);
        window->resize(rect.width, rect.height);
    }
    if (rect.state == 1)
        window->setWindowState(Qt::WindowMinimized);
    else if (rect.state == 2)
        window->setWindowState(Qt::WindowMaximized);
}

bool SaveWindowPlacement(const QWidget* window, RSettingsStore& store) {
    const Qt::WindowStates states = window->windowState();
    const int state = states.testFlag(Qt::WindowMinimized)   ? 1
                      : states.testFlag(Qt::WindowMaximized) ? 2
                                                             : 0;
    // The inner rectangle, the one PlaceWindow sets again: storing the
    // frame's corner and restoring it as the inner corner moved the window
    // by its title bar on every start. A minimised or maximised window keeps
    // the rectangle it returns to.
    QRect rect = window->geometry();
    if (state != 0 && window->normalGeometry().isValid()) rect = window->normalGeometry();
    if (WriteWindowPlacement(store, state, rect.x(), rect.y(), rect.width(), rect.height()))
        return true;
    platform::ShowMessage(RegistryErrorText(store));
    return false;
}
