#include "editor/ui/DialogRunner.h"

namespace {
TEditorDialogRunner& runnerSlot() {
    static TEditorDialogRunner runner;
    return runner;
}
} // namespace

TEditorDialogRunner SetEditorDialogRunner(TEditorDialogRunner runner) {
    TEditorDialogRunner previous = std::move(runnerSlot());
    runnerSlot() = std::move(runner);
    return previous;
}

int ShowEditorDialog(QDialog& dialog) {
    if (runnerSlot()) {
        // A copy: the runner may install another one while it runs.
        TEditorDialogRunner run = runnerSlot();
        return run(dialog);
    }
    return dialog.exec();
}
