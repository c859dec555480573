#pragma once
// A lock that stands for a name across processes, in place of a named kernel
// object: a lock file per name, held with flock() in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a private folder under the temp folder). The lock
// dies with the process, so a crashed instance leaves no lock behind.
#include <string>
#include <string_view>

namespace platform {

class NamedLock {
public:
    enum class Result {
        Acquired,
        Exists, // held by another process, or by another NamedLock here
        Failed, // the lock file could not be made
    };

    NamedLock() = default;
    ~NamedLock() { release(); }
    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&& other) noexcept;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Takes the lock of `name` without waiting. A lock already held by this
    // object is released first.
    Result acquire(std::string_view name);
    // Gives the lock up; nothing happens when none is held.
    void release();

    bool held() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    // Why the last acquire() gave Failed, naming the folder or file that
    // stood in the way; empty after any other result.
    const std::string& error() const { return error_; }

    // The folder that holds the lock files; empty when no safe one exists,
    // and then `why` (when given) says which folder was refused and why.
    static std::string lockFolder(std::string* why = nullptr);
    // The file name a lock name is kept under: letters, digits, ".", "_" and
    // "-" stay, every other byte becomes "%XX"; a long name is cut and ends
    // with a hash of the whole name.
    static std::string fileNameFor(std::string_view name);

private:
    int fd_ = -1;
    std::string name_;
    std::string path_;
    std::string error_;
};

// What identifies one version of a file: its identity, size and time of
// change. Not known for a file that cannot be looked at.
struct FileVersion {
    bool known = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};
FileVersion FileVersionOf(int fd);
// Of the regular file at `path`, without opening it; not known for anything
// else.
FileVersion FileVersionOf(const std::string& path);

// A lock on one file itself, by its identity (device and inode): flock() on a
// descriptor of the file, so every path to the file (other spellings, links)
// shares one lock, different files never do, and every user who can read the
// file meets it. It needs no write access to the file or its folder and dies
// with the process. The path itself is held too, in the user's lock folder,
// so that a file not written yet (a Save As to a new name), or removed while
// open, keeps its name.
class FileLock {
public:
    using Result = NamedLock::Result;

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of the file at `path` without waiting; a lock already
    // held by this object is released first.
    Result acquire(const std::string& path);
    void release();
    bool held() const { return pathLock_.held(); }
    // Why the last acquire() gave Failed; empty after any other result.
    const std::string& error() const { return error_; }

    // A save replaces the file by renaming a working file over it, which
    // gives the path a new identity. The lock moves to the working file before
    // the rename (`fd` is the working file's descriptor), so that nobody can
    // take the new file in between; false when it cannot be locked.
    bool lockReplacement(int fd);
    // After the save: the replacement's lock becomes this lock when the file
    // was replaced, else it is dropped. `path` is the file's path, locked
    // again when no replacement lock was taken.
    void replacementDone(bool replaced, const std::string& path);

    // Whether the file at `path` is not the version this lock last saw (when
    // it was taken, or when a save through it replaced the file): another
    // program put a new file in its place or wrote into it. False while no
    // file is there, and when there was none to see.
    bool changedOnDisk(const std::string& path) const;

private:
    using Version = FileVersion;

    int fd_ = -1;          // the file itself
    int replacement_ = -1; // the file a save is about to put in its place
    NamedLock pathLock_;   // the path, in the user's lock folder
    NamedLock idLock_;     // the file's identity where flock() is missing
    std::string error_;
    Version seen_;
};

} // namespace platform
