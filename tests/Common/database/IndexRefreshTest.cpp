// The in-memory indexes after commits of the process: brought up to date
// from the change log, they answer as indexes built whole from a copy of
// the file do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/GrooveDatabaseRecords.h"
#include "database/GrooveQuery.h"
#include "database/HitPattern.h"
#include "database/RhythmMatch.h"
#include "database/SQLMidiConnection.h"
#include "tests/support/TestSupport.h"

using dbtest::sqliteCli;

namespace {

// Returns n characters of '0' with a '1' at each position in the set, so hitsAt({8, 24}, 32) has
// ones at indexes 8 and 24 only. Positions must lie in 0 to n - 1, since the index is not checked;
// a position given twice changes nothing.
std::string hitsAt(const std::vector<int>& set, int n)
{
    std::string text(static_cast<size_t>(n), '0');
    for (int p : set)
        text[static_cast<size_t>(p)] = '1';
    return text;
}

// What the searches answer on a connection: tap matches of a few rhythms,
// pages of a few filters in the ranking's order, the filter values still
// available under a few filters (in their order).
std::vector<std::string> answers(SQLMidiConnection& connection)
{
    std::vector<std::string> out;
    // The kick changes from round to round while the second pattern stays at 8 and 24, so a
    // difference under one "tap" label belongs to one kick rhythm.
    for (const std::vector<int>& kick : {std::vector<int> {0, 8, 16, 24}, {0, 6, 16, 22}, {0, 10, 16}})
    {
        std::vector<RhythmMatch> results;
        connection.matchHitPatterns(32.0f, 0, 1, 0, {{hitsAt(kick, 32), hitsAt({8, 24}, 32)}}, 1, {},
                                    results);
        // The label goes in even when nothing matches. It keeps the sections apart, so an entry
        // that moves from one list to the next makes the vectors differ.
        out.push_back("tap");
        // Id and distance are joined in the order the matches came, so a wrong distance or a
        // changed rank shows as well as a missing groove.
        for (const RhythmMatch& match : results)
            out.push_back(match.entityId + ":" + std::to_string(match.distance));
    }
    GrooveQuery favourites;
    favourites.favoritesOnly = true;
    GrooveQuery genre;
    genre.genreIds = {"2"};
    GrooveQuery library;
    library.libraryIds = {"1"};
    library.excludedTagIds = {"1"};
    // The empty query puts no filter on the page. The library filter is left to the value lists
    // below.
    for (const GrooveQuery& filter : {GrooveQuery {}, favourites, genre})
    {
        // Sort order and row offset are state of the connection, not of the query, so they are set
        // before each search and every page starts at its first row.
        connection.setSortOrder(-1, 1);
        connection.rowOffset = 0;
        out.push_back("page");
        for (const MidiEntityInfo& row : connection.searchGrooveRows(filter, 400))
            out.push_back(row.entityId);
    }
    for (const GrooveQuery& filter : {genre, library})
    {
        const FilterIdSets sets = connection.getAvailableFilterIds(filter);
        // Seven lists follow each other under labels of their own; without these, tag "2" and
        // genre "2" could stand for one another. The pointers refer into sets, which outlives the
        // loop.
        for (const std::vector<std::string>* list : {&sets.tagIds, &sets.kitPieceIds, &sets.powerHandIds, &sets.libraryIds,
                                                     &sets.timeSigIds, &sets.resolutionIds, &sets.genreIds})
        {
            out.push_back("values");
            out.insert(out.end(), list->begin(), list->end());
        }
    }
    return out;
}

}  // namespace

