/*
 * Queues a callback that builds the editor, installs its dialogs and panels, and only then hands
 * ownership to the main window.
 */
#include "editor/ui/EditorInstall.h"

#include "app/ui/TarvoMain.h"
#include "editor/ui/ConditionalSelectUI.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/GeometryDialogs.h"

void InstallEditor() {
    TTarvoMain::Installers().push_back([](TTarvoMain& main) {
        auto editor = std::make_unique<TDomainEditor>(main);
        InstallGeometryDialogs(*editor);
        InstallSelectionPanels(*editor);
        main.editorHooks = std::move(editor);
    });
}
