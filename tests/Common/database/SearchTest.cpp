// The groove search: MATCH texts, sort pieces, ranked result pages against a
// Python oracle that works from the base tables without full-text search,
// pages, background delivery, folder listings and rows by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLMidiConnection.h"
#include "foundation/Stopwatch.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

using Ids = std::vector<std::string>;

// A row limit that no fixture reaches: the whole result in one page.
constexpr int kWholeResult = 1000000;

// Keeps the order and any repeated ids, so comparing two results also compares their sorting.
std::vector<std::string> idsOf(const std::vector<MidiEntityInfo>& rows)
{
    std::vector<std::string> ids;
    for (const MidiEntityInfo& row : rows)
        ids.push_back(row.entityId);
    return ids;
}

// Polls the end of a background run (at most 20 s).
bool waitForResults(SQLConnection& connection)
{
    for (int i = 0; i < 2000; ++i)
    {
        // Both conditions are needed: the results must be there and the run must have ended, so
        // the caller does not use the connection while the run is still at work on it.
        if (connection.resultsReady.load() && !connection.executing.load())
            return true;
        sleepMs(10);
    }
    // The time is up; callers check the return value, so a run that hangs becomes a failed test
    // and not an endless wait.
    return false;
}

// Covers the three groups the example filter uses: tags that must be present, tags that must be
// absent, and libraries of which one must fit. The other members keep their defaults.
GrooveQuery filterOf(Ids tags, Ids excludedTags, Ids libraries)
{
    GrooveQuery filter;
    filter.tagIds = std::move(tags);
    filter.excludedTagIds = std::move(excludedTags);
    filter.libraryIds = std::move(libraries);
    return filter;
}

// Five grooves around the example filter: tags 3 and 5 required, tag 7
// forbidden, library 1 or 2.
const char* const kExampleGrooves =
    "INSERT INTO LIBRARY(ID, Name, FormattedName, Version, Path) VALUES(1, 'A', 'A', '1', 'A'), (2, 'B', 'B', '1', "
    "'B'), (3, 'C', 'C', '1', 'C');"
    "INSERT INTO PATHS(ID, Path) VALUES(1, 'A/');"
    "INSERT INTO FILENAMES(ID, Name) VALUES(1, 'a.mid'), (2, 'b.mid'), (3, 'c.mid'), (4, 'd.mid'), (5, 'e.mid');"
    "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, Tempo, TimeSigID, ResolutionID, GenreID) VALUES"
    "(1, 'match', 1, 1, 2, 100, 3, 3, 1), (2, 'has tag 7', 2, 1, 1, 100, 3, 3, 1), (3, 'library 3', 3, 1, 3, 100, 3, "
    "3, 1), (4, 'no tag 5', 4, 1, 1, 100, 3, 3, 1), (5, 'only tag 5', 5, 1, 1, 100, 3, 3, 1);"
    "INSERT INTO REL_ENT_TAGS VALUES(1, 3, 0), (1, 5, 0), (2, 3, 0), (2, 5, 0), (2, 7, 0), (3, 3, 0), (3, 5, 0),"
    "(4, 3, 0), (5, 5, 0);";

}  // namespace

