// The MIDI libraries' versions copied into LIBRARY: folders and MIDI library
// containers give their "Aversion", a folder without one "1.0.0"; an unusable
// version file keeps the stored version; names match exactly; one library's
// version is written as a bound value; the database is read back with the
// sqlite3 program.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/librarytool/ContainerWriter.h"
#include "gui/editor/main/LibraryVersions.h"
#include "database/SQLMidiConnection.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/support/TestSupport.h"

namespace {


void writeContainer(const std::string& path, std::vector<uint8_t> header, const std::string& version)
{
    ContainerWriter writer(path, header);
    ASSERT_TRUE(writer.ok()) << path;
    ASSERT_TRUE(writer.addFolder("Grooves"));
    ASSERT_TRUE(writer.addFile("Aversion", std::vector<uint8_t>(version.begin(), version.end())));
    ASSERT_TRUE(writer.finish()) << writer.lastError();
}

}  // namespace

TEST(LibraryVersions, EachLibraryTakesItsOwnVersionFileAndABadOneKeepsTheStoredVersion)
{
    testsupport::TempDir midi;
    namespace fs = std::filesystem;
    fs::create_directories(midi.file("Plain Folder"));                  // no Aversion: 1.0.0
    fs::create_directories(midi.file("Dated Folder"));
    testsupport::writeFile(midi.file("Dated Folder/Aversion"), "3.1.4\r\nnotes");
    fs::create_directories(midi.file("Long Folder"));
    testsupport::writeFile(midi.file("Long Folder/Aversion"), std::string(32, '9'));   // 32 bytes: unusable
    fs::create_directories(midi.file(".hidden"));
    writeContainer(midi.file("Packed.bwfs"), {'M', 'I', 'D', 'I', 0, 1}, "2.5.0\n");
    writeContainer(midi.file("Short.bwfs"), {'M', 'I', 'D', 'I'}, "9.9.9");   // header of 4 bytes: not a library
    writeContainer(midi.file("Sounds.bwfs"), {'S', 'N', 'D', 0, 1}, "8.8.8");

    const auto versions = scanMidiLibraryVersions(midi.path());
    std::map<std::string, std::string> found(versions.begin(), versions.end());
    EXPECT_EQ(found, (std::map<std::string, std::string> {{"Dated Folder", "3.1.4"},
                                                           {"Long Folder", ""},
                                                           {"Packed.bwfs", "2.5.0"},
                                                           {"Plain Folder", "1.0.0"}}));

    // A groove database whose LIBRARY rows carry these names (and one in
    // another letter case, which does not match).
    testsupport::TempDir data;
    const std::string db = data.file("midiDB");
    const auto made = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                              testsupport::shellQuote(std::string(MAROVIA_SOURCE_DIR) +
                                                                      "/tests/Common/database/data/make_groove_db.py") +
                                              " " + testsupport::shellQuote(db) + " --grooves 10 --libraries 5 --folders 1");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ASSERT_EQ(editortest::sqliteAnswer(db, "UPDATE LIBRARY SET Version='0.1' ; "
                               "UPDATE LIBRARY SET Name='Plain Folder' WHERE ID=1; "
                               "UPDATE LIBRARY SET Name='Dated Folder' WHERE ID=2; "
                               "UPDATE LIBRARY SET Name='Long Folder' WHERE ID=3; "
                               "UPDATE LIBRARY SET Name='Packed.bwfs' WHERE ID=4; "
                               "UPDATE LIBRARY SET Name='packed.BWFS' WHERE ID=5;"),
              "");
    {
        // Written through a clone of the user connection, as the editor does.
        SQLMidiConnection connection(db, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        EXPECT_EQ(applyInstalledLibraryVersions(connection, midi.path()), 3);
        connection.close();
    }
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT ID||':'||Version FROM LIBRARY ORDER BY ID;"),
              "1:1.0.0\n2:3.1.4\n3:0.1\n4:2.5.0\n5:0.1");
}

TEST(LibraryVersions, ALibrarysVersionIsWrittenAsABoundValue)
{
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/user.db";
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0) << connection.lastError();
    auto sqlite = [&](const std::string& sql) {
        const auto result = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " +
                                                    testsupport::shellQuote(sql));
        std::string out = result.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    };
    ASSERT_EQ(sqlite("INSERT INTO LIBRARY(Name, Path, Version) VALUES('A', 'A', '1');"
                     "INSERT INTO LIBRARY(Name, Path, Version) VALUES('B', 'B', '1');"),
              "");
    setLibraryVersion(connection, "2", "2.0'); DROP TABLE LIBRARY; --");
    setLibraryVersion(connection, "1 OR 1=1", "9");   // not an id: nothing queued
    ASSERT_EQ(connection.runPendingSql(false), 0);
    EXPECT_EQ(sqlite("SELECT group_concat(Version, '|') FROM (SELECT Version FROM LIBRARY ORDER BY ID)"),
              "1|2.0'); DROP TABLE LIBRARY; --");
    connection.close();
}
