#include "platform/ui/SharedPrinter.h"

#include <QPrinter>

namespace platform {
QPrinter& SharedPrinter() {
    // Kept for the life of the process and never destroyed: it may outlive
    // the application object, after which a printer must not be torn down.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}
} // namespace platform
