#include "app/ui/SettingsStore.h"

#include "app/ui/UpdateCheck.h"
#include "platform/Prompt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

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

// Whether a user can reach a window at `rect` (its inner rectangle): some
// screen shows a good stretch of its top edge, where the title bar is.
bool reachable(const QRect& rect, const QList<QScreen*>& screens) {
    const int needed = std::min(rect.width(), 64);
    const QRect topEdge(rect.left(), rect.top(), rect.width(), 1);
    for (const QScreen* screen : screens)
        if (screen->availableGeometry().intersected(topEdge).width() >= std::max(needed, 1))
            return true;
    return false;
}

// The screen whose work area lies nearest to the rectangle's centre.
QRect nearestWorkArea(const QRect& rect, const QList<QScreen*>& screens) {
    const QPoint centre = rect.center();
    QRect best;
    qint64 bestDistance = -1;
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        const qint64 dx = centre.x() < area.left()    ? qint64{area.left()} - centre.x()
                          : centre.x() > area.right() ? qint64{centre.x()} - area.right()
                                                      : 0;
        const qint64 dy = centre.y() < area.top()      ? qint64{area.top()} - centre.y()
                          : centre.y() > area.bottom() ? qint64{centre.y()} - area.bottom()
                                                       : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = area;
        }
    }
    return best;
}

} // namespace

QRect OnScreenRect(const QRect& rect, const QList<QScreen*>& screens, const QMargins& frame) {
    if (screens.isEmpty() || reachable(rect, screens)) return rect;
    const QRect area = nearestWorkArea(rect, screens);
    // The whole window, its frame and title bar included, inside that work
    // area; shrunk where it is larger.
    const QRect inner = area.marginsRemoved(frame);
    if (inner.width() < 1 || inner.height() < 1) return rect;
    const int width = std::min(rect.width(), inner.width());
    const int height = std::min(rect.height(), inner.height());
    const int left = std::clamp(rect.left(), inner.left(), inner.right() + 1 - width);
    const int top = std::clamp(rect.top(), inner.top(), inner.bottom() + 1 - height);
    return QRect(left, top, width, height);
}

void PlaceWindow(QWidget* window, const RWindowPlacement& placement) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    RWindowRect rect;
    if (!PlacementRect(placement, work.width(), work.height(), rect)) return;
    window->setWindowState(Qt::WindowNoState);
    if (placement.mode == 2) {
        // The saved rectangle is the window's inner one, as written on
        // close; it is set as that, so no frame is added on every start.
        // A window manager's frame is known once the window is shown; until
        // then the title bar's height comes from the style.
        const QRect inner = window->geometry(), outer = window->frameGeometry();
        QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (frame.isNull()) frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
        window->setGeometry(OnScreenRect(QRect(rect.left, rect.top, rect.width, rect.height),
                                         QGuiApplication::screens(), frame));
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
