#pragma once
// Room for a window's title: a window manager draws the title in its own,
// often bold, font beside the window's icon and buttons, and cuts it
// ("Calcu...inate") when the window is narrower than that.
#include <QString>

class QDialog;

namespace platform::ui {

// The width a top-level window needs to show `title` in full under a window
// manager: the title in the bold application font, the icon and three
// title-bar buttons beside it.
int TitleRoomWidth(const QString& title);

// Fixes a dialog laid out by a box layout to the size its contents need,
// and at least as wide as its title needs. Called again after a change of
// the title; a narrower title later leaves the width as it was.
void FitDialog(QDialog& dialog);

} // namespace platform::ui
