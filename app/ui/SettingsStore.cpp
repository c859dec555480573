#include "app/ui/SettingsStore.h"

#include "app/ui/UpdateCheck.h"
#include "platform/Prompt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
    PlaceWindow(window, placement);
    window->setEnabled(true);
    return placement;
}

void PlaceWindow(QWidget* window, const RWindowPlacement& placement) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    RWindowRect rect;
    if (!PlacementRect(placement, work.width(), work.height(), rect)) return;
    window->setWindowState(Qt::WindowNoState);
    window->move(rect.left, rect.top);
    window->resize(rect.width, rect.height);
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
    // A minimised or maximised window keeps the rectangle it returns to.
    QRect rect(window->pos(), window->size());
    if (state != 0 && window->normalGeometry().isValid()) rect = window->normalGeometry();
    if (WriteWindowPlacement(store, state, rect.x(), rect.y(), rect.width(), rect.height()))
        return true;
    platform::ShowMessage("Registry error");
    return false;
}
