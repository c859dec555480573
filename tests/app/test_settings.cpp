// Settings: built-in values, the read blocks with their fallbacks, window
// placement and the preference values written and read back.
#include "document/Settings.h"
#include "app/ui/SettingsStore.h"
#include "platform/ScreenFonts.h"
#include "platform/ui/UiThread.h"

#include <QFile>
#include <QFontDatabase>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Runs the settings code against a real INI file: values go in through the store or are planted
// raw, RSettings reads them back, and the result is compared with built-in values. The raw
// settings object and the fixture's store must address the same file, since tests write through
// one and read through the other. The fixture empties that file around each test, so no test
// depends on what another left behind. Placement is checked in two steps: ReadSettings returns the
// stored placement, then PlacementRect turns it into a rectangle for a given work area, without
// touching the store.
QSettings rawSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvik", "Tarvo");
}

class SettingsTest : public ::testing::Test {
protected:
    // Clearing here as well as in TearDown keeps values left by an interrupted run out of the next
    // test.
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }
    // The sync must come before the removal: a clear still pending would be written when the
    // QSettings object is destroyed and could bring the file back.
    static void clearStore() {
        QSettings raw = rawSettings();
        raw.clear();
        raw.sync();
        QFile::remove(raw.fileName());
    }
    RUserSettingsStore store;
};

// The screen faces are installed before ResetPenFont fills in font names, so that these are
// families the font database knows. Each call returns a new object, which lets a test compare a
// changed one with untouched values.
RSettings builtIn() {
    platform::ui::installScreenFontFaces();
    RSettings s;
    s.ResetPenFont();
    return s;
}

TEST_F(SettingsTest, ResetPenFontGivesBuiltInTables) {
    RSettings s = builtIn();
    // Indices 2 and 3 are the pens that are kept as settings; they alone are expected to start
    // with a width.
    for (int i : {2, 3}) {
        EXPECT_DOUBLE_EQ(s.plotPens[i].Width, 0.5);
        EXPECT_EQ(s.plotPens[i].Color, 0u);
    }
    for (int i : {0, 1, 4, 9})
        EXPECT_EQ(s.plotPens[i].Width, 0.0);
    // Fonts this platform has: the screen's sans-serif and serif families,
    // and PostScript's standard names.
    const platform::ScreenFontFaces faces = platform::screenFontFaces();
    const QStringList families = QFontDatabase::families();
    for (int i = 0; i < 4; ++i) {
        const std::string& face = s.plotFonts[i].FaceName;
        EXPECT_EQ(face, i < 2 ? faces.sansSerif : faces.serif) << i;
        EXPECT_TRUE(families.contains(QString::fromStdString(face))) << face;
        EXPECT_EQ(s.plotFonts[i].PSFont, i < 2 ? "Helvetica" : "Times-Roman") << i;
    }
    // The loop above tells sans-serif entries from serif ones by name, which proves something only
    // if the two names differ.
    EXPECT_NE(faces.sansSerif, faces.serif);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.plotFonts[i].Weight, 400);
        EXPECT_FALSE(s.plotFonts[i].Italic);
    }
    // Only the first four fonts are filled in; the rest stay zero and empty.
    for (int i = 4; i < 10; ++i) {
        EXPECT_EQ(s.plotFonts[i].Weight, 0);
        EXPECT_TRUE(s.plotFonts[i].FaceName.empty());
    }
    EXPECT_DOUBLE_EQ(s.plotLineWidth, 0.5);
}

// Entry numbers count from one while the arrays count from zero: plotFonts[0] is stored under #001
// and plotPens[2] under #003. Fonts and pens share the numbers and are told apart by the word that
// follows.
TEST_F(SettingsTest, ValueNamesCarryThreeDigitEntryNumbers) {
    EXPECT_EQ(FontValueName(1, "Italic"), "#001 Italic");
    EXPECT_EQ(FontValueName(4, "FaceName"), "#004 FaceName");
    EXPECT_EQ(PenValueName(3, "Width"), "#003 Width");
}

