#include "results/ui/ResultsInstall.h"

#include "app/ui/TarvoMain.h"
#include "results/ui/ResultViewer.h"

void InstallResults() {
    // The viewer is a child of the main window and goes with it.
    TTarvoMain::Installers().push_back([](TTarvoMain& main) { new TResultViewer(main); });
}
