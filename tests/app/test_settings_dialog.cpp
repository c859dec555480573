// The preference dialog and the main window's placement read and write.
#include "document/Settings.h"
#include "app/ui/SettingsStore.h"
#include "app/ui/PreferenceDialog.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Opens the ini file that RUserSettingsStore uses as well, so a test can check stored values by
// key without going through the code under test. QSettings cannot be copied; returning the
// temporary directly works because C++17 builds it in the caller, whereas a named local would not
// compile.
QSettings rawSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvik", "Tarvo");
}

// Leaves no file at all, because several tests take the file's absence as proof that nothing was
// written. The sync comes before the removal so that the cleared state is no longer pending;
// otherwise the destructor of `raw` could write the file again after it was removed.
void clearStore() {
    QSettings raw = rawSettings();
    raw.clear();
    raw.sync();
    QFile::remove(raw.fileName());
}

// A store whose key cannot be opened, or whose writes fail after `allowed`.
class FailingStore : public RSettingsStore {
public:
    // A negative count, the default, makes OpenKey return null. Zero or more lets the key open and
    // sets how many writes succeed on it.
    explicit FailingStore(int allowed = -1) : allowed_(allowed) {}
    // Every opened key starts with the full allowance, since the count is copied into the Key and
    // `allowed_` itself stays unchanged. A null from the real store is passed on as null.
    std::unique_ptr<RSettingsKey> OpenKey(bool forWriting) override {
        if (allowed_ < 0) return nullptr;
        auto key = inner_.OpenKey(forWriting);
        return key ? std::make_unique<Key>(std::move(key), allowed_) : nullptr;
    }

private:
    // Wraps a real key: reads go straight through uncounted, and the three write methods share one
    // countdown whatever the type of the value.
    struct Key : RSettingsKey {
        Key(std::unique_ptr<RSettingsKey> inner, int allowed)
            : inner(std::move(inner)), allowed(allowed) {}
        bool ValueExists(const std::string& n) const override { return inner->ValueExists(n); }
        bool ReadInteger(const std::string& n, int32_t& v) const override {
            return inner->ReadInteger(n, v);
        }
        bool ReadFloat(const std::string& n, double& v) const override {
            return inner->ReadFloat(n, v);
        }
        bool ReadString(const std::string& n, std::string& v) const override {
            return inner->ReadString(n, v);
        }
        bool WriteInteger(const std::string& n, int32_t v) override {
            // With an allowance of 5 the first five writes see 5, 4, 3, 2 and 1 and reach the
            // inner key; the sixth sees 0 and is refused, as are those after it. A refused write
            // doesn't touch the inner key, because && stops first.
            return allowed-- > 0 && inner->WriteInteger(n, v);
        }
        bool WriteFloat(const std::string& n, double v) override {
            return allowed-- > 0 && inner->WriteFloat(n, v);
        }
        bool WriteString(const std::string& n, const std::string& v) override {
            return allowed-- > 0 && inner->WriteString(n, v);
        }
        // Not counted, so the values written before the limit was reached are still closed in the
        // normal way.
        bool Close() override { return inner->Close(); }
        std::unique_ptr<RSettingsKey> inner;
        int allowed;
    };
    // The real user store, so writes within the allowance land in the file that clearStore
    // removes.
    RUserSettingsStore inner_;
    int allowed_;
};

// googletest builds a new fixture for each test, so changes to `settings` don't carry over. The
// forms are locals of the test bodies and are therefore destroyed before the settings and store
// they work on.
class PreferenceDialog : public ::testing::Test {
protected:
    void SetUp() override {
        clearStore();
        // Has to run before the lines below, which then replace single font and pen values with
        // ones the tests can recognise.
        settings.ResetPenFont();
        settings.treeRootFolder = "/home/u/Documents";
        settings.thumbnailSortType = 2;
        settings.fitWindow = 0;
        // The fraction matters: the dialog shows 75, so finding 75.9 afterwards proves that the
        // field was not stored back. It also tells floor (75) from rounding (76).
        settings.startupRatio = 75.9;
        // Above the bold limit of 500 but different from the 800 that ticking the box stores, so a
        // kept weight and a newly set one can be told apart.
        settings.plotFonts[1].Weight = 600;
        settings.plotFonts[2].Italic = true;
        // Pen 2 belongs to LabeledEdit3 and contourColor, pen 3 to LabeledEdit4 and vectorColor.
        // The two pen widths and plotLineWidth all differ, so a mix-up between fields would show.
        settings.plotPens[2] = {0.25, 0x0000FF};
        settings.plotPens[3] = {1.5, 0x00FF00};
        settings.plotLineWidth = 0.75;
    }
    void TearDown() override { clearStore(); }

