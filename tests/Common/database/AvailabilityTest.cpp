// Which filter values stay available under a filter, against a Python oracle
// over the base tables; the empty filter's cached values after writes; the
// aggregate wdistinct.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// Renders the seven id lists as one JSON object without a line break, because the caller writes
// one case per line and adds the newline itself.
std::string setsJson(const FilterIdSets& sets)
{
    // The quotes, commas and braces are put together by hand, so a group added here needs its own
    // leading comma and a key that the Python oracle reads too.
    return "{\"tags\":" + dbtest::idsJson(sets.tagIds) + ",\"kits\":" + dbtest::idsJson(sets.kitPieceIds)
           + ",\"ph\":" + dbtest::idsJson(sets.powerHandIds) + ",\"libs\":" + dbtest::idsJson(sets.libraryIds)
           + ",\"sigs\":" + dbtest::idsJson(sets.timeSigIds) + ",\"res\":" + dbtest::idsJson(sets.resolutionIds)
           + ",\"genres\":" + dbtest::idsJson(sets.genreIds) + "}";
}

// Compares ids as whole strings, so "16" is not found in a list that only has "160".
bool holds(const std::vector<std::string>& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// wdistinct over the rows of column1, in row order; "<null>" for NULL.
std::string wordDistinct(SQLMidiConnection& connection, const std::string& values)
{
    // Runs the aggregate through a real query and hands back its text. A failed run is reported by
    // the EXPECT and then falls through to the row count check.
    std::vector<ResultRow> rows;
    // SQLite names the columns of a bare VALUES list column1, column2 and so on, hence column1
    // here; a values argument written as a select must use the same alias. The separate "is null"
    // column tells a NULL result from an empty text.
    SQLQuery query("select wdistinct(column1) is null, wdistinct(column1) from (" + values + ")");
    EXPECT_EQ(query.execute(&connection, &rows, nullptr), 0);
    // An aggregate without GROUP BY gives exactly one row, even over no input, so any other count
    // means that the query itself went wrong.
    if (rows.size() != 1)
        return "<no row>";
    return rows[0].values[0] == "1" ? "<null>" : rows[0].values[1];
}

// Gives each test its own groove file and an open connection to it. The rows are written first, by
// other means than the connection under test, and the connection is opened only afterwards.
class Availability : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file("grooves.db");
        ASSERT_TRUE(dbtest::makeGrooveDatabase(file, 2000, 5, 6, 11));
        // A library without grooves: available for the empty filter only.
        ASSERT_EQ(sqliteCli(file, "INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES('Empty', 'Empty', "
                                  "'1', '_MRV2MIDI_empty');"),
                  "");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0);
        // Comes after the last insert, so that the full-text documents are built from the finished
        // rows.
        ASSERT_EQ(connection->rebuildFullText(), 0);
    }
    void TearDown() override { connection->close(); }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file.
    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

