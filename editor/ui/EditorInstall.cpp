#include "editor/ui/EditorInstall.h"

#include "app/ui/TarvoMain.h"
#include "editor/ui/DomainEditor.h"

void InstallEditor() {
    TTarvoMain::Installers().push_back(
        [](TTarvoMain& main) { main.editorHooks = std::make_unique<TDomainEditor>(main); });
}
