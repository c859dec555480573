#include "plotpage/ui/PlotpageInstall.h"

#include "plotpage/ui/QtPlotCanvas.h"
#include "plotpage/ui/QuillMainForm.h"
#include "plotpage/ui/QuillExportForm.h"
#include "plotpage/ui/QuillPrintForm.h"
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
