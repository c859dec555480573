#pragma once
// Sets up the plot pages for the program: text widths measured with the real fonts.
void InstallPlotPages();
