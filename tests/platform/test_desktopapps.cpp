// The desktop's applications from its MIME database and desktop entries:
// default applications before other associations, removed associations
// skipped, entries whose program is missing passed over, field codes
// replaced by the file, calculators by category or by common name.
#include "platform/ui/DesktopApps.h"
#include "tests/platform/temp_folder_support.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

// Sets an environment variable for the length of a test.
class EnvVar {
public:
    // The name is kept as a pointer, so it must outlive the object, as a string literal does.
    EnvVar(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = std::string(old);
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        // Unset and empty are different states: a variable that did not exist before is removed
        // again, not set to "".
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

void writeFile(const std::string& path, const std::string& text, bool executable = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode changes or a script is started.
    std::ofstream(path) << text;
    if (executable)
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
}

// A desktop with nothing installed but what a test puts there.
class DesktopTest : public ::testing::Test {
protected:
    DesktopTest()
        : dataHome_("XDG_DATA_HOME", root.file("data")),
          dataDirs_("XDG_DATA_DIRS", root.file("system")),
          configHome_("XDG_CONFIG_HOME", root.file("config")),
          configDirs_("XDG_CONFIG_DIRS", root.file("etc")), path_("PATH", root.file("bin")) {
        // PATH names this folder alone, so a program counts as installed only after program() has
        // put it here.
        std::filesystem::create_directories(root.file("bin"));
    }

    std::string program(const std::string& name) {
        const std::string path = root.file("bin/" + name);
        // The script writes its arguments, one per line, to "<name>.args" in the root folder. A
        // test can thus see what the viewer was really started with: one argument "/a b" gives the
        // single line "/a b".
        writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + root.file(name + ".args") +
                            "\"\n",
                  true);
        return path;
    }
    // The folder is "data" for the user's entries or "system" for the shared ones, matching the
    // variables set in the constructor. The id is the file name by which mimeapps.list refers to
    // the entry.
    void entry(const std::string& folder, const std::string& id, const std::string& body) {
        writeFile(root.file(folder + "/applications/" + id), "[Desktop Entry]\n" + body);
    }

    // Declared before the variables because their values are built from it. Destruction runs in
    // reverse, so the environment is restored before the folder is removed.
    TempFolder root;

private:
    EnvVar dataHome_, dataDirs_, configHome_, configDirs_, path_;
};

// The ids of this machine's own PDF viewers, so a test can take them away.
std::string systemPdfViewers() {
    std::string ids;
    for (const char* folder : {"/usr/share/applications", "/usr/local/share/applications"}) {
        std::error_code ec;
        // With the error_code a folder that does not exist gives an empty range instead of an
        // exception.
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            std::ifstream in(e.path());
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("MimeType=", 0) == 0 && line.find("application/pdf") != std::string::npos)
                    ids += e.path().filename().string() + ";";
        }
    }
    // Each id ends in ";", the separator of mimeapps.list, so the result can follow
    // "application/pdf=" directly, as in "a.desktop;b.desktop;".
    return ids;
}

TEST_F(DesktopTest, DefaultApplicationBeforeOtherAssociations) {
    const std::string viewer = program("viewer");
    const std::string other = program("other");
    entry("system", "other.desktop",
          "Type=Application\nName=Other\nExec=other %U\nMimeType=application/pdf;\n");
    // This entry has no MimeType line, so only the default list can lead to it.
    entry("data", "viewer.desktop",
          "Type=Application\nName=Viewer\nExec=viewer --page 1 \"%f\"\n");
    // The first id has no entry, so the search must go on to the second instead of giving up or
    // falling back to other.desktop.
    writeFile(root.file("config/mimeapps.list"),
              "[Default Applications]\napplication/pdf=missing.desktop;viewer.desktop;\n");

    const auto command = platform::AssociatedCommand("application/pdf", "/docs/a b.pdf");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->program.toStdString(), viewer);
    // The path replaces %f inside the quotes and stays one argument in spite of its blank.
    EXPECT_EQ(command->arguments, (QStringList{"--page", "1", "/docs/a b.pdf"}));

    // Without the default, the entry that lists the type; %U becomes a URL.
    std::filesystem::remove(root.file("config/mimeapps.list"));
    // With the list gone nothing ties viewer.desktop to the type, which leaves other.desktop and
    // its MimeType line.
    const auto listed = platform::AssociatedCommand("application/pdf", "/docs/a b.pdf");
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->program.toStdString(), other);
    EXPECT_EQ(listed->arguments, (QStringList{"file:///docs/a b.pdf"}));
}

TEST_F(DesktopTest, RemovedHiddenAndUninstalledEntriesAreNotUsed) {
    // The program exists, so viewer.desktop and hidden.desktop are not passed over for a missing
    // one. Each of the three entries has its own ground for exclusion: a removed association, an
    // absent program and Hidden=true.
    program("viewer");
    entry("system", "viewer.desktop",
          "Type=Application\nExec=viewer %f\nMimeType=application/pdf;\n");
    entry("system", "gone.desktop",
          "Type=Application\nExec=not-installed %f\nMimeType=application/pdf;\n");
    entry("system", "hidden.desktop",
          "Type=Application\nExec=viewer %f\nHidden=true\nMimeType=application/pdf;\n");
    writeFile(root.file("config/mimeapps.list"),
              "[Removed Associations]\napplication/pdf=viewer.desktop;\n");
    EXPECT_FALSE(platform::AssociatedCommand("application/pdf", "/a.pdf").has_value());
    EXPECT_FALSE(platform::AssociatedCommand("text/plain", "/a.txt").has_value());
}

