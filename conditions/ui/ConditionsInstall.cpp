#include "conditions/ui/ConditionsInstall.h"

#include "app/ui/TarvoMain.h"
#include "conditions/ui/BoundaryConditionDialog.h"
#include "conditions/ui/ControlDataDialog.h"
#include "conditions/ui/InitialConditionDialog.h"
#include "conditions/ui/PropertyDialog.h"
#include "conditions/ui/ScalarDialog.h"

namespace {
// Creates the dialog with the main window as owner into its global pointer,
// shows it modally and releases it.
template <class Form> void showModal(Form*& global, TTarvoMain& m) {
    global = new Form(&m, m.doc, m.dialogAccepted, [&m] { return !m.RunShown(); });
    global->exec();
    delete global;
    global = nullptr;
}
} // namespace

void InstallConditions() {
    TTarvoMain::Installers().push_back([](TTarvoMain& main) {
        main.ShowForm7 = [](TTarvoMain& m) { showModal(Form7, m); };
        main.ShowForm8 = [](TTarvoMain& m) { showModal(Form8, m); };
        main.ShowForm9 = [](TTarvoMain& m) { showModal(Form9, m); };
        main.ShowForm10 = [](TTarvoMain& m) { showModal(Form10, m); };
        main.ShowForm12 = [](TTarvoMain& m) { showModal(Form12, m); };
    });
}
