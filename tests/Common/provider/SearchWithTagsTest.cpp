// Search with Tags: a groove of the database, or one derived from its MIDI
// data, becomes the only selection of the visible filter columns.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "foundation/ConfigFile.h"
#include "tests/Common/provider/GrooveScripts.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendor.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "database/SQLQuery.h"

using namespace providertest;

namespace
{

// An editor whose loaded kit maps a kick, a snare and a two-child hi-hat.
class KitBridge : public FakeBridge
{
public:
    KitBridge()
    {
        // The hi-hat has no note of its own; only its two children do, so note 42 or 46 leads to a
        // child and not to the parent.
        ConfigFile text("name \"Kick\" {\n note 36\n}\nname \"Snare\" {\n note 38\n}\n"
                        "name \"Hihat\" {\n name \"Hihat Closed\" {\n  note 42\n }\n name \"Hihat Open\" {\n  note 46\n }\n}\n",
                        "kit");
        kit->readText(text);
    }
    // The kit is created by the member initializer below and given up here through release(), not
    // with delete.
    ~KitBridge() override { kit->release(); }
    PieceVendor* getCurrentPieceVendor() override { return kit; }
    PieceVendor* kit = new PieceVendor();
};

// Makes the provider's current query readable from the tests, which check what a search has put
// into it.
class TagsProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    // Names the base version explicitly, so an override in a class between the two would be passed
    // over.
    GrooveQuery currentQuery() override { return SQLMidiDataProvider::currentQuery(); }
    // The threads are stopped while the object is still a whole TagsProvider. Once this body has
    // ended, virtual calls no longer reach the overrides of this class.
    ~TagsProvider() override { stopThreads(); }
};

// Gives each test a freshly generated database of 300 grooves and a provider with its filter
// columns built. The fixed seed makes the generator's input the same on each run.
class SearchWithTags : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearProviderSettings();
        own = dir.file("user.db");
        groovePython("make_groove_db.py", testsupport::shellQuote(own) + " --grooves 300 --libraries 3 --folders 4 --seed 9");
        // Adds the open hi-hat as a piece and makes it the power hand of groove 2. This happens
        // before the columns are built, so that the derived search can find an entry for it.
        sqliteValue(own, "INSERT INTO KITPIECES(Name) VALUES('Hihat Open');"
                         "UPDATE MIDIENTITY SET PowerHandID = (SELECT ID FROM KITPIECES WHERE Name = 'Hihat Open')"
                         " WHERE ID = 2;");
        provider = std::make_unique<TagsProvider>(&bridge, &tags);
        ASSERT_TRUE(provider->useUserDatabase(own));
        provider->buildFilterColumns();
        provider->resetVisibleFilterColumns();
    }
    void TearDown() override
    {
        // The provider goes before the settings are cleared, so that anything it might store while
        // closing does not reach the next test.
        provider.reset();
        clearProviderSettings();
    }
    // Returns the first value of each result row, or an empty string for a row without values. A
    // failing query is reported as a test failure but does not stop the test. Callers that use
    // at(0) get an exception when no row matches.
    std::vector<std::string> column(const std::string& sql)
    {
        SQLMidiConnection* connection = provider->getUserConnection();
        // Work still running on the shared user connection is ended first. The cancel flag is then
        // lowered, so that the query below does not start out cancelled.
        connection->abortAndWait();
        connection->setCancelled(false);
        std::vector<ResultRow> rows;
        SQLQuery query(sql);
        EXPECT_EQ(query.execute(connection, &rows, nullptr), 0) << sql;
        std::vector<std::string> out;
        for (const ResultRow& row : rows)
            out.push_back(row.values.empty() ? std::string() : row.values[0]);
        return out;
    }
    // "title:id" of every selected entry of the visible columns.
    std::set<std::string> selections()
    {
        std::set<std::string> out;
        // Library entries carry their id in the library member, while the other kinds are asked
        // through id(kind). Building a set makes the comparison independent of column and entry
        // order.
        for (FilterColumn* c : provider->getVisibleFilterColumns())
            for (const auto& e : c->entries)
                if (e->selected)
                    out.insert(c->title() + ":" + (c->kind() == kFilterLibrary ? e->library.id : e->id(c->kind())));
        return out;
    }
    void onlyVisible(const std::set<std::string>& titles)
    {
        // The titles are gathered before anything is hidden, because hiding changes the set of
        // visible columns this loop walks over. Columns that are not visible yet are not brought
        // in by this method.
        std::vector<std::string> hide;
        for (FilterColumn* c : provider->getVisibleFilterColumns())
            if (!titles.count(c->title()))
                hide.push_back(c->title());
        for (const std::string& title : hide)
            provider->hideFilterColumn(title, false);
    }
    // Only the meter varies between calls; the notes and the length of four beats stay the same.
    // The hi-hat falls every half beat from 0.0 to 3.5, with a kick on 0.0 and a snare on 1.0.
    std::unique_ptr<MidiLoop> loop(int numerator, int denominator)
    {
        auto l = std::make_unique<MidiLoop>(numerator, denominator, 24, 8);
        for (int i = 0; i < 8; ++i)
            l->addNote(i * 0.5, 46, 30, 0.1, 9);   // open hi-hat, soft
        l->addNote(0.0, 36, 100, 0.1, 9);
        l->addNote(1.0, 38, 100, 0.1, 9);
        l->setLength(4.0);
        return l;
    }

    testsupport::TempDir dir;
    std::string own;
    KitBridge bridge;
    FakeFactoryTagInterface tags;
    // Declared last, so it is destroyed first, while the bridge, the tag interface and the folder
    // it was given still exist.
    std::unique_ptr<TagsProvider> provider;
};

