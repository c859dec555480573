/*
 * Fills the editor's dialog slots with functions that build and run modal forms. Move/copy and
 * round-corner forms live on the stack for one call. The divide form takes two steps: a creator
 * fills its edits and parks it in pendingDivide, then showDivideDialog takes it out, runs it and
 * deletes it. An application-wide key filter cancels a point pick on Esc.
 */
#include "editor/ui/GeometryDialogs.h"

#include "editor/ui/DivideDialog.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/DialogRunner.h"
#include "editor/ui/MoveCopyDialog.h"
#include "editor/ui/RoundCornerDialog.h"
#include "platform/NumberFormat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace {

// Esc anywhere in the main window ends a divide pick.
class DividePickEscape : public QObject {
public:
    DividePickEscape(TDomainEditor& editor) : QObject(&editor), editor_(editor) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Modes 4 and 5 are the divide pick's. An open modal dialog keeps Esc for itself, and in
        // other modes the key passes on untouched.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            (editor_.main.mouseMode == 4 || editor_.main.mouseMode == 5) &&
            !QApplication::activeModalWidget()) {
            editor_.CancelDividePick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TDomainEditor& editor_;
};

// The divide dialog made by one of the two creators, until it is shown. It
// is a child of the main window, so the window's end also ends it.
QPointer<TForm13>& pendingDivide() {
    static QPointer<TForm13> dialog;
    return dialog;
}

TForm13& newDivide(TTarvoMain& main) {
    // A form created earlier but not yet shown is dropped here, so at most one is pending;
    // deleting null is harmless.
    delete pendingDivide().data();
    pendingDivide() = new TForm13(&main, main);
    return *pendingDivide();
}

} // namespace

void InstallGeometryDialogs(TDomainEditor& editor) {
    editor.showMoveCopyDialog = [](TDomainEditor& ed, const std::string& caption) {
        TForm6 form(&ed.main, ed.main);
        form.setWindowTitle(QString::fromStdString(caption));
        ShowEditorDialog(form);
    };
    editor.createDivideDialog = [](TDomainEditor& ed) {
        TForm13& f = newDivide(ed.main);
        f.LabeledEdit1->setText("0");
        f.LabeledEdit2->setText("0");
        f.LabeledEdit3->setText("0");
        f.LabeledEdit4->setText("1");
        f.LabeledEdit5->setText("0");
    };
    editor.createDivideDialogFromPick = [](TDomainEditor& ed, int first, int second) {
        TForm13& f = newDivide(ed.main);
        const RPoint& a = ed.main.doc.mesh->points.at(first);
        const RPoint& b = ed.main.doc.mesh->points.at(second);
        f.LabeledEdit1->setText(QString::fromStdString(platform::FloatToStr(a.x)));
        f.LabeledEdit2->setText(QString::fromStdString(platform::FloatToStr(a.y)));
        f.LabeledEdit3->setText(QString::fromStdString(platform::FloatToStr(b.x)));
        f.LabeledEdit4->setText(QString::fromStdString(platform::FloatToStr(b.y)));
    };
    editor.showDivideDialog = [](TDomainEditor&) {
        std::unique_ptr<TForm13> form(pendingDivide().data());
        // Emptied before the modal run, so a creator called meanwhile cannot delete the form on
        // screen.
        pendingDivide() = nullptr;
        if (form) ShowEditorDialog(*form);
    };
    editor.showRoundCornerDialog = [](TDomainEditor& ed) {
        TForm14 form(&ed.main, ed.main);
        ShowEditorDialog(form);
    };
    // The filter is the editor's child, so it goes, and stops filtering, when the editor does.
    qApp->installEventFilter(new DividePickEscape(editor));
}
