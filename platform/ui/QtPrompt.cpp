/*
 * Turns a prompt request into a modal Qt dialog and its outcome into one of the program's result
 * codes. prompt() may be called on a worker thread: it passes the request to show() through
 * Synchronize, and show() picks the input dialog or the message box by the request's kind. One
 * table ties button flags, Qt buttons and results together, and serves both to build the box and
 * to read the answer. Typed text travels back in the request itself.
 */
#include "platform/ui/QtPrompt.h"

#include "platform/ui/UiThread.h"
#include "platform/ui/WindowTitle.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>

#include <algorithm>

namespace platform::ui {

namespace {

QString captionOf(const PromptRequest& r) {
    return r.caption.empty() ? QStringLiteral("Tarvo") : QString::fromStdString(r.caption);
}

// Message texts end their lines with CR in places; show them as line breaks.
QString displayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // CR LF pairs go first: replacing single CRs first would turn one CR LF into two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

struct ButtonMap {
    unsigned flag;
    QMessageBox::StandardButton button;
    int result;
};
// In the order in which the first present button becomes the default.
const ButtonMap kButtons[] = {
    {btnOK, QMessageBox::Ok, resOK},
    {btnYes, QMessageBox::Yes, resYes},
    {btnAbort, QMessageBox::Abort, resAbort},
    {btnRetry, QMessageBox::Retry, resRetry},
    {btnNo, QMessageBox::No, resNo},
    {btnIgnore, QMessageBox::Ignore, resIgnore},
    {btnCancel, QMessageBox::Cancel, resCancel},
    {btnNoToAll, QMessageBox::NoToAll, resNoToAll},
    {btnYesToAll, QMessageBox::YesToAll, resYesToAll},
};

QMessageBox::Icon iconOf(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// With no active window either, this is null and the dialog has no parent.
QWidget* defaultParent(QWidget* parent) {
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

int ShowMessageBox(const PromptRequest& r, QWidget* parent) {
    // A request that names no button gets OK.
    unsigned buttons = r.buttons ? r.buttons : btnOK;
    QMessageBox box(iconOf(r.icon), captionOf(r), displayText(r.text), QMessageBox::NoButton,
                    defaultParent(parent));
    // Left to itself, Qt guesses the format and would render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    QAbstractButton* first = nullptr;
    for (const auto& b : kButtons) {
        if (!(buttons & b.flag)) continue;
        QPushButton* added = box.addButton(b.button);
        // Only the first match becomes the default: with Yes, No and Cancel present, the table
        // reaches Yes first.
        if (!first) {
            first = added;
            box.setDefaultButton(added);
        }
    }
    // Esc (or closing the box) answers Cancel, or No, or the only button.
    if (buttons & btnCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & btnNo)
        box.setEscapeButton(QMessageBox::No);
    else if (buttons & btnOK)
        box.setEscapeButton(QMessageBox::Ok);
    else if (buttons & btnAbort)
        box.setEscapeButton(QMessageBox::Abort);
    // The box's own width guess leaves a longer title cut by a window
    // manager's title font ("Calcu...inate"): keep the title's room.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleRoomWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    box.exec();
    QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
    for (const auto& b : kButtons)
        if (b.button == chosen) return b.result;
    // Reached when the clicked button matches no table entry; a box without Cancel then answers
    // resNone.
    return (buttons & btnCancel) ? resCancel : resNone;
}

// The typed text replaces r.value only on acceptance; after a cancel the caller's value is as it
// was.
int ShowInputQuery(PromptRequest& r, QWidget* parent) {
    QInputDialog dialog(defaultParent(parent));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(captionOf(r));
    dialog.setLabelText(QString::fromStdString(r.text));
    dialog.setTextValue(QString::fromStdString(r.value));
    if (dialog.exec() != QDialog::Accepted) return resCancel;
    r.value = dialog.textValue().toStdString();
    return resOK;
}

int QtPrompt::show(PromptRequest& r) {
    if (r.kind == PromptRequest::Kind::Input) return ShowInputQuery(r);
    return ShowMessageBox(r);
}

int QtPrompt::prompt(PromptRequest& r) {
    int result = resCancel;
    // The lambda refers to r and to result on this stack, so the call has to finish before
    // prompt() returns: Synchronize waits for it, where Queue would not.
    Synchronize([&] { result = show(r); });
    return result;
}

} // namespace platform::ui
