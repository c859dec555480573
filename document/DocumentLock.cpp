#include "document/DocumentLock.h"

RMutexHandle RMutex::Inquire(const std::string& path) {
    auto lock = std::make_unique<platform::FileLock>();
    if (lock->acquire(path) != platform::FileLock::Result::Acquired) return nullptr;
    return lock;
}

void RMutex::CatchDocumentFile(RMutexHandle handle) {
    held_ = std::move(handle);
}

void RMutex::ReleaseDocumentFile() {
    if (held_) held_->release();
    held_.reset();
}
