#include "conditions/ui/ConditionsInstall.h"

#include "app/ui/TarvoMain.h"

void InstallConditions() {
    TTarvoMain::Installers().push_back([](TTarvoMain&) {});
}
