#include "platform/NamedLock.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder of ours for lock files: made with mode 0700 when missing, and
// refused when it is a link, not a folder, or belongs to another user.
bool ensurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

} // namespace

std::string NamedLock::lockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st;
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
            std::string folder = std::string(runtime) + "/tarvo";
            if (ensurePrivateFolder(folder)) return folder;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    std::string folder = base + "/tarvo-" + std::to_string(geteuid());
    return ensurePrivateFolder(folder) ? folder : std::string();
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
    : fd_(other.fd_), name_(std::move(other.name_)), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

NamedLock::Result NamedLock::acquire(std::string_view name) {
    release();
    std::string folder = lockFolder();
    if (folder.empty()) return Result::Failed;
    std::string path = folder + "/" + fileNameFor(name);
    // A holder that releases removes its file; when that happens between our
    // open and our lock we hold a removed file, and try again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return Result::Failed;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? Result::Exists : Result::Failed;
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

} // namespace platform
