#include "results/ui/ResultsInstall.h"

#include "app/ui/TarvoMain.h"

void InstallResults() {
    TTarvoMain::Installers().push_back([](TTarvoMain&) {});
}
