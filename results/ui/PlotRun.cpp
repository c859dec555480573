// "Show Graphic Plot": records the result pages into a new plot window and
// shows it modally.
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "plotpage/ui/PlotWindow.h"
#include "results/ResultPages.h"
#include "results/ui/ResultViewer.h"

#include <QApplication>
#include <QCursor>
#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcResults, "tarvo.results")

void TResultViewer::ShowContour1Click() {
    struct Hourglass {
        Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Hourglass() { QApplication::restoreOverrideCursor(); }
    };
    std::unique_ptr<TQuillMainForm> form;
    RPageRunResult result;
    {
        Hourglass hourglass;
        form = std::make_unique<TQuillMainForm>(
            &main, main.settings.plotPens.data(), main.settings.plotFonts.data(),
            main.settings.fitWindow, main.settings.startupRatio);
        form->documentPath = ResultPath(main.doc.docFolder, ResultFileName(main.doc, ""));
        TQuillMainForm* f = form.get();
        const RPageStarter start = [f](double w, double h, std::string_view unit) {
            return f->plsizeEx(w, h, unit);
        };
        result = RecordResultPages(model, main.doc, start, main.settings.plotLineWidth);
    }
    // A damaged field file looks like a short run unless the user is told;
    // so do definitions and records the pages passed over.
    std::string status;
    auto tell = [&](const std::string& note) {
        qCWarning(lcResults, "%s: %s", FieldFilePath(main.doc).c_str(), note.c_str());
        status += (status.empty() ? "" : " ") + note;
    };
    if (result.damaged) tell(result.note);
    for (const std::string& note : result.notes)
        tell(note);
    if (result.status != 0) {
        // Release the window (and the pages recorded so far) before telling why.
        form.reset();
        if (result.status == 3) {
            // The file went or became unreadable since the menu read it.
            const std::string why = FieldFileUnreadable(FieldFilePath(main.doc));
            if (!why.empty()) result.message = why;
        }
        if (!result.message.empty()) platform::ShowMessage(result.message);
        return;
    }
    if (!status.empty()) form->SetStatusNote(QString::fromStdString(status));
    form->SetInteractiveMode(1);
    if (showPlotWindow) showPlotWindow(*form);
    else form->exec();
}
