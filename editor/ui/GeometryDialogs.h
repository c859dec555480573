#pragma once
// Installs the move/copy, divide and round-corner dialogs into the editor's
// controller (its ShowForm6, CreateForm13, CreateForm13FromPick, ShowForm13
// and ShowForm14), and Esc as the way out of the divide pick.
class TDomainEditor;
void InstallGeometryDialogs(TDomainEditor& editor);
