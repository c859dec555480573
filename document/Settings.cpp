/*
 * Moves the user's settings between memory and a settings file, and turns a saved window placement
 * into a rectangle. Reading and writing both start at OpenKey, which hands out a key that owns the
 * open file. Reading goes block by block with separate fallbacks, while writing stops at the first
 * failure but still closes the key. The key reports a failed close into the error text of the
 * store that opened it, so that store must outlive its keys.
 */
#include "document/Settings.h"

#include "platform/ScreenFonts.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

std::string threeDigits(int n) {
    std::string text = std::to_string(n);
    while (text.size() < 3)
        text.insert(text.begin(), '0');
    return text;
}

// The sentence that says what went wrong with the settings file.
std::string settingsFileError(const platform::SettingsStore& store, bool forWriting) {
    if (store.error().empty()) return {};
    return "The settings file \"" + store.path() + "\" cannot be " +
           (forWriting ? "written: " : "read: ") + store.error();
}

class RUserSettingsKey : public RSettingsKey {
public:
    // `lastError` is the opening store's; a failed Close() reports there.
    RUserSettingsKey(std::unique_ptr<platform::SettingsStore> store, std::string& lastError)
        : store_(std::move(store)), lastError_(lastError) {}
    // Closes a key that was only read or was left early. The result is dropped here, so a writer
    // has to call Close() itself to learn that the file could not be kept.
    ~RUserSettingsKey() override {
        if (store_->isOpen()) store_->close();
    }

    bool ValueExists(const std::string& name) const override { return store_->valueExists(name); }
    bool ReadInteger(const std::string& name, int32_t& value) const override {
        int number = 0;
        // The number goes through a local, so a failed read leaves the caller's value as it was.
        // ReadSettings relies on this to keep its defaults.
        if (!store_->tryReadInteger(name, number)) return false;
        value = number;
        return true;
    }
    bool ReadFloat(const std::string& name, double& value) const override {
        return store_->tryReadFloat(name, value);
    }
    bool ReadString(const std::string& name, std::string& value) const override {
        if (!store_->valueExists(name)) return false;
        value = store_->ReadString(name);
        return true;
    }
    bool WriteInteger(const std::string& name, int32_t value) override {
        return store_->WriteInteger(name, value);
    }
    bool WriteFloat(const std::string& name, double value) override {
        return store_->WriteFloat(name, value);
    }
    bool WriteString(const std::string& name, const std::string& value) override {
        return store_->WriteString(name, value);
    }
    bool Close() override {
        if (store_->close()) return true;
        lastError_ = settingsFileError(*store_, true);
        return false;
    }

private:
    std::unique_ptr<platform::SettingsStore> store_;
    std::string& lastError_;
};

int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

RUserSettingsStore::RUserSettingsStore(std::string path) : path_(std::move(path)) {}

std::unique_ptr<RSettingsKey> RUserSettingsStore::OpenKey(bool forWriting) {
    auto store = std::make_unique<platform::SettingsStore>(
        path_.empty() ? platform::SettingsStore::defaultPath() : path_);
    // Cleared on each opening, so LastError() never shows the failure of an earlier key. When the
    // store fails to open without an error text, the result is null and the message stays empty.
    lastError_.clear();
    if (!store->open(forWriting)) {
        lastError_ = settingsFileError(*store, forWriting);
        return nullptr;
    }
    return std::make_unique<RUserSettingsKey>(std::move(store), lastError_);
}

bool RSettingsKey::ReadBool(const std::string& name, bool& value) const {
    int32_t number = 0;
    if (!ReadInteger(name, number)) return false;
    value = number != 0;
    return true;
}

namespace {
// "#nnn field". Built piecewise: GCC 12 warns falsely on "literal" + string.
std::string valueName(int n, const char* field) {
    // Number 3 and "Width" give "#003 Width".
    std::string name(1, '#');
    name += threeDigits(n);
    name += ' ';
    name += field;
    return name;
}
} // namespace

// Fonts and pens share one name space: font 3 and pen 3 both start with "#003 ". They stay apart
// only because their field names differ, so a new field must not use a name the other table
// already has.
std::string FontValueName(int n, const char* field) {
    return valueName(n, field);
}

std::string PenValueName(int n, const char* field) {
    return valueName(n, field);
}

