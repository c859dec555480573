#pragma once
// Writing a file so that it either appears complete or not at all: the data
// go to a working file in the target's folder, which replaces the target by a
// rename only when everything was written and synced. A failed or abandoned
// write leaves the old file exactly as it was and removes the working file.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Status of a file write, numbered as the writers report it.
enum class WriteStatus : int {
    Ok = 0,
    CannotCreate = 1, // the working file could not be made
    WriteFailed = 2,  // writing, syncing or the final rename failed
};

class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // discards the working file unless commit() succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the working file beside the target. False (status CannotCreate)
    // when the folder does not exist or is not writable.
    bool open();
    bool isOpen() const { return fd_ >= 0; }
    // The working file's descriptor while it is open (-1 otherwise), for a
    // lock that must pass to the file before it replaces the target.
    int descriptor() const { return fd_; }

    // Buffered writes; false once anything has failed (the failure sticks).
    bool write(const void* data, size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Writes out what is buffered and syncs it, keeping the file open, so
    // that a later commit() has nothing left that could fail for room; false
    // once anything has failed.
    bool sync();

    // Lets the producer of the content mark the write as failed; commit() will
    // then discard the working file.
    void fail(std::string reason);

    // Flushes, syncs and renames the working file over the target. On any
    // failure the working file is removed and the target is left untouched.
    WriteStatus commit();
    // Drops the working file; the target is left untouched.
    void discard();

    WriteStatus status() const { return status_; }
    const std::string& errorText() const { return error_; }
    // The system's error number of the first failure; 0 when there was none
    // or the failure was not the system's.
    int errorNumber() const { return errno_; }
    const std::string& target() const { return target_; }
    const std::string& workingPath() const { return working_; }

private:
    bool flushBuffer();
    void setError(WriteStatus status, const std::string& what, int err);

    std::string target_;
    std::string working_;
    int fd_ = -1;
    std::vector<char> buffer_;
    WriteStatus status_ = WriteStatus::Ok;
    std::string error_;
    int errno_ = 0;
};

// Writes `target` through an AtomicFile: `produce` writes the content and
// returns false to abandon it. Returns the status of the whole write.
WriteStatus ReplaceFile(const std::string& target, const std::function<bool(AtomicFile&)>& produce);

} // namespace platform
