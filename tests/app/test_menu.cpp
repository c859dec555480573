// The main window's menu commands: the enable rule of "Execute", the dialog
// protocol of every launcher, the browser behind the save question and the
// Help menu's outside programs and pages.
#include "document/DocumentIO.h"
#include "equation/ui/ExtraMemo.h"
#include "app/ui/DescriptionDialog.h"
#include "app/ui/DocumentBrowser.h"
#include "app/ui/PreferenceDialog.h"
#include "app/ui/TarvoMain.h"
#include "mesh/ui/AdjustMeshSizeDialog.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"
#include "tests/mesh/domain_support.h"
#include "tests/app/modal_support.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

// Sets an environment variable for the length of a scope.
class EnvVar {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid after the environment changes.
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = std::string(old);
        setenv(name, value.c_str(), 1);
    }
    // A variable that wasn't set before is removed, not set to an empty text, since programs may
    // treat the two differently. Several of these objects in one scope are undone in reverse
    // order.
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The pointer is kept, not a copy of the text, so the name has to outlive the object. String
    // literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// The main window with the Save As dialog answered by the test.
class TestMain : public TTarvoMain {
public:
    std::string saveAsPath; // empty: the dialog is cancelled
    // The path is assigned in both cases, so after a cancelled dialog the caller's string is empty
    // and only the false result may be used.
    bool ExecuteSaveDialog(std::string& path) override {
        path = saveAsPath;
        return !path.empty();
    }
};

// Gives each test a fresh window whose two ways out of the program, opening a URL and starting a
// program, are replaced by recorders. Help commands can so be triggered without a browser or a
// calculator coming up.
class MenuTest : public TempHomeTest {
protected:
    MenuTest() : TempHomeTest("/tmp/tarvo-menu") {}
    void SetUp() override {
        TempHomeTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function. Without this check the
        // window would be built although its temporary home isn't ready.
        if (HasFatalFailure()) return;
        w = std::make_unique<TestMain>();
        // The URL is recorded whatever the answer, so a refused request appears in opened too.
        // shellAnswer is read at the time of the call, which lets a test switch it halfway.
        w->shellOpen = [this](const QUrl& url) {
            opened.push_back(url);
            return shellAnswer;
        };
        w->startProgram = [this](const QString& program, const QStringList& arguments) {
            started.push_back(program);
            startedArguments.push_back(arguments);
            return true;
        };
    }
    void TearDown() override {
        // The window goes first, while the temporary home and the vectors that its callbacks write
        // to still exist.
        w.reset();
        TempHomeTest::TearDown();
    }
    // A rectangle with a generated-looking mesh state.
    void drawRectangle(int state) {
        RTriangleMesh& m = *w->doc.mesh;
        const int a = domaintest::addPoint(m, 0, 0);
        const int b = domaintest::addPoint(m, 2, 0);
        const int c = domaintest::addPoint(m, 2, 1);
        const int d = domaintest::addPoint(m, 0, 1);
        domaintest::connect(m, a, b);
        domaintest::connect(m, b, c);
        domaintest::connect(m, c, d);
        domaintest::connect(m, d, a);
        m.state = state;
    }
    // Run1Click is what brings the state of "Execute" up to date, so it has to run before the item
    // is read. Reading it directly would give the answer from the last call.
    bool executeEnabled() {
        w->Run1Click();
        return w->Execute1 && w->Execute1->isEnabled();
    }
    std::string status() const { return w->StatusBar1.Text(0); }

    std::unique_ptr<TestMain> w;
    bool shellAnswer = true;
    std::vector<QUrl> opened;
    std::vector<QString> started;
    std::vector<QStringList> startedArguments;
};

} // namespace

TEST_F(MenuTest, MenuStructure) {
    // Lists what a user would see: separators and hidden items are left out, and the '&' of the
    // keyboard shortcuts is removed. Comparing a whole list also checks the order.
    auto captions = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) out << a->text().remove('&');
        return out;
    };
    const QStringList run = captions(w->Run1);
    EXPECT_EQ(run, (QStringList{"Define Property ...", "Define User Added Scalar ...",
                                "Define Initial Condition ...", "Define Boundary Condition ...",
                                "Set Control Data ...", "Execute"}));
    EXPECT_EQ(captions(w->Help1), (QStringList{"User's Manual", "Version", "Check Update ...",
                                               "Calculator", "Visit Website"}));
    const QStringList file = captions(w->File1);
    EXPECT_TRUE(file.contains("Open From Thumbnail ..."));
    EXPECT_TRUE(file.contains("Description ..."));
    EXPECT_TRUE(file.contains("Preference ..."));
    EXPECT_FALSE(file.contains("Page Setup ...")) << "hidden";
    EXPECT_FALSE(file.contains("Print ...")) << "hidden";
    // indexOf gives -1 for a missing entry, which would satisfy this comparison. It relies on the
    // check above that "Preference ..." is there.
    EXPECT_LT(file.indexOf("Preference ..."), file.indexOf("Exit"));
    EXPECT_TRUE(captions(w->Edit1).contains("Adjust Mesh Size ..."));
}

