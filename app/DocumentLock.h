#pragma once
// The per-document lock: while one instance has a document open, no other
// instance (and no second open in the same instance) can open it.
#include "platform/NamedLock.h"

#include <memory>
#include <string>

// A lock taken by Inquire and not yet held by the document; dropping it
// releases and closes it.
using RMutexHandle = std::unique_ptr<platform::NamedLock>;

class RMutex {
public:
    RMutex() = default;
    ~RMutex() { ReleaseDocumentFile(); }
    RMutex(const RMutex&) = delete;
    RMutex& operator=(const RMutex&) = delete;

    // "OV_MTX_" followed by the full path of `path`, every "\" turned into
    // "/", all upper-cased.
    static std::string MutexName(const std::string& path);

    // Takes the lock of `path`; null when it is held already (here or by
    // another instance) or cannot be made. The held lock is not changed.
    RMutexHandle Inquire(const std::string& path);
    // The handle becomes the held lock.
    void CatchDocumentFile(RMutexHandle handle);
    // Gives up the held lock; nothing happens when none is held.
    void ReleaseDocumentFile();
    bool Holds() const { return held_ != nullptr; }

private:
    RMutexHandle held_;
};
