#pragma once
// Menus whose items are enabled when they open: a key of one of their items
// must act on the state at the moment it is pressed, not on the state of
// the menu's last opening (a disabled item's key does nothing).
class QMenuBar;
class QWidget;

namespace platform::ui {

// Before a key reaches the item it belongs to in `window`, the menu of `bar`
// holding that item brings its items up to date as when it opens (its
// aboutToShow runs). Lasts as long as `window`.
void UpdateMenusBeforeTheirKeys(QWidget* window, QMenuBar* bar);

} // namespace platform::ui
