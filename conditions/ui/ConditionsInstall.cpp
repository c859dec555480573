/*
 * Fills the main window's dialog hooks, so that the window can open these dialogs without naming
 * their classes. InstallConditions only registers the installer; the hooks are set when that
 * installer is called with a window, and a dialog is created anew at each use.
 */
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
    // The callback asks RunShown at the time the dialog calls it, not when the dialog is created.
    global = new Form(&m, m.doc, m.dialogAccepted, [&m] { return !m.RunShown(); });
    global->exec();
    delete global;
    global = nullptr;
}
} // namespace

void InstallConditions() {
    TTarvoMain::Installers().push_back([](TTarvoMain& main) {
        main.showBoundaryConditionDialog = [](TTarvoMain& m) { showModal(Form7, m); };
        main.showPropertyDialog = [](TTarvoMain& m) { showModal(Form8, m); };
        main.showInitialConditionDialog = [](TTarvoMain& m) { showModal(Form9, m); };
        main.showControlDataDialog = [](TTarvoMain& m) { showModal(Form10, m); };
        main.showScalarDialog = [](TTarvoMain& m) { showModal(Form12, m); };
    });
}
