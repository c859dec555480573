#include "results/ui/ResultsInstall.h"

#include "app/ui/TarvoMain.h"
#include "results/LabeledSegments.h"
#include "results/ResultMenu.h"
#include "results/ui/KurvoMenu.h"
#include "results/ui/PlotSettingsDialog.h"
#include "results/ui/OutputDialog.h"
#include "results/ui/ResultViewer.h"

#include <QAction>

void InstallResults() {
    // The viewer is a child of the main window and goes with it.
    TTarvoMain::Installers().push_back([](TTarvoMain& main) { new TResultViewer(main); });
    TTarvoMain::Installers().push_back([](TTarvoMain& main) {
        if (TResultViewer* viewer = ResultViewerOf(main)) viewer->kurvoInstalled = KurvoInstalled;
        if (main.Kurvo1)
            QObject::connect(main.Kurvo1, &QAction::triggered, &main, [&main] { Kurvo1Click(main); });
        main.showPlotSettingsDialog = ShowPlotSettingsDialog;
        main.showOutputDialog = [](TTarvoMain& m) {
            TResultViewer* viewer = ResultViewerOf(m);
            if (!viewer) return;
            if (!viewer->model.HasMesh()) {
                // No mesh read since the document was opened or edited: read
                // what the dialog needs, as opening the Result menu does.
                if (!ReadResultMesh(m.doc, viewer->model)) return;
                viewer->model.CloseReader();
                if (m.doc.mesh && m.doc.mesh->state >= 2 && viewer->model.MeshEqualToOutFile(m.doc))
                    SetLabeledSegment(m.doc, viewer->model);
            }
            TForm16 dlg(&m, m.doc, viewer->model, m.shellOpen);
            Form16 = &dlg;
            ROutputDialogHooks::exec(dlg);
            Form16 = nullptr;
        };
    });
}