TEST_F(SettingsTest, FirstStartKeepsFormPlacementAndBuiltIns) {
    RSettings s = builtIn();
    s.treeRootFolder = "/home/u/Documents";
    const RWindowPlacement p = s.ReadSettings(store);
    // Mode -1 stands for no usable placement; PlacementRect then returns false and the folder set
    // beforehand is kept.
    EXPECT_EQ(p.mode, -1);
    RWindowRect rect;
    EXPECT_FALSE(PlacementRect(p, 1920, 1040, rect));
    EXPECT_EQ(s.treeRootFolder, "/home/u/Documents");
    EXPECT_EQ(s.thumbnailSortType, 0);
    EXPECT_EQ(s.fitWindow, 0);
    EXPECT_DOUBLE_EQ(s.startupRatio, 100.0);
    EXPECT_EQ(s.plotFonts[0].FaceName, builtIn().plotFonts[0].FaceName);
}

// The placement written on close has no root folder beside it; it must still
// be restored, and the browser then sorts newest first.
TEST_F(SettingsTest, PlacementWrittenOnCloseIsRestoredWithoutRootFolder) {
    // The arguments after the store are state, left, top, width and height. The file holds edges
    // instead, so right is 30 + 800 = 830 and bottom is 40 + 600 = 640, and the mode is stored as
    // 2.
    ASSERT_TRUE(WriteWindowPlacement(store, 0, 30, 40, 800, 600));
    {
        QSettings raw = rawSettings();
        EXPECT_EQ(raw.value("StartupWindow").toInt(), 2);
        EXPECT_EQ(raw.value("WindowRight").toInt(), 830);
        EXPECT_EQ(raw.value("WindowBottom").toInt(), 640);
    }
    RSettings s = builtIn();
    s.treeRootFolder = "/docs";
    const RWindowPlacement p = s.ReadSettings(store);
    // Reading turns the edges back into a size: 830 - 30 = 800 and 640 - 40 = 600.
    ASSERT_EQ(p.mode, 2);
    RWindowRect rect;
    ASSERT_TRUE(PlacementRect(p, 1920, 1040, rect));
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.width, 800);
    EXPECT_EQ(rect.height, 600);
    EXPECT_EQ(rect.state, 0);
    EXPECT_EQ(s.treeRootFolder, "/docs"); // empty folder text keeps the member
    EXPECT_EQ(s.thumbnailSortType, 3);    // key without "ThumbnailSortType"
}

TEST_F(SettingsTest, PlacementModesFollowTheirFormulas) {
    struct Case {
        int mode;
        int left, top, width, height;
    };
    const Case cases[] = {
        {0, 578, 210, 764, 620}, // (1920 - 764) / 2, (1040 - 620) / 2
        {1, 0, 0, 1920, 1040},
    };
    for (const Case& c : cases) {
        RWindowPlacement p;
        p.mode = c.mode;
        // A state other than 0 is set so that the check below shows modes 0 and 1 ignoring it.
        p.state = 2;
        RWindowRect rect;
        ASSERT_TRUE(PlacementRect(p, 1920, 1040, rect)) << c.mode;
        EXPECT_EQ(rect.left, c.left) << c.mode;
        EXPECT_EQ(rect.top, c.top) << c.mode;
        EXPECT_EQ(rect.width, c.width) << c.mode;
        EXPECT_EQ(rect.height, c.height) << c.mode;
        EXPECT_EQ(rect.state, 0) << c.mode;
    }
    // Truncation towards zero on a work area smaller than the window.
    RWindowPlacement small;
    small.mode = 0;
    RWindowRect rect;
    // The centring formula is not clamped, so a window larger than the work area starts outside
    // it: (700 - 764) / 2 = -32 and (500 - 620) / 2 = -60.
    ASSERT_TRUE(PlacementRect(small, 700, 500, rect));
    EXPECT_EQ(rect.left, -32);
    EXPECT_EQ(rect.top, -60);
    // Saved mode 2 keeps the state; unknown modes keep the form's placement.
    RWindowPlacement saved{2, 2, 10, 20, 110, 220};
    ASSERT_TRUE(PlacementRect(saved, 1920, 1040, rect));
    EXPECT_EQ(rect.width, 100);
    EXPECT_EQ(rect.height, 200);
    EXPECT_EQ(rect.state, 2);
    for (int mode : {-1, 3, 7}) {
        RWindowPlacement other;
        other.mode = mode;
        EXPECT_FALSE(PlacementRect(other, 1920, 1040, rect)) << mode;
    }
}