TEST_F(SearchWithTags, ADatabaseGrooveSelectsItsValuesInTheVisibleColumnsOnly)
{
    onlyVisible({"Library", "Genre", "Type", "Sign"});
    const std::string id = "17";
    const std::string folder = column("SELECT PATHS.Path FROM MIDIENTITY JOIN PATHS ON PATHS.ID = PathID WHERE MIDIENTITY.ID = " + id).at(0);
    const std::string file = column("SELECT FILENAMES.Name FROM MIDIENTITY JOIN FILENAMES ON FILENAMES.ID = FilenameID WHERE MIDIENTITY.ID = " + id).at(0);
    // Each entry has the "title:id" form that selections() builds, so the two sets can be compared
    // directly.
    std::set<std::string> expected = {
        "Library:" + column("SELECT LibraryID FROM MIDIENTITY WHERE ID = " + id).at(0),
        "Genre:" + column("SELECT GenreID FROM MIDIENTITY WHERE ID = " + id).at(0),
        "Sign:" + column("SELECT TimeSigID FROM MIDIENTITY WHERE ID = " + id).at(0),
    };
    // A groove can have several tags of the Type group, and each one is expected as a selected
    // entry of that column.
    for (const std::string& tag : column("SELECT TagID FROM REL_ENT_TAGS JOIN TAGS ON TAGS.ID = TagID JOIN TAGGROUP ON"
                                         " TAGGROUP.ID = TAGS.GroupID WHERE TAGGROUP.Name = 'Type' AND EntID = " + id))
        expected.insert("Type:" + tag);
    // Library, Genre and Sign give three entries, so five entries mean at least two different Type
    // tags. With fewer, the test would not show that several entries of one column get selected.
    ASSERT_GE(expected.size(), 5u);   // two tags at least

    // A stray choice elsewhere is cleared by the call.
    provider->getVisibleFilterColumns()[0]->entries.back()->excluded = true;
    // The same path is tried with forward slashes and with backslashes; both spellings must lead
    // to the same groove.
    for (const std::string& path : {folder + file, [&] {
             std::string back = folder + file;
             std::replace(back.begin(), back.end(), '/', '\\');
             return back;
         }()})
    {
        ASSERT_TRUE(provider->searchWithTagsOf(path, nullptr)) << path;
        EXPECT_EQ(selections(), expected) << path;
        for (const auto& c : provider->getAllFilterColumns())
            for (const auto& e : c->entries)
                EXPECT_FALSE(e->excluded);
    }
}