TEST_F(MenuTest, ExecuteNeedsAMeshAndNoRunShown) {
    EXPECT_FALSE(executeEnabled()) << "no drawing";
    drawRectangle(1);
    EXPECT_FALSE(executeEnabled()) << "geometry only";
    w->doc.mesh->state = 2;
    EXPECT_TRUE(executeEnabled());
    w->CardPanel1->setCurrentIndex(1);
    EXPECT_FALSE(executeEnabled()) << "a run is shown";
    // Going back to page 0 must enable the command again, so the rule is worked out anew on each
    // call and nothing is latched while a run is shown.
    w->CardPanel1->setCurrentIndex(0);
    EXPECT_TRUE(executeEnabled());
}

TEST_F(MenuTest, ProblemDefinitionLaunchersFollowTheProtocol) {
    // Pairs each command with the window member holding its dialog, both as member pointers, so
    // one loop can put all five through the same steps.
    struct Launcher {
        const char* name;
        std::function<void(TTarvoMain&)> TTarvoMain::*seam;
        void (TTarvoMain::*command)();
    } launchers[] = {
        {"property", &TTarvoMain::showPropertyDialog, &TTarvoMain::DefineProperty1Click},
        {"scalar", &TTarvoMain::showScalarDialog, &TTarvoMain::DefineUserAddedScalar1Click},
        {"initial", &TTarvoMain::showInitialConditionDialog, &TTarvoMain::DefineInitialCondition1Click},
        {"boundary", &TTarvoMain::showBoundaryConditionDialog, &TTarvoMain::DefineBoundaryCondition1Click},
        {"control", &TTarvoMain::showControlDataDialog, &TTarvoMain::SetControlData1Click},
    };
    // A dialog as the protocol has it: cleared when shown, set by OK after
    // storing; a failing field stores what came before it and returns.
    enum Outcome { ok, cancel, failing };
    // The dialog below captures this by reference, so changing it alters what the installed dialog
    // does next.
    Outcome outcome = ok;
    int shown = 0;
    auto dialog = [&](TTarvoMain& main) {
        ++shown;
        main.dialogAccepted = 0;
        if (outcome == cancel) return;
        main.doc.lmax = 77; // stored
        if (outcome == failing) return;
        main.dialogAccepted = 1;
    };
    for (const Launcher& l : launchers) {
        w->doc.modified = false;
        // Cleared for each launcher, because a "Changed" left by the one before would hide a
        // missing update or spoil the checks for an empty text.
        w->StatusBar1.SetText(0, "");
        (*w).*l.seam = nullptr; // the program may have installed its dialog
        (w.get()->*l.command)();
        EXPECT_FALSE(w->doc.modified) << l.name << ": without a dialog nothing happens";

        (*w).*l.seam = dialog;
        for (Outcome o : {cancel, failing}) {
            outcome = o;
            w->dialogAccepted = 1; // left over from an earlier dialog
            (w.get()->*l.command)();
            EXPECT_FALSE(w->doc.modified) << l.name << " " << o;
            EXPECT_EQ(status(), "") << l.name << " " << o;
        }
        // The failing dialog stored 77 and returned without acceptance. The value stays in the
        // document although it isn't marked as modified.
        EXPECT_EQ(w->doc.lmax, 77) << "values stored before the failing field stay";
        outcome = ok;
        (w.get()->*l.command)();
        EXPECT_TRUE(w->doc.modified) << l.name;
        EXPECT_EQ(status(), "Changed") << l.name;
    }
    // Five launchers with three outcomes each, cancel, failing and ok, make 15. The calls with no
    // dialog installed add nothing.
    EXPECT_EQ(shown, 15);
}

