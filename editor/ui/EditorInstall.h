#pragma once
// Registers the domain editor (canvas, mouse modes, edit commands, geometry dialogs) with the main window's installers.
void InstallEditor();