    RSettings settings;
    RUserSettingsStore store;
    platform::ScriptedPrompt prompts;
};

TEST_F(PreferenceDialog, ShowsTheSettings) {
    TForm31 form(nullptr, settings, &store);
    form.show();
    EXPECT_EQ(form.windowTitle().toStdString(), "Preference");
    EXPECT_EQ(form.LabeledEdit1->text().toStdString(), "/home/u/Documents");
    // The sort type doubles as the index in the combo box, so this caption must stay the third
    // entry.
    EXPECT_EQ(form.ComboBox1->currentText().toStdString(), "Date (Old->New)");
    // RadioButton2 stands for fitWindow 0 and RadioButton1 for fitWindow 1; the ratio field is
    // enabled with the former.
    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_EQ(form.Edit1->text().toStdString(), "75"); // floor of the ratio
    EXPECT_TRUE(form.Edit1->isEnabled());
    EXPECT_EQ(form.LabeledEdit2->text().toStdString(), "0.75");
    EXPECT_EQ(form.LabeledEdit3->text().toStdString(), "0.25");
    EXPECT_EQ(form.LabeledEdit4->text().toStdString(), "1.5");
    EXPECT_EQ(form.contourColor, 0x0000FFu);
    EXPECT_EQ(form.vectorColor, 0x00FF00u);
    EXPECT_FALSE(form.SpeedButton2->icon().isNull());
    EXPECT_TRUE(form.Button1->isEnabled());

    const char* captions[] = {"Frame title font", "Axis title font", "Axis digit font",
                              "Curve label font"};
    for (int i = 0; i < 4; ++i) {
        // An ASSERT, because the lines below dereference the pointer.
        ASSERT_NE(form.fontLabels[i], nullptr);
        EXPECT_EQ(form.fontLabels[i]->text().toStdString(), captions[i]);
        EXPECT_EQ(form.fontLabels[i]->parent(), form.GroupBox1);
        // One row per font, below the one before, its controls from left
        // to right: caption, face, Bold, Italic, PostScript name.
        const QWidget* row[] = {form.fontLabels[i], form.fontCombos[i], form.boldBoxes[i],
                                form.italicBoxes[i], form.psFontEdits[i]};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(row[k]->parent(), form.GroupBox1);
            // A child widget counts as visible only while its parents are shown too, which is why
            // the form is shown before these checks.
            EXPECT_TRUE(row[k]->isVisible());
            // Compares centres with a few pixels of slack, since a label, a check box and an edit
            // in one row need not have the same height.
            EXPECT_NEAR(row[k]->geometry().center().y(), row[0]->geometry().center().y(), 4);
            if (k > 0) {
                // QRect::right() is the last column inside the rectangle, so a strict comparison
                // allows touching but not overlapping: a control at 10 with width 20 ends at 29,
                // and its neighbour may begin at 30.
                EXPECT_LT(row[k - 1]->geometry().right(), row[k]->geometry().left()) << k;
            }
        }
        if (i > 0) {
            EXPECT_LT(form.fontCombos[i - 1]->geometry().bottom(),
                      form.fontCombos[i]->geometry().top());
        }
        EXPECT_EQ(form.fontCombos[i]->currentText().toStdString(), settings.plotFonts[i].FaceName);
        EXPECT_EQ(form.psFontEdits[i]->text().toStdString(), settings.plotFonts[i].PSFont);
        EXPECT_EQ(form.italicBoxes[i]->isChecked(), settings.plotFonts[i].Italic);
        EXPECT_EQ(form.fontLabels[i]->font().italic(), settings.plotFonts[i].Italic);
    }
    EXPECT_TRUE(form.boldBoxes[1]->isChecked()); // 600 is above 500
    EXPECT_FALSE(form.boldBoxes[0]->isChecked());
    EXPECT_TRUE(form.fontLabels[1]->font().bold());

    // Ticking a box previews the row's font on its caption.
    form.boldBoxes[0]->click();
    EXPECT_TRUE(form.fontLabels[0]->font().bold());
    form.italicBoxes[3]->click();
    EXPECT_TRUE(form.fontLabels[3]->font().italic());
    form.fontCombos[3]->setEditText("Serif Preview");
    // QFont::family() returns the name asked for, not the font found for it, so the made-up face
    // need not be installed.
    EXPECT_EQ(form.fontLabels[3]->font().family().toStdString(), "Serif Preview");

    form.RadioButton1->click();
    EXPECT_FALSE(form.Edit1->isEnabled());
}

