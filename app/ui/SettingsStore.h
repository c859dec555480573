#pragma once
// The settings as the windows use them: the main window's placement and the
// maker's web site.
#include "document/Settings.h"

#include <string>

#include <QList>
#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

// The main window's show handler: reads every setting into `settings` (each
// block with its own fallback) and places `window` by the saved placement
// mode. The window is disabled while the settings are read. A settings file
// that is there but cannot be read is named in a message, which says that
// the built-in settings are used.
RWindowPlacement LoadSettingsAndPlaceWindow(QWidget* window, RSettings& settings,
                                            RSettingsStore& store);
// Places a window: the saved rectangle (the window's inner one) and state,
// the whole work area, or 764 x 620 centred on it; any other mode leaves the
// window where it is.
void PlaceWindow(QWidget* window, const RWindowPlacement& placement);
// A saved inner rectangle as it can be used: as it is while a screen shows
// the top edge of the window and the window with its `frame` is no larger
// than the desktop; else (off every screen, too large, a width or height of
// 0 or less, corners swapped) moved and shrunk into the work area of the
// nearest screen with its frame around it.
QRect OnScreenRect(const RWindowRect& rect, const QList<QScreen*>& screens, const QMargins& frame);
// The close handler's placement write: the window's inner rectangle, the
// one PlaceWindow sets. Shows "Registry error", followed by the file and the
// reason when the store knows them, and returns false when the key cannot be
// opened or a value cannot be written.
bool SaveWindowPlacement(const QWidget* window, RSettingsStore& store);

// The maker's web site from the settings ("SiteAddress"), normalised to an
// http(s) address ending with "/"; the built-in address when the setting is
// missing, empty when it is set to something unusable.
std::string ReadSiteAddress();

// "Registry error", and on the next line what the store says went wrong.
std::string RegistryErrorText(const RSettingsStore& store);