TEST_F(MenuTest, ResultDialogsTakeNoPartInTheProtocol) {
    int plots = 0, outputs = 0;
    // Both dialogs report acceptance, which in the problem definition commands would mark the
    // document. Here it must have no effect, since these dialogs deal with results and not with
    // the document's input.
    w->showPlotSettingsDialog = [&](TTarvoMain& main) {
        ++plots;
        main.dialogAccepted = 1;
    };
    w->showOutputDialog = [&](TTarvoMain& main) {
        ++outputs;
        main.dialogAccepted = 1;
    };
    // The result viewer enables its menu items; the handlers are called here.
    w->ConfigureGraphicPlot1Click();
    w->OutputTextFile1Click();
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(outputs, 1);
    EXPECT_FALSE(w->doc.modified);
    EXPECT_EQ(status(), "");
}

TEST_F(MenuTest, DescriptionDialogMarksTheDocumentOnlyOnOK) {
    // The handler is registered before the trigger: the dialog is modal, so trigger() comes back
    // only once it has been closed, and the checks below rely on that.
    onModal([](QDialog* d) {
        auto* form = qobject_cast<TForm21*>(d);
        ASSERT_NE(form, nullptr);
        form->memo->SetText("typed but cancelled\n");
        form->Button2->click();
    });
    w->Description1->trigger();
    EXPECT_FALSE(w->doc.modified);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(w->doc.fileDescription.empty());

    onModal([](QDialog* d) {
        auto* form = qobject_cast<TForm21*>(d);
        ASSERT_NE(form, nullptr);
        form->memo->SetText("a channel\nwith a step\n");
        form->Button1->click();
    });
    w->Description1->trigger();
    EXPECT_TRUE(w->doc.modified);
    EXPECT_EQ(status(), "Changed");
    // The text ends with a line break, and that must not become an empty third entry.
    EXPECT_EQ(w->doc.fileDescription, (RStringList{"a channel", "with a step"}));
}

TEST_F(MenuTest, AdjustMeshSizeDropsTheMesh) {
    drawRectangle(2);
    ASSERT_TRUE(executeEnabled());
    // Covers both passes. The later comparison expects a single question in total, so cancelling
    // the dialog must not have asked one.
    ScriptedPrompt prompts;
    // Cancelled: the mesh stays.
    onModal([](QDialog* d) { qobject_cast<TForm18*>(d)->Button2->click(); });
    w->AdjustMeshSize1->trigger();
    EXPECT_EQ(w->doc.mesh->state, 2);
    EXPECT_FALSE(w->doc.modified);

    // Confirmed with a standard length of 0.5: 2 / 0.5 = 4 and 1 / 0.5 = 2 divisions.
    prompts.answer(platform::resYes);
    onModal([](QDialog* d) {
        auto* form = qobject_cast<TForm18*>(d);
        ASSERT_NE(form, nullptr);
        form->Edit1->setText("0.5");
        form->Button1->click();
    });
    w->AdjustMeshSize1->trigger();
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{"You should remake grid again, OK?"});
    // Back from 2 to 1: the outline stays and the mesh no longer counts, because it was made with
    // the old divisions.
    EXPECT_EQ(w->doc.mesh->state, 1);
    EXPECT_TRUE(w->doc.modified);
    EXPECT_EQ(status(), "Changed");
    EXPECT_EQ(w->doc.mesh->segments[0].division, 4);
    EXPECT_EQ(w->doc.mesh->segments[1].division, 2);
    EXPECT_FALSE(executeEnabled()) << "until a new mesh is generated";
}

TEST_F(MenuTest, PreferenceAndVersionLeaveTheDocumentAlone) {
    // A leftover acceptance from an earlier dialog. Neither of the two commands may take it as a
    // reason to mark the document.
    w->dialogAccepted = 1;
    onModal([](QDialog* d) {
        auto* form = qobject_cast<TForm31*>(d);
        ASSERT_NE(form, nullptr);
        form->ComboBox1->setCurrentIndex(2);
        form->Button1->click();
    });
    w->Preference1->trigger();
    EXPECT_EQ(w->settings.thumbnailSortType, 2);
    EXPECT_FALSE(w->doc.modified);
    onModal([](QDialog* d) { d->reject(); });
    w->Version1->trigger();
    EXPECT_FALSE(w->doc.modified);
    EXPECT_EQ(status(), "");
}

