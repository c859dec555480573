/*
 * Opens the document's plotting file in the desktop's associated application, and tests whether
 * such an application exists. The test asks the MIME database for a type first, then xdg-mime for
 * that type's default program.
 */
#include "results/ui/KurvoMenu.h"

#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "results/KurvoFile.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool KurvoInstalled() {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile("probe.Kurvo", QMimeDatabase::MatchExtension);
    // An unknown extension falls back to the default type, which says nothing about this file
    // kind.
    if (!type.isValid() || type.isDefault()) return false;
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty()) return false;
    QProcess query;
    query.start(xdgMime, {"query", "default", type.name()});
    // Waits at most 3 seconds, then kills the process and counts the application as absent.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return false;
    // The query can succeed yet print nothing, so only non-blank output counts as an association.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

void Kurvo1Click(TTarvoMain& main) {
    try {
        if (results::CreateKurvoFile(main.doc)) platform::ShowMessage("Kurvo file NOT created");
    } catch (const results::RKurvoFileError& e) {
        platform::ShowMessage(e.what());
        return;
    }
    // The desktop's association starts the program with the path as its
    // argument; no command line is ever built from the name.
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(results::KurvoFilePath(main.doc)));
    const bool opened = main.shellOpen ? main.shellOpen(url) : QDesktopServices::openUrl(url);
    if (!opened) platform::ShowMessage("Kurvo has NOT been installed.");
}
