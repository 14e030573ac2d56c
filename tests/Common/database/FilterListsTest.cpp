// The filter lists of a groove database: name tables and the values grooves
// use, tag groups with their factory flags, kit pieces with the priorities of
// a kit-piece mapping, libraries, value ranges, counts and lookups by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "kit/PieceVendor.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;

namespace {

// Libraries with and without versions and grooves, tags and groups whose
// IsFactory is "1" or something else (the columns' integer affinity stores
// '01' as 1, so it reads "1"), two grooves.
const char* const kListRows =
    "INSERT INTO LIBRARY(ID, Name, FormattedName, Version, Path) VALUES(1, 'Zeta', 'Zeta Lib', '2.0', '_MRV2MIDI_z'),"
    "(2, 'User', 'User Folder', '', '/home/u/midi'), (3, 'Empty User', 'Another', '', '/home/u/none'),"
    "(4, 'Versioned', 'a lowercase', '1.0', '_MRV2MIDI_e');"
    "INSERT INTO TAGGROUP(ID, Name, IsFactory) VALUES(3, 'Mine', '0x1'), (4, 'Other', 'true'), (5, 'Third', 1);"
    "INSERT INTO TAGS(ID, Name, GroupID, IsFactory) VALUES(20, 'b', 3, '1'), (21, 'a', 3, '01'), (22, 'C', 3, 'true'),"
    "(23, 'd', 3, ''), (24, 'e', 3, NULL), (25, 'x', 4, 1);"
    "INSERT INTO GENRE(ID, Name) VALUES(2, 'Rock');"
    "INSERT INTO KITPIECES(ID, Name) VALUES(1, 'Kick'), (2, 'Snare'), (3, 'Ride');"
    "INSERT INTO PATHS(ID, Path) VALUES(1, 'A/');"
    "INSERT INTO FILENAMES(ID, Name) VALUES(1, 'a.mid'), (2, 'b.mid');"
    "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, PowerHandID, Tempo, Intensity, Intensity2, "
    "TimeSigID, ResolutionID, GenreID) VALUES(1, 'a', 1, 1, 1, 3, 90, 2.5, 1.875, 3, 3, 1),"
    "(2, 'b', 2, 1, 2, 3, 140, 7, 8.1666, 8, 2, 1);"
    "INSERT INTO REL_ENT_TAGS VALUES(1, 21, 0), (1, 20, 0), (2, 22, 0), (2, 1, 1);"
    "INSERT INTO REL_ENT_KITS VALUES(1, 1), (1, 2), (2, 1);";

// open comes before the list rows, because it creates the tables and the default rows. The fixed
// ids of kListRows build on that: genre 1 is 'Any', tag groups 1 and 2 are 'Type' and 'Play
// Style', and time signature 3 is '4/4'. Rows written earlier would shift these numbers.
class FilterLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file("lists.db");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0);
        ASSERT_EQ(sqliteCli(file, kListRows), "");
    }
    void TearDown() override { connection->close(); }

    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

std::unique_ptr<PieceParser> piece(const char* name, int prio)
{
    auto made = std::make_unique<PieceParser>(name);
    made->setPrio(prio);
    return made;
}

}  // namespace

TEST_F(FilterLists, GenresComeNameFirstAndTheUsedOnesIdFirst)
{
    const std::vector<IdNamePair> genres = connection->getGenres();
    // The two genre lists fill the same pair type the other way round, so a caller must not swap
    // one for the other. 'Rock' is missing from the used ones because both grooves have genre 1.
    EXPECT_EQ(genres, (std::vector<IdNamePair> {{"Any", "1"}, {"Rock", "2"}}));
    EXPECT_EQ(connection->getUsedGenres(), (std::vector<IdNamePair> {{"1", "Any"}}));
    EXPECT_EQ(connection->getUsedTimeSignatures(), (std::vector<IdNamePair> {{"3", "4/4"}, {"8", "6/8"}}));
    // Sorted by id and not by groove: groove 1 uses resolution 3 and groove 2 uses resolution 2.
    EXPECT_EQ(connection->getUsedResolutions(), (std::vector<IdNamePair> {{"2", "1/8"}, {"3", "1/16"}}));
    EXPECT_EQ(connection->getTimeSignatures().size(), 12u);
    EXPECT_EQ(connection->getResolutions().size(), 8u);
    // The 12 default tags and the six of kListRows.
    EXPECT_EQ(connection->getTagList().size(), 18u);
    std::vector<std::string> used;
    for (const TagInfo& tag : connection->getUsedTagList())
        used.push_back(tag.id);
    // A tag counts as used once a groove carries it, so 23, 24 and 25 are absent. Groove 1 got 21
    // before 20, but the list goes by id.
    EXPECT_EQ(used, (std::vector<std::string> {"1", "20", "21", "22"}));
    // Kick and Snare. Ride serves only as a power hand, which does not make it a used kit piece.
    EXPECT_EQ(connection->getUsedKitPieces().size(), 2u);
    const std::vector<KitPieceInfo> hands = connection->getUsedPowerHands();
    // Both grooves have power hand 3, and it is listed once.
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_EQ(hands[0].name, "Ride");
    EXPECT_EQ(hands[0].prio, -1);
}

