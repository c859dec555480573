#pragma once
// The one printer of the process, as the class library's global printer:
// the plot pages set its orientation, page set-up and printing use it.
// Made on first use (UI thread).
class QPrinter;

namespace platform {
QPrinter& SharedPrinter();
}