TEST(IndexRefresh, CommitsBroughtInFromTheLogAnswerAsAWholeBuild)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("grooves.db");
    const auto made = testsupport::runCommand(std::string(testsupport::kPython) + " "
                                              + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/make_groove_db.py")
                                              + " " + testsupport::shellQuote(file)
                                              + " --grooves 600 --libraries 3 --folders 4");
    ASSERT_EQ(made.exitCode, 0);
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    ASSERT_EQ(connection.rebuildFullText(), 0);
    // The searches run once before any commit, so the first change meets a connection that has
    // already answered from the unchanged file.
    ASSERT_FALSE(answers(connection).empty());

    struct Commit
    {
        const char* what;
        const char* sql;
    };
    // The commits build on each other, so their order matters. Appending ' x1' gives groove 21 a
    // text of its own, and the later removal of groove 21 therefore takes away the last user of
    // that text. Grooves 2 and 31 take the text of 30, which three grooves then share. The added
    // groove copies its pattern row through a temporary table because EntID has to change while
    // the other columns stay as they are.
    const Commit commits[] = {
        {"favourites", "UPDATE MIDIENTITY SET Favorite = 1 WHERE ID IN (5, 7, 40);"},
        {"a rating", "UPDATE MIDIENTITY SET Prio = 3 WHERE ID = 3; UPDATE MIDIENTITY SET Prio = -1 WHERE ID = 9;"},
        {"tempo and time signature", "UPDATE MIDIENTITY SET Tempo = Tempo + 7 WHERE ID = 10;"
                                     "UPDATE MIDIENTITY SET TimeSigID = 2 WHERE ID = 11;"},
        {"a hit pattern", "UPDATE MIDINOW_MAT SET firstPatt0 = 2155905152 WHERE EntID = 12;"},
        {"a new name", "UPDATE MIDIENTITY SET Name = '0 first' WHERE ID = 13;"},
        {"a groove removed", "DELETE FROM MIDINOW_MAT WHERE EntID = 14; DELETE FROM ent_fts WHERE docid = 14;"
                             "DELETE FROM MIDIENTITY WHERE ID = 14;"},
        {"a groove added", "INSERT INTO MIDIENTITY(ID, Name, Tempo, TimeSigID, Length, LibraryID, HeaderID, Favorite) "
                           "SELECT 100000, 'added', Tempo, TimeSigID, Length, LibraryID, HeaderID, 1 FROM MIDIENTITY "
                           "WHERE ID = 20;"
                           "CREATE TEMP TABLE m AS SELECT * FROM MIDINOW_MAT WHERE EntID = 20;"
                           "UPDATE m SET EntID = 100000; INSERT INTO MIDINOW_MAT SELECT * FROM m;"
                           "INSERT INTO ent_fts(docid, content) SELECT 100000, content FROM ent_fts WHERE docid = 20;"
                           "DROP TABLE m;"},
        {"a document", "UPDATE ent_fts SET content = content || ' x1' WHERE docid = 21;"},
        {"a document like another's", "UPDATE ent_fts SET content = (SELECT content FROM ent_fts WHERE docid = 30) "
                                      "WHERE docid IN (2, 31);"},
        {"a document's only groove removed", "DELETE FROM ent_fts WHERE docid = 21; DELETE FROM MIDINOW_MAT WHERE "
                                             "EntID = 21; DELETE FROM MIDIENTITY WHERE ID = 21;"},
        {"a groove without a document", "DELETE FROM ent_fts WHERE docid = 1;"},
        {"a rating and a document at once", "UPDATE MIDIENTITY SET Prio = 5 WHERE ID = 50;"
                                            "UPDATE ent_fts SET content = 'all t1 g2 l1' WHERE docid = 51;"},
        {"a replaced pattern row", "INSERT OR REPLACE INTO MIDINOW_MAT(EntID, Length, LeadIx, firstCount0, firstPatt0) "
                                   "VALUES(22, 32, 0, 2, 2147516416);"},
    };
    int step = 0;
    for (const Commit& commit : commits)
    {
        SCOPED_TRACE(commit.what);
        ++step;
        // The change goes through the connection's own pending SQL; written by the sqlite3 program
        // it would be missing from the change log, and the indexes would be built whole.
        connection.setPendingSql(commit.sql);
        ASSERT_EQ(connection.runPendingSql(false), 0);
        const std::vector<std::string> refreshed = answers(connection);
        // A copy has indexes of its own, built whole.
        const std::string copy = dir.file("copy" + std::to_string(step) + ".db");
        // The backup command copies a consistent state, including commits still in the write-ahead
        // log, which a plain copy of the main file could miss. Empty output means that sqlite3
        // reported no error.
        ASSERT_EQ(sqliteCli(file, ".backup '" + copy + "'"), "");
        SQLMidiConnection whole(copy, nullptr);
        ASSERT_EQ(whole.open(1, 0, true), 0);
        // The vectors are compared element by element, so order counts too.
        EXPECT_EQ(refreshed, answers(whole));
        whole.close();
    }

    // A commit that writes nothing the indexes hold keeps them as they are.
    const auto patterns = connection.rhythmPatternIndex();
    const auto index = connection.grooveIndex();
    // The tag's name does change in the file, but the answers above are made of ids and distances.
    connection.setPendingSql("UPDATE TAGS SET Name = Name || ' ' WHERE ID = 1;");
    ASSERT_EQ(connection.runPendingSql(false), 0);
    EXPECT_EQ(connection.rhythmPatternIndex(), patterns);
    EXPECT_EQ(connection.grooveIndex(), index);
    // Another process's commit is none the log knows: built whole.
    ASSERT_EQ(sqliteCli(file, "UPDATE MIDIENTITY SET Favorite = 1 WHERE ID = 30;"), "");
    // Only a favourite changed, which is no part of a hit pattern, yet the pattern index is
    // replaced too: without a log entry nothing tells which rows were touched.
    EXPECT_NE(connection.rhythmPatternIndex(), patterns);
    connection.close();
}
