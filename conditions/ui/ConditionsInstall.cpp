#include "conditions/ui/ConditionsInstall.h"

#include "app/ui/TarvoMain.h"
#include "conditions/ui/BoundaryConditionDialog.h"

void InstallConditions() {
    TTarvoMain::Installers().push_back([](TTarvoMain& main) {
        main.ShowForm7 = [](TTarvoMain& m) {
            Form7 = new TForm7(&m, m, m.dialogAccepted, [&m] { return !m.RunShown(); });
            Form7->exec();
            delete Form7;
            Form7 = nullptr;
        };
    });
}