TEST_F(PreferenceDialog, OkStoresAndWritesEverything) {
    TForm31 form(nullptr, settings, &store);
    form.show();
    // The blanks on both sides are there to be trimmed: "/data/tvl" is what must be stored.
    form.LabeledEdit1->setText("  /data/tvl  ");
    form.ComboBox1->setCurrentIndex(1);
    form.Edit1->setText("50");
    form.fontCombos[0]->setEditText("DejaVu Sans");
    form.boldBoxes[0]->click();   // on: 800
    form.boldBoxes[1]->click();   // off: 400, not the former 600
    form.italicBoxes[2]->click(); // off
    form.psFontEdits[3]->setText("Times-Roman");
    // Set directly on the form, which takes the place of choosing a colour by hand; OK copies both
    // colours into the pens.
    form.contourColor = 0x112233;
    form.vectorColor = 0x445566;
    form.LabeledEdit2->setText("0.3");
    form.LabeledEdit3->setText("2");
    // Exponent notation is accepted and gives exactly the double 0.1 that is compared below.
    form.LabeledEdit4->setText("1e-1");
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(form.fontLabels[0], nullptr); // rows freed on close

    EXPECT_EQ(settings.treeRootFolder, "/data/tvl");
    EXPECT_EQ(settings.thumbnailSortType, 1);
    EXPECT_EQ(settings.fitWindow, 0);
    EXPECT_EQ(settings.startupRatio, 50.0);
    EXPECT_EQ(settings.plotFonts[0].FaceName, "DejaVu Sans");
    EXPECT_EQ(settings.plotFonts[0].Weight, 800);
    EXPECT_EQ(settings.plotFonts[1].Weight, 400);
    EXPECT_FALSE(settings.plotFonts[2].Italic);
    EXPECT_EQ(settings.plotFonts[3].PSFont, "Times-Roman");
    EXPECT_EQ(settings.plotPens[2].Width, 2.0);
    EXPECT_EQ(settings.plotPens[2].Color, 0x112233u);
    EXPECT_EQ(settings.plotPens[3].Width, 0.1);
    EXPECT_EQ(settings.plotPens[3].Color, 0x445566u);
    EXPECT_EQ(settings.plotLineWidth, 0.3);

    // What was written reads back the same (with a placement beside it).
    ASSERT_TRUE(WriteWindowPlacement(store, 0, 0, 0, 100, 100));
    // Starts from the reset fonts and pens rather than a copy of `settings`, so the changed values
    // can match only if they came from the store.
    RSettings back;
    back.ResetPenFont();
    back.ReadSettings(store);
    EXPECT_EQ(back.treeRootFolder, settings.treeRootFolder);
    EXPECT_EQ(back.thumbnailSortType, 1);
    EXPECT_EQ(back.startupRatio, 50.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.plotFonts[i].FaceName, settings.plotFonts[i].FaceName);
        EXPECT_EQ(back.plotFonts[i].Weight, settings.plotFonts[i].Weight);
        EXPECT_EQ(back.plotFonts[i].Italic, settings.plotFonts[i].Italic);
        EXPECT_EQ(back.plotFonts[i].PSFont, settings.plotFonts[i].PSFont);
    }
    EXPECT_EQ(back.plotPens[2].Color, 0x112233u);
    // An exact comparison: the stored form has to carry enough digits to give back the same
    // double.
    EXPECT_EQ(back.plotPens[3].Width, 0.1);
    EXPECT_EQ(back.plotLineWidth, 0.3);
}

