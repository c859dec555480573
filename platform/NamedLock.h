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

    // The folder that holds the lock files; empty when no safe one exists.
    static std::string lockFolder();
    // The file name a lock name is kept under: letters, digits, ".", "_" and
    // "-" stay, every other byte becomes "%XX"; a long name is cut and ends
    // with a hash of the whole name.
    static std::string fileNameFor(std::string_view name);

private:
    int fd_ = -1;
    std::string name_;
    std::string path_;
};

} // namespace platform
