// Update check and release notes against a small HTTP server on 127.0.0.1.
#include "app/ui/UpdateCheckDialog.h"
#include "app/ui/ReleaseNoteDialog.h"
#include "app/ui/UpdateCheck.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Answers GET requests from a table of fixed pages; unknown paths get 404.
// A path marked silent is read but never answered.
class LoopbackServer : public QObject {
public:
    // A default Page is a 200 answer with an empty body, so a test that only sets
    // `pages[path].body` or `.silent` gets a valid entry.
    struct Page {
        int status = 200;
        QByteArray body;
        // When set, these lines replace the computed Content-Length, so each has to end with
        // "\r\n". A test can then claim a length that differs from the body.
        QByteArray extraHeaders;
        bool silent = false;
    };

    // Port 0 lets the system pick a free port, so runs side by side do not collide. A failed
    // listen is only an EXPECT because gtest's ASSERT macros cannot return from a constructor.
    LoopbackServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }

    // `folder` is appended as given and has to start with a slash. Without a closing slash the
    // result is an address the window must complete itself.
    std::string site(const std::string& folder = "/") const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + folder;
    }

    std::map<QByteArray, Page> pages;
    QList<QByteArray> requests; // request heads as received

private:
    void accept() {
        // One newConnection signal may stand for several waiting sockets, so all of them are
        // taken.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            // Each connection has its own buffer, shared with the lambda so that it lives as long
            // as the connection to readyRead does.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                // TCP may deliver the head in pieces. Until the blank line has arrived the bytes
                // stay in the buffer for the next readyRead.
                if (end < 0) return;
                const QByteArray head = buffer->left(end);
                buffer->clear();
                // Recorded before the page is looked up, so silent and unknown paths count as
                // requests too.
                requests.append(head);
                // "GET /archive.html HTTP/1.1" splits into three words and word 1 is the path.
                // `value()` gives an empty array for a missing word, so a malformed line ends as a
                // 404.
                const QList<QByteArray> words = head.split('\n').value(0).trimmed().split(' ');
                const QByteArray path = words.value(1);
                auto found = pages.find(path);
                Page page = found != pages.end() ? found->second : Page{404, "missing", {}, false};
                // The socket stays open without an answer, which keeps the client waiting for as
                // long as the test needs.
                if (page.silent) return;
                QByteArray answer = "HTTP/1.1 " + QByteArray::number(page.status) +
                                    (page.status == 200 ? " OK" : " Not Found") +
                                    "\r\nContent-Type: text/html\r\n";
                if (page.extraHeaders.isEmpty())
                    answer += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
                else
                    answer += page.extraHeaders;
                answer += "Connection: close\r\n\r\n" + page.body;
                socket->write(answer);
                // disconnectFromHost sends what is still queued before it closes, so the answer is
                // not cut short.
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer server_;
};

// Runs the event loop until `signal` of `sender` fires or `ms` pass.
template <typename Sender, typename Signal>
bool waitFor(Sender* sender, Signal signal, int ms = 10000) {
    // The loop is also the context object of both connections below. When it goes out of scope
    // they end, so no late signal touches the dead locals. A signal fired before this call is
    // missed, so callers rely on it coming from the event loop.
    QEventLoop loop;
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    // On timeout the loop quits with `fired` still false, which is how the caller tells the two
    // endings apart.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return fired;
}

