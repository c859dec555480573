// Test entry point shared by every test executable: Qt's offscreen platform,
// a private settings and runtime folder, and one QApplication for UI tests.
#include "subsystems.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string makePrivateFolder(const char* stem) {
    std::string pattern = std::string(P_tmpdir) + "/" + stem + "XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string(P_tmpdir);
}
} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings written by one test run never reach the user's or another run's.
    setenv("XDG_CONFIG_HOME", makePrivateFolder("tarvo-test-config-").c_str(), 1);
    // Named locks of one test run never meet those of the program or another run.
    setenv("XDG_RUNTIME_DIR", makePrivateFolder("tarvo-test-runtime-").c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallSubsystems();
    return RUN_ALL_TESTS();
}
