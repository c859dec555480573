#pragma once
// Installs the move/copy, divide and round-corner dialogs into the editor's
// controller (its showMoveCopyDialog, createDivideDialog, createDivideDialogFromPick, showDivideDialog
// and showRoundCornerDialog), and Esc as the way out of the divide pick.
class TDomainEditor;
void InstallGeometryDialogs(TDomainEditor& editor);
