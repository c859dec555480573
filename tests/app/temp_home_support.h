// A test fixture whose HOME is a fresh temporary folder: the documents folder
// and the program's settings land there and are cleared around every test.
#pragma once

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TempHomeTest : public ::testing::Test {
protected:
    // `prefix` names the temporary folder, e.g. "/tmp/tarvo-main".
    explicit TempHomeTest(const char* prefix) : prefix_(prefix) {}

    void SetUp() override {
        std::string pattern = prefix_ + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Reading a document makes its folder current; an earlier test may have
        // left the process in a folder that no longer exists.
        std::error_code cwdError;
        savedCwd = std::filesystem::current_path(cwdError);
        if (cwdError) savedCwd = std::filesystem::temp_directory_path();
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", dir.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        clearSettings();
    }
    void TearDown() override {
        std::error_code back;
        std::filesystem::current_path(savedCwd, back);
        setenv("HOME", savedHome.c_str(), 1);
        clearSettings();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void clearSettings() {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Orvik", "Tarvo");
        s.clear();
        s.sync();
    }

    std::string dir, savedHome;
    std::filesystem::path savedCwd;

private:
    std::string prefix_;
};