// Collects one JSON line per filter, holding the filter and the sets the connection answered, then
// lets the oracle work out the same sets from the base tables and compare.
TEST_F(Availability, EachGroupGathersTheValuesTheRestOfTheFilterLeaves)
{
    auto clone = connection->cloneConnection(0);
    ASSERT_NE(clone, nullptr);
    std::vector<std::pair<const char*, GrooveQuery>> filters;
    // Each call starts from a fresh GrooveQuery, so a case holds just the fields its lambda sets
    // and nothing leaks from the case before.
    auto add = [&](const char* label, auto&& set) {
        GrooveQuery filter;
        set(filter);
        filters.emplace_back(label, filter);
    };
    add("empty", [](GrooveQuery&) {});
    add("one library", [](GrooveQuery& f) { f.libraryIds = {"2"}; });
    add("tag and library", [](GrooveQuery& f) { f.tagIds = {"3"}; f.libraryIds = {"1"}; });
    add("excluded tags and kit pieces", [](GrooveQuery& f) {
        f.excludedTagIds = {"1", "12"};
        f.kitPieceIds = {"9"};
        f.excludedKitPieceIds = {"5"};
    });
    add("every one-of group", [](GrooveQuery& f) {
        f.libraryIds = {"1", "4"};
        f.genreIds = {"2", "3", "4"};
        f.timeSigIds = {"3"};
        f.resolutionIds = {"2", "3"};
        f.powerHandIds = {"5", "6", "9"};
    });
    add("excluded one-of groups", [](GrooveQuery& f) {
        f.excludedLibraryIds = {"3"};
        f.excludedGenreIds = {"1"};
        f.excludedTimeSigIds = {"3"};
        f.excludedResolutionIds = {"4"};
        f.excludedPowerHandIds = {"11"};
    });
    // Library 5 is asked for and excluded at once, so the two lists contradict each other inside
    // one group, while power hands 9 and 6 are different values.
    add("included and excluded together", [](GrooveQuery& f) {
        f.tagIds = {"4"};
        f.excludedTagIds = {"5"};
        f.libraryIds = {"5"};
        f.excludedLibraryIds = {"5"};
        f.powerHandIds = {"9"};
        f.excludedPowerHandIds = {"6"};
    });
    add("nothing matches", [](GrooveQuery& f) { f.tagIds = {"1", "2"}; });

    std::string cases;
    for (const auto& [label, filter] : filters)
    {
        const FilterIdSets sets = clone->getAvailableFilterIds(filter);
        cases += std::string("{\"label\":\"") + label + "\",\"filter\":" + dbtest::filterJson(filter)
                 + ",\"sets\":" + setsJson(sets) + "}\n";
    }
    clone->close();
    testsupport::writeFile(dir.file("available.jsonl"), cases);
    // The whole output is compared, so whatever the oracle prints instead of "ok" appears in the
    // failure message.
    EXPECT_EQ(dbtest::oracle("available", file, dir.file("available.jsonl")), "ok\n");

    // One library selected: its own pass still offers every other library
    // that holds grooves.
    GrooveQuery one;
    one.libraryIds = {"2"};
    // Five and not six: the library named Empty has no grooves, so a filter that is not empty
    // leaves it out, while the selected library 2 still counts.
    EXPECT_EQ(connection->getAvailableFilterIds(one).libraryIds.size(), 5u);
}

