#pragma once
// Per-user settings kept outside the project document: the main window's
// placement, the document browser's root folder and order, the plot window's
// initial size, plot fonts 1-4, plot pens 3-4 and the plot line width.
// The values live under the program's settings key (organisation "Orvik",
// application "Tarvo"); the store behind the key is given by the caller.
#include "document/PlotAttr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// One open settings key. Reads return false when the value is missing or does
// not hold the asked kind; writes return false when the value cannot be set.
class RSettingsKey {
public:
    virtual ~RSettingsKey() = default;
    virtual bool ValueExists(const std::string& name) const = 0;
    virtual bool ReadInteger(const std::string& name, int32_t& value) const = 0;
    virtual bool ReadFloat(const std::string& name, double& value) const = 0;
    virtual bool ReadString(const std::string& name, std::string& value) const = 0;
    virtual bool WriteInteger(const std::string& name, int32_t value) = 0;
    virtual bool WriteFloat(const std::string& name, double value) = 0;
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;
    // Flushes what was written; false when the store could not keep it.
    virtual bool Close() = 0;

    // Booleans are integers 0 or 1; any other integer reads as true.
    bool ReadBool(const std::string& name, bool& value) const;
    bool WriteBool(const std::string& name, bool value) {
        return WriteInteger(name, value ? 1 : 0);
    }
};

// Opens the program's settings key: for reading without creating it (null
// when it does not exist or cannot be read), or for writing, created when
// missing (null when it cannot be opened).
class RSettingsStore {
public:
    virtual ~RSettingsStore() = default;
    virtual std::unique_ptr<RSettingsKey> OpenKey(bool forWriting) = 0;
    // What went wrong with the last OpenKey() or the Close() of its key, as a
    // sentence naming the store and the reason; empty when nothing did, and
    // when a key to read was not there to open.
    virtual std::string LastError() const { return {}; }
};

// The user's settings file, through the platform's settings store.
class RUserSettingsStore : public RSettingsStore {
public:
    // An empty path means the program's own settings file.
    explicit RUserSettingsStore(std::string path = {});
    std::unique_ptr<RSettingsKey> OpenKey(bool forWriting) override;
    std::string LastError() const override { return lastError_; }

private:
    std::string path_;
    std::string lastError_;
};

// The saved window placement as it was read. `mode` -1: nothing usable was
// read; 0: centred 764 x 620; 1: the whole work area; 2: the saved rectangle.
struct RWindowPlacement {
    int32_t mode = -1;
    int32_t state = 0; // 0 normal, 1 minimised, 2 maximised
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Where a window goes for a placement: false when it keeps its form's own
// placement (mode other than 0, 1 and 2).
struct RWindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t state = 0;
};
bool PlacementRect(const RWindowPlacement& placement, int32_t workAreaWidth, int32_t workAreaHeight,
                   RWindowRect& rect);

// Writes the placement of a closing window ("StartupWindow" 2, the state and
// the rectangle). False when the key cannot be opened or a write fails; the
// caller shows "Registry error" with the store's LastError().
bool WriteWindowPlacement(RSettingsStore& store, int32_t state, int32_t left, int32_t top,
                          int32_t width, int32_t height);

// Value names of plot font n (1-based) and plot pen n (1-based).
std::string FontValueName(int n, const char* field);
std::string PenValueName(int n, const char* field);

inline constexpr const char* kThumbnailSortNames[4] = {"Name (A->Z)", "Name (Z->A)",
                                                       "Date (Old->New)", "Date (New->Old)"};
inline constexpr const char* kPlotFontCaptions[4] = {"Frame title font", "Axis title font",
                                                     "Axis digit font", "Curve label font"};

// The per-user settings the main window holds.
struct RSettings {
    std::string treeRootFolder;
    int32_t thumbnailSortType = 0; // 0 name up, 1 name down, 2 date up, 3 date down
    int32_t fitWindow = 0;         // 1: the plot window opens fitted to the screen
    double startupRatio = 0;       // percent, when fitWindow is 0
    std::array<TFontAttr, 10> plotFonts{};
    std::array<TPenAttr, 10> plotPens{};
    double plotLineWidth = 0.5;

    // Built-in pens 3-4, fonts 1-4 and the line width.
    void ResetPenFont();

    // Reads every setting in its blocks, each with its own fallback, and
    // returns the saved placement. Reports nothing itself: the store's
    // LastError() tells when its file was there but could not be read.
    RWindowPlacement ReadSettings(RSettingsStore& store);

    // Writes what the preference dialog edits. False when the key cannot be
    // opened or a write fails (writing stops there); the caller shows
    // "Registry error".
    bool WritePreferences(RSettingsStore& store) const;
};

// The Gothic and Mincho proportional faces that settings written on a
// Japanese Windows name; a stored setting keeps them as they are.
inline constexpr const char* kGothicProportionalFace = "ＭＳ Ｐゴシック";
inline constexpr const char* kMinchoProportionalFace = "ＭＳ Ｐ明朝";

// Makes the folder of untitled documents, with the folders above it, when it
// is missing: a fresh home has no documents folder yet, and whoever writes
// or lists there first (a run, Save As, the document browser) makes it.
// True when the folder exists afterwards; false for an empty name.
bool MakeDocumentFolder(const std::string& folder);
