/*
 * Builds one dialog class in two forms, find only or find and replace, and reports clicks through
 * signals without searching anything itself. The owner reads the texts and options through the
 * getters when a signal arrives. The replace widgets exist only in the second form, so code that
 * touches them has to check for null. Closing hides the dialog and keeps what was entered.
 */
#include "equation/ui/MemoFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMemoFindDialog::TMemoFindDialog(QWidget* owner, bool replace)
    : QDialog(owner), withReplace(replace) {
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    // Non-modal, so the owner's text can still be edited while the dialog is open.
    setModal(false);
    auto* grid = new QGridLayout;
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    grid->addWidget(FindEdit, 0, 1);
    if (replace) {
        ReplaceEdit = new QLineEdit(this);
        ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
        grid->addWidget(new QLabel(QStringLiteral("Replace with:"), this), 1, 0);
        grid->addWidget(ReplaceEdit, 1, 1);
    }
    MatchCaseBox = new QCheckBox(QStringLiteral("Match case"), this);
    WholeWordBox = new QCheckBox(QStringLiteral("Match whole word only"), this);
    grid->addWidget(WholeWordBox, 2, 0, 1, 2);
    grid->addWidget(MatchCaseBox, 3, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    FindNextButton = new QPushButton(QStringLiteral("Find Next"), this);
    // As the default button, Find Next also answers Enter in the text fields.
    FindNextButton->setDefault(true);
    buttons->addWidget(FindNextButton);
    if (replace) {
        ReplaceButton = new QPushButton(QStringLiteral("Replace"), this);
        ReplaceAllButton = new QPushButton(QStringLiteral("Replace All"), this);
        buttons->addWidget(ReplaceButton);
        buttons->addWidget(ReplaceAllButton);
    }
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(CancelButton);
    buttons->addStretch();

    auto* row = new QHBoxLayout(this);
    row->addLayout(grid);
    row->addLayout(buttons);

    // Connected only after all buttons exist, because updateButtons uses them.
    connect(FindEdit, &QLineEdit::textChanged, this, &TMemoFindDialog::updateButtons);
    connect(FindNextButton, &QPushButton::clicked, this, [this] {
        if (!FindText().isEmpty()) Q_EMIT findNext();
    });
    if (replace) {
        connect(ReplaceButton, &QPushButton::clicked, this, [this] {
            if (FindText().isEmpty()) return;
            // Set before the signal, so a handler that reads replaceAll already sees the choice
            // just made.
            replaceAll = false;
            Q_EMIT replaceClicked(false);
        });
        connect(ReplaceAllButton, &QPushButton::clicked, this, [this] {
            if (FindText().isEmpty()) return;
            replaceAll = true;
            Q_EMIT replaceClicked(true);
        });
    }
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
    // No textChanged comes for the initial empty field, so the buttons are disabled by this first
    // call.
    updateButtons();
}

QString TMemoFindDialog::FindText() const {
    return FindEdit->text();
}

// A changed text also fires textChanged, so the buttons follow text set from code as they follow
// typing.
void TMemoFindDialog::SetFindText(const QString& text) {
    FindEdit->setText(text);
}

// Gives an empty string in the find-only form, which has no replace field.
QString TMemoFindDialog::ReplaceText() const {
    return ReplaceEdit ? ReplaceEdit->text() : QString();
}

bool TMemoFindDialog::MatchCase() const {
    return MatchCaseBox->isChecked();
}

bool TMemoFindDialog::WholeWord() const {
    return WholeWordBox->isChecked();
}

void TMemoFindDialog::SetOptions(bool matchCase, bool wholeWord) {
    MatchCaseBox->setChecked(matchCase);
    WholeWordBox->setChecked(wholeWord);
}

// Find Next exists in both forms; the other two are null without replace.
void TMemoFindDialog::updateButtons() {
    const bool any = !FindText().isEmpty();
    FindNextButton->setEnabled(any);
    if (ReplaceButton) ReplaceButton->setEnabled(any);
    if (ReplaceAllButton) ReplaceAllButton->setEnabled(any);
}
