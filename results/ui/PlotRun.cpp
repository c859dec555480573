// "Show Graphic Plot": records the result pages into a new plot window and
// shows it modally.
#include "app/ui/TarvoMain.h"
#include "platform/prompt.h"
#include "plotpage/ui/QuillMainForm.h"
#include "results/ResultPages.h"
#include "results/ui/ResultViewer.h"

#include <QApplication>
#include <QCursor>

#include <memory>

void TResultViewer::ShowContour1Click() {
    struct Hourglass {
        Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Hourglass() { QApplication::restoreOverrideCursor(); }
    };
    std::unique_ptr<TQuillMainForm> form;
    RPageRunResult result;
    {
        Hourglass hourglass;
        form = std::make_unique<TQuillMainForm>(&main, main.plotPens.data(), main.plotFonts.data(),
                                                main.fitWindow, main.startupRatio);
        form->documentPath = ResultPath(main.docFolder, ResultFileName(main, ""));
        TQuillMainForm* f = form.get();
        const RPageStarter start = [f](double w, double h, std::string_view unit) {
            return f->plsizeEx(w, h, unit);
        };
        result = RecordResultPages(model, main, start, main.plotLineWidth);
    }
    if (result.status != 0) {
        // Release the window (and the pages recorded so far) before telling why.
        form.reset();
        if (!result.message.empty()) platform::ShowMessage(result.message);
        return;
    }
    form->SetInteractiveMode(1);
    if (showPlotWindow) showPlotWindow(*form);
    else form->exec();
}
