/*
 * Fetches one web page each time the dialog is shown, picks the highest setup number from it and
 * compares that with the running program's number. Showing the dialog runs FormShow, which starts
 * the fetch; replyFinished turns the reply into text and DocumentComplete sets the label and
 * button. A missing or unusable site goes straight to DocumentComplete as a failed load. reply_
 * marks the one reply still wanted, checkDone lets a result be evaluated once per showing, and
 * cursorShown_ pairs the wait cursor with its release. Hiding or destroying the dialog drops a
 * pending reply first and then gives the cursor back.
 */
#include "app/ui/UpdateCheckDialog.h"

#include "document/VersionInfo.h"
#include "app/ui/SettingsStore.h"
#include "app/ui/ReleaseNoteDialog.h"
#include "app/ui/UpdateCheck.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

TForm23* Form23 = nullptr;

// Starts the request and returns at once; the caller connects to finished and must delete the
// reply. A reply aborted for its size still emits finished, with an error set, so callers need no
// separate path for it.
QNetworkReply* FetchFresh(QNetworkAccessManager* network, const std::string& address,
                          qint64 maxBytes) {
    QNetworkRequest request(QUrl(QString::fromStdString(address), QUrl::StrictMode));
    // Always the page as it is now: never from a cache, and asking proxies the same.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Redirects are followed from http to https but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // In milliseconds: a transfer that stalls for 20 seconds is aborted and then finishes with an
    // error.
    request.setTransferTimeout(20000);
    QNetworkReply* reply = network->get(request);
    // The reply is its own context object, so this connection ends with it and survives a
    // disconnect of the dialog.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64 total) {
                         // An unknown total arrives as -1 and passes the second test; the bytes
                         // received so far then set the limit.
                         if (received > maxBytes || total > maxBytes) reply->abort();
                     });
    return reply;
}

