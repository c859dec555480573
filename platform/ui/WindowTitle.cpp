#include "platform/ui/WindowTitle.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QBoxLayout>

namespace platform::ui {

int TitleRoomWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    // An icon and three buttons, each about a line of the font high and
    // square, with the frame's padding around them.
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(title) + 4 * button + 24;
}

void FitDialog(QDialog& dialog) {
    auto* layout = qobject_cast<QBoxLayout*>(dialog.layout());
    if (!layout) return;
    // The size follows what the controls need, also when the style's polish
    // or a shown control changes it later; the strut keeps the title's room.
    dialog.ensurePolished();
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addStrut(TitleRoomWidth(dialog.windowTitle()));
    layout->invalidate();
    layout->activate();
}

} // namespace platform::ui
