#include "editor/ui/EditorInstall.h"

#include "app/ui/TarvoMain.h"

void InstallEditor() {
    TTarvoMain::Installers().push_back([](TTarvoMain&) {});
}
