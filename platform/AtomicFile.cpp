/*
 * Collects content in a working file beside the target and puts it in place with one rename. The
 * path is open(), any number of write() calls through buffer_, then commit(); ReplaceFile() wraps
 * that sequence around a callback. The first failure stays in status_ and stops later writes and
 * the rename. Two members tell what cleanup is due: fd_ is nonnegative while the file is open, and
 * working_ is nonempty while there is a file to unlink.
 */
#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// "a.txt" gives ".", "/a.txt" gives "/" and "/tmp/a.txt" gives "/tmp". The root needs its own case
// because the substring before its slash is empty.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which open() refuses.
std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link as target: replace the file it points to, not the link.
std::string resolveTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (realpath(path.c_str(), real)) return real;
    }
    return path;
}

// write() may take fewer bytes than asked: if 60 of 100 are taken, the loop goes on with the
// remaining 40. A call interrupted by a signal is repeated. `err` is set only on failure.
bool writeAll(int fd, const char* data, size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// Links are resolved before any folder is derived, so the working file lies beside the real file
// and the rename stays within one folder.
AtomicFile::AtomicFile(std::string target) : target_(resolveTarget(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

// An `err` of 0 marks a failure the system did not report, and no system text is added.
void AtomicFile::setError(WriteStatus status, const std::string& what, int err) {
    if (status_ != WriteStatus::Ok) return; // keep the first failure
    status_ = status;
    error_ = what;
    errno_ = err;
    if (err) error_ += std::string(": ") + std::strerror(err);
}

bool AtomicFile::open() {
    if (fd_ >= 0) return true;
    // Shared by all instances and atomic, so files written at once in one process draw different
    // numbers.
    static std::atomic<unsigned> counter{0};
    std::string folder = folderOf(target_);
    std::string base = baseOf(target_);
    if (base.empty()) {
        setError(WriteStatus::CannotCreate, "no file name in '" + target_ + "'", 0);
        return false;
    }
    // A file the user has made read-only is not replaced behind their back.
    if (access(target_.c_str(), F_OK) == 0 && access(target_.c_str(), W_OK) != 0) {
        setError(WriteStatus::CannotCreate, "'" + target_ + "' is read-only", errno);
        return false;
    }
    // Keep the working name within the file system's name limit.
    if (base.size() > 200) base.resize(200);
    // Only a name already taken leads to another attempt, with the next counter value. Any other
    // error would just repeat, so it ends the loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/." + base + "." + std::to_string(getpid()) + "." +
                           std::to_string(counter.fetch_add(1)) + ".tmp";
        // O_EXCL makes the call fail if the name exists, so a stranger's file is never
        // overwritten.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            working_ = name;
            // The replacement keeps the permissions of the file it replaces.
            struct stat st;
            // fchmod is not subject to the umask, which has already trimmed the 0666 above. A new
            // target has nothing to copy and keeps the trimmed mode.
            if (stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                (void)fchmod(fd_, st.st_mode & 07777);
            buffer_.reserve(kBufferSize);
            return true;
        }
        if (errno != EEXIST) {
            setError(WriteStatus::CannotCreate, "cannot create a file in '" + folder + "'", errno);
            return false;
        }
    }
    setError(WriteStatus::CannotCreate, "cannot create a file in '" + folder + "'", EEXIST);
    return false;
}

// Callers check status_ first. The buffer is emptied even on failure, since part of it may already
// be in the file and a second attempt would duplicate bytes.
bool AtomicFile::flushBuffer() {
    if (buffer_.empty()) return status_ == WriteStatus::Ok;
    int err = 0;
    bool ok = writeAll(fd_, buffer_.data(), buffer_.size(), err);
    buffer_.clear();
    if (!ok) setError(WriteStatus::WriteFailed, "cannot write '" + working_ + "'", err);
    return ok;
}

bool AtomicFile::write(const void* data, size_t size) {
    if (fd_ < 0 && status_ == WriteStatus::Ok)
        setError(WriteStatus::CannotCreate, "file not open", 0);
    if (status_ != WriteStatus::Ok) return false;
    const char* p = static_cast<const char*>(data);
    // With 60000 bytes held and 10000 arriving, 70000 exceeds 65536: the held bytes are written
    // out and the new ones buffered.
    if (buffer_.size() + size > kBufferSize) {
        if (!flushBuffer()) return false;
        // A large block skips the buffer. The flush above must come first to keep the bytes in
        // order.
        if (size >= kBufferSize) {
            int err = 0;
            if (!writeAll(fd_, p, size, err)) {
                setError(WriteStatus::WriteFailed, "cannot write '" + working_ + "'", err);
                return false;
            }
            return true;
        }
    }
    buffer_.insert(buffer_.end(), p, p + size);
    return true;
}

bool AtomicFile::sync() {
    if (fd_ < 0 && status_ == WriteStatus::Ok)
        setError(WriteStatus::CannotCreate, "file not open", 0);
    if (status_ != WriteStatus::Ok || !flushBuffer()) return false;
    if (fsync(fd_) != 0) {
        setError(WriteStatus::WriteFailed, "cannot sync '" + working_ + "'", errno);
        return false;
    }
    return true;
}

// If a write has already failed, that earlier error is kept and `reason` is dropped.
void AtomicFile::fail(std::string reason) {
    setError(WriteStatus::WriteFailed, reason, 0);
}

// Call it once: a success also gives up the descriptor, so a second call reports CannotCreate.
WriteStatus AtomicFile::commit() {
    if (fd_ < 0) {
        if (status_ == WriteStatus::Ok) setError(WriteStatus::CannotCreate, "file not open", 0);
        discard();
        return status_;
    }
    if (status_ == WriteStatus::Ok && flushBuffer()) {
        // The data must reach the disk before the rename, or a crash could leave the target's name
        // on incomplete content.
        if (fsync(fd_) != 0)
            setError(WriteStatus::WriteFailed, "cannot sync '" + working_ + "'", errno);
    }
    int fd = fd_;
    // Cleared before closing so that discard() cannot close the number again, which another thread
    // may have been given meanwhile.
    fd_ = -1;
    // Some file systems report a delayed write error only here, so it still prevents the rename.
    if (::close(fd) != 0 && status_ == WriteStatus::Ok)
        setError(WriteStatus::WriteFailed, "cannot close '" + working_ + "'", errno);
    if (status_ == WriteStatus::Ok) {
        if (::rename(working_.c_str(), target_.c_str()) != 0) {
            setError(WriteStatus::WriteFailed, "cannot replace '" + target_ + "'", errno);
        } else {
            // The working name no longer exists; clearing it keeps discard() from trying to unlink
            // it.
            working_.clear();
            // Make the rename itself durable; a failure here loses nothing.
            int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                (void)fsync(dir);
                ::close(dir);
            }
            return status_;
        }
    }
    discard();
    return status_;
}

// Reached from commit(), ReplaceFile() and the destructor, so it may run repeatedly. It leaves
// status_ alone, and the cause of a failure can still be read afterwards.
void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    if (!working_.empty()) {
        ::unlink(working_.c_str());
        working_.clear();
    }
}

WriteStatus ReplaceFile(const std::string& target,
                        const std::function<bool(AtomicFile&)>& produce) {
    AtomicFile file(target);
    if (!file.open()) return file.status();
    bool ok = false;
    try {
        ok = produce(file);
    } catch (...) {
        // The working file is removed before the exception goes on to the caller.
        file.discard();
        throw;
    }
    if (!ok) {
        file.fail("the content could not be produced");
        file.discard();
        return file.status();
    }
    return file.commit();
}

} // namespace platform
