#pragma once
// The result viewer's controller: owns the result model of the main window
// and runs the "Result" menu (opening it, "Show Log"). Created by the
// results installer as a child of the main window.
#include "results/ResultMenu.h"
#include "results/ResultModel.h"

#include <QObject>

#include <functional>

class TTarvoMain;
class TQuillMainForm;

class TResultViewer : public QObject {
    Q_OBJECT
public:
    explicit TResultViewer(TTarvoMain& main);

    TTarvoMain& main;
    RResultModel model;
    RResultMenuState menu;
    // Whether the plotting program is registered; unset means it is not.
    std::function<bool()> kurvoInstalled;

    // OnClick of the "Result" menu title: sets the items' states and reads
    // the field file's header, mesh and first record.
    void Browse1Click();
    // "Show Log": the run log in the desktop's viewer for it, else in a
    // plain text window of our own.
    void ShowLog1Click();
    // "Show Graphic Plot": the result pages in the plot window, shown modally.
    void ShowContour1Click();
    // Shows the filled plot window; unset means exec(). Tests look at it here.
    std::function<void(TQuillMainForm&)> showPlotWindow;

private:
    void applyMenu();
};

// The main window's result viewer (null before the installer ran).
TResultViewer* ResultViewerOf(TTarvoMain& main);