TEST_F(PreferenceDialog, FitScreenWritesNoRatio) {
    TForm31 form(nullptr, settings, &store);
    form.show();
    form.RadioButton1->click();
    // Setting text from code works on a disabled edit too, and the bad text still switches OK off,
    // as the next check shows.
    form.Edit1->setText("not a number"); // not looked at with "fit screen"
    EXPECT_FALSE(form.Button1->isEnabled());
    form.LabeledEdit4->setText("1.75"); // enables OK again
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(settings.fitWindow, 1);
    // Neither the field's text nor the 75 it showed at first has replaced the ratio in memory.
    EXPECT_EQ(settings.startupRatio, 75.9);
    QSettings raw = rawSettings();
    EXPECT_EQ(raw.value("fit window").toInt(), 1);
    EXPECT_FALSE(raw.contains("startup ratio"));
}

TEST_F(PreferenceDialog, EachEditEnablesOkByItsOwnText) {
    TForm31 form(nullptr, settings, &store);
    form.show();
    // One edit and the state of the OK button expected right after it.
    struct Step {
        QLineEdit* edit;
        const char* text;
        bool enabled;
    };
    // The steps run on one form and build on each other. OK follows the latest edit alone: after
    // "0" in Edit1 has disabled it, "0.5" in LabeledEdit3 enables it although Edit1 still holds
    // "0". Edit1 takes whole numbers above zero, so 12.5 is refused there, while the width fields
    // accept 1.5.
    const Step steps[] = {
        {form.Edit1, "0", false},          {form.LabeledEdit3, "0.5", true},
        {form.Edit1, "12.5", false},       {form.Edit1, "-3", false},
        {form.Edit1, "40", true},          {form.LabeledEdit2, "0", false},
        {form.LabeledEdit2, "1,5", false}, {form.LabeledEdit2, "1.5", true},
        {form.LabeledEdit4, "abc", false}, {form.LabeledEdit4, "-1", false},
        {form.LabeledEdit4, "2", true},
    };
    for (const Step& s : steps) {
        s.edit->setText(s.text);
        EXPECT_EQ(form.Button1->isEnabled(), s.enabled) << s.text;
    }
}

TEST_F(PreferenceDialog, UnconvertibleFieldStopsOk) {
    TForm31 form(nullptr, settings, &store);
    form.show();
    form.LabeledEdit1->setText("/new/root");
    form.Edit1->setText("abc");
    form.LabeledEdit3->setText("1"); // enables OK again
    ASSERT_TRUE(form.Button1->isEnabled());
    // Queued before the click, because the message is raised and answered while click() is still
    // running.
    prompts.answer(platform::resOK);
    form.Button1->click();
    // An ASSERT, so that asked[0] is not read from an empty list.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "'abc' is not a valid floating point value");
    EXPECT_TRUE(form.isVisible());
    // Nothing is stored, not even the fields before the bad one, and
    // nothing written; Cancel afterwards leaves the settings as they were.
    EXPECT_EQ(settings.treeRootFolder, "/home/u/Documents");
    EXPECT_EQ(settings.startupRatio, 75.9);
    // Building a QSettings just to ask for its file name does not create the file, so this check
    // cannot disturb itself.
    EXPECT_FALSE(QFile::exists(rawSettings().fileName()));
    form.Button2->click();
    EXPECT_EQ(settings.treeRootFolder, "/home/u/Documents");
    EXPECT_FALSE(QFile::exists(rawSettings().fileName()));
}

