#pragma once
// "Tarvo release note": the maker's release-note page, fetched afresh and
// shown as rich text (no scripts, nothing loaded from elsewhere).
#include <QDialog>
#include <QPointer>
#include <QTextBrowser>

#include <string>

class QNetworkAccessManager;
class QNetworkReply;

// A text browser that never loads anything a page refers to: no images,
// style sheets or frames from the net or the disk.
class RNoteBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

class TForm24 : public QDialog {
    Q_OBJECT
public:
    explicit TForm24(QWidget* owner);
    ~TForm24() override;

    // The site the page comes from (an http(s) address ending with "/").
    std::string siteAddress;
    RNoteBrowser* WebBrowser1 = nullptr;

Q_SIGNALS:
    void pageShown();

public Q_SLOTS:
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void replyFinished(QNetworkReply* reply);
    void abortFetch();

    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
};

extern TForm24* Form24;
