// One groove in detail and the fixed tag tests, the song-part candidates
// against a Python reading of the base tables, and tags copied between two
// versions of a library.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/CandidatesOracle.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/LibraryTagCopy.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// The helpers write the base tables with plain SQL, past the connection under test. The search
// documents in ent_fts therefore know nothing of these rows until a test calls rebuildFullText().
class GrooveDetails : public dbtest::GrooveDatabaseTest
{
protected:

    // A groove of library lib in folder with file name; answers its id.
    std::string groove(const std::string& lib, const std::string& folder, const std::string& name,
                       const std::string& genre = "Any", int prio = 0)
    {
        // Later calls repeat names, such as two grooves in "Lib/A/", and the expected empty output
        // demands that a repeated insert raises no error. The ids are looked up by name instead of
        // taken from the last insert, so they are right whether or not that insert added a row.
        // Names go into the SQL unquoted, so they must hold no single quote.
        EXPECT_EQ(sql("INSERT INTO LIBRARY(Name, Path, Version) VALUES('" + lib + "','" + lib + "','1');"
                      "INSERT INTO PATHS(Path) VALUES('" + folder + "');"
                      "INSERT INTO FILENAMES(Name) VALUES('" + name + "');"
                      "INSERT INTO GENRE(Name) VALUES('" + genre + "');"
                      "INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID, GenreID, Prio) SELECT '" + name
                      + "', (SELECT ID FROM FILENAMES WHERE Name='" + name + "'), (SELECT ID FROM PATHS WHERE Path='"
                      + folder + "'), (SELECT ID FROM LIBRARY WHERE Path='" + lib + "'), (SELECT ID FROM GENRE WHERE"
                      " Name='" + genre + "'), " + std::to_string(prio) + ";"),
                  "");
        // The row just inserted is the newest groove, and no test here deletes grooves, so the
        // highest ID is its own.
        return value("SELECT max(ID) FROM MIDIENTITY");
    }
    // The row is written with IsFactory 0, which lets the copy test tell a tag set here from a
    // copied one, whose flag is 1. A name that TAGS does not hold selects no row and inserts
    // nothing, without an error.
    void tag(const std::string& id, const std::string& tagName)
    {
        ASSERT_EQ(sql("INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) SELECT " + id + ", ID, 0 FROM TAGS WHERE Name='"
                      + tagName + "';"),
                  "");
    }
    // "folder file: tags" of every groove of a library, sorted.
    std::string tagsOf(const std::string& lib) const
    {
        // A line reads like "Lib/01_@Grooves v2/Verse/1.mid:Beat1,Straight1 Rock 3": tags with
        // their IsFactory digit, then genre and priority. Without coalesce an untagged groove
        // would lose its whole line, since group_concat over no rows is NULL and || passes NULL
        // on. Paths sort by bytes, so "/Verse/" comes before "/fills/".
        return sqliteCli(file, "SELECT P.Path || F.Name || ':' || coalesce((SELECT group_concat(Name || A.IsFactory)"
                               " FROM (SELECT T.Name, A.IsFactory FROM REL_ENT_TAGS A JOIN TAGS T ON T.ID = A.TagID"
                               " WHERE A.EntID = M.ID ORDER BY T.Name) A), '') || ' ' || G.Name || ' ' || M.Prio"
                               " FROM MIDIENTITY M JOIN PATHS P ON P.ID = M.PathID JOIN FILENAMES F ON"
                               " F.ID = M.FilenameID JOIN GENRE G ON G.ID = M.GenreID JOIN LIBRARY L ON"
                               " L.ID = M.LibraryID WHERE L.Path = '" + lib + "' ORDER BY P.Path, F.Name");
    }
};

