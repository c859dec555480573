#pragma once
// The program's per-user settings: one INI file (organisation "Orvik",
// application "Tarvo", under $XDG_CONFIG_HOME) holding named values of four
// types, read and written by name as the settings code expects.
#include <memory>
#include <stdexcept>
#include <string>

class QSettings;

namespace platform {

// A value that is missing or does not hold its type.
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest settings file that is read (or replaced). The program's own
// files are a few kilobytes; the INI reader holds a whole file in memory
// several times over and parses it on open and again on close, so a file of
// hundreds of megabytes (damage, or something else at that path) would cost
// seconds and gigabytes. Such a file is reported as unreadable instead.
inline constexpr long long kMaxSettingsFileSize = 1024 * 1024;

class SettingsStore {
public:
    // $XDG_CONFIG_HOME/Orvik/Tarvo.ini (~/.config when the variable is unset).
    static std::string defaultPath();

    explicit SettingsStore(std::string path = defaultPath());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens the store. Without `create` a store that does not exist yet
    // cannot be opened (false); with it, the file is made on close().
    bool open(bool create);
    bool isOpen() const { return settings_ != nullptr; }
    const std::string& path() const { return path_; }
    // Why the last open() or close() failed, e.g. "it is a folder" or "it is
    // larger than 1 MiB" (neither read nor written then); empty
    // after a success, and when open() without `create` found no file.
    const std::string& error() const { return error_; }

    bool valueExists(const std::string& name) const;

    // Typed reads: false when the value is missing or does not convert.
    bool tryReadInteger(const std::string& name, int& value) const;
    bool tryReadFloat(const std::string& name, double& value) const;
    bool tryReadBool(const std::string& name, bool& value) const;

    // The class library's forms: a missing or malformed number or boolean
    // throws SettingsError; a missing string reads as "".
    int ReadInteger(const std::string& name) const;
    double ReadFloat(const std::string& name) const;
    bool ReadBool(const std::string& name) const;
    std::string ReadString(const std::string& name) const;

    // Writes are kept until close(); false when the store is not open.
    bool WriteInteger(const std::string& name, int value);
    bool WriteFloat(const std::string& name, double value);
    bool WriteBool(const std::string& name, bool value);
    bool WriteString(const std::string& name, const std::string& value);
    bool DeleteValue(const std::string& name);

    // Writes what changed to disk (the file is replaced as a whole) and closes
    // the store; false when writing failed.
    bool close();

private:
    bool readText(const std::string& name, std::string& text) const;
    std::string path_;
    std::string error_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
