#include "platform/Settings.h"

#include "temp_folder_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace platform;

namespace {
// Points the settings at a private folder for one test.
struct ConfigHome {
    TempFolder dir;
    std::string saved;
    ConfigHome() {
        const char* s = std::getenv("XDG_CONFIG_HOME");
        saved = s ? s : "";
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    }
    ~ConfigHome() {
        if (saved.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }
};
} // namespace

TEST(Settings, LiveInTheConfigFolderAndExistOnlyOnceWritten) {
    ConfigHome home;
    EXPECT_EQ(SettingsStore::defaultPath(), home.dir.path() + "/Orvik/Tarvo.ini");
    SettingsStore read;
    EXPECT_FALSE(read.open(false)); // first start: nothing to read
    EXPECT_FALSE(read.isOpen());
    EXPECT_FALSE(read.WriteInteger("StartupWindow", 2));

    SettingsStore write;
    ASSERT_TRUE(write.open(true));
    EXPECT_TRUE(write.WriteInteger("StartupWindow", 2));
    EXPECT_TRUE(write.close());
    EXPECT_TRUE(std::filesystem::is_regular_file(home.dir.path() + "/Orvik/Tarvo.ini"));
    EXPECT_TRUE(read.open(false));
    EXPECT_EQ(read.ReadInteger("StartupWindow"), 2);
}

TEST(Settings, TypedValuesReadBackAsWritten) {
    ConfigHome home;
    const std::string folder = "/home/user/文書/Tarvo, \"runs\"; #1 = ok";
    {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "C");
        SettingsStore s;
        ASSERT_TRUE(s.open(true));
        s.WriteInteger("WindowLeft", -8);
        s.WriteInteger("ThumbnailSortType", 3);
        s.WriteFloat("startup ratio", 0.1 + 0.2);
        s.WriteFloat("Plot Line Width", 0.5);
        s.WriteBool("#001 Italic", true);
        s.WriteBool("#002 Italic", false);
        s.WriteInteger("#001 Weight", 800);
        s.WriteString("#001 FaceName", "ＭＳ Ｐゴシック");
        s.WriteString("TreeRootFolder", folder);
        s.WriteString("Empty", "");
        ASSERT_TRUE(s.close());
        std::setlocale(LC_ALL, "C");
    }
    SettingsStore s;
    ASSERT_TRUE(s.open(false));
    EXPECT_EQ(s.ReadInteger("WindowLeft"), -8);
    EXPECT_EQ(s.ReadInteger("ThumbnailSortType"), 3);
    EXPECT_EQ(s.ReadFloat("startup ratio"), 0.1 + 0.2); // exactly
    EXPECT_EQ(s.ReadFloat("Plot Line Width"), 0.5);
    EXPECT_TRUE(s.ReadBool("#001 Italic"));
    EXPECT_FALSE(s.ReadBool("#002 Italic"));
    EXPECT_EQ(s.ReadInteger("#001 Weight"), 800);
    EXPECT_EQ(s.ReadString("#001 FaceName"), "ＭＳ Ｐゴシック");
    EXPECT_EQ(s.ReadString("TreeRootFolder"), folder);
    EXPECT_TRUE(s.valueExists("Empty"));
    EXPECT_EQ(s.ReadString("Empty"), "");
    // Names differing only in letter case or blanks are different values.
    EXPECT_FALSE(s.valueExists("#001 italic"));
    EXPECT_FALSE(s.valueExists("#001Italic"));
}

