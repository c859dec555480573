/*
 * Shows the program's icon, name, version and web site link in a small window of fixed size. The
 * constructor builds the widgets once and reads the version number and the site address; showEvent
 * passes on to FormShow, which writes the version text whenever the program shows the window. A
 * click on the link comes back to this class, which looks at the scheme before it asks the desktop
 * to open the address.
 */
#include "app/ui/AboutDialog.h"

#include "document/VersionInfo.h"
#include "app/ui/ProgramIcon.h"
#include "app/ui/SettingsStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

TForm20* Form20 = nullptr;

TForm20::TForm20(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About Tarvo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The program's own picture, drawn from its icon.
    Image1 = new QLabel(this);
    Image1->setFixedSize(128, 128);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setPixmap(ProgramIcon().pixmap(128, 128));

    Label1 = new QLabel(QStringLiteral("Tarvo"), this);
    QFont title(QStringLiteral("Tahoma"));
    // 21 pixels at the normal font size, larger with the user's font scale.
    title.setPixelSize(std::max(21, QFontInfo(font()).pixelSize() * 21 / 13));
    Label1->setFont(title);
    Label2 = new QLabel(QStringLiteral("2D Dynamic Flow Calculator"), this);
    Label3 = new QLabel(this);

    programVersion = VersionInfo(QCoreApplication::applicationFilePath().toStdString());
    siteAddress = ReadSiteAddress();
    LinkLabel1 = new QLabel(this);
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off the label emits linkActivated and opens nothing itself, so LinkLabel1LinkClick
    // decides what reaches the desktop.
    LinkLabel1->setOpenExternalLinks(false);
    const QString address = QString::fromStdString(siteAddress);
    // Escaping keeps a quote or an ampersand in the address from ending the href attribute early
    // or being read as markup.
    LinkLabel1->setText(
        QStringLiteral("<a href=\"%1\">Visit website ...</a>").arg(address.toHtmlEscaped()));
    LinkLabel1->setToolTip(address);
    connect(LinkLabel1, &QLabel::linkActivated, this, &TForm20::LinkLabel1LinkClick);

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm20::Button1Click);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(Label1);
    texts->addSpacing(4);
    texts->addWidget(Label2);
    texts->addWidget(Label3);
    texts->addSpacing(12);
    texts->addWidget(LinkLabel1);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // A dialog border: the window is as large as its texts need, no larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::string TForm20::VersionText(int version) {
    return "Version " + std::to_string(version / 1000000) + "." +
           std::to_string(version / 10000 % 100) + "." + std::to_string(version / 100 % 100) + "." +
           std::to_string(version % 100);
}

void TForm20::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns; they need no new text.
    if (!event->spontaneous()) FormShow();
}

void TForm20::FormShow() {
    Label3->setText(QString::fromStdString(VersionText(programVersion)));
}

void TForm20::LinkLabel1LinkClick(const QString& link) {
    // Only web addresses go to the shell; the result is not checked.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        QDesktopServices::openUrl(url);
}

void TForm20::Button1Click() {
    close();
}
