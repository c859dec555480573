/*
 * Packs the four version numbers compiled into the program into one integer, or gives a fixed
 * value when the build lacks one of them.
 */
#include "document/VersionInfo.h"

int32_t ComposeVersion(uint32_t major, uint32_t minor, uint32_t release, uint32_t build) {
    const uint32_t v = major * 1000000u + minor * 10000u + release * 100u + build;
    return static_cast<int32_t>(v);
}

int32_t VersionInfo(const std::string& file) {
    (void)file;
#if defined(TARVO_VERSION_MAJOR) && defined(TARVO_VERSION_MINOR) &&                                \
    defined(TARVO_VERSION_PATCH) && defined(TARVO_VERSION_TWEAK)
    return ComposeVersion(TARVO_VERSION_MAJOR, TARVO_VERSION_MINOR, TARVO_VERSION_PATCH,
                          TARVO_VERSION_TWEAK);
#else
    return kUnreadableVersion;
#endif
}