TEST_F(SettingsTest, SavedModesZeroAndOneAreReadBack) {
    {
        QSettings raw = rawSettings();
        raw.setValue("StartupWindow", 0);
        for (const char* name :
             {"WindowState", "WindowLeft", "WindowTop", "WindowRight", "WindowBottom"})
            raw.setValue(name, 0);
        raw.setValue("TreeRootFolder", "/data/tvl");
        raw.setValue("ThumbnailSortType", 1);
    }
    RSettings s = builtIn();
    RWindowPlacement p = s.ReadSettings(store);
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(s.treeRootFolder, "/data/tvl");
    EXPECT_EQ(s.thumbnailSortType, 1);
    RWindowRect rect;
    ASSERT_TRUE(PlacementRect(p, 1920, 1040, rect));
    // The stored edges are all zero, so 578 can only come from centring: (1920 - 764) / 2.
    EXPECT_EQ(rect.left, 578);
}

TEST_F(SettingsTest, UnreadablePlacementSkipsThumbnailOrder) {
    {
        QSettings raw = rawSettings();
        // Text that is no number makes the placement unreadable, which is a different case from a
        // missing sort order beside a good placement: there the order becomes 3, here it stays 0
        // although 1 is stored.
        raw.setValue("StartupWindow", "two");
        raw.setValue("ThumbnailSortType", 1);
    }
    RSettings s = builtIn();
    EXPECT_EQ(s.ReadSettings(store).mode, -1);
    EXPECT_EQ(s.thumbnailSortType, 0);
}

TEST_F(SettingsTest, HostilePlacementDoesNotOverflow) {
    // Right minus left would be 4294967295, beyond the range of int, so the size is expected to
    // stop at the largest int. The smallest int is written as a subtraction because its digits
    // alone do not fit an int literal.
    RWindowPlacement p{2, 0, -2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
    RWindowRect rect;
    ASSERT_TRUE(PlacementRect(p, 1920, 1040, rect));
    EXPECT_EQ(rect.width, 2147483647);
    EXPECT_EQ(rect.height, 2147483647);
}

TEST_F(SettingsTest, PreferencesRoundTrip) {
    RSettings out = builtIn();
    // The comma matters because an unquoted one separates list items in a QSettings INI file; the
    // accented letters check that the text encoding survives.
    out.treeRootFolder = "/home/user/Tarvo docs, ünïcode";
    out.thumbnailSortType = 2;
    out.fitWindow = 0;
    out.startupRatio = 75;
    // The order is Italic, Weight, FaceName, PSFont.
    out.plotFonts[0] = {true, 800, "DejaVu Sans", "Helvetica-Bold"};
    out.plotFonts[3] = {false, 400, "Noto Serif", "Times-Roman"};
    out.plotPens[2] = {0.25, 0x0000FF};
    out.plotPens[3] = {1.75, 0x123456};
    out.plotLineWidth = 0.1;
    ASSERT_TRUE(out.WritePreferences(store));
    // A placement is needed for the root folder and sort order to be taken.
    ASSERT_TRUE(WriteWindowPlacement(store, 0, 1, 2, 3, 4));

    RSettings in = builtIn();
    in.ReadSettings(store);
    EXPECT_EQ(in.treeRootFolder, out.treeRootFolder);
    EXPECT_EQ(in.thumbnailSortType, 2);
    EXPECT_EQ(in.fitWindow, 0);
    EXPECT_DOUBLE_EQ(in.startupRatio, 75);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(in.plotFonts[i].Italic, out.plotFonts[i].Italic) << i;
        EXPECT_EQ(in.plotFonts[i].Weight, out.plotFonts[i].Weight) << i;
        EXPECT_EQ(in.plotFonts[i].FaceName, out.plotFonts[i].FaceName) << i;
        EXPECT_EQ(in.plotFonts[i].PSFont, out.plotFonts[i].PSFont) << i;
    }
    for (int i : {2, 3}) {
        EXPECT_EQ(in.plotPens[i].Width, out.plotPens[i].Width) << i; // exact round trip
        EXPECT_EQ(in.plotPens[i].Color, out.plotPens[i].Color) << i;
    }
    // 0.1 has no exact binary form, so plain equality holds only if the stored text carries enough
    // digits to give back the same double.
    EXPECT_EQ(in.plotLineWidth, 0.1);
    QSettings raw = rawSettings();
    EXPECT_EQ(raw.value("#001 Weight").toInt(), 800);
    EXPECT_EQ(raw.value("#001 Italic").toInt(), 1);
    EXPECT_EQ(raw.value("#004 Italic").toInt(), 0);
    EXPECT_FALSE(raw.contains("#001 Width")); // only pens 3 and 4 are settings
}

