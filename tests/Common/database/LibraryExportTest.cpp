// One library written into a groove database file of its own: merged back
// into an empty database it equals the library on natural keys (the merge
// oracle), ids are kept, nothing of an earlier export survives, and an export
// killed at any moment leaves the earlier file whole.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <random>
#include <string>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "kit/KitPieceProvider.h"
#include "midi/MidiFile.h"
#include "kit/PieceVendor.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// The number at the end is the one given to makeLibraryDatabase below, 57 here and 2 for the other
// library. The path is what the exports and the oracle name a library by.
constexpr const char* kLibrary = "_MRV2MIDI_57";
constexpr const char* kOtherLibrary = "_MRV2MIDI_2";

// Lists at most 40 MIDI files of the installed mma package, sorted so that the choice is the same
// on each run. Without the package the list is empty, and the test stops at its check for 20
// files.
std::vector<std::string> mmaFiles()
{
    std::vector<std::string> files;
    std::string list = testsupport::runCommand("dpkg -L mma | grep '\\.mid$' | sort | head -40").output;
    // Each round takes the text up to the next newline. For "a\nb\n" it takes "a" from 0 to 1 and
    // "b" from 2 to 3, then finds no newline from 4 on and ends.
    for (size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
        files.push_back(list.substr(start, end - start));
    return files;
}

TEST(LibraryExport, MergedBackTheExportEqualsTheLibraryAndKeepsItsIds)
{
    testsupport::TempDir dir;
    const std::string user = dir.file("user.db");
    SQLMidiConnection connection(user, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    ASSERT_TRUE(dbtest::makeLibraryDatabase(dir.file("a.db"), 600, 57, 5, false));
    ASSERT_TRUE(dbtest::makeLibraryDatabase(dir.file("b.db"), 300, 2, 6, true));
    ASSERT_TRUE(connection.mergeLibraryDatabase(dir.file("a.db").c_str()));
    ASSERT_TRUE(connection.mergeLibraryDatabase(dir.file("b.db").c_str()));

    // Grooves analysed from Debian's mma files join the synthetic library.
    KitPieceProvider kitPieces;
    ASSERT_TRUE(kitPieces.readVendorList());
    const PieceVendor& mapping = *kitPieces.getVendor(0);
    std::string names;
    for (size_t i = 0; i < mapping.pieceCount(); ++i)
        names += "INSERT INTO KITPIECES(Name) VALUES('" + mapping.getPiece(static_cast<int64_t>(i))->name() + "');";
    // The kit pieces get their rows before loadKitPieces is called with the same mapping, and
    // before grooves that use them are added.
    ASSERT_EQ(sqliteCli(user, names), "");
    connection.loadKitPieces(&mapping);
    const std::vector<std::string> files = mmaFiles();
    ASSERT_GE(files.size(), 20u);
    for (const std::string& path : files)
    {
        MidiFile midi;
        ASSERT_EQ(midi.Read(path.c_str()), 1) << path;
        // The part after the last slash. For a path without a slash, npos + 1 wraps to 0 and the
        // whole text is kept.
        const std::string name = path.substr(path.rfind('/') + 1);
        LogCapture quiet;   // files of no kit piece are logged and left out
        connection.addLibraryGroove(name, std::string(kLibrary) + "/mma/", name, kLibrary, "1.0.57", "mma", "", midi,
                                    mapping, kitPieces, true, {}, {}, true, "", "");
    }
    // Runs the SQL still pending on the connection, before the sqlite3 program edits and counts
    // the rows from outside.
    ASSERT_EQ(connection.runPendingSql(false), 0);

    // Ids a fresh file would not have: library 57, a resolution renumbered;
    // power hands without a kit-piece assignment; favourites.
    ASSERT_EQ(sqliteCli(user, std::string("PRAGMA foreign_keys=ON;"
                                          "UPDATE LIBRARY SET ID = 57 WHERE Path = '") + kLibrary + "';"
                                          "UPDATE RESOLUTION SET ID = 100 WHERE Name = '1/16';"
                                          "DELETE FROM REL_ENT_KITS WHERE KitID IN(SELECT ID FROM KITPIECES WHERE"
                                          " Name IN('Cowbell', 'Ride Bell'));"
                                          "UPDATE MIDIENTITY SET Favorite = 1 WHERE ID % 3 = 0;"),
              "");
    // Makes sure the case exists: some grooves name a power hand that no REL_ENT_KITS row of
    // theirs names, so an export that gathered kit pieces from the assignments alone would miss
    // it.
    ASSERT_GT(std::stoi(sqliteValue(user, "SELECT count(*) FROM MIDIENTITY M WHERE LibraryID = 57 AND NOT EXISTS"
                                          "(SELECT 1 FROM REL_ENT_KITS R WHERE R.EntID = M.ID AND"
                                          " R.KitID = M.PowerHandID)")),
              0);
    ASSERT_GT(std::stoi(sqliteValue(user, "SELECT count(*) FROM MIDIENTITY WHERE LibraryID = 57 AND"
                                          " ResolutionID = 100")),
              0);
    const std::string count = sqliteValue(user, "SELECT count(*) FROM MIDIENTITY WHERE LibraryID = 57");
    // The synthetic library has 600 grooves, so a higher count shows that grooves from the mma
    // files were added.
    ASSERT_GT(std::stoi(count), 600);

    // The target held another library's export before.
    const std::string target = dir.file("midiDB");
    const LibraryExportResult other = connection.exportLibraryDatabase(target, kOtherLibrary);
    ASSERT_TRUE(other.ok) << other.problem;
    EXPECT_EQ(other.grooves, 300);

    const LibraryExportResult result = connection.exportLibraryDatabase(target, kLibrary);
    ASSERT_TRUE(result.ok) << result.problem;
    EXPECT_EQ(std::to_string(result.grooves), count);
    // integrity_check prints "ok" and foreign_key_check prints a row for each violation, so "ok"
    // alone means that neither found anything.
    EXPECT_EQ(sqliteCli(target, "PRAGMA integrity_check; PRAGMA foreign_key_check;"), "ok\n");
    // One library with id 57, every groove of it, and a favourite sum of 0: the favourites set
    // above stay in the user database and do not travel with the export.
    EXPECT_EQ(sqliteCli(target, "SELECT group_concat(ID || ' ' || Path) FROM LIBRARY;"
                                "SELECT count(*), sum(Favorite) FROM MIDIENTITY;"
                                "SELECT count(*) FROM LIBRARY_PARENTS;"),
              std::string("57 ") + kLibrary + "\n" + count + "|0\n0\n");
    // Ids kept: the grooves and their folders are the user database's rows.
    const char* ids = "SELECT group_concat(ID) FROM (SELECT ID FROM MIDIENTITY WHERE LibraryID = 57 ORDER BY ID);"
                      "SELECT group_concat(ID) FROM (SELECT DISTINCT PathID AS ID FROM MIDIENTITY WHERE"
                      " LibraryID = 57 ORDER BY 1);";
    // The same query runs on both files; its LibraryID condition keeps the user database's other
    // library out of the comparison.
    EXPECT_EQ(sqliteCli(target, ids), sqliteCli(user, ids));
    EXPECT_EQ(sqliteValue(target, "SELECT ID FROM RESOLUTION WHERE Name = '1/16'"), "100");
    // Nothing of the earlier export: no folder, file name or header of it.
    EXPECT_EQ(sqliteValue(target, std::string("SELECT (SELECT count(*) FROM PATHS WHERE Path LIKE '") + kOtherLibrary
                                      + "/%' OR Path = '_MRV2MIDI_Rock/Verse/') + (SELECT count(*) FROM HEADER WHERE ID NOT IN"
                                        "(SELECT HeaderID FROM MIDIENTITY))"),
              "0");

    // Merged into an empty database, the library is what it was.
    const std::string merged = dir.file("merged.db");
    {
        SQLMidiConnection fresh(merged, nullptr);
        ASSERT_EQ(fresh.open(0, 0, true), 0);
        ASSERT_TRUE(fresh.mergeLibraryDatabase(target.c_str()));
        fresh.close();
    }
    // The user database holds two libraries, so the oracle is told to compare this one only. The
    // version -1 is also what it is given for other merges through mergeLibraryDatabase.
    EXPECT_EQ(dbtest::mergeOracle(merged, {user}, std::string("--library ") + kLibrary + " --version -1"), "ok\n");

    // A library the database does not hold, and a folder that does not exist,
    // report and leave nothing.
    LogCapture log;
    // The target already holds a good export at this point, and the groove count below shows that
    // the refused call left it there.
    EXPECT_FALSE(connection.exportLibraryDatabase(target, "_MRV2MIDI_9").ok);
    const LibraryExportResult nowhere = connection.exportLibraryDatabase(dir.file("none/midiDB"), kLibrary);
    EXPECT_FALSE(nowhere.ok);
    EXPECT_FALSE(nowhere.problem.empty());
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM MIDIENTITY"), count);
    // No temporary file is left beside the target.
    EXPECT_EQ(testsupport::runCommand("ls " + testsupport::shellQuote(dir.path()) + " | grep -c export").output, "0\n");
    connection.close();
}

TEST(LibraryExportCrash, KilledExportLeavesTheEarlierFileWhole)
{
    testsupport::TempDir dir;
    const std::string user = dir.file("user.db");
    // The library exported under the kill is large, 10000 grooves against 200, which gives the
    // random moments a longer export to fall into.
    ASSERT_TRUE(dbtest::makeLibraryDatabase(dir.file("a.db"), 10000, 1, 3, false));
    ASSERT_TRUE(dbtest::makeLibraryDatabase(dir.file("b.db"), 200, 2, 4, false));
    {
        SQLMidiConnection connection(user, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        ASSERT_TRUE(connection.mergeLibraryDatabase(dir.file("a.db").c_str()));
        ASSERT_TRUE(connection.mergeLibraryDatabase(dir.file("b.db").c_str()));
        ASSERT_TRUE(connection.exportLibraryDatabase(dir.file("midiDB"), kOtherLibrary).ok);
        connection.close();
    }
    const std::string target = dir.file("midiDB");
    // Sums up the target as library paths, groove count and pattern count. A file mixed from two
    // exports would show, for example as "_MRV2MIDI_1 10000 200". The integrity check is an EXPECT
    // because an ASSERT cannot return from a lambda that yields a string.
    auto content = [&] {
        EXPECT_EQ(sqliteValue(target, "PRAGMA integrity_check"), "ok");
        return sqliteValue(target, "SELECT (SELECT group_concat(Path) FROM LIBRARY) || ' ' || (SELECT count(*) FROM"
                                   " MIDIENTITY) || ' ' || (SELECT count(*) FROM MIDINOW_MAT)");
    };
    const std::string earlier = content();
    ASSERT_EQ(earlier, std::string(kOtherLibrary) + " 200 200");

    // The child opens a connection of its own, since an SQLite connection must not be carried
    // across a fork. A negative time lets it run to its end.
    auto exportInChild = [&](const std::string& file, std::chrono::milliseconds after) {
        return dbtest::runInChild(
            [&] {
                SQLMidiConnection connection(user, nullptr);
                return connection.open(0, 0, true) == 0 && connection.exportLibraryDatabase(file, "_MRV2MIDI_1").ok;
            },
            after);
    };
    const auto start = std::chrono::steady_clock::now();
    // The timing run writes to another file, so the target still holds the earlier export when the
    // rounds begin.
    const int status = exportInChild(dir.file("probe"), std::chrono::milliseconds(-1));
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::mt19937 random(20261217);
    // The measured time includes starting the child and opening the database, so a kill can fall
    // before, during or after the export itself.
    std::uniform_int_distribution<long> moment(0, whole.count());
    for (int round = 0; round < 3; ++round)
    {
        const std::chrono::milliseconds after(moment(random));
        SCOPED_TRACE("killed after " + std::to_string(after.count()) + " of " + std::to_string(whole.count()) + " ms");
        // The exit status is not looked at, because the child may finish before its kill is due.
        exportInChild(target, after);
        const std::string now = content();
        // Both texts are accepted in every round: once an export has completed, the following
        // rounds start from the new file and not from the earlier one.
        EXPECT_TRUE(now == earlier || now == "_MRV2MIDI_1 10000 10000") << now;
    }
}

}  // namespace