TEST_F(FilterLists, TagGroupsInGroupOrderWithExactFactoryFlags)
{
    const std::vector<TagGroupInfo> groups = connection->getTags();
    ASSERT_EQ(groups.size(), 4u);   // Type, Play Style, Mine, Other (Third has no tags)
    EXPECT_EQ(groups[0].name, "Type");
    EXPECT_EQ(groups[0].tags.size(), 11u);
    EXPECT_TRUE(groups[0].isFactory);
    EXPECT_EQ(groups[2].id, "3");
    // Only a value that reads as 1 makes a factory group. SQLite does not turn the text '0x1' into
    // a number, so it stays text and counts as false.
    EXPECT_FALSE(groups[2].isFactory);   // "0x1"
    EXPECT_FALSE(groups[3].isFactory);   // "true"
    struct Flag
    {
        const char* tag;
        bool factory;
    };
    // One tag for each way the flag can be stored: '1' and '01' both become the integer 1, while
    // 'true', an empty text and NULL all mean false.
    for (const Flag& flag : {Flag {"b", true}, Flag {"a", true}, Flag {"C", false}, Flag {"d", false},
                             Flag {"e", false}})
    {
        bool found = false;
        for (const TagInfo& tag : groups[2].tags)
        {
            if (tag.name == flag.tag)
            {
                found = true;
                EXPECT_EQ(tag.isFactory, flag.factory) << flag.tag;
            }
        }
        // Without this a tag missing from the group would skip the comparison above unnoticed.
        EXPECT_TRUE(found) << flag.tag;
    }
    EXPECT_TRUE(groups[3].tags.at(0).isFactory);   // integer 1

    // In use only, by name in byte order, without factory flags.
    const std::vector<TagGroupInfo> used = connection->getUsedTags();
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[0].id, "1");
    ASSERT_EQ(used[1].tags.size(), 3u);
    // Byte order puts capitals first, so the ids 20 'b', 21 'a' and 22 'C' come out as C, a, b.
    EXPECT_EQ(used[1].tags[0].name, "C");
    EXPECT_EQ(used[1].tags[1].name, "a");
    EXPECT_EQ(used[1].tags[2].name, "b");
    // Tag 'b' is a factory tag in the full list above; the list of used tags does not carry the
    // flag.
    EXPECT_FALSE(used[1].tags[2].isFactory || used[1].isFactory);
    // With false it returns the four groups of getTags, not just the two in use.
    EXPECT_EQ(connection->queryTagGroups(false).size(), 4u);

    // The groups themselves are not deleted, but a group without tags is not listed.
    ASSERT_EQ(sqliteCli(file, "DELETE FROM TAGS;"), "");
    EXPECT_TRUE(connection->getTags().empty());
    EXPECT_TRUE(connection->getUsedTags().empty());
}