TEST_F(SettingsTest, FitWindowNeitherWritesNorReadsRatio) {
    RSettings out = builtIn();
    out.fitWindow = 1;
    out.startupRatio = 55;
    ASSERT_TRUE(out.WritePreferences(store));
    EXPECT_FALSE(rawSettings().contains("startup ratio"));
    rawSettings().setValue("startup ratio", "42");
    RSettings in = builtIn();
    // Zero differs from both the planted 42 and the fallback of 100, so it shows that the ratio is
    // left alone when the window is fitted.
    in.startupRatio = 0;
    in.ReadSettings(store);
    EXPECT_EQ(in.fitWindow, 1);
    EXPECT_EQ(in.startupRatio, 0.0);
}

TEST_F(SettingsTest, MissingRatioFallsBackToHundredPercent) {
    // With fitting off the ratio is looked for, and its absence gives 100 rather than a failure.
    rawSettings().setValue("fit window", 0);
    RSettings in = builtIn();
    in.ReadSettings(store);
    EXPECT_EQ(in.fitWindow, 0);
    EXPECT_EQ(in.startupRatio, 100.0);
}

// A failure inside the font and pen block keeps what was read before it.
TEST_F(SettingsTest, FontBlockStopsAtFirstFailure) {
    RSettings out = builtIn();
    // Fonts with a weight of 0 are the unused entries and stay that way; the used ones get 700,
    // which differs from the built-in 400.
    for (auto& font : out.plotFonts)
        font.Weight = font.Weight ? 700 : 0;
    out.plotFonts[2].Italic = true;
    out.plotPens[2].Width = 2.0;
    out.plotLineWidth = 3.0;
    ASSERT_TRUE(out.WritePreferences(store));
    // This is the weight of plotFonts[2]. Its Italic is read before it, while plotFonts[3], the
    // pens and the line width come after it and so keep their built-in values despite what is
    // stored.
    rawSettings().remove("#003 Weight");

    RSettings in = builtIn();
    in.ReadSettings(store);
    EXPECT_EQ(in.plotFonts[0].Weight, 700);
    EXPECT_EQ(in.plotFonts[1].Weight, 700);
    EXPECT_TRUE(in.plotFonts[2].Italic);    // read before the failing value
    EXPECT_EQ(in.plotFonts[2].Weight, 400); // the failing value and all after it: built-in
    EXPECT_EQ(in.plotFonts[3].Weight, 400);
    EXPECT_EQ(in.plotPens[2].Width, 0.5);
    EXPECT_EQ(in.plotLineWidth, 0.5);
}

