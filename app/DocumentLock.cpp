/*
 * Builds one lock name from a document's path and takes, keeps and gives up the platform lock of
 * that name. Inquire returns a new lock to its caller, CatchDocumentFile stores it as the held
 * one, and ReleaseDocumentFile or the destructor ends it.
 */
#include "app/DocumentLock.h"

#include <filesystem>
#include <system_error>

std::string RMutex::MutexName(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    // Resolve links and "..": one file under two spellings is one lock.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(full, ec);
    std::string text = (ec ? full.lexically_normal() : canonical).string();
    std::string name = "OV_MTX_" + text;
    for (char& c : name) {
        if (c == '\\')
            c = '/';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

RMutexHandle RMutex::Inquire(const std::string& path) {
    auto lock = std::make_unique<platform::NamedLock>();
    if (lock->acquire(MutexName(path)) != platform::NamedLock::Result::Acquired) return nullptr;
    return lock;
}

void RMutex::CatchDocumentFile(RMutexHandle handle) {
    // A lock held until now is dropped by this assignment, after the new one has been taken.
    held_ = std::move(handle);
}

void RMutex::ReleaseDocumentFile() {
    if (held_) held_->release();
    held_.reset();
}