TEST_F(GrooveDetails, DetailsGroupTagsByGroupAndShowThemWithoutKitPieces)
{
    ASSERT_EQ(sql("INSERT INTO TAGGROUP(Name, IsFactory) VALUES('Mood', 0);"
                  "INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT 'Dark', ID, 0 FROM TAGGROUP WHERE Name='Mood';"
                  "INSERT INTO KITPIECES(Name) VALUES('Kick'), ('Ride');"),
              "");
    const std::string withKits = groove("Lib", "Lib/A/", "1.mid");
    const std::string withoutKits = groove("Lib", "Lib/A/", "2.mid");
    for (const char* name : {"Dark", "Straight", "Shuffle", "Beat"})
        tag(withKits, name);
    tag(withoutKits, "Fill");
    // The select pairs the groove with each row of KITPIECES and gives no priority, which the
    // details report as -1. The other groove gets no kit rows at all, and its tags must show all
    // the same.
    ASSERT_EQ(sql("INSERT INTO REL_ENT_KITS(EntID, KitID) SELECT " + withKits + ", ID FROM KITPIECES;"), "");
    ASSERT_EQ(connection->rebuildFullText(), 0);
    connection->loadDefaultIds(false);

    // Tag names are sorted because their order within a group is not part of the check. Groups and
    // kit pieces stay in the order getEntityInfo() returned them, so that order is checked.
    auto describe = [](const MidiEntityDetails& d) {
        std::string out = d.info.entityId + " " + d.info.fileName + " kits:";
        for (const KitPieceInfo& k : d.kitPieces)
            out += k.name + "/" + std::to_string(k.prio) + ",";
        for (const TagGroupInfo& g : d.tagGroups)
        {
            out += " " + g.name + ":";
            std::vector<std::string> names;
            for (const TagInfo& t : g.tags)
                names.push_back(t.name);
            std::sort(names.begin(), names.end());
            for (const std::string& n : names)
                out += n + ",";
        }
        return out;
    };
    EXPECT_EQ(describe(connection->getEntityInfo(withKits)),
              withKits + " 1.mid kits:Kick/-1,Ride/-1, Type:Beat,Straight, Play Style:Shuffle, Mood:Dark,");
    EXPECT_EQ(describe(connection->getEntityInfo(withoutKits)), withoutKits + " 2.mid kits: Type:Fill,");
    // An unknown or empty id gives empty details, not an error. The two leading spaces are the
    // separators around an empty id and an empty file name.
    EXPECT_EQ(describe(connection->getEntityInfo("999")), "  kits:");
    EXPECT_EQ(describe(connection->getEntityInfo("")), "  kits:");

    EXPECT_TRUE(connection->hasBeatTag(withKits));
    EXPECT_TRUE(connection->hasStraightTag(withKits));
    EXPECT_TRUE(connection->hasShuffleTag(withKits));
    EXPECT_FALSE(connection->hasBeatTag(withoutKits));
    EXPECT_FALSE(connection->hasStraightTag(withoutKits));   // neither feel: counts as swung
    EXPECT_TRUE(connection->isTagSetOnEntity(withoutKits, connection->fillTagId));
    EXPECT_FALSE(connection->isTagSetOnEntity(withoutKits, ""));
    // hasShuffleTag() goes by the id stored in the connection. With that id emptied, the groove
    // that answered true above answers false, though its Shuffle row is still in the table.
    connection->shuffleTagId.clear();
    EXPECT_FALSE(connection->hasShuffleTag(withKits));
}

// Song-part candidates of a table of grooves, against the Python reading of
// the base tables. A quarter of the folders are moved under "Old/": their
// grooves still contain the library folder's name but do not start with it.
TEST_F(GrooveDetails, CandidatesEqualThePythonReadingOfTheBaseTables)
{
    const std::string generated = dir.file("generated.db");
    ASSERT_TRUE(dbtest::makeGrooveDatabase(generated, 3000, 2, 4, 17));
    // The folders move before the connection opens the file and before the search documents are
    // built, so both start from the changed paths.
    ASSERT_EQ(sqliteCli(generated, "UPDATE PATHS SET Path = 'Old/' || Path WHERE ID % 4 = 0;"), "");
    reopen("generated.db");
    ASSERT_EQ(connection->rebuildFullText(), 0);
    connection->loadDefaultIds(false);

    std::vector<candidatetest::CandidateCase> cases;
    std::vector<std::vector<std::string>> ours;
    size_t nonEmpty = 0;
    // Steps of 97 from 1 to 2911 give 31 cases. Part repeats after 4 cases and count after 3, so
    // all their pairings turn up within 12: case 0 is part 0 with count 5, case 4 is part 0 with
    // count 0.
    for (int groove = 1, n = 0; groove <= 3000; groove += 97, ++n)
    {
        const int part = n % 4;            // beat, fill, ending and a type that matches nothing
        const int count = n % 3 == 0 ? 5 : 0;
        cases.push_back({std::to_string(groove), part, count});
        std::vector<std::string> ids;
        for (const MidiEntityInfo& info : connection->getCandidatesByIntensity(std::to_string(groove), part, count))
            ids.push_back(info.entityId);
        if (part == 3) {
            EXPECT_TRUE(ids.empty());
        }
        nonEmpty += !ids.empty();
        // Empty lists are stored too, so that ours[i] stays the answer to cases[i].
        ours.push_back(ids);
    }
    // Two empty lists would also agree, which is why the next check wants at least 10 of the 31
    // cases to have candidates. Seven cases ask for part 3 and must be empty.
    candidatetest::expectOracleCandidates(file, dir.file("cases.json"), cases, ours);
    EXPECT_GE(nonEmpty, ours.size() / 3);   // the table exercises real candidate lists
    // The row limit held for that execution only.
    EXPECT_EQ(connection->rowLimit, 0);
    LogCapture log;
    // Taken into a WHERE clause as text, this id would be true for all rows. It must give no
    // candidates instead.
    EXPECT_TRUE(connection->getCandidatesByIntensity("1 OR 1=1", 0, 0).empty());
}

