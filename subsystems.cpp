#include "subsystems.h"

#include "conditions/ui/ConditionsInstall.h"
#include "editor/ui/EditorInstall.h"
#include "results/ui/ResultsInstall.h"

void InstallSubsystems() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    InstallEditor();
    InstallConditions();
    InstallResults();
}
