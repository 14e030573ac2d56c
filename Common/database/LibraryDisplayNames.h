// The names libraries are shown by: a library folder name in title case, "_"
// as blanks, the text after "@", then renamed by the legacy name table of
// the setting kLegacyNamesSetting, read once.
#pragma once

#include <string>
#include <utility>
#include <vector>

class LibraryDisplayNames
{
public:
    // The setting that renames display names of first-generation libraries:
    // "old name|current name|old name|current name...". Empty by default.
    static constexpr const char* kLegacyNamesSetting = "LegacyLibraryNames";

    // With alreadyFormatted only the legacy table applies.
    std::string displayName(std::string name, bool alreadyFormatted);

private:
    // (old, current).
    std::vector<std::pair<std::string, std::string>> legacyNames_;
    bool legacyNamesRead_ = false;
};