TEST_F(GrooveDetails, TagsCopyOntoTheCorrespondingGroovesOfAnotherVersion)
{
    const std::string source = "Lib/01_@Grooves v1";
    const std::string target = "Lib/01_@Grooves v2";
    ASSERT_EQ(sql("INSERT INTO GENRE(Name) VALUES('Rock'), ('Jazz');"), "");
    // Grooves a and c share the file name "1.mid" in different folders, so pairing by file name
    // alone would mix up Beat and Ending. The differing priorities show which source row a target
    // groove took its values from.
    const std::string a = groove(source, source + "/Verse/", "1.mid", "Rock", 3);
    const std::string b = groove(source, source + "/Verse/", "2.mid", "Jazz", 5);
    const std::string c = groove(source, source + "/Fills/", "1.mid", "Rock", 1);
    const std::string root = groove(source, source + "/", "Intro.mid", "Jazz", 2);
    groove(source, source + "/Verse/", "untagged.mid", "Rock", 9);
    tag(a, "Beat");
    tag(a, "Straight");
    tag(b, "Fill");
    tag(c, "Ending");
    tag(root, "Shuffle");
    // The target's grooves are added in another order than the source's and start with genre Any
    // and priority 0, so neither matching by position nor a skipped copy can pass.
    groove(target, target + "/Verse/", "2.mid");
    groove(target, target + "/Verse/", "1.mid");
    const std::string lowerFills = groove(target, target + "/fills/", "1.mid");   // case differs: no counterpart
    groove(target, target + "/", "Intro.mid");
    groove(target, target + "/Verse/", "untagged.mid");
    const std::string lone = groove(target, target + "/Solo/", "1.mid", "Rock", 4);
    // Both tags sit on grooves without a counterpart. The copy removes them, so the target ends
    // with the source's tags alone.
    tag(lowerFills, "Swing");
    tag(lone, "Double Time");
    ASSERT_EQ(connection->rebuildFullText(), 0);
    const std::string sourceId = value("SELECT ID FROM LIBRARY WHERE Path='" + source + "'");
    const std::string targetId = value("SELECT ID FROM LIBRARY WHERE Path='" + target + "'");

    ASSERT_TRUE(groovedb::copyLibraryTags(*connection, sourceId, targetId));
    // A paired groove takes tags, genre and priority together. The untagged source groove passes
    // on nothing, so its Rock and 9 do not appear, and "/Solo/1.mid" loses its tag but keeps Rock
    // and 4.
    EXPECT_EQ(tagsOf(target), target + "/Intro.mid:Shuffle1 Jazz 2\n"
                              + target + "/Solo/1.mid: Rock 4\n"
                              + target + "/Verse/1.mid:Beat1,Straight1 Rock 3\n"
                              + target + "/Verse/2.mid:Fill1 Jazz 5\n"
                              + target + "/Verse/untagged.mid: Any 0\n"
                              + target + "/fills/1.mid: Any 0\n");
    // The target's documents follow: a search for a copied tag finds it,
    // one for a removed tag no longer does.
    const std::string fill = value("SELECT ID FROM TAGS WHERE Name='Fill'");
    const std::string swing = value("SELECT ID FROM TAGS WHERE Name='Swing'");
    // No rebuild runs between the copy and this search, so the copy itself must have refreshed the
    // documents. Groove b was added first and has the lower id, hence its place in front.
    EXPECT_EQ(value("SELECT group_concat(docid) FROM ent_fts WHERE content MATCH 't" + fill + "'"),
              b + "," + value("SELECT M.ID FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID JOIN FILENAMES F ON"
                              " F.ID=M.FilenameID WHERE P.Path='" + target + "/Verse/' AND F.Name='2.mid'"));
    EXPECT_EQ(value("SELECT count(*) FROM ent_fts WHERE content MATCH 't" + swing + "'"), "0");

    // Refusals change nothing: a source without tagged grooves, the same
    // library, ids that are no ids, folders without an "@" root.
    ASSERT_EQ(sql("INSERT INTO LIBRARY(Name, Path) VALUES('bare', 'Lib/03_@Bare');"), "");
    groove("Lib/03_@Bare", "Lib/03_@Bare/Verse/", "1.mid");
    groove("User", "User/Verse/", "1.mid");
    // The User groove gets a tag so that, as a source, it is refused for its folder and not for
    // lack of tags.
    tag(value("SELECT max(ID) FROM MIDIENTITY"), "Beat");
    // Taken after the last setup row: the dump holds the whole database as text, so a change left
    // by any refusal below shows in the comparison.
    const std::string withTargetTags = sqliteCli(file, ".dump");
    const std::string bare = value("SELECT ID FROM LIBRARY WHERE Path='Lib/03_@Bare'");
    const std::string user = value("SELECT ID FROM LIBRARY WHERE Path='User'");
    LogCapture log;
    EXPECT_FALSE(groovedb::copyLibraryTags(*connection, bare, targetId));
    EXPECT_FALSE(groovedb::copyLibraryTags(*connection, targetId, targetId));
    EXPECT_FALSE(groovedb::copyLibraryTags(*connection, "1 OR 1", targetId));
    EXPECT_FALSE(groovedb::copyLibraryTags(*connection, user, bare));
    EXPECT_FALSE(groovedb::copyLibraryTags(*connection, sourceId, user));
    EXPECT_EQ(sqliteCli(file, ".dump"), withTargetTags);
    EXPECT_NE(log.errors().find("no groove of the source library has tags"), std::string::npos);
    EXPECT_NE(log.errors().find("lies in no \"@\" root folder"), std::string::npos);
}

}  // namespace