TForm23::TForm23(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Check update"));
    // Dialog border without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    // Room for the longest result text, so the window keeps its size.
    Label1->setMinimumWidth(Label1->fontMetrics().horizontalAdvance(
                                QStringLiteral("Version 88.88.88(88) is the Latest.")) +
                            8);
    Label1->setMinimumHeight(Label1->fontMetrics().height());
    SpeedButton1 = new QPushButton(QStringLiteral("Download now"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("Read release note"), this);
    SpeedButton3 = new QPushButton(QStringLiteral("Close"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(Label1);
    // Measured for the text shown during a check, so that the button does not grow when FormShow
    // sets it.
    const int buttonWidth =
        std::max(137, SpeedButton1->fontMetrics().horizontalAdvance(
                          QStringLiteral("Checking update...")) + 32);
    for (QPushButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        // Push buttons in a dialog are auto-default otherwise, and Enter would press one of them.
        button->setAutoDefault(false);
        button->setMinimumSize(buttonWidth, std::max(33, button->sizeHint().height()));
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    // The window follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm23::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm23::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TForm23::SpeedButton3Click);

    network_ = new QNetworkAccessManager(this);
    programVersion = VersionInfo(QCoreApplication::applicationFilePath().toStdString());
    siteAddress = ReadSiteAddress();
}

// The fetch is dropped while the object is still whole, so no finished signal reaches a
// half-destroyed dialog.
TForm23::~TForm23() {
    abortFetch();
    releaseCursor();
}

void TForm23::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window sends a spontaneous show event, which must not start a second
    // check.
    if (!event->spontaneous()) FormShow();
}

void TForm23::hideEvent(QHideEvent* event) {
    // Closing before the page came: nothing more is evaluated, the cursor returns.
    // (A minimised window hides spontaneously and keeps waiting.)
    if (!event->spontaneous()) {
        abortFetch();
        releaseCursor();
    }
    QDialog::hideEvent(event);
}

void TForm23::FormShow() {
    // A repeated call drops the earlier reply, so at most one is pending.
    abortFetch();
    // Override cursors stack up in Qt; pushing a second one here would leave the wait cursor
    // behind after the single restore.
    if (!cursorShown_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorShown_ = true;
    }
    // Without this reset DocumentComplete would return at once on the second showing.
    checkDone = false;
    Label1->clear();
    SpeedButton1->setEnabled(false);
    SpeedButton1->setText(QStringLiteral("Checking update..."));

    const std::string site = tarvo::NormalizeSiteAddress(siteAddress);
    if (site.empty()) {
        // No usable site: evaluated like a failed load, once the window is up.
        QTimer::singleShot(0, this, [this] {
            // The dialog may have been hidden before the timer fired; its cursor is then already
            // released.
            if (isVisible()) DocumentComplete({}, false);
        });
        return;
    }
    QNetworkReply* reply = FetchFresh(network_, site + "archive.html", kMaxPageBytes);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void TForm23::replyFinished(QNetworkReply* reply) {
    // Deletion waits for the event loop, so the reply can still be read below, and one that is no
    // longer wanted is freed too.
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    // A page that claims or brings more than a page may hold counts as not
    // loaded, also when it ended before the size check could cut it off.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // Both tests are strict: a body of exactly 4194304 bytes is accepted, one byte more is not.
    const bool oversized = (declared.isValid() && declared.toLongLong() > kMaxPageBytes) ||
                           reply->bytesAvailable() > kMaxPageBytes;
    const bool loaded = reply->error() == QNetworkReply::NoError && !oversized;
    DocumentComplete(loaded ? GetTheSource(reply) : std::string(), loaded);
}

std::string TForm23::GetTheSource(QNetworkReply* reply) {
    const QByteArray body = reply->read(kMaxPageBytes);
    return std::string(body.constData(), size_t(body.size()));
}

void TForm23::GetLatestVerString(std::string& result) const {
    result = tarvo::LatestSetupVersion(pageSource);
}

// A failed load and a page without a matching link end alike: pageSource yields no number and
// latestVersion becomes empty.
void TForm23::DocumentComplete(const std::string& html, bool loaded) {
    if (checkDone) return;
    pageSource = loaded ? html : std::string();
    GetLatestVerString(latestVersion);
    checkDone = true;
    releaseCursor();
    if (latestVersion.empty()) {
        SpeedButton1->setText(QStringLiteral("Network trouble"));
        SpeedButton1->setEnabled(false);
        // Said in the window itself: no message box covers it.
        Label1->setText(QStringLiteral("Sorry, try later"));
    } else {
        // The largest possible value, 999999999, fits an int. As an example, 1020304 is shown as
        // 1.2.3(04) and is offered to a program numbered 1020303, but not to one numbered 1020304
        // or higher.
        const int latest = std::stoi(latestVersion); // at most nine digits
        if (programVersion < latest) {
            Label1->setText(QString::fromStdString("Version " + tarvo::UpdateVersionText(latest) +
                                                   " available"));
            SpeedButton1->setText(QStringLiteral("Download now"));
            SpeedButton1->setEnabled(true);
        } else {
            Label1->setText(QString::fromStdString(
                "Version " + tarvo::UpdateVersionText(programVersion) + " is the Latest."));
            SpeedButton1->setText(QStringLiteral("No need to update"));
            SpeedButton1->setEnabled(false);
        }
    }
    // Emitted last, so that receivers find the fields, label and button in their final state.
    Q_EMIT checkFinished();
}

// Both parts are checked again here because siteAddress and latestVersion are public and may have
// changed since the check. With latestVersion "1020304" the result is the site followed by
// Resources/Tarvo_Setup_1020304.zip.
std::string TForm23::DownloadAddress() const {
    const std::string site = tarvo::NormalizeSiteAddress(siteAddress);
    if (site.empty() || !tarvo::IsVersionDigits(latestVersion)) return {};
    return site + "Resources/Tarvo_Setup_" + latestVersion + ".zip";
}

void TForm23::SpeedButton1Click() {
    // The user's browser fetches the archive; this program never runs it.
    const std::string address = DownloadAddress();
    if (!address.empty()) QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void TForm23::SpeedButton2Click() {
    Form24 = new TForm24(this);
    // Must be set before exec, which returns only when that dialog has closed.
    Form24->siteAddress = siteAddress;
    Form24->exec();
    delete Form24;
}

void TForm23::SpeedButton3Click() {
    close();
}

// Restores at most once for each cursor set, so it may be called from completion, hiding and
// destruction alike.
void TForm23::releaseCursor() {
    if (!cursorShown_) return;
    cursorShown_ = false;
    QApplication::restoreOverrideCursor();
}

void TForm23::abortFetch() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    // Cleared and disconnected before the abort, because abort emits finished at once and would
    // otherwise run replyFinished from inside this method.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
