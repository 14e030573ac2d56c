// A core groove library of generated grooves (make_groove_db.py beside the
// database tests) where the groove database provider of an instrument finds
// it, so that its reader opens a usable database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugin/ProductFolders.h"
#include "foundation/PathUtil.h"
#include "foundation/Registry.h"
#include "database/SQLConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

namespace editortest {

// A generated groove database at path (make_groove_db.py with the options);
// the run's result.
inline auto makeGrooveDatabase(const std::string& path, const std::string& options)
{
    return testsupport::runCommand(
        std::string(testsupport::kPython) + " " +
        testsupport::shellQuote(std::string(MAROVIA_SOURCE_DIR) + "/tests/Common/database/data/make_groove_db.py") + " " +
        testsupport::shellQuote(path) + " " + options);
}

// midiLibraryFolder: the instrument's MIDI library folder (a folder of the
// core library's name is made there).
inline void installGeneratedCoreLibrary(const std::string& midiLibraryFolder, int grooves = 40)
{
    const std::string core = appendPathComponent(
        ProductFolders::writeableComPath(), std::string("Database/") + SQLMidiDataProvider::kCoreLibraryFolder + "/midiDB");
    std::filesystem::create_directories(std::filesystem::path(core).parent_path());
    const auto made = testsupport::runCommand(
        std::string(testsupport::kPython) + " " +
        testsupport::shellQuote(std::string(MAROVIA_SOURCE_DIR) + "/tests/Common/database/data/make_groove_db.py") + " " +
        testsupport::shellQuote(core) + " --grooves " + std::to_string(grooves) + " --libraries 1 --folders 2 --seed 3");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Its one library is the core library itself.
    const auto set = testsupport::runCommand(
        "sqlite3 " + testsupport::shellQuote(core) + " " +
        testsupport::shellQuote(std::string("UPDATE LIBRARY SET Path='") + SQLMidiDataProvider::kCoreLibraryFolder +
                                "'; PRAGMA user_version=" + std::to_string(SQLConnection::kSchemaVersion) + ";"));
    ASSERT_EQ(set.exitCode, 0) << set.output;
    std::filesystem::create_directories(appendPathComponent(midiLibraryFolder, SQLMidiDataProvider::kCoreLibraryFolder));
}

}  // namespace editortest

namespace editortest {

// The folders the groove database lives in, taken while an instrument is
// open (they are not known without one).
struct GrooveFolders
{
    std::string midiLibrary;
    std::string writeable = ProductFolders::writeablePath();
    std::string writeableCom = ProductFolders::writeableComPath();
};

// What a test that installed a generated library leaves behind goes: the
// libraries' databases, the user and online databases the provider made
// from them, the core library's folder and the reader's notes of its scans.
inline void removeGeneratedCoreLibrary(const GrooveFolders& folders)
{
    std::error_code error;
    if (!folders.writeableCom.empty())
        std::filesystem::remove_all(appendPathComponent(folders.writeableCom, "Database"), error);
    if (!folders.writeable.empty()) {
        std::filesystem::remove_all(appendPathComponent(folders.writeable, "OnlineMidi"), error);
        for (const auto& entry : std::filesystem::directory_iterator(folders.writeable, error))
            if (entry.path().filename().string().rfind("MidiDB", 0) == 0)
                std::filesystem::remove_all(entry.path(), error);
    }
    if (!folders.midiLibrary.empty())
        std::filesystem::remove_all(appendPathComponent(folders.midiLibrary, SQLMidiDataProvider::kCoreLibraryFolder),
                                    error);
    for (const char* name : {SQLMidiDataProvider::kLastScanValue, SQLMidiDataProvider::kLastOnlineScanValue,
                             "IntegrityCheck"})
        registryWrite(5, name, "");
}

// A runtime folder of the test's own for the session's named mutexes, so
// that no other test program's instrument shares them.
inline void usePrivateRuntimeFolder(const testsupport::TempDir& folder)
{
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

// The sqlite3 program's answer, without its line ends at the end.
inline std::string sqliteAnswer(const std::string& file, const std::string& sql)
{
    const auto result = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " +
                                                testsupport::shellQuote(sql) + " 2>&1");
    std::string out = result.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A small unsigned add-on kit of three pads (one layer, one take, short
// samples) installed and selected.
inline bool installThreePadKit(const std::string& folder, const std::string& identifier, const std::string& name)
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare", "Tom"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"Tom", 0.3f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = 441;
    return testkit::installAddOnLibrary(folder, spec, identifier, name, true);
}

inline void forgetInstalledKit()
{
    registryWrite(1, "HomePath", "", "SOFTWARE/Brantwick/Grandelle/Marovia");
}

}  // namespace editortest