TEST_F(FilterLists, KitPiecePrioritiesComeFromTheMappingChildrenFirst)
{
    ASSERT_EQ(sqliteCli(file, "INSERT INTO KITPIECES(ID, Name) VALUES(4, 'Tom 1'), (5, 'Toms'), (6, 'Ride Bell');"),
              "");
    // The mapping is given back with release() further down, not with delete.
    auto* mapping = new PieceVendor;
    auto toms = piece("Toms", 2);
    // 'Tom 1' appears twice, here as a child with 5 and below as a piece of its own with 7. The
    // expected result is 5, so the child wins.
    toms->addChild(piece("Tom 1", 5));
    auto ride = piece("Ride", 3);
    ride->addChild(piece("Cymbals", 0));
    // child(0) is 'Cymbals', which therefore has to be added first.
    ride->child(0)->addChild(piece("Ride Bell", 9));   // a grandchild: not searched
    mapping->insertPiece(std::move(toms), false);
    mapping->insertPiece(piece("Kick", 1), false);
    mapping->insertPiece(piece("Tom 1", 7), false);
    mapping->insertPiece(std::move(ride), false);

    const std::vector<KitPieceInfo> pieces = connection->loadKitPieces(mapping);
    // Released before the infos are read, so they must not depend on the mapping any more.
    mapping->release();
    std::vector<std::pair<std::string, int>> prios;
    for (const KitPieceInfo& info : pieces)
        prios.emplace_back(info.name, info.prio);
    // Pieces come in id order. 'Snare' is not in the mapping and 'Ride Bell' lies too deep in it,
    // so both get -1.
    EXPECT_EQ(prios, (std::vector<std::pair<std::string, int>> {
                         {"Kick", 1}, {"Snare", -1}, {"Ride", 3}, {"Tom 1", 5}, {"Toms", 2}, {"Ride Bell", -1}}));
    EXPECT_EQ(connection->kitPieceCache.size(), 6u);

    // Without a mapping: every prio -1, and the cache answers later calls
    // without reading the table again.
    for (const KitPieceInfo& info : connection->loadKitPieces(nullptr))
        EXPECT_EQ(info.prio, -1);
    ASSERT_EQ(sqliteCli(file, "DELETE FROM KITPIECES WHERE ID > 3;"), "");
    // The table has three rows left, but the six come from the cache.
    EXPECT_EQ(connection->getKitPieces({}).size(), 6u);
    auto* empty = new PieceVendor;
    // Kick had priority 1 under the first mapping, so priorities are worked out for each call and
    // not kept with the cached pieces.
    EXPECT_EQ(connection->loadKitPieces(empty).front().prio, -1);
    empty->release();

    // The cache belongs to a connection, so a new one reads the table and sees the three remaining
    // rows.
    SQLMidiConnection fresh(file, nullptr);
    ASSERT_EQ(fresh.open(0, 0, true), 0);
    const std::vector<KitPieceInfo> read = fresh.getKitPieces({});
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].name, "Ride");
    EXPECT_EQ(fresh.kitPieceCache.size(), 3u);
    fresh.close();
}

TEST_F(FilterLists, LibrariesByDisplayNameWithTheirGrooveFlags)
{
    struct Expected
    {
        const char* formattedName;
        bool noVersion;
        bool hasGrooves;
    };
    // Sorted in byte order, which puts "a lowercase" behind "Zeta Lib". Neither "Another" nor "a
    // lowercase" has a groove row, yet only the first reports none: a library with a version
    // counts as having grooves, and one without a version is judged by its rows.
    const Expected expected[] = {
        {"Another", true, false}, {"User Folder", true, true}, {"Zeta Lib", false, true}, {"a lowercase", false, true}};
    const std::vector<MidiLibraryInfo> libraries = connection->getLibraries();
    ASSERT_EQ(libraries.size(), std::size(expected));
    for (size_t i = 0; i < libraries.size(); ++i)
    {
        EXPECT_EQ(libraries[i].formattedName, expected[i].formattedName);
        EXPECT_EQ(libraries[i].noVersion, expected[i].noVersion) << i;
        EXPECT_EQ(libraries[i].hasGrooves, expected[i].hasGrooves) << i;
    }
    EXPECT_EQ(libraries[2].path, "_MRV2MIDI_z");
    EXPECT_EQ(libraries[2].version, "2.0");
    EXPECT_EQ(libraries[2].name, "Zeta");
    // Place and id differ: the library with id 1 comes third in display order.
    EXPECT_EQ(libraries[2].id, "1");

    EXPECT_EQ(connection->countEntitiesOfLibraryPath("/home/u/midi"), 1);
    EXPECT_EQ(connection->countEntitiesOfLibraryPath("/home/u/none"), 0);
    // The text is compared as a path. Taken as SQL, its condition would match every groove and
    // count 2.
    EXPECT_EQ(connection->countEntitiesOfLibraryPath("' OR 1=1 --"), 0);
}

