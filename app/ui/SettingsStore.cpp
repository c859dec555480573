#include "app/ui/SettingsStore.h"

#include "app/ui/UpdateCheck.h"

#include "platform/prompt.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <charconv>
#include <memory>

namespace {

std::unique_ptr<QSettings> openSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Orvik"), QStringLiteral("Tarvo"));
}

QString qname(const std::string& name) { return QString::fromUtf8(name.data(), qsizetype(name.size())); }

class QSettingsKey : public RSettingsKey {
public:
    explicit QSettingsKey(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

    bool ValueExists(const std::string& name) const override {
        return settings_->contains(qname(name));
    }

    bool ReadInteger(const std::string& name, int32_t& value) const override {
        std::string text;
        if (!readText(name, text)) return false;
        int32_t number = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, number);
        if (ec != std::errc() || ptr != end || text.empty()) return false;
        value = number;
        return true;
    }

    bool ReadFloat(const std::string& name, double& value) const override {
        std::string text;
        if (!readText(name, text)) return false;
        double number = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, number);
        if (ec != std::errc() || ptr != end || text.empty()) return false;
        value = number;
        return true;
    }

    bool ReadString(const std::string& name, std::string& value) const override {
        return readText(name, value);
    }

    bool WriteInteger(const std::string& name, int32_t value) override {
        if (!settings_->isWritable()) return false;
        settings_->setValue(qname(name), QString::number(value));
        return true;
    }

    bool WriteFloat(const std::string& name, double value) override {
        if (!settings_->isWritable()) return false;
        char buffer[64];
        const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (ec != std::errc()) return false;
        settings_->setValue(qname(name), QString::fromLatin1(buffer, ptr - buffer));
        return true;
    }

    bool WriteString(const std::string& name, const std::string& value) override {
        if (!settings_->isWritable()) return false;
        settings_->setValue(qname(name), QString::fromUtf8(value.data(), qsizetype(value.size())));
        return true;
    }

    bool Close() override {
        settings_->sync();
        return settings_->status() == QSettings::NoError;
    }

private:
    bool readText(const std::string& name, std::string& text) const {
        const QVariant value = settings_->value(qname(name));
        if (!value.isValid() || !value.canConvert<QString>()) return false;
        text = value.toString().toStdString();
        return true;
    }

    std::unique_ptr<QSettings> settings_;
};

} // namespace

std::unique_ptr<RSettingsKey> QSettingsStore::OpenKey(bool forWriting) {
    auto settings = openSettings();
    if (!forWriting && !QFile::exists(settings->fileName())) return nullptr;
    if (settings->status() != QSettings::NoError) return nullptr;
    if (forWriting && !settings->isWritable()) return nullptr;
    return std::make_unique<QSettingsKey>(std::move(settings));
}

std::string ReadSiteAddress() {
    QSettingsStore store;
    std::unique_ptr<RSettingsKey> key = store.OpenKey(false);
    std::string address;
    if (!key || !key->ReadString("SiteAddress", address))
        return std::string(tarvo::kDefaultSiteAddress);
    return tarvo::NormalizeSiteAddress(address);
}

RWindowPlacement LoadSettingsAndPlaceWindow(QWidget* window, RSettings& settings,
                                            RSettingsStore& store) {
    window->setEnabled(false);
    const RWindowPlacement placement = settings.ReadSettings(store);
    PlaceWindow(window, placement);
    window->setEnabled(true);
    return placement;
}

void PlaceWindow(QWidget* window, const RWindowPlacement& placement) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    RWindowRect rect;
    if (!PlacementRect(placement, work.width(), work.height(), rect)) return;
    window->setWindowState(Qt::WindowNoState);
    window->move(rect.left, rect.top);
    window->resize(rect.width, rect.height);
    if (rect.state == 1) window->setWindowState(Qt::WindowMinimized);
    else if (rect.state == 2) window->setWindowState(Qt::WindowMaximized);
}

bool SaveWindowPlacement(const QWidget* window, RSettingsStore& store) {
    const Qt::WindowStates states = window->windowState();
    const int state = states.testFlag(Qt::WindowMinimized)   ? 1
                      : states.testFlag(Qt::WindowMaximized) ? 2
                                                             : 0;
    // A minimised or maximised window keeps the rectangle it returns to.
    QRect rect(window->pos(), window->size());
    if (state != 0 && window->normalGeometry().isValid()) rect = window->normalGeometry();
    if (WriteWindowPlacement(store, state, rect.x(), rect.y(), rect.width(), rect.height()))
        return true;
    platform::ShowMessage("Registry error");
    return false;
}
