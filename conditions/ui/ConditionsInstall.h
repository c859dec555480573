#pragma once
// Registers the problem-definition dialogs behind their menu commands with the main window's
// installers.
void InstallConditions();
