#include "platform/NamedLock.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string errorText(int err) {
    return std::generic_category().message(err);
}

// "nobody, uid 65534": the account's name where the system knows it.
std::string ownerText(uid_t uid) {
    std::string text = "uid " + std::to_string(uid);
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && found->pw_name[0])
        text = std::string(found->pw_name) + ", " + text;
    return text;
}

// A folder of ours for lock files: made with mode 0700 when missing, and
// refused when it is a link, not a folder, or belongs to another user; then
// `why` says so, naming the folder (and its owner).
bool ensurePrivateFolder(const std::string& path, std::string& why) {
    const std::string folder = "the lock folder " + path;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        why = folder + " cannot be made: " + errorText(err);
        return false;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        const int err = errno;
        why = folder + " cannot be read: " + errorText(err);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        why = folder + " is a link (owner " + ownerText(st.st_uid) + ")";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = folder + " is not a folder (owner " + ownerText(st.st_uid) + ")";
        return false;
    }
    if (st.st_uid != geteuid()) {
        why = folder + " belongs to another user (" + ownerText(st.st_uid) + ")";
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
        const int err = errno;
        why = folder + " cannot be made private: " + errorText(err);
        return false;
    }
    return true;
}

} // namespace

std::string NamedLock::lockFolder(std::string* why) {
    std::string reason;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st;
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
            std::string folder = std::string(runtime) + "/tarvo";
            if (ensurePrivateFolder(folder, reason)) return folder;
        }
    }
    // The shared temporary folder: anyone may have made this name first.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    std::string folder = base + "/tarvo-" + std::to_string(geteuid());
    if (ensurePrivateFolder(folder, reason)) return folder;
    if (why) *why = reason;
    return {};
}

std::string NamedLock::fileNameFor(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // "." and ".." are not file names; an encoded name never holds "~", so the
    // shortened form cannot meet a plain one.
    if (out.empty() || out == "." || out == "..") out = "~" + out;
    constexpr size_t kMax = 200;
    if (out.size() > kMax) {
        QByteArray digest =
            QCryptographicHash::hash(QByteArray(name.data(), qsizetype(name.size())),
                                     QCryptographicHash::Sha256)
                .toHex();
        out = out.substr(0, kMax - 41) + "~" + digest.left(40).toStdString();
    }
    return out + ".lock";
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)), path_(std::move(other.path_)),
      error_(std::move(other.error_)) {
    other.fd_ = -1;
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
        other.fd_ = -1;
    }
    return *this;
}

NamedLock::Result NamedLock::acquire(std::string_view name) {
    release();
    error_.clear();
    std::string folder = lockFolder(&error_);
    if (folder.empty()) return Result::Failed;
    std::string path = folder + "/" + fileNameFor(name);
    // A holder that releases removes its file; when that happens between our
    // open and our lock we hold a removed file, and try again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            const int err = errno;
            error_ = "the lock file " + path + " cannot be made: " + errorText(err);
            return Result::Failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return Result::Exists;
            error_ = "the lock file " + path + " cannot be locked: " + errorText(err);
            return Result::Failed;
        }
        struct stat mine, there;
        if (fstat(fd, &mine) == 0 && stat(path.c_str(), &there) == 0 &&
            mine.st_dev == there.st_dev && mine.st_ino == there.st_ino) {
            fd_ = fd;
            name_ = std::string(name);
            path_ = path;
            return Result::Acquired;
        }
        ::close(fd);
    }
    error_ = "the lock file " + path + " keeps being replaced";
    return Result::Failed;
}

void NamedLock::release() {
    if (fd_ < 0) return;
    // Remove the file while still holding it, so nobody locks a stale file.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    name_.clear();
    path_.clear();
}

namespace {

// The name under which a file that cannot be locked itself is reserved: its
// absolute path with links and ".." resolved, letter case kept.
std::string reservationName(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(full, ec);
    return "OV_MTX_" + (ec ? full.lexically_normal() : canonical).string();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

namespace {

FileVersion versionOf(const struct stat& st) {
    FileVersion v;
    v.known = true;
    v.device = st.st_dev;
    v.inode = st.st_ino;
    v.size = st.st_size;
    v.seconds = st.st_mtim.tv_sec;
    v.nanoseconds = st.st_mtim.tv_nsec;
    return v;
}

} // namespace

FileVersion FileVersionOf(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return {};
    return versionOf(st);
}

FileVersion FileVersionOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return versionOf(st);
}

bool FileLock::changedOnDisk(const std::string& path) const {
    if (!seen_.known) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const Version now = FileVersionOf(fd);
    ::close(fd);
    return now.known && now != seen_;
}

FileLock::Result FileLock::acquire(const std::string& path) {
    release();
    // The path itself, for this user: a document whose file was removed
    // while it is open still holds its name.
    const Result byName = pathLock_.acquire(reservationName(path));
    error_ = pathLock_.error();
    if (byName != Result::Acquired) return byName;
    // The file may be replaced between our open and our lock (a save renames
    // over it); the lock only counts when the path still names the file.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Non-blocking, so that a named pipe never stalls the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat mine;
        if (fd < 0 || fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) {
            if (fd >= 0) ::close(fd);
            return Result::Acquired; // not there yet: the name is enough
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            const Version version = FileVersionOf(fd);
            ::close(fd);
            if (err == EWOULDBLOCK) {
                release();
                return Result::Exists;
            }
            // A file system without flock: the file's identity in our folder.
            const Result byId = idLock_.acquire("OV_MTX_" + std::to_string(mine.st_dev) + ":" +
                                                std::to_string(mine.st_ino));
            if (byId != Result::Acquired) {
                release();
                error_ = idLock_.error();
            } else {
                seen_ = version;
            }
            return byId;
        }
        struct stat there;
        if (stat(path.c_str(), &there) == 0 && sameFile(mine, there)) {
            fd_ = fd;
            seen_ = FileVersionOf(fd);
            return Result::Acquired;
        }
        ::close(fd);
    }
    release();
    error_ = path + " keeps being replaced";
    return Result::Failed;
}

void FileLock::release() {
    for (int* fd : {&fd_, &replacement_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    pathLock_.release();
    idLock_.release();
    seen_ = Version();
}

bool FileLock::lockReplacement(int fd) {
    if (replacement_ >= 0) ::close(replacement_);
    replacement_ = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (replacement_ >= 0 && flock(replacement_, LOCK_EX | LOCK_NB) == 0) return true;
    if (replacement_ >= 0) ::close(replacement_);
    replacement_ = -1;
    return false;
}

void FileLock::replacementDone(bool replaced, const std::string& path) {
    if (!replaced) {
        if (replacement_ >= 0) ::close(replacement_);
        replacement_ = -1;
        return;
    }
    if (replacement_ < 0) {
        acquire(path);
        return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = replacement_;
    replacement_ = -1;
    idLock_.release();
    seen_ = FileVersionOf(fd_);
}

} // namespace platform
