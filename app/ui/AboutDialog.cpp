#include "app/ui/AboutDialog.h"

#include "app/VersionInfo.h"
#include "app/ui/SettingsStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

TForm20* Form20 = nullptr;

TForm20::TForm20(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About Tarvo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(362, 200);

    Image1 = new QLabel(this);
    Image1->setGeometry(16, 8, 128, 128);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) Image1->setPixmap(icon.pixmap(128, 128));

    Label1 = new QLabel(QStringLiteral("Tarvo"), this);
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(21);
    Label1->setFont(title);
    Label1->setGeometry(160, 8, 190, 30);
    Label2 = new QLabel(QStringLiteral("2D Dynamic Flow Calculator"), this);
    Label2->setGeometry(160, 48, 190, 17);
    Label3 = new QLabel(this);
    Label3->setGeometry(160, 72, 190, 17);

    programVersion = VersionInfo(QCoreApplication::applicationFilePath().toStdString());
    siteAddress = ReadSiteAddress();
    LinkLabel1 = new QLabel(this);
    LinkLabel1->setGeometry(160, 120, 190, 17);
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LinkLabel1->setOpenExternalLinks(false);
    const QString address = QString::fromStdString(siteAddress);
    LinkLabel1->setText(
        QStringLiteral("<a href=\"%1\">Visit website ...</a>").arg(address.toHtmlEscaped()));
    LinkLabel1->setToolTip(address);
    connect(LinkLabel1, &QLabel::linkActivated, this, &TForm20::LinkLabel1LinkClick);

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setGeometry(272, 160, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm20::Button1Click);
}

std::string TForm20::VersionText(int version) {
    return "Version " + std::to_string(version / 1000000) + "." +
           std::to_string(version / 10000 % 100) + "." + std::to_string(version / 100 % 100) + "." +
           std::to_string(version % 100);
}

void TForm20::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