// A bad field anywhere stops OK before anything is stored: the fields
// before it keep their old values in the window's settings.
TEST_F(PreferenceDialog, NoFieldIsStoredUnlessAllConvert) {
    // The bad text goes in first; another edit's good text then enables OK.
    struct Case {
        // Pointers to members, because the table is built before any form exists and each case
        // applies them to a form of its own.
        QLineEdit* TForm31::*bad;
        const char* text;
        QLineEdit* TForm31::*other;
    };
    const Case cases[] = {
        {&TForm31::Edit1, "abc", &TForm31::LabeledEdit2},
        {&TForm31::LabeledEdit3, "x", &TForm31::LabeledEdit2},
        {&TForm31::LabeledEdit4, "1e", &TForm31::LabeledEdit3},
        {&TForm31::LabeledEdit2, "0,5", &TForm31::LabeledEdit4},
    };
    for (const Case& c : cases) {
        TForm31 form(nullptr, settings, &store);
        form.show();
        // From here each field gets a value unlike the stored one (50 against 75.9, 2 against
        // 0.75, and so on), so even a partial store would show in the checks after Cancel.
        form.LabeledEdit1->setText("/new/root");
        form.ComboBox1->setCurrentIndex(0);
        form.boldBoxes[0]->click();
        form.Edit1->setText("50");
        form.LabeledEdit2->setText("2");
        form.LabeledEdit3->setText("3");
        form.LabeledEdit4->setText("4");
        (form.*c.bad)->setText(c.text);
        (form.*c.other)->setText("5");
        ASSERT_TRUE(form.Button1->isEnabled()) << c.text;
        // `prompts` is shared by all the cases; without clearing, the count below would include
        // messages from earlier ones.
        prompts.asked.clear();
        prompts.answer(platform::resOK);
        form.Button1->click();
        ASSERT_EQ(prompts.asked.size(), 1u) << c.text;
        EXPECT_TRUE(form.isVisible()) << c.text;
        form.Button2->click();
        EXPECT_EQ(settings.treeRootFolder, "/home/u/Documents") << c.text;
        EXPECT_EQ(settings.thumbnailSortType, 2) << c.text;
        // The ticked box would have stored 800.
        EXPECT_EQ(settings.plotFonts[0].Weight, 400) << c.text;
        EXPECT_DOUBLE_EQ(settings.startupRatio, 75.9) << c.text;
        EXPECT_DOUBLE_EQ(settings.plotPens[2].Width, 0.25) << c.text;
        EXPECT_DOUBLE_EQ(settings.plotPens[3].Width, 1.5) << c.text;
        EXPECT_DOUBLE_EQ(settings.plotLineWidth, 0.75) << c.text;
    }
    EXPECT_FALSE(QFile::exists(rawSettings().fileName()));
}

TEST_F(PreferenceDialog, CancelStoresNothing) {
    TForm31 form(nullptr, settings, &store);
    form.show();
    form.LabeledEdit1->setText("/elsewhere");
    // Changes the caption's preview but not the settings, which are left alone until OK.
    form.boldBoxes[0]->click();
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(settings.treeRootFolder, "/home/u/Documents");
    EXPECT_EQ(settings.plotFonts[0].Weight, 400);
    EXPECT_FALSE(QFile::exists(rawSettings().fileName()));
}

TEST_F(PreferenceDialog, RegistryErrorStillCloses) {
    // -1 makes opening the key fail; 5 makes the sixth write fail, after some values have already
    // gone through.
    for (int allowed : {-1, 5}) {
        FailingStore failing(allowed);
        TForm31 form(nullptr, settings, &failing);
        form.show();
        form.LabeledEdit1->setText("/kept/in/memory");
        prompts.asked.clear();
        prompts.answer(platform::resOK);
        form.Button1->click();
        // Compares the whole list, so a second message for the same click would fail the test as
        // well.
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Registry error"}) << allowed;
        EXPECT_FALSE(form.isVisible());
        // The settings in memory take the new values even though storing them failed.
        EXPECT_EQ(settings.treeRootFolder, "/kept/in/memory");
    }
    // The failing writes stopped at the sixth value: no font was written.
    EXPECT_FALSE(rawSettings().contains("#001 Weight"));
}

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }
    RUserSettingsStore store;
    platform::ScriptedPrompt prompts;
};