// Array index is the number minus one, so indices 2 and 3 are pens 3 and 4. The other pens and
// fonts are left as they are.
void RSettings::ResetPenFont() {
    const platform::ScreenFontFaces faces = platform::screenFontFaces();
    for (int i : {2, 3}) {
        plotPens[i].Width = 0.5;
        plotPens[i].Color = 0;
    }
    for (int i = 0; i < 4; ++i) {
        plotFonts[i].Italic = false;
        plotFonts[i].Weight = 400;
        // Fonts this platform has: the screen's sans-serif face for titles,
        // its serif face for digits and labels, and PostScript's own names.
        plotFonts[i].FaceName = i < 2 ? faces.sansSerif : faces.serif;
        plotFonts[i].PSFont = i < 2 ? platform::kPostScriptSansSerif : platform::kPostScriptSerif;
    }
    plotLineWidth = 0.5;
}

// Does not call ResetPenFont() itself. Pens, fonts and line width that cannot be read keep what
// they held before the call, so the built-in values must be set first.
RWindowPlacement RSettings::ReadSettings(RSettingsStore& store) {
    RWindowPlacement placement;
    std::unique_ptr<RSettingsKey> key = store.OpenKey(false);

    // Block 1: the placement and the browser's root folder. A folder that was
    // never saved reads as empty and leaves the placement usable.
    if (key) {
        // Read into locals and taken over only when the whole chain succeeds, so a partly saved
        // rectangle never mixes with defaults. A root folder that is present but unreadable fails
        // the chain as well.
        RWindowPlacement read;
        std::string folder;
        const bool ok =
            key->ReadInteger("StartupWindow", read.mode) &&
            key->ReadInteger("WindowState", read.state) &&
            key->ReadInteger("WindowLeft", read.left) && key->ReadInteger("WindowTop", read.top) &&
            key->ReadInteger("WindowRight", read.right) &&
            key->ReadInteger("WindowBottom", read.bottom) &&
            (!key->ValueExists("TreeRootFolder") || key->ReadString("TreeRootFolder", folder));
        if (ok) {
            placement = read;
            if (!folder.empty()) treeRootFolder = folder;
        }
    }

    // Block 2: the thumbnail order, only after a usable placement.
    if (placement.mode >= 0) {
        int32_t sort = 0;
        // The key needs no null test here: mode is -1 until a placement was read through it.
        // Without a usable placement the order keeps its former value rather than becoming 3.
        thumbnailSortType = key->ReadInteger("ThumbnailSortType", sort) ? sort : 3;
    }

    // Block 3: the plot window's initial size.
    {
        int32_t fit = 0;
        double ratio = 0;
        bool ok = key && key->ReadInteger("fit window", fit);
        // The ratio is needed only when the window is not fitted. With "fit window" 0 and no
        // ratio, both values fall back to 0 and 100; with 1, startupRatio keeps what it held.
        if (ok && fit == 0) ok = key->ReadFloat("startup ratio", ratio);
        if (ok) {
            fitWindow = fit;
            if (fit == 0) startupRatio = ratio;
        } else {
            fitWindow = 0;
            startupRatio = 100;
        }
    }

    // Block 4: fonts 1-4, pens 3-4 and the line width, in order; the first
    // failure keeps the rest at their built-in values.
    if (key) {
        // A lambda, so that one return leaves both loops and skips the line width. Values read
        // before the failure stay: if font 3 has no weight, fonts 1 and 2 and the italic flag of
        // font 3 are already taken over, and no pen is read.
        [&] {
            for (int n = 1; n <= 4; ++n) {
                TFontAttr& font = plotFonts[n - 1];
                if (!key->ReadBool(FontValueName(n, "Italic"), font.Italic)) return;
                if (!key->ReadInteger(FontValueName(n, "Weight"), font.Weight)) return;
                // A missing name is no failure: the font keeps the name it has.
                key->ReadString(FontValueName(n, "FaceName"), font.FaceName);
                key->ReadString(FontValueName(n, "PSFont"), font.PSFont);
            }
            for (int n = 3; n <= 4; ++n) {
                TPenAttr& pen = plotPens[n - 1];
                if (!key->ReadFloat(PenValueName(n, "Width"), pen.Width)) return;
                int32_t color = 0;
                if (!key->ReadInteger(PenValueName(n, "Color"), color)) return;
                pen.Color = static_cast<TColor>(color);
            }
            key->ReadFloat("Plot Line Width", plotLineWidth);
        }();
    }
    return placement;
}

