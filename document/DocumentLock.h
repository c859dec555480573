#pragma once
// The per-document lock: while one instance has a document open, no other
// instance (of any user, and no second open in the same instance) can open
// it. The lock is on the document file itself, so every path to one file
// shares it and two different files never do.
#include "platform/NamedLock.h"

#include <memory>
#include <string>

// A lock taken by Inquire and not yet held by the document; dropping it
// releases and closes it.
using RMutexHandle = std::unique_ptr<platform::FileLock>;

class RMutex {
public:
    RMutex() = default;
    ~RMutex() { ReleaseDocumentFile(); }
    RMutex(const RMutex&) = delete;
    RMutex& operator=(const RMutex&) = delete;

    // Takes the lock of the file at `path`; null when it is held already
    // (here or by another instance) or cannot be made. The held lock is not
    // changed.
    RMutexHandle Inquire(const std::string& path);
    // What to tell the user after Inquire(path) gave null: "'path' has been
    // already opened." when another holder has it, else that the lock could
    // not be taken and why (a lock folder that another user made, ...).
    std::string RefusalText(const std::string& path) const;
    // The handle becomes the held lock.
    void CatchDocumentFile(RMutexHandle handle);
    // Gives up the held lock; nothing happens when none is held.
    void ReleaseDocumentFile();
    bool Holds() const { return held_ != nullptr; }
    // The held lock, for a save that replaces the document's file; null when
    // none is held.
    platform::FileLock* Held() const { return held_.get(); }
    // Whether the held document's file at `path` was replaced or written by
    // another program since it was opened or last saved here.
    bool ChangedOnDisk(const std::string& path) const;

private:
    RMutexHandle held_;
    std::string refusal_; // why the last Inquire could not take the lock
};
