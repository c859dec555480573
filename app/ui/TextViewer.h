#pragma once
// A plain read-only window with a text file's contents in a monospaced font,
// for when the desktop has no graphical program to show the file.
#include <QString>

#include <functional>

class QUrl;
class QWidget;

// Reads the file and shows it in a window of its own (deleted when closed)
// whose title is the file's name. False, with the reason in `error`, when the
// file cannot be read; nothing is shown then.
bool ShowTextFileWindow(QWidget* owner, const QString& path, QString& error);

// Shows a text file to read: in the desktop's own program for it (through
// `shellOpen`; unset: Qt's desktop services), else, when the desktop has
// none, in the window above. False, with the reason in `error`, when
// neither can show it.
bool OpenTextFile(QWidget* owner, const QString& path,
                  const std::function<bool(const QUrl&)>& shellOpen, QString& error);
