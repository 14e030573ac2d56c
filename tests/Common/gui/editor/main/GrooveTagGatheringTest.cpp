// What a tag edit starts from, read from a generated groove database with
// rows of the test's own: folders match as prefixes ending at a separator
// (never as substrings, with LIKE's wildcards and an apostrophe in names
// taken as text), priorities and genres shared or not, factory relations,
// and ids that are not row ids left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/editor/main/GrooveTagGathering.h"
#include "database/SQLMidiConnection.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/support/TestSupport.h"

namespace {


class TagGathering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = dir.file("midiDB");
        const auto made = editortest::makeGrooveDatabase(db, "--grooves 5 --libraries 1 --folders 1 --seed 9");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Folders of our own; grooves 1001-1003 in "Rock", 1004 in "Rock Ballads",
        // 1005 in "It's", 1006 in "100%_Pure", none in "Empty".
        const std::string rows =
            "INSERT INTO PATHS(ID,Path) VALUES (901,'_MRV2MIDI_T/Rock/'),(902,'_MRV2MIDI_T/Rock Ballads/'),"
            "(903,'_MRV2MIDI_T/It''s/'),(904,'_MRV2MIDI_T/100%_Pure/'),(905,'_MRV2MIDI_T/Empty/'),"
            "(906,'_MRV2MIDI_T/Rock/Slow/'),(907,'_MRV2MIDI_T/100xxPure/');"
            "INSERT INTO GENRE(ID,Name) VALUES (71,'Test A'),(72,'Test B');"
            "INSERT INTO MIDIENTITY(ID,Name,PathID,Prio,GenreID) VALUES "
            "(1001,'a',901,2,71),(1002,'b',901,2,71),(1003,'c',906,3,71),(1004,'d',902,5,72),"
            "(1005,'e',903,4,72),(1006,'f',904,1,71),(1007,'g',907,6,72),(1008,'h',907,2,72);"
            "INSERT INTO TAGS(ID,Name,GroupID,IsFactory) VALUES (801,'T1',1,1),(802,'T2',1,1),(803,'T3',1,1);"
            "INSERT INTO REL_ENT_TAGS(EntID,TagID,IsFactory) VALUES "
            "(1001,801,1),(1002,801,0),(1003,802,0),(1004,803,1),(1005,802,1),(1007,803,0);";
        ASSERT_EQ(editortest::sqliteAnswer(db, rows), "");
        ASSERT_EQ(connection.open(0, 0, true), 0);
    }
    void TearDown() override { connection.close(); }

    testsupport::TempDir dir;
    std::string db;
    SQLMidiConnection connection {dir.file("midiDB"), nullptr};
};

}  // namespace

TEST_F(TagGathering, AFolderIsMatchedAsAPrefixNeverAsASubstring)
{
    const TagEditSelection rock = gatherTagsForFolders(connection, {"_MRV2MIDI_T/Rock"}, connection.anyGenreId);
    EXPECT_TRUE(rock.targetIsPaths);
    EXPECT_EQ(rock.tagIds, (std::vector<std::string> {"801", "802"}));   // Rock Ballads' 803 stays out
    // 801 has one factory and one plain relation: factory.
    EXPECT_EQ(rock.tagIsFactory, (std::vector<bool> {true, false}));
    EXPECT_EQ(rock.priority, "multi.");   // 2, 2 and 3 (the subfolder counts)
    EXPECT_EQ(rock.genre, "71");
    // The same grooves as the sqlite3 program finds by an exact prefix.
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT group_concat(DISTINCT TagID) FROM (SELECT TagID FROM REL_ENT_TAGS JOIN MIDIENTITY "
                            "ON MIDIENTITY.ID=EntID JOIN PATHS ON PATHS.ID=PathID WHERE substr(Path,1,17)="
                            "'_MRV2MIDI_T/Rock/' ORDER BY TagID);"),
              "801,802");

    const TagEditSelection apostrophe = gatherTagsForFolders(connection, {"_MRV2MIDI_T/It's/"}, connection.anyGenreId);
    EXPECT_EQ(apostrophe.tagIds, std::vector<std::string> {"802"});
    EXPECT_EQ(apostrophe.priority, "4");
    EXPECT_EQ(apostrophe.genre, "72");

    // '%' and '_' of a name are text, not wildcards: "100xxPure" is not matched.
    const TagEditSelection wild = gatherTagsForFolders(connection, {"_MRV2MIDI_T/100%_Pure"}, connection.anyGenreId);
    EXPECT_TRUE(wild.tagIds.empty());
    EXPECT_EQ(wild.priority, "1");

    const TagEditSelection empty = gatherTagsForFolders(connection, {"_MRV2MIDI_T/Empty"}, connection.anyGenreId);
    EXPECT_TRUE(empty.tagIds.empty());
    EXPECT_EQ(empty.priority, "0");
    EXPECT_FALSE(connection.anyGenreId.empty());
    EXPECT_EQ(empty.genre, connection.anyGenreId);
    EXPECT_EQ(editortest::sqliteAnswer(db, "SELECT ID FROM GENRE WHERE Name='Any';"), connection.anyGenreId);
}

TEST_F(TagGathering, ResultRowsShareTheirPriorityAndGenreOrSayTheyDiffer)
{
    struct Case
    {
        std::vector<std::string> ids;
        std::string priority, genre;
    };
    for (const Case& c : {Case {{"1001", "1002", "1003"}, "multi.", "71"}, Case {{"1001", "1002"}, "2", "71"},
                          Case {{"1001", "1002", "1008"}, "2", "-1"},
                          Case {{"1001", "1004"}, "multi.", "-1"}, Case {{"1004"}, "5", "72"}}) {
        const TagEditSelection rows = gatherTagsForRows(connection, c.ids);
        EXPECT_FALSE(rows.targetIsPaths);
        EXPECT_EQ(rows.priority, c.priority) << c.ids.size();
        EXPECT_EQ(rows.genre, c.genre) << c.ids.size();
    }
    // A text that is no row id never reaches the statement.
    const TagEditSelection guarded = gatherTagsForRows(connection, {"1004", "1) OR (1=1"});
    EXPECT_EQ(guarded.tagIds, std::vector<std::string> {"803"});
    EXPECT_EQ(gatherTagsForRows(connection, {}).tagIds.size(), 0u);
    EXPECT_EQ(gatherTagsForRows(connection, {}).priority, "0");
}
