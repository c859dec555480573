#include "plotpage/ui/PlotpageInstall.h"

#include "plotpage/ui/QtPlotCanvas.h"

void InstallPlotPages() { InstallQtTextWidth(); }
