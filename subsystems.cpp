/*
 * Runs the four subsystem installers in a fixed order, once per process.
 */
#include "subsystems.h"

#include "conditions/ui/ConditionsInstall.h"
#include "editor/ui/EditorInstall.h"
#include "plotpage/ui/PlotpageInstall.h"
#include "results/ui/ResultsInstall.h"

void InstallSubsystems() {
    static bool installed = false;
    if (installed) return;
    // Set first, so a nested call returns at once.
    installed = true;
    InstallEditor();
    InstallConditions();
    InstallPlotPages();
    InstallResults();
}