TEST_F(WindowPlacement, ClosedWindowIsRestored) {
    RSettings settings;
    settings.ResetPenFont();
    QRect closed;
    {
        QWidget first;
        first.move(40, 50);
        first.resize(640, 480);
        first.show();
        // Read back after show(), since the window system may place the window elsewhere than
        // asked.
        closed = first.geometry();
        ASSERT_TRUE(SaveWindowPlacement(&first, store));
    }
    // The window's inner rectangle, all of it.
    QSettings raw = rawSettings();
    EXPECT_EQ(raw.value("StartupWindow").toInt(), 2);
    EXPECT_EQ(raw.value("WindowState").toInt(), 0);
    EXPECT_EQ(raw.value("WindowLeft").toInt(), closed.left());
    EXPECT_EQ(raw.value("WindowTop").toInt(), closed.top());
    // The stored right and bottom edges lie one past the last pixel: with left at 40 the value is
    // 680, while QRect::right() would give 679. Using right() here would lose a pixel on each
    // restore.
    EXPECT_EQ(raw.value("WindowRight").toInt(), closed.left() + 640);
    EXPECT_EQ(raw.value("WindowBottom").toInt(), closed.top() + 480);

    QWidget second;
    // A size unlike the first window's, so that the match below can come only from the stored
    // placement.
    second.resize(300, 200);
    const RWindowPlacement p = LoadSettingsAndPlaceWindow(&second, settings, store);
    EXPECT_EQ(p.mode, 2);
    EXPECT_TRUE(second.isEnabled());
    EXPECT_EQ(second.geometry(), closed);
    EXPECT_EQ(second.size(), QSize(640, 480));
    // The test stored a placement but no sort type, so 3 is what reading gives when that value is
    // absent.
    EXPECT_EQ(settings.thumbnailSortType, 3);
}

TEST_F(WindowPlacement, ModesZeroAndOneUseTheWorkArea) {
    QWidget window;
    const QRect work = window.screen()->availableGeometry();
    RWindowPlacement p;
    p.mode = 0;
    PlaceWindow(&window, p);
    EXPECT_EQ(window.size(), QSize(764, 620));
    // Centred by the size of the work area: on 1920 by 1080 this gives (1920 - 764) / 2 = 578 and
    // (1080 - 620) / 2 = 230. The window is not shown, so no window manager shifts it.
    EXPECT_EQ(window.pos(), QPoint((work.width() - 764) / 2, (work.height() - 620) / 2));
    // Only the mode changes; the rectangle in `p` stays unset, as modes 0 and 1 take their
    // geometry from the screen.
    p.mode = 1;
    PlaceWindow(&window, p);
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    EXPECT_EQ(window.size(), work.size());
    // Other modes leave the window as it is.
    window.move(5, 6);
    p.mode = 5;
    PlaceWindow(&window, p);
    EXPECT_EQ(window.pos(), QPoint(5, 6));
}

TEST_F(WindowPlacement, FirstStartKeepsTheFormPlacement) {
    RSettings settings;
    settings.ResetPenFont();
    QWidget window;
    window.move(11, 12);
    window.resize(400, 300);
    // SetUp has removed the file, so nothing is stored. Mode -1 reports that, and the window keeps
    // the position and size it had.
    EXPECT_EQ(LoadSettingsAndPlaceWindow(&window, settings, store).mode, -1);
    EXPECT_EQ(window.pos(), QPoint(11, 12));
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_EQ(settings.startupRatio, 100.0);
}

TEST_F(WindowPlacement, WriteFailureReportsRegistryError) {
    // The default allowance of -1, so the key cannot even be opened.
    FailingStore failing;
    QWidget window;
    prompts.answer(platform::resOK);
    // SaveWindowPlacement shows the message itself and also returns false, so a caller need not
    // report the failure again.
    EXPECT_FALSE(SaveWindowPlacement(&window, failing));
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Registry error"});
}

} // namespace
