/*
 * Routes text measurement to Qt's fonts and gives the main form factories for its export and print
 * dialogs. Each factory builds its dialog on the stack and blocks in exec until it closes.
 */
#include "plotpage/ui/PlotpageInstall.h"

#include "plotpage/ui/QtPlotCanvas.h"
#include "plotpage/ui/PlotWindow.h"
#include "plotpage/ui/ExportDialog.h"
#include "plotpage/ui/PrintDialog.h"
#include "platform/ui/SharedPrinter.h"

void InstallPlotPages() {
    InstallQtTextWidth();
    TQuillMainForm::ExportDialogFactory() = [](TQuillMainForm& form) {
        TQuillExportForm dialog(&form);
        dialog.exec();
    };
    TQuillMainForm::PrintDialogFactory() = [](TQuillMainForm& form) {
        TQuillPrintForm dialog(&form, platform::SharedPrinter());
        dialog.exec();
    };
}