TEST_F(Availability, EmptyFilterFollowsWritesOfThisAndOtherConnections)
{
    const std::string newTag = "16";
    // Takes the tag off every groove, so that its later return can only come from the write under
    // test.
    ASSERT_EQ(sqliteCli(file, "DELETE FROM REL_ENT_TAGS WHERE TagID = " + newTag), "");
    // The values are gathered after the delete and marked current before the clone is made. In
    // another order the clone would not start from values that lack the tag, and the next write
    // would have nothing stale to expose.
    connection->allFilterIds = connection->getAllFilterIds();
    connection->markAllFilterIdsCurrent();
    auto clone = connection->cloneConnection(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(holds(clone->getAvailableFilterIds(GrooveQuery()).tagIds, newTag));

    // Another connection writes: the clone sees a new data version.
    connection->appendPendingSql("INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) VALUES(1, " + newTag + ", 0);");
    // SQLite's data_version changes for a connection only when another one commits. The writer
    // therefore has to notice its own change in some other way, which is why both connections are
    // asked after this single write.
    ASSERT_EQ(connection->runPendingSql(false), 0);
    EXPECT_TRUE(holds(clone->getAvailableFilterIds(GrooveQuery()).tagIds, newTag));
    // The connection's own write.
    EXPECT_TRUE(holds(connection->getAvailableFilterIds(GrooveQuery()).tagIds, newTag));
    // A new library shows up too.
    clone->appendPendingSql("INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES('N', 'N', '1', 'N');");
    // The roles are swapped: now the clone writes and the original connection must notice. The new
    // library has no grooves, yet the empty filter has to offer it.
    ASSERT_EQ(clone->runPendingSql(false), 0);
    const std::string library = sqliteValue(file, "select ID from LIBRARY where Path = 'N'");
    EXPECT_TRUE(holds(connection->getAvailableFilterIds(GrooveQuery()).libraryIds, library));
    clone->close();
}

// Feeds small lists of documents to the aggregate and checks the exact text, including the blank
// that follows every word, the last one too.
TEST(WordDistinct, GathersEachWordOnceInTheOrderItFirstAppears)
{
    testsupport::TempDir dir;
    SQLMidiConnection connection(dir.file("words.db"), nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    // The two lengths stand on either side of the limit for words from later texts: 99 bytes is
    // kept, 100 is dropped.
    const std::string word99(99, 'w');
    const std::string word100(100, 'v');
    struct Case
    {
        const char* label;
        std::string values;
        std::string result;
    };
    // The first text is copied unsplit and only later texts are checked word by word. For 'all l1
    // t3 k2' and then 'all l1 t4 k2' the result starts as the first text, and of the second only
    // t4 is new, giving "all l1 t3 k2 t4 ". That is also why "x x" survives in the last case.
    const Case cases[] = {
        {"one tag term apart", "values('all l1 t3 k2'), ('all l1 t4 k2')", "all l1 t3 k2 t4 "},
        {"a single document and its blank", "values('all l1 k2 g1 m3 t5')", "all l1 k2 g1 m3 t5 "},
        {"two documents", "values('all l1 k2 g1 m3 t5'), ('all l2 k2 g1 m3 t6')", "all l1 k2 g1 m3 t5 l2 t6 "},
        {"a NULL document adds nothing", "values('all l1'), (NULL), ('all l2')", "all l1 l2 "},
        {"only NULL", "values(NULL), (NULL)", "<null>"},
        {"no rows", "select 'a' as column1 where 0", "<null>"},
        {"not a text", "values(17), ('all')", "all "},
        {"runs of blanks", "values('a'), ('  b   a  c ')", "a b c "},
        {"99 bytes is the longest word", "values('all'), ('" + word99 + " " + word100 + "')", "all " + word99 + " "},
        {"the first text is taken whole", "values('" + word100 + " x x'), ('x y')", word100 + " x x y "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordDistinct(connection, c.values), c.result) << c.label;
    connection.close();
}

// SQLite registers custom functions per connection handle, so every way of opening one has to
// register wdistinct anew: the groove connection, its clone, and the favourites file opened for
// writing and for reading only.
TEST(WordDistinct, EveryKindOfConnectionOffersIt)
{
    testsupport::TempDir dir;
    const char* sql = "select wdistinct(column1) from (values('a b'), ('b c'))";
    // Puts a failure into the returned text, so that a mismatch shows the result code. With one
    // row it gives the aggregate's value.
    auto answer = [sql](SQLConnection& connection) {
        std::vector<ResultRow> rows;
        SQLQuery query(sql);
        const int code = query.execute(&connection, &rows, nullptr);
        return code == 0 && rows.size() == 1 ? rows[0].values[0] : "error " + std::to_string(code);
    };
    SQLMidiConnection grooves(dir.file("grooves.db"), nullptr);
    ASSERT_EQ(grooves.open(0, 0, true), 0);
    EXPECT_EQ(answer(grooves), "a b c ");
    auto copy = grooves.cloneConnection(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(answer(*copy), "a b c ");
    copy->close();
    grooves.close();

    SQLFavoriteConnection favourites(dir.file("grooves.db_fav"));
    ASSERT_EQ(favourites.open(0, 0, true), 0);
    EXPECT_EQ(answer(favourites), "a b c ");
    favourites.close();
    // A read-only open does not create the file, so this relies on the writable connection above
    // having made it.
    SQLFavoriteConnection readOnly(dir.file("grooves.db_fav"));
    ASSERT_EQ(readOnly.open(1, 0, true), 0);
    EXPECT_EQ(answer(readOnly), "a b c ");
    readOnly.close();
}
