// Start-up: the application object, the main window, the message loop.
#include "app/ui/TarvoApplication.h"
#include "app/ui/TarvoMain.h"
#include "platform/ui/UiThread.h"
#include "subsystems.h"

#include <memory>

int main(int argc, char** argv) {
    TTarvoApplication app(argc, argv);
    platform::ui::installUiServices();
    InstallSubsystems();
    try {
        QStringList arguments = QCoreApplication::arguments();
        if (!arguments.isEmpty()) arguments.removeFirst();
        auto window = std::make_unique<TTarvoMain>(nullptr, arguments);
        if (window->startup != TStartup::startOK) return 0; // its message has been shown
        window->show();
        app.exec();
    } catch (...) {
        ShowException(std::current_exception());
    }
    return 0;
}