TEST(MatchText, FiltersBecomeTheTextsOfTheirGroups)
{
    // Never opened: building the match text works from the filter alone and needs no database.
    SQLMidiConnection connection("", nullptr);
    // Each group gets an id of its own, so a group written with the wrong letter or in the wrong
    // place changes the expected text.
    GrooveQuery all;
    all.tagIds = {"1"};
    all.kitPieceIds = {"2"};
    all.libraryIds = {"3"};
    all.genreIds = {"4"};
    all.timeSigIds = {"5"};
    all.resolutionIds = {"6"};
    all.powerHandIds = {"7"};
    GrooveQuery excludedLibraries;
    excludedLibraries.excludedLibraryIds = {"4", "5"};
    GrooveQuery libraryBothWays;
    libraryBothWays.libraryIds = {"1"};
    libraryBothWays.excludedLibraryIds = {"2"};
    GrooveQuery kits;
    kits.kitPieceIds = {"2", "8"};
    kits.excludedKitPieceIds = {"3"};
    GrooveQuery oneOfGroupsExcluded;
    oneOfGroupsExcluded.excludedGenreIds = {"1"};
    oneOfGroupsExcluded.excludedTimeSigIds = {"2"};
    oneOfGroupsExcluded.excludedResolutionIds = {"3"};
    oneOfGroupsExcluded.excludedPowerHandIds = {"4", "9"};
    // Favourites, tempo and folders have no terms in the full-text index. A filter with nothing
    // else set must give the same text as an empty one.
    GrooveQuery favourites;
    favourites.favoritesOnly = true;
    favourites.tempo = "120";
    favourites.folderPaths = {"Rock/"};

    struct Case
    {
        const char* label;
        GrooveQuery filter;
        // The number of the one group to leave out, from 2 for libraries to 6 for power hands; 9
        // matches no group and keeps them all.
        int skip;
        const char* text;
    };
    // Tags and kit pieces must all be present, so their terms stand side by side; a groove has one
    // library, genre and so on, so those ids are joined by OR in parentheses. NOT needs a term on
    // its left in SQLite's full-text syntax, which is what the word all is for. In the one-of
    // groups an included id makes the excluded ones pointless and they are dropped, while tags and
    // kit pieces keep both. Leading spaces are part of the compared text.
    const Case cases[] = {
        {"no ids", GrooveQuery(), 9, "all"},
        {"no ids, other members set", favourites, 9, "all"},
        {"the example", filterOf({"3", "5"}, {"7"}, {"1", "2"}), 9, " t3 t5 all NOT t7 (l1 OR l2)"},
        {"excluded libraries", excludedLibraries, 9, " all NOT l4 NOT l5"},
        {"included libraries win", libraryBothWays, 9, " (l1)"},
        {"kit pieces", kits, 9, " k2 k8 all NOT k3"},
        {"excluded one-of groups", oneOfGroupsExcluded, 9, " all NOT g1 all NOT s2 all NOT r3 all NOT p4 NOT p9"},
        {"every group", all, 9, " t1 k2 (l3) (g4) (s5) (r6) (p7)"},
        {"skip libraries", all, 2, " t1 k2 (g4) (s5) (r6) (p7)"},
        {"skip genres", all, 3, " t1 k2 (l3) (s5) (r6) (p7)"},
        {"skip time signatures", all, 4, " t1 k2 (l3) (g4) (r6) (p7)"},
        {"skip resolutions", all, 5, " t1 k2 (l3) (g4) (s5) (p7)"},
        {"skip power hands", all, 6, " t1 k2 (l3) (g4) (s5) (r6)"},
        {"skip libraries, excluded", excludedLibraries, 2, "all"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(connection.buildMatchText(c.filter, c.skip), c.text) << c.label;
}

TEST(MatchText, IdsThatAreNotNumbersAreLoggedAndLeftOut)
{
    LogCapture log;
    SQLMidiConnection connection("", nullptr);
    // Each id ends up inside a query text, so only plain decimal numbers may pass. Besides texts
    // with operators in them, an empty id, a leading zero, a minus sign and a number beyond 64
    // bits are refused.
    GrooveQuery hostile = filterOf({"5", "3 OR all"}, {"", "017"}, {"1) OR (l2"});
    // Both included genres are refused, which leaves the group without included ids. The excluded
    // genre then takes effect, as the NOT g2 in the expected text shows, although valid included
    // ids would have displaced it. The library group disappears altogether.
    hostile.genreIds = {"-1", "9999999999999999999"};
    hostile.excludedGenreIds = {"2"};
    EXPECT_EQ(connection.buildMatchText(hostile, 9), " t5 all NOT g2");
    const std::string errors = log.errors();
    // Each refused id must appear in the log in single quotes, which also makes the empty one
    // visible.
    for (const char* id : {"'3 OR all'", "''", "'017'", "'1) OR (l2'", "'-1'", "'9999999999999999999'"})
        EXPECT_NE(errors.find(id), std::string::npos) << id;
}

TEST(SortPieces, OrderByForEverySortColumnRankingAndDirection)
{
    SQLMidiConnection connection("", nullptr);
    struct Case
    {
        int column;
        int descending;
        bool ranking;
        const char* text;
    };
    // With ranking on, the sort column is followed by time signature, priority and tempo
    // difference. Column 3 already sorts by tempo and leaves out the tempo difference; column 7
    // sorts by time signature and leaves out that one. Column -1 has the ranking alone. A number
    // that stands for no column, such as 13, 20 or 22, gives no clause at all, not even the
    // ranking. Names that may contain numbers use the natural sort order.
    const Case cases[] = {
        {-1, 1, false, ""},
        {-1, 0, true, " order by  TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {0, 0, false, " order by MIDIENTITY.Name COLLATE naturalSortOrder ASC"},
        {0, 1, true,
         " order by MIDIENTITY.Name COLLATE naturalSortOrder DESC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {1, 1, false, " order by LIBRARY.FormattedName DESC"},
        {2, 0, true,
         " order by RESOLUTION.Name COLLATE naturalSortOrder ASC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {3, 1, true, " order by MIDIENTITY.Tempo DESC,TIMESIGDIFF DESC,PRIO DESC"},
        {3, 0, false, " order by MIDIENTITY.Tempo ASC"},
        {4, 0, true, " order by MIDIENTITY.Intensity ASC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {5, 1, false, " order by MIDIENTITY.Intensity2 DESC"},
        {6, 0, true, " order by KITPIECES.Name ASC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {7, 0, true, " order by TIMESIGS.Name COLLATE naturalSortOrder ASC,PRIO DESC, TEMPODIFF ASC"},
        {8, 1, false, " order by MIDIENTITY.Length DESC"},
        {9, 0, true, " order by PATHS.Path ASC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {10, 1, true, " order by MIDIENTITY.ExtraInfo DESC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {11, 0, false, " order by HEADER.Name COLLATE naturalSortOrder ASC"},
        {12, 1, true, " order by KITCOUNT.KitCount DESC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {21, 0, true, " order by MIDIENTITY.Favorite ASC, TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC"},
        {13, 1, true, ""},
        {20, 0, true, ""},
        {22, 1, true, ""},
        {22, 0, false, ""},
        {-2, 0, true, ""},
    };
    for (const Case& c : cases)
    {
        // Reset for each case, so the check below proves that this very call marked the prepared
        // search as out of date.
        connection.searchQueryStale = false;
        connection.setSortOrder(c.column, c.descending);
        EXPECT_TRUE(connection.searchQueryStale);
        EXPECT_EQ(connection.orderByClause(c.ranking), c.text) << c.column << " " << c.descending << " " << c.ranking;
    }
    EXPECT_EQ(connection.offsetClause(), "");
    // An offset of 0 adds nothing to the statement; any text it does add starts with a space, so
    // it can be appended directly.
    connection.rowOffset = 400;
    EXPECT_EQ(connection.offsetClause(), " OFFSET 400");
}

TEST(Search, ExampleTextSelectsTheOneGrooveItDescribes)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("example.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    // The grooves are written by another process, behind the connection's back, so the full-text
    // index knows nothing of them until it is rebuilt in the next step.
    ASSERT_EQ(sqliteCli(file, kExampleGrooves), "");
    ASSERT_EQ(connection.rebuildFullText(), 0);

    const GrooveQuery example = filterOf({"3", "5"}, {"7"}, {"1", "2"});
    ASSERT_EQ(connection.buildMatchText(example, 9), " t3 t5 all NOT t7 (l1 OR l2)");
    // Each of the other grooves fails: 2 carries the forbidden tag 7, 3 is in library 3, 4 lacks
    // tag 5 and 5 lacks tag 3.
    EXPECT_EQ(idsOf(connection.searchGrooveRows(example, 50)), Ids({"1"}));
    EXPECT_EQ(idsOf(connection.searchGrooveRows(GrooveQuery(), 50)).size(), 5u);
    // A hostile "id" no longer widens the filter to every groove.
    LogCapture log;
    // The refused id is left out and tag 5 alone remains, which grooves 1, 2, 3 and 5 carry. Had
    // the text reached the query, its OR would have let in groove 4 as well and made 5.
    EXPECT_EQ(idsOf(connection.searchGrooveRows(filterOf({"5", "3 OR all"}, {}, {}), 50)).size(), 4u);
    EXPECT_NE(log.errors().find("'3 OR all'"), std::string::npos);
    connection.close();
}

// One generated database is built for the whole suite and shared by its tests, while each test
// opens a connection of its own. The tests must therefore leave the grooves in the file as they
// are; sort order, offset and limit belong to the connection and start afresh with it.
class GeneratedGrooves : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new testsupport::TempDir;
        file = folder->file("grooves.db");
        ASSERT_TRUE(dbtest::makeGrooveDatabase(file, 3000, 5, 8, 3));
        SQLMidiConnection connection(file, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        // Done once through a short-lived connection, so the full-text tables are already filled
        // in the file when the tests open it or read it with sqlite3.
        ASSERT_EQ(connection.rebuildFullText(), 0);
        connection.close();
    }
    static void TearDownTestSuite()
    {
        // The folder is held by pointer so that it can be removed here, after the last test of the
        // suite, and not only when the program ends.
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0);
    }
    void TearDown() override { connection->close(); }

    // The whole result of a search in the foreground.
    std::vector<std::string> search(const GrooveQuery& filter, int sortColumn, int descending)
    {
        // Sort order and offset are state of the connection, not arguments of the search. Both are
        // set each time, because a test that has paged through a result leaves its last offset
        // behind.
        connection->setSortOrder(sortColumn, descending);
        connection->rowOffset = 0;
        return idsOf(connection->searchGrooveRows(filter, kWholeResult));
    }

    static inline testsupport::TempDir* folder = nullptr;
    static inline std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

TEST_F(GeneratedGrooves, ResultsAndOrderEqualThePythonOracle)
{
    // Ids of the generated data: tags 1-3 Beat/Fill/Ending, 4-5 Straight/
    // Swing, 12-16 play styles; kit pieces 1-26 (5, 6, 9 hi-hats and ride);
    // libraries 1-5; genres 1-16; time signatures 3 4/4, 2 3/4, 8 6/8;
    // resolutions 1-8; power hands among 2, 5, 6, 9, 10, 11, 14, 17.
    struct Shape
    {
        const char* label;
        GrooveQuery filter;
    };
    // The position of an entry matters: entries 1, 24 and 25 are picked by index further down, so
    // a new shape belongs at the end of the list.
    std::vector<Shape> shapes;
    // Starts each shape from an empty filter and lets the given function set what is special about
    // it, so nothing carries over from one shape to the next.
    auto add = [&](const char* label, auto&& set) {
        GrooveQuery filter;
        set(filter);
        shapes.push_back({label, filter});
    };
    add("empty", [](GrooveQuery&) {});
    add("tag", [](GrooveQuery& f) { f.tagIds = {"1"}; });
    add("tags", [](GrooveQuery& f) { f.tagIds = {"1", "4"}; });
    add("excluded tag", [](GrooveQuery& f) { f.excludedTagIds = {"12"}; });
    add("tag in and out", [](GrooveQuery& f) { f.tagIds = {"2"}; f.excludedTagIds = {"5", "13"}; });
    add("kit piece", [](GrooveQuery& f) { f.kitPieceIds = {"9"}; });
    add("kit pieces in and out", [](GrooveQuery& f) { f.kitPieceIds = {"1", "2"}; f.excludedKitPieceIds = {"9"}; });
    add("excluded kit pieces", [](GrooveQuery& f) { f.excludedKitPieceIds = {"5", "6"}; });
    add("library", [](GrooveQuery& f) { f.libraryIds = {"2"}; });
    add("libraries", [](GrooveQuery& f) { f.libraryIds = {"1", "3"}; });
    add("excluded library", [](GrooveQuery& f) { f.excludedLibraryIds = {"2"}; });
    // Library 4 is both wanted and excluded. The included ids win in this group, so its grooves
    // are found and not an empty result; the genre case below works the same way.
    add("library in and out", [](GrooveQuery& f) { f.libraryIds = {"4"}; f.excludedLibraryIds = {"4", "5"}; });
    add("genres", [](GrooveQuery& f) { f.genreIds = {"2", "3"}; });
    add("excluded genre", [](GrooveQuery& f) { f.excludedGenreIds = {"1"}; });
    add("genre in and out", [](GrooveQuery& f) { f.genreIds = {"5"}; f.excludedGenreIds = {"5"}; });
    add("time signature", [](GrooveQuery& f) { f.timeSigIds = {"3"}; });
    add("excluded time signature", [](GrooveQuery& f) { f.excludedTimeSigIds = {"3"}; });
    add("time signatures in and out", [](GrooveQuery& f) { f.timeSigIds = {"2", "8"}; f.excludedTimeSigIds = {"2"}; });
    add("resolution", [](GrooveQuery& f) { f.resolutionIds = {"3"}; });
    add("excluded resolutions", [](GrooveQuery& f) { f.excludedResolutionIds = {"3", "2"}; });
    add("resolution in and out", [](GrooveQuery& f) { f.resolutionIds = {"1"}; f.excludedResolutionIds = {"3"}; });
    add("power hands", [](GrooveQuery& f) { f.powerHandIds = {"5", "9"}; });
    add("excluded power hand", [](GrooveQuery& f) { f.excludedPowerHandIds = {"5"}; });
    add("power hand in and out", [](GrooveQuery& f) { f.powerHandIds = {"6"}; f.excludedPowerHandIds = {"9"}; });
    add("favourites", [](GrooveQuery& f) { f.favoritesOnly = true; });
    add("mixed", [](GrooveQuery& f) {
        f.tagIds = {"1"};
        f.libraryIds = {"1", "2"};
        f.excludedGenreIds = {"3"};
        f.timeSigIds = {"3"};
    });
    add("favourites mixed", [](GrooveQuery& f) {
        f.favoritesOnly = true;
        f.excludedTagIds = {"12"};
        f.powerHandIds = {"5"};
    });
    // No groove is meant to be a beat, a fill and an ending at once, so this compares an empty
    // result too.
    add("nothing", [](GrooveQuery& f) { f.tagIds = {"1", "2", "3"}; });

    std::string cases;
    // Runs one search and adds it to the file as one JSON object on a line: the filter, the sort,
    // the references and the ids in the order found. Label, tempo and time signature are written
    // without escaping, so they must not contain quotes or backslashes. The count is returned for
    // callers that want to rule out a trivial result.
    auto record = [&](const char* label, GrooveQuery filter, int sortColumn, int descending) {
        const std::vector<std::string> ids = search(filter, sortColumn, descending);
        cases += std::string("{\"label\":\"") + label + "\",\"filter\":" + dbtest::filterJson(filter)
                 + ",\"sort\":" + std::to_string(sortColumn) + ",\"desc\":" + std::to_string(descending)
                 + ",\"tempo\":\"" + filter.tempo + "\",\"timeSig\":\"" + filter.timeSigId
                 + "\",\"ids\":" + dbtest::idsJson(ids) + "}\n";
        return ids.size();
    };
    for (Shape& shape : shapes)
    {
        // Tempo and time signature id are references for the ranking, not conditions: they change
        // the order of the grooves but not which ones are found.
        shape.filter.tempo = "117";
        shape.filter.timeSigId = "2";
        record(shape.label, shape.filter, -1, 1);   // subquery form
        record(shape.label, shape.filter, 1, 0);    // join form
    }
    // Every sort column, both directions, in the form it runs in.
    GrooveQuery tag = shapes[1].filter;
    // Taken after the loop above, so these filters already carry the reference tempo and time
    // signature.
    GrooveQuery favourites = shapes[24].filter;
    // The range also covers numbers without a column, such as 13 and 22, whose order must still be
    // the one the oracle expects. 24 numbers in two directions with two filters make 96 records.
    for (int sortColumn = -1; sortColumn <= 22; ++sortColumn)
    {
        for (int descending : {0, 1})
        {
            // With more than 500 grooves in the result, a wrong order can hardly go unnoticed.
            EXPECT_GT(record("tag, every sort", tag, sortColumn, descending), 500u);
            record("favourites, every sort", favourites, sortColumn, descending);
        }
    }
    // The browser's case: no reference time signature, an empty tempo.
    GrooveQuery browser = shapes[25].filter;
    // Empty references must not break the ranking; the oracle gets the same empty texts and has to
    // arrive at the same order.
    browser.tempo = "";
    browser.timeSigId = "";
    record("no references", browser, -1, 1);
    record("no references", browser, 3, 0);

    // The 154 searches are collected first and checked by a single run of the oracle, which has to
    // answer with ok and nothing else.
    testsupport::writeFile(folder->file("search.jsonl"), cases);
    EXPECT_EQ(dbtest::oracle("search", file, folder->file("search.jsonl")), "ok\n");
}

TEST_F(GeneratedGrooves, SQLiteFullTextWithTheMatchTextSelectsWhatTheSearchFinds)
{
    // The search reads the file's in-memory index; SQLite's own full-text
    // engine, given the match text over the same documents, must agree.
    const struct
    {
        const char* label;
        GrooveQuery filter;
    } cases[] = {
        {"tags in and out", [] { GrooveQuery f; f.tagIds = {"2"}; f.excludedTagIds = {"5", "13"}; return f; }()},
        {"kit pieces", [] { GrooveQuery f; f.kitPieceIds = {"1", "2"}; f.excludedKitPieceIds = {"9"}; return f; }()},
        {"excluded only", [] { GrooveQuery f; f.excludedTagIds = {"12"}; return f; }()},
        {"one-of groups", [] {
             GrooveQuery f;
             f.libraryIds = {"1", "3"};
             f.genreIds = {"2", "3"};
             f.excludedTimeSigIds = {"3"};
             f.powerHandIds = {"5", "9"};
             return f;
         }()},
        {"mixed", [] {
             GrooveQuery f;
             f.tagIds = {"1"};
             f.libraryIds = {"1", "2"};
             f.excludedGenreIds = {"3"};
             f.resolutionIds = {"1"};
             return f;
         }()},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> found = search(c.filter, -1, 1);
        // The ids are texts but must be sorted as numbers, as sqlite3 sorts its document ids:
        // compared as texts, 10 would come before 9.
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            return std::stoll(a) < std::stoll(b);
        });
        // The same filter goes through both ways, once as the search above and once as this text.
        // A difference means that the text and the search have come to disagree about what a
        // filter means.
        const std::string text = connection->buildMatchText(c.filter, 9);
        std::string expected;
        for (const std::string& id : found)
            expected += id + "\n";
        // Two empty results would agree without proving anything.
        EXPECT_FALSE(found.empty()) << c.label;
        // The text stands between single quotes in the statement, which works because it consists
        // of letters, digits, spaces and parentheses. The program prints one id per line, the form
        // built above.
        EXPECT_EQ(sqliteCli(file, "SELECT docid FROM ent_fts WHERE ent_fts MATCH '" + text + "' ORDER BY docid;"),
                  expected)
            << c.label << ": " << text;
    }
}

TEST_F(GeneratedGrooves, PagesConcatenateToTheWholeResultWithoutAShortPage)
{
    GrooveQuery filter;
    filter.excludedTagIds = {"12"};
    filter.tempo = "100";
    filter.timeSigId = "3";
    // The data must contain grooves without a kit piece count. If a join dropped such grooves
    // after the page had been cut, the page would come back short and its reader would take it for
    // the last one.
    ASSERT_NE(sqliteValue(file, "select count(*) from MIDIENTITY where ID not in (select EntID from KITCOUNT)"), "0");
    // Three kinds of order: the ranking alone, a column from a joined table, and a number that
    // gives no order clause. Paging needs the same order from one page to the next in each of
    // them.
    for (int sortColumn : {-1, 6, 22})
    {
        const std::vector<std::string> whole = search(filter, sortColumn, 1);
        // More than 1000 grooves make at least six pages of 200.
        ASSERT_GT(whole.size(), 1000u);
        std::vector<std::string> paged;
        for (int page = 0;; ++page)
        {
            // Only the offset moves on; sort column and direction stay as the search for the whole
            // result set them.
            connection->rowOffset = page * 200;
            const std::vector<std::string> ids = idsOf(connection->searchGrooveRows(filter, 200));
            paged.insert(paged.end(), ids.begin(), ids.end());
            // The first page with fewer than 200 rows is the last. A result of 1100 ends with a
            // page of 100, one of 1200 with an empty page.
            if (ids.size() < 200)
                break;
        }
        // Order counts as well as content, so a groove that is repeated, lost or moved at the edge
        // of two pages is found here.
        EXPECT_EQ(paged, whole) << "sort " << sortColumn;
    }
}

TEST_F(GeneratedGrooves, ATempoRangeKeepsTheGroovesInsideItWhateverTheSort)
{
    GrooveQuery filter;
    filter.tagIds = {"1"};
    filter.minTempo = "90";
    filter.maxTempo = "120";
    // The expected grooves come straight from the base tables. BETWEEN includes both ends, so
    // tempos of exactly 90 and 120 belong to the range.
    std::string expected = sqliteCli(file, "select ID from MIDIENTITY where tempo between 90 and 120 and ID in"
                                           " (select EntID from REL_ENT_TAGS where TagID = 1) order by ID;");
    std::vector<std::string> inRange;
    // Cuts the output at its line ends. For 12 and 40 on two lines, the first round takes the
    // characters from 0 to 2, the second those from 3 to 5, and then no further line end is found.
    for (size_t start = 0, end; (end = expected.find('\n', start)) != std::string::npos; start = end + 1)
        inRange.push_back(expected.substr(start, end - start));
    // Sorted as texts, like the result below. The order itself means nothing here; it only has to
    // be the same on both sides.
    std::sort(inRange.begin(), inRange.end());
    ASSERT_GT(inRange.size(), 10u);
    // -1 cuts the page inside the full-text hits, 6 after the display joins.
    for (int sortColumn : {-1, 6})
    {
        std::vector<std::string> ids = search(filter, sortColumn, 1);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, inRange) << "sort " << sortColumn;
    }
    GrooveQuery unbounded = filter;
    unbounded.minTempo.clear();
    unbounded.maxTempo.clear();
    const size_t all = search(unbounded, -1, 1).size();
    // Shows that the range really removes grooves; otherwise the comparisons above would also pass
    // if it were ignored.
    ASSERT_GT(all, inRange.size());
    // A bound that is not an integer leaves the range away, with a log line.
    LogCapture log;
    // The upper bound is still a valid 120, yet the full count is expected: one unusable bound
    // drops the whole range, not just its own end.
    filter.minTempo = "90; DROP TABLE MIDIENTITY";
    EXPECT_EQ(search(filter, -1, 1).size(), all);
    EXPECT_NE(log.errors().find("ignored"), std::string::npos);
}

TEST_F(GeneratedGrooves, BackgroundSearchDeliversThePageToTheNextListener)
{
    dbtest::RecordingListener listener;
    connection->setSortOrder(-1, 1);
    connection->rowLimit = 200;
    connection->rowOffset = 0;
    // The listener is handed over for one run only. The run takes it and leaves the member null,
    // so it has to be set again before the next search.
    connection->nextListener = &listener;
    GrooveQuery filter;
    filter.tagIds = {"1"};
    connection->searchGrooves(filter, true);
    // The listener is filled in the background, so its rows may be read only after the run has
    // ended.
    ASSERT_TRUE(waitForResults(*connection));
    // The tag fits far more than 200 grooves, so exactly 200 means that the limit was applied.
    // Each row brings 29 columns, and the end is reported once.
    EXPECT_EQ(listener.rows.size(), 200u);
    EXPECT_EQ(listener.rows.front().size(), 29u);
    EXPECT_EQ(listener.doneCount, 1);
    EXPECT_EQ(connection->nextListener, nullptr);
    EXPECT_FALSE(connection->backgroundRunning.load());

    // A limit of 0 is bound as LIMIT 0: an empty page, still ended.
    connection->nextListener = &listener;
    // No limit is set again before this run. The listener keeps its earlier rows, so an unchanged
    // 200 means that nothing was added, while the second end message shows that an empty page is
    // finished like a full one.
    connection->searchGrooves(filter, true);
    ASSERT_TRUE(waitForResults(*connection));
    EXPECT_EQ(listener.rows.size(), 200u);
    EXPECT_EQ(listener.doneCount, 2);
}

TEST_F(GeneratedGrooves, SortChangedWithoutTheStaleMarkStillReordersTheSearch)
{
    GrooveQuery filter;
    filter.tagIds = {"2"};
    connection->setSortOrder(3, 0);
    // Prepares the statement sorted by tempo, which the next search must not simply use again.
    const std::vector<std::string> byTempo = search(filter, 3, 0);
    connection->sortColumn = 8;   // set directly, as a clone's copied state is
    connection->rowOffset = 0;
    // Called directly and not through the helper, because the helper sets the sort order and would
    // mark the statement as out of date. The search has to notice the changed column by itself.
    const std::vector<MidiEntityInfo> byLength = connection->searchGrooveRows(filter, kWholeResult);
    ASSERT_EQ(byLength.size(), byTempo.size());
    // Compares neighbours as numbers. Equal lengths are allowed, and the direction is still the
    // ascending one set at the start.
    for (size_t i = 1; i < byLength.size(); ++i)
        ASSERT_LE(std::stoi(byLength[i - 1].length), std::stoi(byLength[i].length));
}

TEST_F(GeneratedGrooves, GroovesWithoutKitPiecesComeBackByIdAndInEveryListing)
{
    // A groove without an entry in the kit piece counts, which an inner join with that table would
    // drop. Its counterpart below has an entry.
    const std::string bare =
        sqliteValue(file, "select min(ID) from MIDIENTITY where ID not in (select EntID from KITCOUNT)");
    const std::string full = sqliteValue(file, "select min(EntID) from KITCOUNT");
    ASSERT_NE(bare, "");
    LogCapture log;
    // Four ids go in and two rows come out: the text that is not a number is refused and logged,
    // the empty one is left out, and neither spoils the others.
    const std::vector<MidiEntityInfo> infos = connection->getEntityInfosForIds({bare, full, "1 OR 1=1", ""});
    ASSERT_EQ(infos.size(), 2u);
    for (const MidiEntityInfo& info : infos)
    {
        const std::string kitCount = sqliteValue(file, "select KitCount from KITCOUNT where EntID = " + full);
        // A missing count has to arrive as 0 and not as an empty or null text.
        EXPECT_EQ(info.kitCount, info.entityId == bare ? "0" : kitCount);
        EXPECT_EQ(info.fileName, sqliteValue(file, "select Name from FILENAMES where ID = (select FilenameID from "
                                                   "MIDIENTITY where ID = " + info.entityId + ")"));
        EXPECT_EQ(info.fileNameId, sqliteValue(file, "select FilenameID from MIDIENTITY where ID = " + info.entityId));
        EXPECT_FALSE(info.noLibraryVersion);
    }
    EXPECT_NE(log.errors().find("'1 OR 1=1'"), std::string::npos);
    EXPECT_EQ(connection->getEntityInfoById(bare).entityId, bare);
    // An empty or unknown id is no error; the caller gets an entry with empty members and has to
    // check for that.
    EXPECT_EQ(connection->getEntityInfoById("").entityId, "");
    EXPECT_EQ(connection->getEntityInfoById("99999999").name, "");

    // This form returns nothing itself but leaves its rows in the connection, with the same 29
    // columns that a search delivers.
    connection->queryRowsForIds({bare, full}, false);
    ASSERT_EQ(connection->resultRows.size(), 2u);
    EXPECT_EQ(connection->resultRows[0].values.size(), 29u);

    const std::vector<MidiEntityInfo> all = connection->getAllGrooveRows();
    // Equal counts mean that grooves without kit pieces are in the full listing too.
    EXPECT_EQ(std::to_string(all.size()), sqliteValue(file, "select count(*) from MIDIENTITY"));
    // The same groove is fetched in two ways. Equal path, genre and time signature names show that
    // both fill the members from the right columns.
    const std::vector<MidiEntityInfo> first = connection->getEntityInfosForIds({all.front().entityId});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(all.front().path, first.front().path);
    EXPECT_EQ(all.front().genreName, first.front().genreName);
    EXPECT_EQ(all.front().timeSigName, first.front().timeSigName);
}

TEST_F(GeneratedGrooves, RowsForIdsComeByPriorityThenInTheOrderOfTheIds)
{
    // The rhythm ranking hands its ids nearest first; rows of equal priority
    // keep that order (ids descending here, against the table's order), a
    // repeated id comes once, at its first place.
    std::vector<std::string> plain;
    // The offset is the number of ids found so far, so the three rounds take the three highest ids
    // of priority 0 in descending order.
    for (const char* prio : {"0", "0", "0"})
        plain.push_back(sqliteValue(file, std::string("select ID from MIDIENTITY where Prio = ") + prio
                                              + " and ID in (select EntID from KITCOUNT) order by ID desc limit 1 offset "
                                              + std::to_string(plain.size())));
    const std::string high = sqliteValue(file, "select ID from MIDIENTITY where Prio = (select max(Prio) from "
                                               "MIDIENTITY) and ID in (select EntID from KITCOUNT) limit 1");
    // If 0 were the highest priority, the groove chosen above would have no precedence over the
    // others and the expected order would mean nothing.
    ASSERT_NE(sqliteValue(file, "select max(Prio) from MIDIENTITY"), "0");
    for (const std::string& id : plain)
        ASSERT_NE(id, "");
    // No sort column, so that priority and then the order of the ids decide.
    connection->setSortOrder(-1, 1);
    // The high priority groove is third in the list and must move to the front; the second mention
    // of the first id must add no row. Five ids therefore give four rows.
    connection->queryRowsForIds({plain[0], plain[1], high, plain[0], plain[2]}, false);
    std::vector<std::string> rows;
    // The id is the first column. A row without values becomes an empty text, so it fails the
    // comparison below instead of being read past its end.
    for (const ResultRow& row : connection->resultRows)
        rows.push_back(row.values.empty() ? std::string() : row.values[0]);
    EXPECT_EQ(rows, (std::vector<std::string> {high, plain[0], plain[1], plain[2]}));
}

TEST(FolderListing, PagesThroughTheGroovesBelowWholeFoldersInIdOrder)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("folders.db");
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    // Ids are ten times the path id plus the file id, so 21 is the first file in path 2. The paths
    // differ in just the places where a pattern search goes wrong: an underscore, which LIKE takes
    // for any character, and upper or lower case.
    ASSERT_EQ(sqliteCli(file,
                        "INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES('L', 'L', '1', 'L');"
                        "INSERT INTO PATHS(ID, Path) VALUES(1, 'Lib/Rock/'), (2, 'Lib/Rock/Slow/'), (3, "
                        "'Lib/Rock_abilly/'), (4, 'Lib/RockXabilly/'), (5, 'Lib/rock/');"
                        "INSERT INTO FILENAMES(ID, Name) VALUES(1, 'a.mid'), (2, 'b.mid');"
                        "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID) SELECT 10 * P.ID + F.ID, "
                        "'g', F.ID, P.ID, 1 FROM PATHS P, FILENAMES F;"),
              "");
    // Runs one listing in the background and returns the ids in the order they arrive. Listener,
    // limit and offset are set for each call, because a run uses up its listener.
    auto list = [&](std::vector<std::string> folders, int limit, int offset) {
        dbtest::RecordingListener listener;
        GrooveQuery filter;
        filter.folderPaths = std::move(folders);
        connection.nextListener = &listener;
        connection.rowLimit = limit;
        connection.rowOffset = offset;
        connection.listFolderGrooves(filter);
        // An EXPECT and not an ASSERT, because an ASSERT can only be used in a function that
        // returns nothing.
        EXPECT_TRUE(waitForResults(connection));
        std::vector<std::string> ids;
        for (const auto& row : listener.rows)
        {
            EXPECT_EQ(row.size(), 29u);
            ids.push_back(row.at(0));
        }
        return ids;
    };
    // The folder may be given with or without its final slash and covers its subfolders, but not a
    // folder whose name merely begins the same way. A limit of 0 means no limit here.
    EXPECT_EQ(list({"Lib/Rock"}, 0, 0), Ids({"11", "12", "21", "22"}));
    EXPECT_EQ(list({"Lib/Rock/"}, 3, 0), Ids({"11", "12", "21"}));
    // The second page of three holds the one groove that is left of four.
    EXPECT_EQ(list({"Lib/Rock/"}, 3, 3), Ids({"22"}));
    EXPECT_EQ(list({"Lib/Rock/"}, 0, 2), Ids({"21", "22"}));   // an offset without a limit
    // The underscore stands for itself, so grooves 41 and 42 in the folder with an X in that place
    // are missing. Several folders give one list in the order of the ids.
    EXPECT_EQ(list({"Lib/Rock_abilly", "Lib/rock"}, 0, 0), Ids({"31", "32", "51", "52"}));
    EXPECT_EQ(list({"Nope/"}, 0, 0), Ids());
    // Without a folder all ten grooves are listed; skipping 11, 12, 21 and 22 leaves the next
    // four.
    EXPECT_EQ(list({}, 4, 4), Ids({"31", "32", "41", "42"}));
    // Literal, case-sensitive substrings for the count.
    EXPECT_EQ(connection.countEntitiesInPathsLike("Rock_abilly"), 2);
    // Paths 1 and 2 contain this text with two grooves each; the one in lower case does not count.
    EXPECT_EQ(connection.countEntitiesInPathsLike("/Rock/"), 4);
    // A percent sign is searched for as a character, and no path contains one. As a wildcard it
    // would have counted all ten.
    EXPECT_EQ(connection.countEntitiesInPathsLike("%"), 0);
    connection.close();
}
