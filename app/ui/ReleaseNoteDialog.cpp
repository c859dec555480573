/*
 * Fetches the release-note page whenever the dialog is shown and displays it, or a short apology
 * when the address is unusable or the fetch fails. FormShow starts a request and remembers it in
 * reply_; replyFinished accepts an answer just from that request, and abortFetch drops it when the
 * dialog is hidden, destroyed or asked again. Both outcomes end with pageShown, while an aborted
 * fetch emits nothing.
 */
#include "app/ui/ReleaseNoteDialog.h"

#include "app/ui/SettingsStore.h"
#include "app/ui/UpdateCheckDialog.h"
#include "app/ui/UpdateCheck.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QHideEvent>
#include <QShowEvent>
#include <QStringDecoder>
#include <QVBoxLayout>

TForm24* Form24 = nullptr;

QVariant RNoteBrowser::loadResource(int, const QUrl&) {
    return {};
}

TForm24::TForm24(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Tarvo release note"));
    resize(527, 337);
    WebBrowser1 = new RNoteBrowser(this);
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    // Links go to the user's own browser, and only web links.
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    network_ = new QNetworkAccessManager(this);
    siteAddress = ReadSiteAddress();
}

TForm24::~TForm24() {
    abortFetch();
}

void TForm24::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored, and
    // must not fetch the page again.
    if (!event->spontaneous()) FormShow();
}

void TForm24::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) abortFetch();
    QDialog::hideEvent(event);
}

void TForm24::FormShow() {
    abortFetch();
    WebBrowser1->clear();
    const std::string site = tarvo::NormalizeSiteAddress(siteAddress);
    if (site.empty()) {
        WebBrowser1->setPlainText(QStringLiteral("Sorry, try later"));
        Q_EMIT pageShown();
        return;
    }
    QNetworkReply* reply =
        FetchFresh(network_, site + "tarvo_release_note.html", TForm23::kMaxPageBytes);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void TForm24::replyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        WebBrowser1->setPlainText(QStringLiteral("Sorry, try later"));
    } else {
        // The read is capped as well, so an oversized answer cannot fill memory here.
        const QByteArray body = reply->read(TForm23::kMaxPageBytes);
        auto encoding = QStringConverter::encodingForHtml(body);
        QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
        WebBrowser1->setHtml(decode(body));
    }
    Q_EMIT pageShown();
}

void TForm24::abortFetch() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // Disconnected first because abort() emits finished at once, which would otherwise run
    // replyFinished for a request already given up.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
