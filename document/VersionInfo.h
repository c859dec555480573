#pragma once
// The program's version as one integer:
// major * 1000000 + minor * 10000 + release * 100 + build.
#include <cstdint>
#include <string>

// 99999999 stands for a version that cannot be read.
constexpr int32_t kUnreadableVersion = 99999999;

// Combines the four parts in unsigned 32-bit arithmetic.
int32_t ComposeVersion(uint32_t major, uint32_t minor, uint32_t release, uint32_t build);

// The version of the program. `file` names the program's own executable, as
// every caller passes; the version is the one compiled in, and a build that
// carries none gives 99999999.
int32_t VersionInfo(const std::string& file);
