/*
 * Passes a document's lock from Inquire, which gives the caller a new one and leaves the held one
 * alone, to CatchDocumentFile, which makes it the held one; RefusalText explains the latest
 * Inquire.
 */
#include "document/DocumentLock.h"

RMutexHandle RMutex::Inquire(const std::string& path) {
    auto lock = std::make_unique<platform::FileLock>();
    const platform::FileLock::Result result = lock->acquire(path);
    refusal_ = result == platform::FileLock::Result::Failed ? lock->error() : std::string();
    // RefusalText takes an empty refusal_ to mean another holder, so a failure without a reason
    // gets one here.
    if (result == platform::FileLock::Result::Failed && refusal_.empty())
        refusal_ = "the lock cannot be made";
    if (result != platform::FileLock::Result::Acquired) return nullptr;
    return lock;
}

std::string RMutex::RefusalText(const std::string& path) const {
    if (refusal_.empty()) return "'" + path + "' has been already opened.";
    return "The lock of '" + path + "' could not be taken: " + refusal_ + ".";
}

void RMutex::CatchDocumentFile(RMutexHandle handle) {
    held_ = std::move(handle);
}

void RMutex::ReleaseDocumentFile() {
    if (held_) held_->release();
    held_.reset();
}

bool RMutex::ChangedOnDisk(const std::string& path) const {
    return held_ && held_->changedOnDisk(path);
}
