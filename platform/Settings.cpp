#include "platform/Settings.h"

#include "platform/NumberFormat.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

namespace {
QString key(const std::string& name) {
    return QString::fromStdString(name);
}
} // namespace

std::string SettingsStore::defaultPath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (base + QStringLiteral("/Orvik/Tarvo.ini")).toStdString();
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::open(bool create) {
    settings_.reset();
    QFileInfo info(QString::fromStdString(path_));
    if (!create && !info.isFile()) return false;
    auto s = std::make_unique<QSettings>(QString::fromStdString(path_), QSettings::IniFormat);
    if (s->status() != QSettings::NoError) return false;
    settings_ = std::move(s);
    return true;
}

bool SettingsStore::valueExists(const std::string& name) const {
    return settings_ && settings_->contains(key(name));
}

bool SettingsStore::readText(const std::string& name, std::string& text) const {
    if (!settings_ || !settings_->contains(key(name))) return false;
    QVariant v = settings_->value(key(name));
    // An unquoted value with commas in a hand-edited file reads as a list.
    if (v.typeId() == QMetaType::QStringList)
        text = v.toStringList().join(QLatin1Char(',')).toStdString();
    else
        text = v.toString().toStdString();
    return true;
}

bool SettingsStore::tryReadInteger(const std::string& name, int& value) const {
    std::string text;
    return readText(name, text) && TryStrToInt(text, value);
}

bool SettingsStore::tryReadFloat(const std::string& name, double& value) const {
    std::string text;
    return readText(name, text) && TryStrToFloat(text, value);
}

bool SettingsStore::tryReadBool(const std::string& name, bool& value) const {
    std::string text;
    if (!readText(name, text)) return false;
    int n = 0;
    if (TryStrToInt(text, n)) {
        value = n != 0;
        return true;
    }
    if (text == "true" || text == "false") {
        value = text == "true";
        return true;
    }
    return false;
}

int SettingsStore::ReadInteger(const std::string& name) const {
    int v = 0;
    if (!tryReadInteger(name, v)) throw SettingsError("Invalid data type for '" + name + "'");
    return v;
}

double SettingsStore::ReadFloat(const std::string& name) const {
    double v = 0;
    if (!tryReadFloat(name, v)) throw SettingsError("Invalid data type for '" + name + "'");
    return v;
}

bool SettingsStore::ReadBool(const std::string& name) const {
    bool v = false;
    if (!tryReadBool(name, v)) throw SettingsError("Invalid data type for '" + name + "'");
    return v;
}

std::string SettingsStore::ReadString(const std::string& name) const {
    std::string text;
    return readText(name, text) ? text : std::string();
}

bool SettingsStore::WriteInteger(const std::string& name, int value) {
    if (!settings_) return false;
    settings_->setValue(key(name), QString::fromStdString(IntToStr(value)));
    return true;
}

bool SettingsStore::WriteFloat(const std::string& name, double value) {
    if (!settings_) return false;
    // 17 significant digits read back to the same double.
    settings_->setValue(key(name), QString::fromStdString(Format("%.17g", value)));
    return true;
}

bool SettingsStore::WriteBool(const std::string& name, bool value) {
    return WriteInteger(name, value ? 1 : 0);
}

bool SettingsStore::WriteString(const std::string& name, const std::string& value) {
    if (!settings_) return false;
    settings_->setValue(key(name), QString::fromStdString(value));
    return true;
}

bool SettingsStore::DeleteValue(const std::string& name) {
    if (!settings_ || !settings_->contains(key(name))) return false;
    settings_->remove(key(name));
    return true;
}

bool SettingsStore::close() {
    if (!settings_) return false;
    settings_->sync();
    bool ok = settings_->status() == QSettings::NoError;
    settings_.reset();
    return ok;
}

} // namespace platform