TEST(Settings, MissingValuesFailExceptStrings) {
    ConfigHome home;
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(true));
        s.WriteString("fit window", "abc");
        s.WriteInteger("number", 7);
        ASSERT_TRUE(s.close());
    }
    SettingsStore s;
    ASSERT_TRUE(s.open(false));
    EXPECT_EQ(s.ReadString("TreeRootFolder"), ""); // missing string: empty
    EXPECT_THROW(s.ReadInteger("ThumbnailSortType"), SettingsError);
    EXPECT_THROW(s.ReadFloat("startup ratio"), SettingsError);
    EXPECT_THROW(s.ReadBool("#001 Italic"), SettingsError);
    EXPECT_THROW(s.ReadInteger("fit window"), SettingsError); // not a number
    int v = 42;
    EXPECT_FALSE(s.tryReadInteger("fit window", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(s.tryReadInteger("number", v));
    EXPECT_EQ(v, 7);
    double d = 0;
    EXPECT_TRUE(s.tryReadFloat("number", d));
    EXPECT_EQ(d, 7.0);
    EXPECT_TRUE(s.DeleteValue("number"));
    EXPECT_FALSE(s.valueExists("number"));
    EXPECT_FALSE(s.DeleteValue("number"));
}

TEST(Settings, FailuresToOpenOrWriteAreReported) {
    ConfigHome home;
    std::string folder = home.dir.path() + "/Orvik";
    std::string path = folder + "/Tarvo.ini";
    // A folder in place of the file: the store cannot be opened.
    ASSERT_TRUE(std::filesystem::create_directories(path));
    {
        SettingsStore s;
        EXPECT_FALSE(s.open(false));
        EXPECT_FALSE(s.open(true));
    }
    // A file in place of the folder: opening may work, writing cannot.
    std::filesystem::remove_all(folder);
    writeBytes(folder, "not a folder");
    {
        SettingsStore s;
        bool written = s.open(true) && s.WriteInteger("StartupWindow", 2) && s.close();
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(readBytes(folder), "not a folder");
}

namespace {
// A settings file as the program writes it, padded with comment lines to
// exactly `size` bytes, so that only its size can make it unusable.
std::string settingsOfSize(size_t size) {
    std::string text = "[General]\nStartupWindow=2\nThumbnailSortType=2\n";
    while (text.size() + 80 < size)
        text += ";" + std::string(78, 'x') + "\n";
    text += ";" + std::string(size - text.size() - 2, 'y') + "\n";
    return text;
}

struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    return {std::filesystem::file_size(path), std::filesystem::last_write_time(path)};
}
} // namespace

// A file larger than a settings file may be is neither read nor replaced,
// and says so; one of exactly that size is still a settings file. A sparse
// file is judged by its size, not read to its end.
TEST(Settings, AFileLargerThanTheBoundIsNeitherReadNorReplaced) {
    ConfigHome home;
    const std::string folder = home.dir.path() + "/Orvik";
    const std::string path = folder + "/Tarvo.ini";
    std::filesystem::create_directories(folder);
    const auto bound = static_cast<size_t>(kMaxSettingsFileSize);
    struct Case {
        const char* name;
        std::function<void()> make;
        bool usable;
    };
    const Case cases[] = {
        {"at the bound", [&] { writeBytes(path, settingsOfSize(bound)); }, true},
        {"one byte over", [&] { writeBytes(path, settingsOfSize(bound + 1)); }, false},
        {"sparse, 64 MiB",
         [&] {
             writeBytes(path, settingsOfSize(1000));
             std::filesystem::resize_file(path, std::uintmax_t{64} << 20);
         },
         false},
    };
    for (const Case& c : cases) {
        c.make();
        // An hour back, so that a rewrite could not keep the same time.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                                   std::chrono::hours(1));
        const FileStamp before = stampOf(path);
        SettingsStore read;
        EXPECT_EQ(read.open(false), c.usable) << c.name;
        if (c.usable) {
            EXPECT_EQ(read.ReadInteger("ThumbnailSortType"), 2) << c.name;
            continue;
        }
        EXPECT_EQ(read.error(), "it is larger than 1 MiB") << c.name;
        SettingsStore write;
        EXPECT_FALSE(write.open(true)) << c.name;
        EXPECT_EQ(write.error(), "it is larger than 1 MiB, and it is left as it is") << c.name;
        EXPECT_FALSE(write.WriteInteger("StartupWindow", 2)) << c.name;
        EXPECT_FALSE(write.close()) << c.name;
        EXPECT_TRUE(stampOf(path) == before) << c.name << ": left as it was";
    }
}
