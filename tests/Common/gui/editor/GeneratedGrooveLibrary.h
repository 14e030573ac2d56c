// A core groove library of generated grooves (make_groove_db.py beside the
// database tests) where the groove database provider of an instrument finds
// it, so that its reader opens a usable database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Gorvik.h"
#include "PathUtil.h"
#include "SQLConnection.h"
#include "SQLMidiDataProvider.h"
#include "TestSupport.h"

namespace editortest {

// midiLibraryFolder: the instrument's MIDI library folder (a folder of the
// core library's name is made there).
inline void installGeneratedCoreLibrary(const std::string& midiLibraryFolder, int grooves = 40)
{
    const std::string core = appendPathComponent(
        Gorvik::writeableComPath(), std::string("Database/") + SQLMidiDataProvider::kCoreLibraryFolder + "/midiDB");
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
