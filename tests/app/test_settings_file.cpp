// A settings file that cannot be read or written: the main window names the
// file and says why, at start (the built-in settings are used) and when the
// placement cannot be written on close; the window still starts and closes.
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsFile : public TempHomeTest {
protected:
    SettingsFile() : TempHomeTest("/tmp/tarvo-settings-file") {}
    void SetUp() override {
        TempHomeTest::SetUp();
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        hadConfig = saved != nullptr;
        savedConfig = saved ? saved : "";
        config = dir + "/config";
        fs::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        file = config + "/Orvik/Tarvo.ini";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(config + "/Orvik", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add, ec);
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        TempHomeTest::TearDown();
    }

    std::string config, file, savedConfig;
    bool hadConfig = false;
};

// A file in good order, as the program writes it.
const char* kGoodSettings = "[General]\nStartupWindow=0\nWindowState=0\nWindowLeft=0\n"
                            "WindowTop=0\nWindowRight=764\nWindowBottom=620\n"
                            "ThumbnailSortType=2\n";

TEST_F(SettingsFile, EveryUnusableFileIsNamedWithItsReason) {
    struct Case {
        const char* name;
        std::function<bool()> make; // false: cannot be made here
        std::string atStart;        // the reason at start; empty: no message
        std::string onClose;        // the reason on close
        bool builtIn;               // the built-in settings are used
    };
    const std::string orvik = config + "/Orvik";
    const Case cases[] = {
        {"binary junk",
         [&] {
             fs::create_directories(orvik);
             static const char junk[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR[\x01\xff\xfe\n=\0[";
             std::ofstream(file, std::ios::binary) << std::string(junk, sizeof junk - 1);
             return true;
         },
         "its contents are not settings this program can read",
         "its contents are not settings this program can read, and it is left as it is", true},
        {"a section that never closes",
         [&] {
             fs::create_directories(orvik);
             std::ofstream(file) << "[General\nStartupWindow=2\nThumbnailSortType=2\n";
             return true;
         },
         "its contents are not settings this program can read",
         "its contents are not settings this program can read, and it is left as it is", true},
        {"a folder in its place",
         [&] {
             fs::create_directories(file);
             return true;
         },
         "it is a folder", "it is a folder", true},
        {"a file in the folder's place",
         [&] {
             std::ofstream(orvik) << "x";
             return true;
         },
         "", "'" + orvik + "' is not a folder", true},
        {"a file that cannot be written",
         [&] {
             fs::create_directories(orvik);
             std::ofstream(file) << kGoodSettings;
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
             fs::permissions(orvik, fs::perms::owner_read | fs::perms::owner_exec);
             return geteuid() != 0; // root writes anywhere: see the test below
         },
         "", "Permission denied", false},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::permissions(orvik, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(orvik, ec);
        if (!c.make()) {
            std::cout << "skipped (not as root): " << c.name << "\n";
            continue;
        }
        const std::string before = fs::is_regular_file(file) ? readAll(file) : std::string();
        ScriptedPrompt prompts;
        {
            TTarvoMain w;
            w.show();
            QApplication::processEvents();
            std::vector<std::string> expected;
            if (!c.atStart.empty())
                expected.push_back("The settings file \"" + file + "\" cannot be read: " +
                                   c.atStart + ".\nThe built-in settings are used.");
            EXPECT_EQ(prompts.texts(), expected) << c.name;
            // The built-in order, or the stored one.
            EXPECT_EQ(w.settings.thumbnailSortType, c.builtIn ? 0 : 2) << c.name;
            EXPECT_TRUE(w.close()) << c.name << ": the window closes in every case";
            expected.push_back("Registry error\nThe settings file \"" + file +
                               "\" cannot be written: " + c.onClose + ".");
            EXPECT_EQ(prompts.texts(), expected) << c.name;
        }
        if (!before.empty()) {
            EXPECT_EQ(readAll(file), before) << c.name << ": left as it was";
        }
    }
}

// A settings file larger than any the program writes, in good order or a
// sparse one of many megabytes: named at start like any unreadable file, the
// built-in settings used, and on close left as it was.
TEST_F(SettingsFile, AFileTooLargeIsNamedAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::uintmax_t size; // grown to this size with a hole; 0: as written
    };
    const Case cases[] = {{"just over the bound, in good order", 0},
                          {"sparse, 64 MiB", std::uintmax_t{64} << 20}};
    for (const Case& c : cases) {
        fs::create_directories(config + "/Orvik");
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << kGoodSettings;
            if (c.size == 0)
                for (int i = 0; i < 1024 * 1024 / 64 + 1; ++i)
                    out << ";" << std::string(62, 'x') << "\n";
        }
        if (c.size != 0) fs::resize_file(file, c.size);
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
        const std::uintmax_t size = fs::file_size(file);
        const fs::file_time_type written = fs::last_write_time(file);
        const std::string before = c.size == 0 ? readAll(file) : std::string();
        ScriptedPrompt prompts;
        {
            TTarvoMain w;
            w.show();
            QApplication::processEvents();
            std::vector<std::string> expected{"The settings file \"" + file +
                                              "\" cannot be read: it is larger than 1 MiB.\n"
                                              "The built-in settings are used."};
            EXPECT_EQ(prompts.texts(), expected) << c.name;
            EXPECT_EQ(w.settings.thumbnailSortType, 0) << c.name << ": not read";
            EXPECT_TRUE(w.close()) << c.name;
            expected.push_back("Registry error\nThe settings file \"" + file +
                               "\" cannot be written: it is larger than 1 MiB, and it is "
                               "left as it is.");
            EXPECT_EQ(prompts.texts(), expected) << c.name;
        }
        EXPECT_EQ(fs::file_size(file), size) << c.name;
        EXPECT_TRUE(fs::last_write_time(file) == written) << c.name << ": not written";
        if (c.size == 0) {
            EXPECT_TRUE(readAll(file) == before) << c.name << ": byte for byte";
        }
    }
}

// A file and folder its user cannot write: the close says so in the system's
// words, and the file stays as it was. Root writes anywhere, so there the
// placement is written by another user, in a process of its own.
TEST_F(SettingsFile, AFileThatCannotBeWrittenSaysWhy) {
    const std::string orvik = config + "/Orvik";
    fs::create_directories(orvik);
    std::ofstream(file) << kGoodSettings;
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    for (const std::string& folder : {dir, config})
        fs::permissions(folder, readable);
    fs::permissions(orvik, readable & ~fs::perms::owner_write);
    const std::string before = readAll(file);
    const std::string expected =
        "The settings file \"" + file + "\" cannot be written: Permission denied";

    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        RUserSettingsStore store(file);
        RSettings read;
        read.ReadSettings(store);
        std::string said = store.LastError() + "|" + std::to_string(read.thumbnailSortType) + "|";
        said += WriteWindowPlacement(store, 0, 1, 2, 300, 200) ? "written" : store.LastError();
        const ssize_t n = write(toParent[1], said.data(), said.size());
        _exit(n == static_cast<ssize_t>(said.size()) ? 0 : 3);
    }
    close(toParent[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(toParent[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    close(toParent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read as it is, without a word; the write refused with the reason.
    EXPECT_EQ(said, "|2|" + expected);
    EXPECT_EQ(readAll(file), before);
}

// What the program writes it reads again without a word, whatever the
// folder's name holds: brackets, blanks, line ends, control bytes.
TEST_F(SettingsFile, WhatTheProgramWritesReadsBackWithoutAWord) {
    RUserSettingsStore store(file);
    RSettings written;
    written.ResetPenFont();
    written.treeRootFolder = std::string("[odd\n]\t name\x01\x7f\xc3\xa4[", 17);
    written.thumbnailSortType = 2;
    ASSERT_TRUE(written.WritePreferences(store)) << store.LastError();
    ASSERT_TRUE(WriteWindowPlacement(store, 0, 10, 20, 300, 200)) << store.LastError();
    RSettings read;
    read.ResetPenFont();
    EXPECT_EQ(read.ReadSettings(store).mode, 2);
    EXPECT_EQ(store.LastError(), "");
    EXPECT_EQ(read.treeRootFolder, written.treeRootFolder);
    EXPECT_EQ(read.thumbnailSortType, 2);
}

// A file that can be written again after a failure is written, and no message
// is left over from the failure.
TEST_F(SettingsFile, AGoodFileSaysNothing) {
    ScriptedPrompt prompts;
    {
        TTarvoMain w;
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.close());
    }
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(fs::is_regular_file(file));
    ScriptedPrompt again;
    {
        TTarvoMain w;
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.close());
    }
    EXPECT_TRUE(again.asked.empty());
}

} // namespace