// Settings written with the fonts of another machine are read as they are:
// the built-in names only fill in what was never stored.
TEST_F(SettingsTest, StoredFontNamesAreKeptAsTheyAre) {
    RSettings out = builtIn();
    // A stored name is not checked against the installed families; the wide characters also have
    // to come back unchanged.
    out.plotFonts[0].FaceName = "ＭＳ Ｐゴシック";
    out.plotFonts[0].PSFont = "MS-PGothic";
    out.plotFonts[3].FaceName = "ＭＳ Ｐ明朝";
    out.plotFonts[3].PSFont = "MS-PMincho";
    ASSERT_TRUE(out.WritePreferences(store));

    RSettings in = builtIn();
    in.ReadSettings(store);
    EXPECT_EQ(in.plotFonts[0].FaceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(in.plotFonts[0].PSFont, "MS-PGothic");
    EXPECT_EQ(in.plotFonts[3].FaceName, "ＭＳ Ｐ明朝");
    EXPECT_EQ(in.plotFonts[3].PSFont, "MS-PMincho");
    EXPECT_EQ(in.plotFonts[1].FaceName, builtIn().plotFonts[1].FaceName);
}

// A missing name is not a failure: the font keeps its name and reading goes on.
TEST_F(SettingsTest, MissingFontNameKeepsTheBuiltInName) {
    RSettings out = builtIn();
    out.plotFonts[2].FaceName = "Noto Serif";
    out.plotFonts[2].PSFont = "Times-Roman";
    out.plotFonts[3].Weight = 800;
    out.plotLineWidth = 3.0;
    ASSERT_TRUE(out.WritePreferences(store));
    // Unlike a missing weight, this gap does not end the block: the PostScript name of the same
    // font, the next font's weight and the line width are still read.
    rawSettings().remove("#003 FaceName");

    RSettings in = builtIn();
    in.ReadSettings(store);
    EXPECT_EQ(in.plotFonts[2].FaceName, builtIn().plotFonts[2].FaceName);
    EXPECT_EQ(in.plotFonts[2].PSFont, "Times-Roman");
    EXPECT_EQ(in.plotFonts[3].Weight, 800);
    EXPECT_EQ(in.plotLineWidth, 3.0);
}

TEST_F(SettingsTest, MalformedNumbersFailTheirBlock) {
    RSettings out = builtIn();
    ASSERT_TRUE(out.WritePreferences(store));
    // A decimal comma is not accepted as a number, and neither is the trailing letter in the next
    // value; neither text is read up to its first bad character.
    rawSettings().setValue("#003 Width", "0,5");
    rawSettings().setValue("fit window", "1x");
    RSettings in = builtIn();
    // 9 is neither the stored nor the built-in width, so finding it again proves that the failed
    // conversion wrote nothing.
    in.plotPens[2].Width = 9;
    in.ReadSettings(store);
    EXPECT_EQ(in.plotPens[2].Width, 9); // unchanged: conversion failed
    EXPECT_EQ(in.fitWindow, 0);
    EXPECT_EQ(in.startupRatio, 100.0);
}

// Without a stored value a built-in address is returned. A stored web address gets a closing slash
// if it lacks one, and a file address yields an empty string instead of the built-in one.
TEST_F(SettingsTest, SiteAddressSetting) {
    EXPECT_EQ(ReadSiteAddress(), "https://www.orvik.example/tarvo/");
    rawSettings().setValue("SiteAddress", "http://127.0.0.1:8080/site");
    EXPECT_EQ(ReadSiteAddress(), "http://127.0.0.1:8080/site/");
    rawSettings().setValue("SiteAddress", "file:///etc/");
    EXPECT_EQ(ReadSiteAddress(), "");
}

} // namespace