// Keeps events running for a fixed time, for checks that something does not happen and so has no
// signal to wait for.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The links go in unescaped, so callers pass complete tags, broken ones included.
QByteArray archivePage(std::initializer_list<const char*> links) {
    QByteArray page = "<html><head><title>Archive</title></head><body><ul>\n";
    for (const char* link : links)
        page += QByteArray("<li>") + link + "</li>\n";
    return page + "</ul></body></html>\n";
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A proxy set on the machine could otherwise take the requests meant for 127.0.0.1.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The window is built but not shown, so a test can still change the address or the version
        // before the check starts.
        form = std::make_unique<TForm23>(nullptr);
        form->programVersion = 1010101; // 1.1.1.1
        form->siteAddress = server.site();
    }
    void TearDown() override {
        // Destroyed before the cursor is looked at, so the destructor's own clean-up is covered.
        // The override cursor belongs to the whole application and would carry over into the next
        // test.
        form.reset();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Shows the window and waits for the evaluated page.
    void runCheck() {
        form->show();
        // A failed ASSERT leaves only this helper, and the calling test goes on. The signal has to
        // come after show() has returned, even when nothing is fetched.
        ASSERT_TRUE(waitFor(form.get(), &TForm23::checkFinished));
        EXPECT_TRUE(form->checkDone);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // The common end state of every failed check: the message in the window, a disabled button,
    // and neither a version nor an address left to download.
    void expectNetworkTrouble() {
        // Said in the window, not in a message box drawn over it.
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(form->Label1->text().toStdString(), "Sorry, try later");
        EXPECT_EQ(form->SpeedButton1->text().toStdString(), "Network trouble");
        EXPECT_FALSE(form->SpeedButton1->isEnabled());
        EXPECT_TRUE(form->latestVersion.empty());
        EXPECT_TRUE(form->DownloadAddress().empty());
        EXPECT_EQ(prompts.unexpected, 0);
    }

    LoopbackServer server;
    platform::ScriptedPrompt prompts;
    // Declared last and so destroyed first, while the server and the prompts still exist.
    std::unique_ptr<TForm23> form;
};

TEST(UpdateCheckParse, HighestSetupArchiveWins) {
    struct Case {
        const char* page;
        const char* expected;
    };
    // The expected text is the digits as the link has them, so "01010101" keeps its leading zero.
    // Empty means no usable version, which is also the result for the number 0.
    const Case cases[] = {
        // Mixed case link and extension; the higher number wins.
        {"<a href=\"Resources/Tarvo_Setup_1010101.zip\">a</a>"
         "<A HREF=\"resources/tarvo_setup_1020000.ZIP\">b</A>",
         "1020000"},
        {"<a href=\"Resources/Tarvo_Setup_1020000.zip\"></a><a href=\"Resources/Tarvo_Setup_"
         "1010101.zip\"></a>",
         "1020000"},
        // Equal numbers: the first link's text counts.
        {"<a href=\"Resources/Tarvo_Setup_01010101.zip\"><a href=\"Resources/Tarvo_Setup_"
         "1010101.zip\">",
         "01010101"},
        {"no links at all", ""},
        {"", ""},
        {"<a href=\"Resources/Tarvo_Setup_0.zip\">", ""},
        // Non-digits, blanks, signs, empty numbers and numbers too long are skipped.
        {"<a href=\"Resources/Tarvo_Setup_12a.zip\"><a href=\"Resources/Tarvo_Setup_7.zip\">", "7"},
        {"<a href=\"Resources/Tarvo_Setup_ 9.zip\">", ""},
        {"<a href=\"Resources/Tarvo_Setup_-9.zip\">", ""},
        {"<a href=\"Resources/Tarvo_Setup_.zip\">", ""},
        {"<a href=\"Resources/Tarvo_Setup_1234567890.zip\">", ""},
        {"<a href=\"Resources/Tarvo_Setup_1/../../x.zip\">", ""},
        // ".zip" too far after the key, or missing: skipped, the search goes on.
        {"<a href=\"Resources/Tarvo_Setup_5\">", ""},
        {"<a href=\"Resources/Tarvo_Setup_5\">"
         "<a href=\"Resources/Tarvo_Setup_4.zip\">",
         "4"},
        // Another quote or another folder is not a setup link.
        {"<a href='Resources/Tarvo_Setup_8.zip'>", ""},
        {"<a href=\"Other/Tarvo_Setup_8.zip\">", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarvo::LatestSetupVersion(c.page), c.expected) << c.page;

    // ".zip" must end within the 100 characters after the key.
    const std::string near = "<a href=\"Resources/Tarvo_Setup_" + std::string(96, '1') + ".zip";
    // 97 digits and ".zip" make 101 characters, one too many, while 96 make exactly 100. This link
    // is passed over and the search goes on to the 3 behind it.
    const std::string far = "<a href=\"Resources/Tarvo_Setup_" + std::string(97, '1') + ".zip";
    EXPECT_EQ(tarvo::LatestSetupVersion(near), ""); // found, but not a version
    EXPECT_EQ(tarvo::LatestSetupVersion(far + "<a href=\"Resources/Tarvo_Setup_3.zip"), "3");
    // The 100 characters count from the end of the key: 9 for `<a href="`, 10 for "Resources/" and
    // 12 for "Tarvo_Setup_".
    EXPECT_EQ(tarvo::kSetupLinkKey.size(), 31u);
}

TEST(UpdateCheckParse, VersionTextAndSiteAddress) {
    // The number is read in pairs of digits from the right: 1020000 is 1, 02, 00, 00. Leading
    // zeros are dropped except in the last pair, which stands in brackets.
    EXPECT_EQ(tarvo::UpdateVersionText(1020000), "1.2.0(00)");
    EXPECT_EQ(tarvo::UpdateVersionText(1010101), "1.1.1(01)");
    EXPECT_EQ(tarvo::UpdateVersionText(12345678), "12.34.56(78)");
    EXPECT_EQ(tarvo::NormalizeSiteAddress("https://example.org/tarvo"),
              "https://example.org/tarvo/");
    // The scheme is matched without regard to case but returned as typed, and an existing closing
    // slash is not doubled.
    EXPECT_EQ(tarvo::NormalizeSiteAddress("HTTP://127.0.0.1:81/"), "HTTP://127.0.0.1:81/");
    // An empty result means refused: other schemes, a missing host, a user name, a query, a blank
    // or no scheme at all.
    for (const char* bad : {"", "ftp://example.org/", "file:///tmp/", "javascript:alert(1)",
                            "https://", "https:///x", "http://user:pw@example.org/",
                            "https://example.org/?q=1", "https://exa mple.org/", "example.org"})
        EXPECT_EQ(tarvo::NormalizeSiteAddress(bad), "") << bad;
}

TEST_F(UpdateCheckTest, OnlyDigitsGoIntoTheDownloadAddress) {
    form->siteAddress = "https://example.org/tarvo";
    // Set directly, without a page, to show that DownloadAddress checks the version itself and
    // does not rely on the parser having done so.
    form->latestVersion = "1020000";
    EXPECT_EQ(form->DownloadAddress(),
              "https://example.org/tarvo/Resources/Tarvo_Setup_1020000.zip");
    for (const char* forged :
         {"", "1/../../evil", "12a", "1 2", "%2e", "-5", "1234567890", "1?x=", "1#f"}) {
        form->latestVersion = forged;
        EXPECT_EQ(form->DownloadAddress(), "") << forged;
    }
    form->latestVersion = "5";
    // The version is valid here, so the empty result comes from the site address alone.
    form->siteAddress = "javascript:alert(1)//";
    EXPECT_EQ(form->DownloadAddress(), "");
}

TEST_F(UpdateCheckTest, NewerVersionIsOffered) {
    server.pages["/archive.html"].body =
        archivePage({"<a href=\"Resources/Tarvo_Setup_1010101.zip\">1.1.1.1</a>",
                     "<a href=\"resources/tarvo_setup_1020000.ZIP\">1.2.0.0</a>"});
    runCheck();
    EXPECT_EQ(form->Label1->text().toStdString(), "Version 1.2.0(00) available");
    EXPECT_EQ(form->SpeedButton1->text().toStdString(), "Download now");
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
    EXPECT_TRUE(form->SpeedButton3->isEnabled());
    EXPECT_EQ(form->latestVersion, "1020000");
    // The address is built with the fixed spelling of folder and file name. Only the number comes
    // from the page, whose link is written in another case.
    EXPECT_EQ(form->DownloadAddress(), server.site() + "Resources/Tarvo_Setup_1020000.zip");
    EXPECT_TRUE(prompts.asked.empty());
    // One fresh request for the archive page, asking caches not to answer.
    ASSERT_EQ(server.requests.size(), 1);
    // Lower case throughout, because the case of header names carries no meaning in HTTP.
    const QByteArray head = server.requests.front().toLower();
    EXPECT_TRUE(head.startsWith("get /archive.html http/1.1")) << head.toStdString();
    EXPECT_TRUE(head.contains("cache-control: no-cache")) << head.toStdString();
    EXPECT_TRUE(head.contains("pragma: no-cache"));
}

TEST_F(UpdateCheckTest, SameVersionIsTheLatest) {
    server.pages["/archive.html"].body =
        archivePage({"<a href=\"Resources/Tarvo_Setup_1000000.zip\">old</a>",
                     "<a href=\"Resources/Tarvo_Setup_1010101.zip\">now</a>"});
    runCheck();
    EXPECT_EQ(form->Label1->text().toStdString(), "Version 1.1.1(01) is the Latest.");
    EXPECT_EQ(form->SpeedButton1->text().toStdString(), "No need to update");
    // The highest number on the page equals programVersion, and only a higher one enables the
    // button.
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(UpdateCheckTest, SiteInSubFolder) {
    server.pages["/tarvo/archive.html"].body =
        archivePage({"<a href=\"Resources/Tarvo_Setup_2000000.zip\">2</a>"});
    // No closing slash on purpose: the page is served only under /tarvo/archive.html, so a wrongly
    // joined address would get a 404.
    form->siteAddress = server.site("/tarvo");
    runCheck();
    EXPECT_EQ(form->Label1->text().toStdString(), "Version 2.0.0(00) available");
    EXPECT_EQ(form->DownloadAddress(),
              server.site("/tarvo/") + "Resources/Tarvo_Setup_2000000.zip");
}

TEST_F(UpdateCheckTest, UnreachableServer) {
    quint16 closedPort = 0;
    {
        // Listening briefly yields a port that was free. The probe closes at the end of the block,
        // so the connection is then refused at once instead of timing out.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    form->siteAddress = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    prompts.answer(platform::resOK);
    runCheck();
    expectNetworkTrouble();
}

TEST_F(UpdateCheckTest, BadPagesGiveNetworkTrouble) {
    struct Case {
        const char* name;
        LoopbackServer::Page page;
    };
    // The 404 and the oversized page both carry a well-formed link with a high number, so they
    // fail only if the status and the incomplete transfer are respected.
    const Case cases[] = {
        {"no setup link", {200, archivePage({"<a href=\"other.zip\">x</a>"}), {}, false}},
        {"malformed links",
         {200,
          "<a href=\"Resources/Tarvo_Setup_1x2.zip\"><a href=\"Resources/Tarvo_Setup_"
          "99999999999999999999.zip\"><a href=\"Resources/Tarvo_Setup_%2e%2e.zip\">"
          "<a href=\"Resources/Tarvo_Setup_\0\1\2",
          {},
          false}},
        {"binary junk", {200, QByteArray(5000, '\xff'), {}, false}},
        {"missing page",
         {404, archivePage({"<a href=\"Resources/Tarvo_Setup_9999999.zip\">"}), {}, false}},
        // Claims far more than a page may hold: cut off.
        {"oversized",
         {200, "<a href=\"Resources/Tarvo_Setup_9999999.zip\">", "Content-Length: 900000000\r\n",
          false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        // A window evaluates only its first completed page, so each case needs a new one. The
        // assignment also destroys the previous window.
        form = std::make_unique<TForm23>(nullptr);
        form->programVersion = 1010101;
        form->siteAddress = server.site();
        server.pages["/archive.html"] = c.page;
        prompts.answer(platform::resOK);
        runCheck();
        expectNetworkTrouble();
    }
}

TEST_F(UpdateCheckTest, UnusableSiteAddressNeverFetches) {
    form->siteAddress = "file:///etc/";
    prompts.answer(platform::resOK);
    runCheck();
    expectNetworkTrouble();
    // checkFinished still had to fire for runCheck to pass, yet no request reached the server.
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdateCheckTest, ClosingBeforeThePageRestoresTheCursor) {
    server.pages["/archive.html"].silent = true;
    form->show();
    // No event has been processed since show(), so the cursor and the button text must be set
    // within show() itself.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->SpeedButton1->text().toStdString(), "Checking update...");
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    // Time for the request to reach the server, so that the window is closed in the middle of a
    // running check.
    spin(100);
    form->SpeedButton3->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Gives a late completion the chance to arrive. It must neither mark the check as done nor ask
    // anything.
    spin(100);
    EXPECT_FALSE(form->checkDone);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(UpdateCheckTest, DestroyedWhileCheckingRestoresTheCursor) {
    server.pages["/archive.html"].silent = true;
    form->show();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    form.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Runs events still queued for the destroyed window, which must not reach it any more.
    spin(50);
}

TEST_F(UpdateCheckTest, ModalWindowChecksAndCloses) {
    server.pages["/archive.html"].body =
        archivePage({"<a href=\"Resources/Tarvo_Setup_1010101.zip\">now</a>"});
    std::string shown;
    // exec() blocks until the window closes, so the label is read and the window closed from
    // within the signal. The connection has to be made before exec().
    QObject::connect(form.get(), &TForm23::checkFinished, form.get(), [&] {
        shown = form->Label1->text().toStdString();
        form->SpeedButton3->click();
    });
    QTimer::singleShot(10000, form.get(), [&] { form->reject(); }); // never hang the run
    form->exec();
    EXPECT_EQ(shown, "Version 1.1.1(01) is the Latest.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UpdateCheckTest, OnlyTheFirstCompletionIsEvaluated) {
    server.pages["/archive.html"].body =
        archivePage({"<a href=\"Resources/Tarvo_Setup_1020000.zip\">"});
    runCheck();
    // Called directly as late completions: a higher version first, then a failure. Neither may
    // replace the first result, 1020000.
    form->DocumentComplete("<a href=\"Resources/Tarvo_Setup_3000000.zip\">", true);
    form->DocumentComplete("", false);
    EXPECT_EQ(form->latestVersion, "1020000");
    EXPECT_EQ(form->Label1->text().toStdString(), "Version 1.2.0(00) available");
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(UpdateCheckTest, ReleaseNoteShowsPageWithoutRemoteContent) {
    server.pages["/tarvo_release_note.html"].body =
        "<html><head><link rel=\"stylesheet\" href=\"/style.css\"></head><body>"
        "<h1>Release 1.2.0</h1><p>Faster meshing.</p>"
        "<img src=\"/pic.png\"><img src=\"" +
        QByteArray::fromStdString(server.site()) +
        "remote.png\"><script>document.write('x')</script></body></html>";
    // The fixture's own window is never shown here, so each request the server records comes from
    // this one.
    TForm24 notes(nullptr);
    notes.siteAddress = server.site();
    notes.show();
    ASSERT_TRUE(waitFor(&notes, &TForm24::pageShown));
    // Requests for the pictures or the style sheet would go out after the page is shown. The wait
    // lets them arrive before they are counted.
    spin(100);
    EXPECT_EQ(notes.windowTitle().toStdString(), "Tarvo release note");
    const QString text = notes.WebBrowser1->toPlainText();
    EXPECT_TRUE(text.contains("Release 1.2.0"));
    EXPECT_TRUE(text.contains("Faster meshing."));
    ASSERT_EQ(server.requests.size(), 1); // the page only: no picture, no style sheet
    EXPECT_TRUE(server.requests.front().startsWith("GET /tarvo_release_note.html "));
    EXPECT_TRUE(server.requests.front().toLower().contains("cache-control: no-cache"));
}

TEST_F(UpdateCheckTest, ReleaseNoteUnreachable) {
    TForm24 notes(nullptr);
    // Nothing is served under /nowhere/, so the server answers 404. pageShown must fire all the
    // same, with the message in place of the body "missing".
    notes.siteAddress = server.site("/nowhere/");
    notes.show();
    ASSERT_TRUE(waitFor(&notes, &TForm24::pageShown));
    EXPECT_EQ(notes.WebBrowser1->toPlainText().toStdString(), "Sorry, try later");
}

} // namespace
