#pragma once
// Registers result viewing and output behind the Result menu with the main window's installers.
void InstallResults();
