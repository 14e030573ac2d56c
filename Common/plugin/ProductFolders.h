// The product's process-wide folders: its installation (home), the folder its
// samples come from, and the three writeable folders (the user's data, the
// shared data and the documents folder). Worked out from the settings by the
// first instrument instance and forgotten when the last one goes.
//
// Thread rule: the GUI thread only.
#pragma once

#include <cstdint>
#include <string>

class ProductFolders
{
public:
    static std::string homePath();
    static std::string sourcePath();
    static std::string writeablePath();
    static std::string writeableComPath();
    static std::string writeableDocPath();
    // Whether the installation folder can be written to (probed once and kept
    // in the settings as "HomeWriteable"); probed only when a writeable
    // folder had to be found without the settings.
    static int32_t homeWriteableState();

    // Reads the settings "HomePath" and "SourcePath" (without trailing
    // separators; home falls back to an uninstalled placeholder, the source
    // to home) and resolves the writeable folders. Nothing when already set up.
    static void setUp();
    // Clears the folders; the next setUp reads the settings again.
    static void forget();
};