TEST_F(MenuTest, HelpManualMissingOrOpened) {
    const QString manual = QCoreApplication::applicationDirPath() + "/Tarvo_Manual.PDF";
    // The manual is looked for beside the program, outside the temporary home. A file left there
    // by an earlier run would change the first case, so it is removed at the start and again at
    // the end.
    QFile::remove(manual);
    {
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        w->UsersManual1->trigger();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Manual.PDF open error"});
        EXPECT_TRUE(opened.empty()) << "nothing handed to the desktop";
    }
    {
        // The block closes the file before the command is triggered. It stays on disk for the
        // refusal case too, so there the error can come from the desktop's answer alone.
        QFile f(manual);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    {
        ScriptedPrompt prompts;
        w->UsersManual1->trigger();
        EXPECT_TRUE(prompts.asked.empty());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].isLocalFile());
        EXPECT_EQ(opened[0].toLocalFile(), manual);
    }
    {
        // The desktop refuses to open it.
        shellAnswer = false;
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        w->UsersManual1->trigger();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Manual.PDF open error"});
    }
    QFile::remove(manual);
}

TEST_F(MenuTest, CalculatorStartedByAbsolutePathWithoutAShell) {
    const QString calc = QCoreApplication::applicationDirPath() + "/Calc.exe";
    QFile::remove(calc);
    // A desktop without any calculator.
    fs::create_directories(dir + "/empty");
    // All three variables lead to the empty folder. If one were left alone, a calculator installed
    // on the test machine could be found and the first case would fail.
    EnvVar dataHome("XDG_DATA_HOME", dir + "/empty");
    EnvVar dataDirs("XDG_DATA_DIRS", dir + "/empty");
    EnvVar path("PATH", dir + "/empty");
    {
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        w->Calculator1->trigger();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"The calculator cannot be used."});
        EXPECT_TRUE(started.empty());
    }
    {
        QFile f(calc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content doesn't matter, as startProgram is replaced and the script isn't run. What
        // is checked is which path would be started.
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    {
        ScriptedPrompt prompts;
        w->Calculator1->trigger();
        EXPECT_TRUE(prompts.asked.empty());
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], calc);
        // The program is given directly with an empty argument list. A start through a shell would
        // show the shell as the program and the path among its arguments.
        EXPECT_TRUE(startedArguments[0].isEmpty());
    }
    QFile::remove(calc);
}

// A desktop whose calculator and manual lie where the desktop keeps them:
// the calculator found by its category, the manual in the data folder.
TEST_F(MenuTest, HelpFindsTheDesktopsCalculatorAndTheManualInTheDataFolder) {
    // Copies beside the program are removed, so that the ones set up below are what the search
    // finds.
    QFile::remove(QCoreApplication::applicationDirPath() + "/Calc.exe");
    QFile::remove(QCoreApplication::applicationDirPath() + "/Tarvo_Manual.PDF");
    const std::string data = dir + "/data";
    fs::create_directories(data + "/applications");
    fs::create_directories(dir + "/bin");
    EnvVar dataHome("XDG_DATA_HOME", data);
    // This folder is not created, so the search also has to cope with an entry that doesn't exist.
    EnvVar dataDirs("XDG_DATA_DIRS", dir + "/none");
    EnvVar path("PATH", dir + "/bin");
    const std::string sums = dir + "/bin/sums";
    // The temporary stream closes at the end of the statement, so the script is complete before
    // its permissions are changed.
    std::ofstream(sums) << "#!/bin/sh\n";
    fs::permissions(sums, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(data + "/applications/org.example.Sums.desktop")
        << "[Desktop Entry]\nType=Application\nName=Sums\nExec=sums\n"
           "Categories=Utility;Calculator;\n";
    {
        ScriptedPrompt prompts;
        w->Calculator1->trigger();
        EXPECT_TRUE(prompts.asked.empty());
        ASSERT_EQ(started.size(), 1u);
        // The desktop entry says just "sums". The expected result is the full path, found through
        // PATH, which here holds the single folder dir/bin.
        EXPECT_EQ(started[0].toStdString(), sums);
    }
    fs::create_directories(data + "/tarvo");
    const std::string manual = data + "/tarvo/Tarvo_Manual.PDF";
    std::ofstream(manual) << "%PDF-1.4\n";
    {
        ScriptedPrompt prompts;
        w->UsersManual1->trigger();
        EXPECT_TRUE(prompts.asked.empty());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].toLocalFile().toStdString(), manual);
    }
}

