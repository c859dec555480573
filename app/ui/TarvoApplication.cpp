/*
 * Sets the application's names and icon, and catches what event handlers throw, since Qt does not
 * support exceptions passing through its event loop.
 */
#include "app/ui/TarvoApplication.h"

#include "app/ui/ProgramIcon.h"
#include "platform/Prompt.h"

#include <exception>

TTarvoApplication::TTarvoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName("Orvik");
    setApplicationName("Tarvo");
    setWindowIcon(ProgramIcon());
}

bool TTarvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
    }
    return false;
}

// Rethrows so that the catch clauses can sort the error by type.
void ShowException(const std::exception_ptr& error) {
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    platform::MessageBox(text, "Tarvo", platform::btnOK, platform::PromptIcon::Error);
}
