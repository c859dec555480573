#include "app/ui/TextViewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// A run log is a few megabytes at most; anything far larger is not shown
// whole in a text window.
constexpr qint64 kMaxBytes = 64ll << 20;
} // namespace

bool ShowTextFileWindow(QWidget* owner, const QString& path, QString& error) {
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        error = QFileInfo::exists(path) ? QStringLiteral("it is not a file")
                                        : QStringLiteral("the file does not exist");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.size() > kMaxBytes) {
        error = QStringLiteral("the file is too large to show");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }

    auto* window = new QWidget(owner, Qt::Window);
    window->setObjectName(QStringLiteral("TextViewer"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QFileInfo(path).fileName());
    auto* text = new QPlainTextEdit(window);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QString content = QString::fromUtf8(bytes);
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // our files end lines with CR LF
    text->setPlainText(content);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    window->resize(720, 540);
    window->show();
    return true;
}

bool OpenTextFile(QWidget* owner, const QString& path,
                  const std::function<bool(const QUrl&)>& shellOpen, QString& error) {
    const QUrl url = QUrl::fromLocalFile(path);
    if (shellOpen ? shellOpen(url) : QDesktopServices::openUrl(url)) return true;
    // No graphical program for it on this desktop: our own plain viewer.
    return ShowTextFileWindow(owner, path, error);
}
