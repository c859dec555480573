/*
 * Ties the main window's Result menu to the result model. Opening the menu runs the free
 * Browse1Click on the document, model and `menu` flags, and applyMenu then copies those flags onto
 * the actions.
 */
#include "results/ui/ResultViewer.h"

#include "app/ui/TarvoMain.h"
#include "app/ui/TextViewer.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QMenu>

TResultViewer::TResultViewer(TTarvoMain& owner) : QObject(&owner), main(owner) {
    // ResultViewerOf looks the controller up by this name, so the two strings must stay equal or
    // the lookup returns null.
    setObjectName("ResultViewer");
    menu.ownFile = [this](const std::string& path) { return main.OwnResultFile(path); };
    // aboutToShow comes before the menu appears, so the item states are renewed at each opening.
    if (main.Result1) connect(main.Result1, &QMenu::aboutToShow, this, [this] { Browse1Click(); });
    if (main.ShowLog1)
        connect(main.ShowLog1, &QAction::triggered, this, [this] { ShowLog1Click(); });
    if (main.ShowContour1)
        connect(main.ShowContour1, &QAction::triggered, this, [this] { ShowContour1Click(); });
}

void TResultViewer::applyMenu() {
    const std::pair<QAction*, bool> items[] = {
        {main.ShowLog1, menu.ShowLog1},
        {main.ConfigureGraphicPlot1, menu.ConfigureGraphicPlot1},
        {main.ShowContour1, menu.ShowContour1},
        {main.OutputTextFile1, menu.OutputTextFile1},
        {main.Kurvo1, menu.Kurvo1},
    };
    for (const auto& [action, enabled] : items)
        if (action) action->setEnabled(enabled);
}

void TResultViewer::Browse1Click() {
    // Whatever the read meets, the items show what is usable afterwards.
    struct Apply {
        // The destructor also runs when the read throws, so the actions still follow `menu`.
        TResultViewer* v;
        ~Apply() { v->applyMenu(); }
    } apply{this};
    ::Browse1Click(main.doc, model, menu, kurvoInstalled);
}

void TResultViewer::ShowLog1Click() {
    const QString path = QString::fromStdString(LogFilePath(main.doc));
    QString why;
    if (!OpenTextFile(&main, path, main.shellOpen, why))
        platform::ShowMessage("The run log " + path.toStdString() +
                              " could not be opened: " + why.toStdString() + ".");
}

TResultViewer* ResultViewerOf(TTarvoMain& main) {
    // Needs the viewer to be parented directly to the main window, as the constructor does.
    return main.findChild<TResultViewer*>("ResultViewer", Qt::FindDirectChildrenOnly);
}