bool RSettings::WritePreferences(RSettingsStore& store) const {
    std::unique_ptr<RSettingsKey> key = store.OpenKey(true);
    if (!key) return false;
    // The ratio is written under the same condition as ReadSettings asks for it. With a fitted
    // window, a ratio saved earlier stays in the store untouched.
    bool ok = key->WriteString("TreeRootFolder", treeRootFolder) &&
              key->WriteInteger("ThumbnailSortType", thumbnailSortType) &&
              key->WriteInteger("fit window", fitWindow) &&
              (fitWindow != 0 || key->WriteFloat("startup ratio", startupRatio));
    for (int n = 1; ok && n <= 4; ++n) {
        const TFontAttr& font = plotFonts[n - 1];
        ok = key->WriteBool(FontValueName(n, "Italic"), font.Italic) &&
             key->WriteInteger(FontValueName(n, "Weight"), font.Weight) &&
             key->WriteString(FontValueName(n, "FaceName"), font.FaceName) &&
             key->WriteString(FontValueName(n, "PSFont"), font.PSFont);
    }
    for (int n = 3; ok && n <= 4; ++n) {
        const TPenAttr& pen = plotPens[n - 1];
        // The colour's bits are stored as a signed integer, and ReadSettings casts them back to
        // the same colour.
        ok = key->WriteFloat(PenValueName(n, "Width"), pen.Width) &&
             key->WriteInteger(PenValueName(n, "Color"), static_cast<int32_t>(pen.Color));
    }
    ok = ok && key->WriteFloat("Plot Line Width", plotLineWidth);
    // Close() stands first so that it runs even after a failed write; the other order would skip
    // it. Values written before the failure are not taken back.
    return key->Close() && ok;
}

bool PlacementRect(const RWindowPlacement& placement, int32_t workAreaWidth, int32_t workAreaHeight,
                   RWindowRect& rect) {
    switch (placement.mode) {
    case 2:
        rect.left = placement.left;
        rect.top = placement.top;
        // Values from the store may be anything; the differences must not overflow.
        rect.width = clampToInt32(int64_t{placement.right} - placement.left);
        // A top of -2000000000 and a bottom of 2000000000 differ by 4000000000, which is clamped
        // to 2147483647. A bottom above the top gives a negative height, which is passed on.
        rect.height = clampToInt32(int64_t{placement.bottom} - placement.top);
        rect.state = placement.state;
        return true;
    case 1:
        rect = {0, 0, workAreaWidth, workAreaHeight, 0};
        return true;
    case 0:
        // In a work area of 1920 by 1080 this gives left 578 and top 230. An area narrower than
        // 764 gives a negative left, such as -62 for 640.
        rect = {(workAreaWidth - 764) / 2, (workAreaHeight - 620) / 2, 764, 620, 0};
        return true;
    default:
        return false;
    }
}

bool WriteWindowPlacement(RSettingsStore& store, int32_t state, int32_t left, int32_t top,
                          int32_t width, int32_t height) {
    std::unique_ptr<RSettingsKey> key = store.OpenKey(true);
    if (!key) return false;
    // Mode 2 makes PlacementRect use the saved rectangle next time. Edges are stored instead of
    // sizes: left 100 and width 800 are saved as right 900, and PlacementRect gets 800 back by
    // subtraction.
    const bool ok = key->WriteInteger("StartupWindow", 2) &&
                    key->WriteInteger("WindowState", state) &&
                    key->WriteInteger("WindowLeft", left) && key->WriteInteger("WindowTop", top) &&
                    key->WriteInteger("WindowRight", clampToInt32(int64_t{left} + width)) &&
                    key->WriteInteger("WindowBottom", clampToInt32(int64_t{top} + height));
    return key->Close() && ok;
}

bool MakeDocumentFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    // The result is not used, because create_directories also returns false when the folder
    // already exists. The test below decides, so a plain file of that name gives false. With the
    // error code, file system errors do not throw.
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}