TEST_F(MenuTest, WebsitePageFromTheSiteSetting) {
    {
        ScriptedPrompt prompts;
        w->VisitWebsite1->trigger();
        EXPECT_TRUE(prompts.asked.empty());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].scheme() == "https" || opened[0].scheme() == "http");
        // Only the scheme and the page name are checked, because the address in front of them
        // comes from a setting.
        EXPECT_TRUE(opened[0].path().endsWith("/tarvo.html")) << opened[0].toString().toStdString();
    }
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Orvik", "Tarvo");
        s.setValue("SiteAddress", "javascript:alert(1)");
        // Writes the value to the settings file at once, so the command finds it when it reads the
        // setting through an object of its own.
        s.sync();
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        w->VisitWebsite1->trigger();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Web Browser open error"});
        // Still the one from the first block: an address with another scheme has to be turned down
        // before it reaches the desktop.
        EXPECT_EQ(opened.size(), 1u);
    }
    {
        // Takes the bad address away again, so the error below is caused by shellAnswer and not by
        // the setting.
        clearSettings();
        shellAnswer = false;
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        w->VisitWebsite1->trigger();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Web Browser open error"});
    }
}

TEST_F(MenuTest, BrowserOpensADocumentAfterTheSaveQuestion) {
    RDocument doc;
    doc.lmax = 321;
    ASSERT_EQ(tarvo::SaveDocument(doc, dir + "/", "picked.TVL", 1010101), tarvo::saveOK);
    w->settings.treeRootFolder = dir;
    w->settings.thumbnailSortType = 1;

    // Modified, and the question cancelled: no browser.
    w->doc.modified = true;
    {
        ScriptedPrompt prompts;
        prompts.answer(platform::resCancel);
        w->OpenFromPreviewList1->trigger();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Save current document?"});
        // The question is answered by the script, so a browser that had opened would be the active
        // modal widget here.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(w->doc.modified);
    }
    // Yes on an untitled document whose Save As is cancelled: no browser.
    {
        ScriptedPrompt prompts;
        prompts.answer(platform::resYes);
        w->OpenFromPreviewList1->trigger();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Save current document?"});
        // saveAsPath is empty, so Save As is cancelled and nothing is saved. The browser must then
        // stay away, as opening another document would lose the changes. Closing the window is
        // different: there a cancelled Save As lets the close go on.
        EXPECT_FALSE(w->saveSucceeded);
        EXPECT_TRUE(w->doc.modified);
    }
    // No: the browser opens; its Open loads the chosen document.
    {
        ScriptedPrompt prompts;
        prompts.answer(platform::resNo);
        bool browsed = false;
        onModal([&](QDialog* d) {
            auto* form = qobject_cast<TForm30*>(d);
            ASSERT_NE(form, nullptr);
            browsed = true;
            // The acceptance flag is cleared by the time the dialog is up, so the 1 checked at the
            // end comes from this dialog's Open.
            EXPECT_EQ(w->dialogAccepted, 0);
            // The sort order of 1 set above shows as ToolButton3 pressed. Clicking ToolButton4
            // further down changes the setting to 2, which is checked after the dialog.
            EXPECT_TRUE(form->ToolButton3->isChecked());
            ASSERT_EQ(form->thumbnails.size(), 1u);
            form->ThumbnailClick(form->thumbnails[0]);
            form->ToolButton4->click(); // a new order drops the selection
            // The entry is fetched from the list again after the change of order, not kept from
            // before, since sorting may have rebuilt or moved the thumbnails.
            form->ThumbnailClick(form->thumbnails[0]);
            form->Button1->click();
        });
        w->OpenFromPreviewList1->trigger();
        EXPECT_TRUE(browsed);
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Save current document?"});
    }
    EXPECT_EQ(w->dialogAccepted, 1);
    EXPECT_EQ(w->doc.docFileName, "picked.TVL");
    EXPECT_EQ(w->doc.lmax, 321);
    EXPECT_TRUE(w->doc.hasFileName);
    // The dialog was accepted, but the document has just been read and equals its file. Marking it
    // would bring up a needless save question on the next close.
    EXPECT_FALSE(w->doc.modified) << "the launcher does not mark a browsed document";
    EXPECT_EQ(status(), "");
    EXPECT_EQ(w->settings.thumbnailSortType, 2) << "the order chosen in the browser";
    EXPECT_EQ(w->settings.treeRootFolder, dir);
}

TEST_F(MenuTest, BrowserCancelledChangesNothing) {
    w->settings.treeRootFolder = dir;
    // The document is unmodified, so no save question comes first and no prompt has to be
    // scripted. The modal handler meets the browser directly.
    onModal([](QDialog* d) { qobject_cast<TForm30*>(d)->Button2->click(); });
    w->OpenFromPreviewList1->trigger();
    EXPECT_EQ(w->doc.docFileName, "$");
    EXPECT_FALSE(w->doc.modified);
    EXPECT_EQ(w->dialogAccepted, 0);
}
