#pragma once
// When a dialog closes, the keyboard goes back to the window it came from.
// Some window managers (openbox among them) leave it nowhere when a dialog
// and the question it asked close together, and a window without the
// keyboard takes no keys until the user clicks it.

namespace platform::ui {

// Watches every dialog of the application from now on (once is enough):
// when one closes while it had the keyboard, or while no window of the
// application has it, its parent's window is activated, unless another
// modal dialog is in front of it.
void ReturnFocusFromClosedDialogs();

} // namespace platform::ui
