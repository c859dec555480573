#pragma once
// The desktop's applications, as the freedesktop.org MIME database and
// desktop entries name them: which application opens a type of file or web
// address, which calculator the desktop offers, and starting one with an
// argument list (never through a shell).
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

struct DesktopCommand {
    QString program; // absolute path
    QStringList arguments;
    QString desktopFile; // the entry it came from; empty for a plain program
};

// The folders searched for applications ($XDG_DATA_HOME and $XDG_DATA_DIRS,
// each with "applications" appended), in order of precedence.
QStringList ApplicationFolders();

// The command of the desktop entry file `path` for `target` (a local file
// or an address); nothing when the entry is hidden, is not an application,
// runs in a terminal or its program is not installed.
std::optional<DesktopCommand> DesktopEntryCommand(const QString& path, const QString& target);

// The application the desktop associates with `mimeType` (default
// applications first, then added associations, then every entry that lists
// the type), as a command that opens `target`.
std::optional<DesktopCommand> AssociatedCommand(const QString& mimeType, const QString& target);

// The desktop's calculator: an entry in the "Calculator" category, else the
// first common calculator program on the search path.
std::optional<DesktopCommand> CalculatorCommand();

// Starts the command without waiting for it; false when it cannot start.
bool StartDetached(const DesktopCommand& command);

// Opens a local file or an http(s) address with the application the desktop
// associates with it; false when there is none or it cannot start.
bool OpenWithDesktop(const QString& target);

} // namespace platform
