#pragma once
// How the editor makes and shows its modal dialogs. Tests replace the
// runner to drive a dialog (fill its edits, press its buttons) instead of
// waiting for a person; the program shows them with exec().
#include <QDialog>

#include <functional>

// Shows `dialog` modally and returns its result. Default: dialog.exec().
using TEditorDialogRunner = std::function<int(QDialog& dialog)>;

// Installs a runner (an empty one restores exec()); returns the previous one.
TEditorDialogRunner SetEditorDialogRunner(TEditorDialogRunner runner);
int ShowEditorDialog(QDialog& dialog);
