#pragma once
// The settings key of the program in the user's INI settings file
// (organisation "Orvik", application "Tarvo").
#include "app/Settings.h"

#include <string>

class QSettingsStore : public RSettingsStore {
public:
    std::unique_ptr<RSettingsKey> OpenKey(bool forWriting) override;
};

// The maker's web site from the settings ("SiteAddress"), normalised to an
// http(s) address ending with "/"; the built-in address when the setting is
// missing, empty when it is set to something unusable.
std::string ReadSiteAddress();