TEST_F(FilterLists, RangesAndTimeSignaturesOfChosenLibraries)
{
    EXPECT_EQ(connection->getValueRanges().maxTempo, 0.0);   // no RANGES row yet
    // The rebuild also fills RANGES, so the ranges are known only after it.
    ASSERT_EQ(connection->rebuildFullText(), 0);
    const ValueRanges all = connection->getValueRanges();
    EXPECT_EQ(all.minIntensity, 2.5);
    EXPECT_EQ(all.maxIntensity, 7.0);
    EXPECT_DOUBLE_EQ(all.minIntensity2, 1.875);
    EXPECT_DOUBLE_EQ(all.maxIntensity2, 8.1666);
    EXPECT_EQ(all.minTempo, 90.0);
    EXPECT_EQ(all.maxTempo, 140.0);

    const std::vector<MidiLibraryInfo> libraries = connection->getLibraries();   // Another, User, Zeta, a lowercase
    // Places in the sorted list, not ids: 2 is Zeta with groove 1 (4/4, tempo 90), 1 is the user
    // folder with groove 2 (6/8, tempo 140).
    EXPECT_EQ(connection->getTimeSignaturesOfLibraries({libraries[2]}), (std::vector<IdNamePair> {{"3", "4/4"}}));
    EXPECT_EQ(connection->getValueRangesOfLibraries({libraries[1]}).minTempo, 140.0);
    EXPECT_EQ(connection->getTimeSignaturesOfLibraries(libraries).size(), 2u);
    // An empty choice means no library, not all of them, and its ranges are zero.
    EXPECT_TRUE(connection->getTimeSignaturesOfLibraries({}).empty());
    const ValueRanges none = connection->getValueRangesOfLibraries({});
    EXPECT_EQ(none.maxIntensity, 0.0);
    EXPECT_EQ(none.maxTempo, 0.0);

    LogCapture log;
    MidiLibraryInfo hostile;
    hostile.id = "0) OR (1=1";
    EXPECT_TRUE(connection->getTimeSignaturesOfLibraries({hostile}).empty());
    // The id that is no number is left out and logged, while the valid one still answers. Had its
    // condition reached the query, groove 2 would count too and the maximum would be 140.
    EXPECT_EQ(connection->getValueRangesOfLibraries({hostile, libraries[2]}).maxTempo, 90.0);
    EXPECT_NE(log.errors().find("'0) OR (1=1'"), std::string::npos);
}

TEST_F(FilterLists, LookupsByName)
{
    struct Grid
    {
        uint32_t grid;
        const char* resolution;
    };
    // A triplet grid is one and a half times the plain one, so 8 is "1/8" and 12 is "1/8 Triplet".
    // The last two entries, 5 and 0, match no grid and fall back to "1/4".
    for (const Grid& g : {Grid {4, "1/4"}, Grid {6, "1/4 Triplet"}, Grid {8, "1/8"}, Grid {12, "1/8 Triplet"},
                          Grid {16, "1/16"}, Grid {24, "1/16 Triplet"}, Grid {32, "1/32"}, Grid {48, "1/32 Triplet"},
                          Grid {5, "1/4"}, Grid {0, "1/4"}})
    {
        const std::string id =
            dbtest::sqliteValue(file, std::string("select ID from RESOLUTION where Name = '") + g.resolution + "'");
        EXPECT_EQ(connection->findResolutionIdByGrid(g.grid), id) << g.grid;
    }
    EXPECT_EQ(connection->findTimeSigIdByName("4/4"), "3");
    // Names must match exactly: a trailing space, another letter case or an empty name gives an
    // empty id, not an error.
    EXPECT_EQ(connection->findTimeSigIdByName("4/4 "), "");
    EXPECT_EQ(connection->findKitPieceIdByName("Ride"), "3");
    EXPECT_EQ(connection->findKitPieceIdByName("ride"), "");
    EXPECT_EQ(connection->findKitPieceIdByName(""), "");

    // All filter values: the used ones, and every library of the cached list.
    connection->libraries = connection->getLibraries();
    // Library ids come from the cached list, which is refreshed just before because open filled it
    // ahead of the list rows.
    const FilterIdSets sets = connection->getAllFilterIds();
    // All four libraries count, even those without a groove, whereas the other sets hold only
    // values in use, such as tags 1, 20, 21 and 22.
    EXPECT_EQ(sets.libraryIds.size(), 4u);
    EXPECT_EQ(sets.tagIds.size(), 4u);
    EXPECT_EQ(sets.kitPieceIds.size(), 2u);
    EXPECT_EQ(sets.powerHandIds, std::vector<std::string> {"3"});
    EXPECT_EQ(sets.genreIds, std::vector<std::string> {"1"});
}
