#pragma once
// "Check update": fetches the maker's archive page, finds the newest setup
// archive and offers it when it is newer than the running program.
#include <QDialog>
#include <QPointer>

#include <string>

class QLabel;
class QPushButton;
class QNetworkAccessManager;
class QNetworkReply;

class TForm23 : public QDialog {
    Q_OBJECT
public:
    explicit TForm23(QWidget* owner);
    ~TForm23() override;

    std::string pageSource;    // HTML of the loaded archive page
    std::string latestVersion; // digits of the newest setup archive, empty when none
    bool checkDone = false;    // a loaded page has been evaluated

    // The running program's version number and the site the pages come from
    // (an http(s) address ending with "/"); both set at construction.
    int programVersion = 0;
    std::string siteAddress;

    QLabel* Label1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;

    // The body of a completed reply, empty after a failure.
    static std::string GetTheSource(QNetworkReply* reply);
    // The number text of the highest setup archive linked from pageSource.
    void GetLatestVerString(std::string& result) const;
    // Evaluates a loaded page (or a failed load, `loaded` false) once.
    void DocumentComplete(const std::string& html, bool loaded);

    // The address "Download now" hands to the user's browser; empty without
    // a usable version.
    std::string DownloadAddress() const;

    // Largest page read; a longer answer is cut off and counts as a failure.
    static constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;

Q_SIGNALS:
    void checkFinished();

public Q_SLOTS:
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void replyFinished(QNetworkReply* reply);
    void releaseCursor();
    void abortFetch();

    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    bool cursorShown_ = false;
};

extern TForm23* Form23;

// Fetches `address` afresh (no cache on the way) and calls `done` once with
// the reply when it has finished; the reply is deleted afterwards. Replies of
// more than `maxBytes` are aborted.
QNetworkReply* FetchFresh(QNetworkAccessManager* network, const std::string& address,
                          qint64 maxBytes);
