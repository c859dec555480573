#pragma once
// The subsystems above the shell (domain editor, problem definition, result
// viewing) hand the main window their controllers and dialog hooks through
// its installers. The program and the tests call this once, before the first
// main window is created.
void InstallSubsystems();