TEST_F(SearchWithTags, AGrooveOutsideTheDatabaseIsDerivedFromItsLoop)
{
    // Power Hand and Instrument may not be visible yet, and onlyVisible() can only hide, so they
    // are shown by name afterwards. The later check for three columns confirms the result.
    onlyVisible({"Sign", "Power Hand", "Instrument"});
    provider->showFilterColumn("Power Hand");
    provider->showFilterColumn("Instrument");
    bridge.numerator = 4;
    bridge.denominator = 4;
    // A 6/8 loop while the editor is in 4/4: the editor's meter counts.
    auto sixEight = loop(6, 8);
    // No file is created at this path: with no matching groove in the database, the values come
    // from the loop passed along.
    ASSERT_TRUE(provider->searchWithTagsOf(dir.file("elsewhere/groove.mid"), sixEight.get()));
    const std::set<std::string> chosen = selections();
    EXPECT_TRUE(chosen.count("Sign:" + column("SELECT ID FROM TIMESIGS WHERE Name = '4/4'").at(0)));
    // The hi-hat's children are never played above velocity 40: the first
    // child played at all is the power hand.
    EXPECT_TRUE(chosen.count("Power Hand:" + column("SELECT ID FROM KITPIECES WHERE Name = 'Hihat Open'").at(0)));
    ASSERT_EQ(provider->getVisibleFilterColumns().size(), 3u);
    for (const char* piece : {"Kick", "Snare", "Hihat Open"})
    {
        const std::vector<std::string> ids = column(std::string("SELECT ID FROM KITPIECES WHERE Name = '") + piece + "'");
        ASSERT_FALSE(ids.empty()) << piece;
        EXPECT_TRUE(chosen.count("Instrument:" + ids[0])) << piece;
    }

    // An empty path works from the loop alone; without one nothing changes.
    ASSERT_TRUE(provider->searchWithTagsOf("", sixEight.get()));
    const std::set<std::string> before = selections();
    // With neither a path nor a loop there is nothing to search by. The call reports failure and
    // must leave the selection of the previous search in place.
    EXPECT_FALSE(provider->searchWithTagsOf("", nullptr));
    EXPECT_EQ(selections(), before);
}

}  // namespace

// Follows the two tempo bounds from the search call into the query, where they appear as text: 80
// becomes "80".
TEST_F(SearchWithTags, ATempoRangeReachesTheQueryUntilTheFiltersAreCleared)
{
    const std::string folder = column("SELECT PATHS.Path FROM MIDIENTITY JOIN PATHS ON PATHS.ID = PathID WHERE MIDIENTITY.ID = 17").at(0);
    const std::string file = column("SELECT FILENAMES.Name FROM MIDIENTITY JOIN FILENAMES ON FILENAMES.ID = FilenameID WHERE MIDIENTITY.ID = 17").at(0);
    ASSERT_TRUE(provider->searchWithTagsOf(folder + file, nullptr, 80, 130));
    GrooveQuery query = provider->currentQuery();
    EXPECT_EQ(query.minTempo, "80");
    EXPECT_EQ(query.maxTempo, "130");
    provider->clearAllFilters(false);
    EXPECT_TRUE(provider->currentQuery().minTempo.empty());

    // No positive bounds: no range; a search that finds nothing leaves none.
    ASSERT_TRUE(provider->searchWithTagsOf(folder + file, nullptr, 0, 0));
    EXPECT_TRUE(provider->currentQuery().minTempo.empty());
    // The bounds are valid here, but no groove matches and no loop is given. The failed call must
    // not leave 80 to 130 behind as an active range.
    EXPECT_FALSE(provider->searchWithTagsOf("nowhere/none.mid", nullptr, 80, 130));
    EXPECT_FALSE(provider->hasTagSearchTempoRange());
}
