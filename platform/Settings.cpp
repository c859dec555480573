#include "platform/Settings.h"

#include "platform/NumberFormat.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace {
QString key(const std::string& name) {
    return QString::fromStdString(name);
}

const char* kNotSettings = "its contents are not settings this program can read";
const char* kLeftAsItIs = ", and it is left as it is";

const char* kTooLarge = "it is larger than 1 MiB";
static_assert(kMaxSettingsFileSize == 1024 * 1024, "the message names the bound");

// Whether the file is larger than a settings file may be, by the size the
// system gives for it (a sparse file is not read to find out).
bool tooLarge(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false; // the reader then says why it cannot be read
    struct stat st {};
    const bool large = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       static_cast<long long>(st.st_size) > kMaxSettingsFileSize;
    ::close(fd);
    return large;
}

// Whether the file is plainly not a settings file: it holds bytes that none
// has (control bytes, NUL among them, other than tab and line ends), or a
// section line that never closes. The INI reader takes almost anything else
// as keys, and it keeps what it once parsed for as long as the file looks
// unchanged, so its own verdict is not asked twice.
bool notSettings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bool lineStart = true, inSection = false;
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            const auto c = static_cast<unsigned char>(buffer[i]);
            if (c == '\n' || c == '\r') {
                if (inSection) return true;
                lineStart = true;
                continue;
            }
            if (c < 0x20 && c != '\t') return true;
            if (lineStart && (c == ' ' || c == '\t')) continue;
            if (lineStart && c == '[')
                inSection = true;
            else if (inSection && c == ']')
                inSection = false;
            lineStart = false;
        }
    }
    return inSection;
}

// `before` + `text` + `after`, built by appending into one string: GCC 12
// takes "literal" + std::string for an overflow it is not (-Wstringop-overflow).
std::string quoted(const char* before, const std::string& text, const char* after) {
    std::string result(before);
    result.append(text).append(after);
    return result;
}

// Why the file at `path` cannot be read, or, with `forWriting`, cannot be
// made or replaced: what stands in the way, in the system's words.
std::string whyNot(const std::string& path, bool forWriting) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_directory(fs::status(path, ec))) return "it is a folder";
    if (fs::exists(status) && !fs::is_regular_file(fs::status(path, ec)))
        return "it is not a regular file";
    if (fs::exists(status)) {
        const int fd = ::open(path.c_str(), (forWriting ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        ::close(fd);
    }
    if (!forWriting) return fs::exists(status) ? kNotSettings : "it does not exist";
    // The folders above it: each must be a folder, and the last writable.
    const fs::path folder = fs::path(path).parent_path();
    for (fs::path up = folder; !up.empty(); up = up.parent_path()) {
        if (fs::exists(fs::symlink_status(up, ec)) && !fs::is_directory(fs::status(up, ec)))
            return quoted("'", up.string(), "' is not a folder");
        if (up == up.root_path() || fs::exists(up, ec)) break;
    }
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            return quoted("the folder '", folder.string(), "' cannot be made: ")
                .append(ec.message());
    }
    if (::access(folder.c_str(), W_OK) != 0)
        return quoted("the folder '", folder.string(), "': ").append(std::strerror(errno));
    return "it could not be written";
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
    error_.clear();
    QFileInfo info(QString::fromStdString(path_));
    if (!info.exists() && !info.isSymLink() && !create) return false;
    if (info.exists() && !info.isFile()) {
        error_ = whyNot(path_, create);
        return false;
    }
    if (info.isSymLink() && !info.exists() && !create) {
        error_ = "it is a link to nothing";
        return false;
    }
    // Before anything reads it: the INI reader would take it whole.
    if (info.isFile() && tooLarge(path_)) {
        error_ = std::string(kTooLarge) + (create ? kLeftAsItIs : "");
        return false;
    }
    auto s = std::make_unique<QSettings>(QString::fromStdString(path_), QSettings::IniFormat);
    // A file that is not settings is neither read nor replaced: it may be
    // the user's own, with a mistake in it.
    if (s->status() == QSettings::FormatError || (info.isFile() && notSettings(path_))) {
        error_ = std::string(kNotSettings) + (create ? kLeftAsItIs : "");
        return false;
    }
    if (s->status() != QSettings::NoError) {
        error_ = whyNot(path_, false);
        return false;
    }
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
    const QSettings::Status status = settings_->status();
    settings_.reset();
    if (status == QSettings::FormatError) error_ = std::string(kNotSettings) + kLeftAsItIs;
    if (status == QSettings::AccessError) error_ = whyNot(path_, true);
    return status == QSettings::NoError;
}

} // namespace platform
