#pragma once
// A private folder (mode 0700, under the system's temporary folder) for the
// files that readers taking a path are fed, made on first use and removed at
// exit. Its name lives in a plain array so that it outlasts every destructor
// that runs at exit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzfolder {

inline char folderName[4096];

inline void removeFolder() {
    std::error_code ec;
    if (folderName[0]) std::filesystem::remove_all(folderName, ec);
}

inline std::string folder() {
    if (!folderName[0]) {
        std::error_code ec;
        const std::string p =
            (std::filesystem::temp_directory_path(ec) / "tarvo-fuzz-XXXXXX").string();
        if (ec || p.size() >= sizeof folderName) std::abort();
        p.copy(folderName, p.size());
        if (!mkdtemp(folderName)) std::abort();
        std::atexit(removeFolder);
    }
    return folderName;
}

// The path of `name` inside the folder.
inline std::string path(const char* name) {
    return folder() + "/" + name;
}

// Writes the bytes as the file `name` (replacing it) and returns its path.
inline std::string write(const char* name, const uint8_t* data, size_t size) {
    const std::string p = path(name);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    return p;
}

} // namespace fuzzfolder