// A terminal program started without a terminal shows nothing: when it is
// the only handler of the type, the desktop has none to offer; a graphical
// one beside it is taken.
TEST_F(DesktopTest, TerminalEntriesAreNotUsed) {
    EnvVar dataDirs("XDG_DATA_DIRS", root.file("system"));
    // vi is on the PATH and its entry lists the type, so Terminal=true is the only ground for
    // refusing it.
    program("vi");
    entry("system", "vi.desktop",
          "Type=Application\nExec=vi %F\nTerminal=true\nMimeType=text/plain;\n");
    const std::string log = root.file("run.LOG");
    writeFile(log, "log\r\n");
    EXPECT_FALSE(platform::AssociatedCommand("text/plain", QString::fromStdString(log)));
    EXPECT_FALSE(platform::OpenWithDesktop(QString::fromStdString(log)));

    const std::string pad = program("pad");
    entry("system", "pad.desktop",
          "Type=Application\nExec=pad %f\nTerminal=false\nMimeType=text/plain;\n");
    // vi.desktop is still there and lists the type too; the result shows that it is skipped and
    // does not end the search.
    const auto command = platform::AssociatedCommand("text/plain", QString::fromStdString(log));
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->program.toStdString(), pad);
}

TEST_F(DesktopTest, ExecQuotingAndFieldCodes) {
    const std::string viewer = program("viewer");
    // Once the C++ escapes are resolved, the quoted part reads "--title=a \"b\"", which gives the
    // argument --title=a "b". The entry has neither an icon nor a name, so %i and %c add no
    // argument at all, not even an empty one. %% becomes a single percent sign and %u takes the
    // address as given.
    entry("data", "v.desktop",
          "Type=Application\nExec=viewer \"--title=a \\\"b\\\"\" %i %c 100%% %u\n"
          "MimeType=x-scheme-handler/https;\n");
    const auto command =
        platform::AssociatedCommand("x-scheme-handler/https", "https://example.org/tarvo.html");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->arguments,
              (QStringList{"--title=a \"b\"", "100%", "https://example.org/tarvo.html"}));
}

TEST_F(DesktopTest, OpenStartsTheAssociatedViewerWithTheFile) {
    // The system's MIME database tells the file's type; our viewer is the
    // user's default for it.
    EnvVar dataDirs("XDG_DATA_DIRS", root.file("system") + ":/usr/local/share:/usr/share");
    program("viewer");
    entry("data", "viewer.desktop",
          "Type=Application\nExec=viewer %f\nMimeType=application/pdf;\n");
    writeFile(root.file("config/mimeapps.list"),
              "[Default Applications]\napplication/pdf=viewer.desktop;\n");
    // The upper-case extension must not keep the file from being recognised as a PDF.
    const std::string pdf = root.file("Tarvo_Manual.PDF");
    writeFile(pdf, "%PDF-1.4\n%%EOF\n");
    ASSERT_TRUE(platform::OpenWithDesktop(QString::fromStdString(pdf)));
    const std::string args = root.file("viewer.args");
    // The viewer runs as a separate process and may write its file after OpenWithDesktop has
    // returned, so the test polls for up to 20 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // readBytes gives "" both when the file does not exist yet and when the shell has created it
    // but written nothing, so either case keeps the loop waiting.
    while (readBytes(args).empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readBytes(args), pdf + "\n");

    // Nothing for the type, or no such file: false, nothing started.
    EXPECT_FALSE(platform::OpenWithDesktop(QString::fromStdString(root.file("none.pdf"))));
    std::filesystem::remove(root.file("data/applications/viewer.desktop"));
    // This also overwrites the earlier default. XDG_DATA_DIRS includes the machine's own folders
    // here, so any PDF viewers found there must be removed by id before the type is left without a
    // handler.
    writeFile(root.file("config/mimeapps.list"),
              "[Removed Associations]\napplication/pdf=" + systemPdfViewers() + "\n");
    EXPECT_FALSE(platform::OpenWithDesktop(QString::fromStdString(pdf)));
}

TEST_F(DesktopTest, CalculatorByCategoryThenByCommonName) {
    EXPECT_FALSE(platform::CalculatorCommand().has_value());
    // No desktop entry is written for it, so it can be found only by its name on the PATH.
    const std::string xcalc = program("xcalc");
    auto found = platform::CalculatorCommand();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->program.toStdString(), xcalc);

    const std::string sums = program("sums");
    entry("system", "org.example.Sums.desktop",
          "Type=Application\nName=Sums\nExec=sums\nCategories=Utility;Calculator;\n");
    // xcalc is still installed, so this result shows that an entry with the Calculator category
    // comes before the known names.
    found = platform::CalculatorCommand();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->program.toStdString(), sums);
    // An Exec line without field codes gives the program alone.
    EXPECT_TRUE(found->arguments.isEmpty());
}

} // namespace
