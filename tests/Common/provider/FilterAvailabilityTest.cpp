// Filter availability through the provider against the Python oracle, the
// filter columns carried over to another database by name, the tag buttons,
// tag edits of folders and grooves, and the registration of real MIDI files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "kit/KitPieceProvider.h"
#include "foundation/Log.h"
#include "midi/MidiFile.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "foundation/PortableMidiPath.h"
#include "tests/Common/provider/GrooveScripts.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderConnections.h"

using namespace providertest;

namespace {

// Ids go into the JSON as bare numbers through idsJson, so they must be decimal strings. An x
// before a key marks the exclusions of the same dimension, and an empty list is still written:
// tagIds {"3","8"} with nothing excluded begins {"tags":[3,8],"xtags":[].
std::string filterJson(const GrooveQuery& q)
{
    return "{\"tags\":" + idsJson(q.tagIds) + ",\"xtags\":" + idsJson(q.excludedTagIds) + ",\"kits\":"
           + idsJson(q.kitPieceIds) + ",\"xkits\":" + idsJson(q.excludedKitPieceIds) + ",\"libs\":"
           + idsJson(q.libraryIds) + ",\"xlibs\":" + idsJson(q.excludedLibraryIds) + ",\"genres\":"
           + idsJson(q.genreIds) + ",\"xgenres\":" + idsJson(q.excludedGenreIds) + ",\"sigs\":"
           + idsJson(q.timeSigIds) + ",\"xsigs\":" + idsJson(q.excludedTimeSigIds) + ",\"res\":"
           + idsJson(q.resolutionIds) + ",\"xres\":" + idsJson(q.excludedResolutionIds) + ",\"ph\":"
           + idsJson(q.powerHandIds) + ",\"xph\":" + idsJson(q.excludedPowerHandIds) + "}";
}

// Uses filterJson's short keys for the same dimensions, without the x forms, because an
// availability result is a plain list of ids per dimension.
std::string setsJson(const FilterAvailability& a)
{
    return "{\"tags\":" + idsJson(a.tags) + ",\"kits\":" + idsJson(a.kitPieces) + ",\"ph\":"
           + idsJson(a.powerHands) + ",\"libs\":" + idsJson(a.libraries) + ",\"sigs\":"
           + idsJson(a.timeSignatures) + ",\"res\":" + idsJson(a.resolutions) + ",\"genres\":"
           + idsJson(a.genres) + "}";
}

// Compares whole strings, so "7" and "07" count as different ids.
bool holds(const std::vector<std::string>& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The editor's portable paths: its user folder itself is the placeholder.
class PathBridge : public FakeBridge
{
public:
    std::string makePortablePath(const std::string& path) override
    {
        // The user folder has to be caught by an exact comparison first; a subfolder or a path
        // with a trailing slash does not match it and goes through toPortableMidiPath. The
        // registration test relies on both outcomes: "MRV2_FAVORITES" for a file directly in the
        // user folder, "MRV2_FAVORITES/Grooves/" for one in a subfolder.
        const MidiFolders folders {midiLibrary, midiLibrary + "/MY MIDIFILES", userMidi()};
        return path == userMidi() ? std::string(kFavouritesPlaceholder) : toPortableMidiPath(path, folders);
    }
    std::string userMidi() const { return writeable + "/User MIDI"; }
};

class AvailabilityProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    // The qualified call runs SQLMidiDataProvider's own query building whatever the class in
    // between does, and makes it callable from the tests, which need the real filter state.
    GrooveQuery currentQuery() override { return SQLMidiDataProvider::currentQuery(); }
    // A second database as the online catalogue.
    bool useOnlineDatabase(const std::string& path)
    {
        // The new connection stays local until it has opened. On failure the unique_ptr drops it
        // and the provider keeps the online connection it had.
        auto connection = std::make_unique<SQLMidiConnection>(path, bridge);
        if (connection->open(0, 0, true) != 0)
            return false;
        // The libraries must be read before the move, since the local pointer is empty afterwards.
        connection->libraries = connection->getLibraries();
        connections->onlineConnection = std::move(connection);
        return true;
    }
    // The order matters. Workers may still be using a connection, so they are stopped first;
    // activeConnection is a plain pointer that may refer to the online connection, so it goes back
    // to the user's one before the online one is closed and destroyed. Otherwise the base
    // destructor would run with a dangling pointer.
    ~AvailabilityProvider() override
    {
        stopThreads();
        activeConnection = userConnection.get();
        if (connections->onlineConnection)
            connections->onlineConnection->close();
        connections->onlineConnection.reset();
    }
};

class FilterFixture : public ::testing::Test
{
protected:
    // The database is generated once for the whole suite and afterwards just copied by SetUp. The
    // fixed seed gives the same grooves on each run, which lets the tests name libraries and
    // groove ids outright.
    static void SetUpTestSuite()
    {
        folder = new testsupport::TempDir;
        file = folder->file("grooves.db");
        groovePython("make_groove_db.py",
                     testsupport::shellQuote(file) + " --grooves 900 --libraries 3 --folders 5 --seed 11");
        // A piece the kit maps to "(nomatch)", on a few grooves.
        sqliteValue(file, "INSERT INTO KITPIECES(Name) VALUES('(nomatch)');"
                          "INSERT INTO REL_ENT_KITS(EntID, KitID) SELECT ID, (SELECT ID FROM KITPIECES WHERE"
                          " Name = '(nomatch)') FROM MIDIENTITY WHERE ID % 7 = 0;");
        // The full-text data is built after the "(nomatch)" rows went in, so that the search data
        // covers them too. Those rows hang on the grooves 7, 14, 21 and so on.
        SQLMidiConnection connection(file, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        ASSERT_EQ(connection.rebuildFullText(), 0);
        connection.close();
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    // Each test gets its own copy, so it can delete or retag rows without disturbing the next one.
    // Settings are cleared here and again in TearDown because a provider reads what an earlier one
    // has stored.
    void SetUp() override
    {
        clearProviderSettings();
        own = dir.file("grooves.db");
        // A copy through SQLite: committed pages may still wait in its log.
        sqliteValue(file, "VACUUM INTO '" + own + "'");
    }
    // The provider opens the test's database; changes by other programs
    // are made before.
    void start()
    {
        // The provider receives plain pointers to the bridge, the tags and the browser and owns
        // none of them; they must outlive it.
        provider = std::make_unique<AvailabilityProvider>(&bridge, &tags);
        ASSERT_TRUE(provider->useUserDatabase(own));
        provider->setBrowser(&browser);
    }
    void TearDown() override
    {
        // The provider goes before the settings are cleared, so nothing it stores while shutting
        // down remains for the next test.
        provider.reset();
        clearProviderSettings();
    }
    void load()
    {
        // Setting the flag only asks for the load; it is carried out by the idle calls that settle
        // makes.
        provider->loadPending.store(true);
        settle();
    }
    // Stands in for the editor's timer: results of the workers reach the columns through idle, so
    // waiting without calling it would never end. All conditions must hold in the same pass,
    // including that no finished availability still waits to be applied. A timeout fails the test,
    // but the ASSERT leaves only this helper and the caller runs on.
    void settle()
    {
        ASSERT_TRUE(waitFor(
            [&] {
                provider->idle(0, 0);
                return !provider->isSearching() && !provider->isMoreResultsPending() && !provider->isTagReaderRunning()
                       && !provider->isAvailabilityReady();
            },
            std::chrono::seconds(30)));
    }
    // A background job has ended, its statements run.
    void waitForTheJob()
    {
        // Unlike settle, this does not call idle, so a test sees the state the job itself left
        // behind. Both conditions are needed: the job has to be over and its statements executed.
        ASSERT_TRUE(waitFor([&] { return !provider->isJobRunning() && provider->isExecutionStopped(); },
                            std::chrono::seconds(30)));
    }
    // Gives nullptr for an unknown title, and most callers dereference the result directly, so a
    // misspelt title crashes instead of failing a check. The pointer belongs to the provider; look
    // the column up again after a reload.
    FilterColumn* column(const std::string& title)
    {
        for (const auto& c : provider->getAllFilterColumns())
        {
            if (c->title() == title)
                return c.get();
        }
        return nullptr;
    }
    // Searches by name because the same library has different ids in the two databases of the
    // switching test.
    FilterEntry* library(const std::string& name)
    {
        for (auto& e : column("Library")->entries)
        {
            if (e->library.name == name)
                return e.get();
        }
        return nullptr;
    }
    // What an entry shows depends on the kind of its column, so the kind is passed to label. The
    // column itself must exist; only an unknown label gives nullptr.
    FilterEntry* named(const std::string& title, const std::string& label)
    {
        FilterColumn* c = column(title);
        for (auto& e : c->entries)
        {
            if (e->label(c->kind()) == label)
                return e.get();
        }
        return nullptr;
    }
    // Through the sqlite3 program, also while the provider has the file
    // open: another program's reads must not cost the provider a write.
    std::string value(const std::string& sql) { return sqliteValue(own, sql); }

    // Shared by the whole suite and only read by the tests, whereas own below is the path of the
    // copy that a test may change.
    static inline testsupport::TempDir* folder = nullptr;
    static inline std::string file;
    testsupport::TempDir dir;
    std::string own;
    PathBridge bridge;
    FakeFactoryTagInterface tags;
    FakeBrowser browser;
    // Declared last and therefore destroyed first, while the objects it points to are still alive,
    // even if TearDown has not reset it.
    std::unique_ptr<AvailabilityProvider> provider;
};

}  // namespace

// Checks two stages apart for three filter states: first the sets of ids the tag reader computes,
// against the Python oracle, then the hidden flag that the idle step derives from them for every
// column entry. The states build on each other, since the second keeps the first one's choices
// until the third clears them all.
TEST_F(FilterFixture, HiddenEntriesAreExactlyTheDeadEndsTheOracleFinds)
{
    // The kit: "(nomatch)" mapped, Cowbell missing from the mapping.
    PieceVendor* mapping = bridge.kitPieces.getVendor(0);
    // The kit can fail to offer a piece in two ways, and the test needs both: "(nomatch)" is
    // present in the mapping under that name, while Cowbell is taken out of it altogether.
    ASSERT_NE(mapping->findPieceByName("(nomatch)"), nullptr);
    const int cowbell = mapping->indexOfPieceByName("Cowbell");
    ASSERT_GE(cowbell, 0);
    mapping->removePiece(cowbell);
    ASSERT_EQ(mapping->findPieceByName("Cowbell"), nullptr);

    start();
    load();
    provider->showFilterColumn("Instrument");
    struct Step
    {
        const char* label;
        // The entries are looked up when the step runs, not when the table is built, because a
        // requery between the steps may have changed the columns.
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a library and a type tag",
         [&] {
             column("Library")->entries[0]->selected = true;
             named("Type", "Beat")->selected = true;
         }},
        {"a genre excluded, a hit strength chosen, Cowbell required",
         [&] {
             column("Genre")->entries[1]->excluded = true;
             // "Soft Hits" sits in the Type column like an ordinary tag, yet it follows the
             // separate hiding rule for hit strengths checked further down.
             named("Type", "Soft Hits")->selected = true;
             named("Instrument", "Cowbell")->selected = true;
         }},
        {"everything cleared", [&] { provider->clearAllFilters(false); }},
    };
    for (const Step& step : steps)
    {
        step.change();
        // Taken before the requery, because applying the result can drop the Cowbell selection.
        // The oracle must get the filter the reader worked with, not the one left over.
        const GrooveQuery query = provider->currentQuery();
        provider->resetResultsAndRequery(false);
        // Waits for the reader alone, without idle, so the sets are read before they have been
        // applied to the entries.
        ASSERT_TRUE(waitFor([&] { return !provider->isTagReaderRunning(); }, std::chrono::seconds(30)));
        const FilterAvailability available = provider->getFilterAvailability();
        const std::string cases = dir.file("cases.jsonl");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the oracle opens it. Opening it again in the next step truncates it,
        // which leaves one case per run.
        std::ofstream(cases) << "{\"label\":\"" << step.label << "\",\"filter\":" << filterJson(query)
                             << ",\"sets\":" << setsJson(available) << "}\n";
        // The oracle answers "ok" when its own sets agree; any other output appears in the failure
        // message together with the step's label.
        EXPECT_EQ(groovePython("groove_oracle.py",
                               "available " + testsupport::shellQuote(own) + " " + testsupport::shellQuote(cases)),
                  "ok\n")
            << step.label;
        // Remembered before settle, because that is where the selection may be dropped.
        const bool cowbellChosen = named("Instrument", "Cowbell")->selected;
        settle();

        for (const auto& c : provider->getAllFilterColumns())
        {
            const int kind = c->kind();
            // Picks the id list that belongs to the column's kind; a kind not named here is
            // compared with the genres.
            const std::vector<std::string>& ids =
                kind == kFilterTagGroup    ? available.tags
                : kind == kFilterInstrument ? available.kitPieces
                : kind == kFilterPowerHand  ? available.powerHands
                : kind == kFilterLibrary    ? available.libraries
                : kind == kFilterSign       ? available.timeSignatures
                : kind == kFilterResolution ? available.resolutions
                                            : available.genres;
            for (const auto& e : c->entries)
            {
                const std::string label = e->label(kind);
                const bool marked = e->selected || e->excluded;
                // The basic rule: an entry is hidden when choosing it would find nothing, unless
                // it is already selected or excluded. A choice in force stays visible so that it
                // can be taken back.
                bool expected = !marked && !holds(ids, e->id(kind));
                // The hit strengths are hidden even when grooves carry them, unless marked. In the
                // second step "Soft Hits" is selected and therefore shown, while "Medium Hits" and
                // "Hard Hits" stay hidden.
                if (kind == kFilterTagGroup && (label == "Soft Hits" || label == "Medium Hits" || label == "Hard Hits"))
                    expected = !marked;
                // A piece the kit cannot play is hidden although grooves use it, and here a mark
                // does not save it, because its selection is dropped as well. If it is not in the
                // set, the basic rule stands.
                if ((kind == kFilterInstrument || kind == kFilterPowerHand) && holds(ids, e->id(kind))
                    && (label == "(nomatch)" || label == "Cowbell"))
                    expected = true;
                EXPECT_EQ(e->hidden, expected) << step.label << ": " << c->title() << " " << label;
            }
        }
        // Only meaningful when Cowbell was chosen and is still in the set. The entry is looked up
        // afresh because settle has run in between.
        if (cowbellChosen && holds(available.kitPieces, named("Instrument", "Cowbell")->id(kFilterInstrument))) {
            EXPECT_FALSE(named("Instrument", "Cowbell")->selected) << "a piece the kit lacks loses its selection";
        }
    }
    // With all filters cleared, a library that has grooves must be on offer again.
    EXPECT_FALSE(column("Library")->entries[0]->hidden);
}

// A reader that opened a connection per run, or borrowed the user connection, would also deliver
// correct sets, so this looks at the connection itself: separate, read-only, the same one across
// runs, and gone after stopThreads.
TEST_F(FilterFixture, EveryTagReaderReadsThroughTheSameReadOnlyConnectionOfItsOwn)
{
    start();
    load();
    SQLMidiConnection* reader = provider->connections->tagReaderOnUser.get();
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(reader, provider->getUserConnection());
    sqlite3* handle = reader->handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(sqlite3_db_readonly(handle, "main"), 1);
    for (int run = 0; run < 3; ++run)
    {
        provider->resetResultsAndRequery(false);
        settle();
        EXPECT_EQ(provider->connections->tagReaderOnUser.get(), reader);
        // The object alone would not reveal a close and reopen inside it, so the SQLite handle is
        // compared too.
        EXPECT_EQ(reader->handle(), handle);
        // Kept between runs, it holds no snapshot that would keep the
        // write-ahead log from being checkpointed.
        EXPECT_EQ(sqlite3_txn_state(handle, nullptr), SQLITE_TXN_NONE);
    }
    // Shows that the runs did read something; an idle reader would pass the checks above.
    EXPECT_FALSE(provider->getFilterAvailability().libraries.empty());
    // With every worker joined the connections go.
    provider->stopThreads();
    EXPECT_EQ(provider->connections->tagReaderOnUser.get(), nullptr);
}

// Ids mean nothing outside their own database, so a selected library has to be found again by
// name, both on the way to the online catalogue and on the way back. Exclusions are expected not
// to travel.
TEST_F(FilterFixture, SwitchingDatabasesCarriesChoicesByNameAndTheOnlineColumn)
{
    // The same libraries under other ids: "Library 2" and "Library 3" as 1 and 2.
    const std::string online = dir.file("online.db");
    makeSearchableGrooveDatabase(online, "--grooves 200 --libraries 2 --first-library 2 --folders 3 --seed 4");
    start();
    ASSERT_TRUE(provider->useOnlineDatabase(online));
    load();
    FilterEntry* two = library("Library 2");
    ASSERT_NE(two, nullptr);
    // Copied as a string, because the reload can replace the entry it comes from.
    const std::string userId = two->library.id;
    two->selected = true;
    library("Library 3")->excluded = true;

    provider->setOnlineSearchFlag(true);
    // Marks the end of the calls made so far, so that only those caused by the switch are
    // examined.
    const size_t before = bridge.calls().size();
    provider->reloadFilterColumns(false);
    settle();
    EXPECT_EQ(provider->getActiveConnection(), provider->connections->onlineConnection.get());
    std::vector<std::string> calls = bridge.calls();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(before));
    const auto allowed = std::find(calls.begin(), calls.end(), "setMidiOutputAllowed 0");
    const auto indicator = std::find(calls.begin(), calls.end(), "updateMidiOutputIndicator");
    ASSERT_NE(allowed, calls.end());
    // MIDI output has to be switched off before the indicator is refreshed, or the indicator would
    // show the old state.
    EXPECT_LT(allowed, indicator);
    // The column with sort id 13 leads the results while the online database is active; after the
    // switch back another one must lead.
    EXPECT_EQ(provider->getVisibleResultColumns().front()->sortId, 13);

    FilterEntry* onlineTwo = library("Library 2");
    ASSERT_NE(onlineTwo, nullptr);
    EXPECT_NE(onlineTwo->library.id, userId);
    EXPECT_TRUE(onlineTwo->selected);
    EXPECT_FALSE(library("Library 3")->excluded);
    // The query must carry the online id and nothing else. An id carried over unchanged could
    // select a different library there, since this database numbers its libraries from 1 beginning
    // with "Library 2".
    EXPECT_EQ(provider->currentQuery().libraryIds, std::vector<std::string> {onlineTwo->library.id});

    provider->setOnlineSearchFlag(false);
    provider->reloadFilterColumns(false);
    settle();
    EXPECT_NE(provider->getVisibleResultColumns().front()->sortId, 13);
    EXPECT_TRUE(library("Library 2")->selected);
    EXPECT_EQ(provider->currentQuery().libraryIds, std::vector<std::string> {userId});
}

TEST_F(FilterFixture, AColumnTheOtherDatabaseLacksGivesTheDefaultColumns)
{
    // The other database has no "Play Style" group: its place would stay empty.
    const std::string online = dir.file("online.db");
    // Copying the test's own database makes the two differ in the deleted relations alone.
    sqliteValue(own, "VACUUM INTO '" + online + "'");
    // Only the links between grooves and the group's tags go; the group and its tags keep their
    // rows. A column depends on tags that grooves actually carry.
    sqliteValue(online, "DELETE FROM REL_ENT_TAGS WHERE TagID IN (SELECT ID FROM TAGS WHERE GroupID = (SELECT ID"
                        " FROM TAGGROUP WHERE Name = 'Play Style'));");
    start();
    ASSERT_TRUE(provider->useOnlineDatabase(online));
    load();
    // Makes the layout clearly different from the default before the switch, so that the two
    // outcomes can be told apart.
    provider->hideFilterColumn("Library", false);
    provider->hideFilterColumn("Genre", false);
    provider->showFilterColumn("Resolution");
    provider->setOnlineSearchFlag(true);
    provider->reloadFilterColumns(false);
    settle();
    std::vector<std::string> titles;
    for (const FilterColumn* c : provider->getVisibleFilterColumns())
        titles.push_back(c->title());
    // Library and Genre are back and Resolution is gone, so the whole layout falls back to the
    // default; leaving out just the unavailable column would have kept both changes.
    EXPECT_EQ(titles, (std::vector<std::string> {"Library", "Genre", "Type", "Power Hand", "Sign"}));
}

// A tag button is identified by group title and name together. Pressing "Beat" twice in Type adds
// it twice, one deselection removes both, and the "Beat" of Play Style is untouched: three entries
// become one.
TEST_F(FilterFixture, TagButtons)
{
    start();
    load();
    provider->onTagSelected("Type", "Beat");
    provider->onTagSelected("Type", "Beat");
    provider->onTagSelected("Play Style", "Beat");
    ASSERT_EQ(provider->getSelectedTags().size(), 3u);
    provider->onTagDeselected("Type", "Beat");
    ASSERT_EQ(provider->getSelectedTags().size(), 1u);
    EXPECT_EQ(provider->getSelectedTags()[0].groupTitle, "Play Style");
    provider->clearSelectedTags(false);
    EXPECT_TRUE(provider->getSelectedTags().empty());
    settle();
}

TEST_F(FilterFixture, FolderTagEditsReachExactlyTheGroovesBelowEachFolderAndTheSearch)
{
    // Folder names that a pattern or a quote would misread, beside the names
    // they would wrongly take in.
    const char* folders[] = {"O'Brien", "O'Brien2", "100%", "100x", "Ro_k", "Rock", "Ro_k/Deeper"};
    // A new tag that no groove has yet, so whatever relations it holds later come from the edits
    // under test.
    std::string sql = "INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT 'Marked', ID, 0 FROM TAGGROUP WHERE"
                      " Name = 'Play Style';";
    // Moves groove i + 1 into folder i: groove 1 to O'Brien, 3 to 100%, 5 to Ro_k, 7 to
    // Ro_k/Deeper, and 2, 4 and 6 to the lookalikes.
    for (size_t i = 0; i < std::size(folders); ++i)
    {
        const std::string path = std::string("_MRV2MIDI_1/") + folders[i] + "/";
        std::string quoted;
        for (char c : path)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        // last_insert_rowid() refers to the path inserted just before, so the two statements must
        // stay next to each other and run in one sqlite3 call.
        sql += "INSERT INTO PATHS(Path) VALUES('" + quoted + "');UPDATE MIDIENTITY SET PathID = last_insert_rowid()"
               " WHERE ID = " + std::to_string(i + 1) + ";";
    }
    // The final SELECT prints only if the script got that far, so "done" confirms the statements
    // before it.
    ASSERT_EQ(value(sql + "SELECT 'done';"), "done");
    const std::string tagId = value("SELECT ID FROM TAGS WHERE Name = 'Marked'");
    start();
    load();

    provider->getPendingAddTagIds() = {tagId};
    ASSERT_TRUE(provider->startFolderTagEdit({"_MRV2MIDI_1/O'Brien/", "_MRV2MIDI_1/100%/", "_MRV2MIDI_1/Ro_k/"},
                                             false));
    waitForTheJob();
    // Groove 7 is included because Ro_k/Deeper/ lies below Ro_k/. As LIKE wildcards, _ would also
    // take in Rock (6) and % would take in 100x (4); the closing slash keeps O'Brien2 (2) out. The
    // inner ORDER BY fixes the order of the joined ids.
    EXPECT_EQ(value("SELECT group_concat(EntID) FROM (SELECT EntID FROM REL_ENT_TAGS WHERE TagID = " + tagId
                    + " ORDER BY EntID)"),
              "1,3,5,7");
    EXPECT_EQ(provider->getPendingIndexRefresh().folderPrefixes.size(), 3u);

    // The relations are already stored, but the search reads the full-text index, which learns of
    // them only through this refresh.
    provider->refreshSearchIndex();
    GrooveQuery marked;
    marked.tagIds = {tagId};
    std::vector<std::string> found;
    for (const MidiEntityInfo& row : provider->getUserConnection()->searchGrooveRows(marked, 100))
        found.push_back(row.entityId);
    // The order of the rows is not under test. Sorting as text is enough here because the ids have
    // one digit.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string> {"1", "3", "5", "7"}));

    // And off again, for one folder.
    provider->getPendingAddTagIds().clear();
    // The add list was emptied first; otherwise the same job would be asked to add the tag it
    // removes.
    provider->getPendingRemoveTagIds() = {tagId};
    ASSERT_TRUE(provider->startFolderTagEdit({"_MRV2MIDI_1/100%/"}, false));
    waitForTheJob();
    provider.reset();
    EXPECT_EQ(value("SELECT group_concat(EntID) FROM (SELECT EntID FROM REL_ENT_TAGS WHERE TagID = " + tagId
                    + " ORDER BY EntID)"),
              "1,5,7");
}

TEST_F(FilterFixture, AGrooveEditWithoutTagsOnlyJoinsTheIndexRefresh)
{
    // Leaves groove 13 without tags, so that the last query of this test can return only what the
    // edit adds.
    sqliteValue(own, "DELETE FROM REL_ENT_TAGS WHERE EntID = 13;");
    start();
    load();
    const std::string before = value("SELECT count(*) FROM REL_ENT_TAGS");
    // No tag is pending at this point, so the relations must stay as they are, yet groove 12 still
    // has to be queued for the index refresh.
    provider->applyTagEditsToGroove("12", false, true);
    EXPECT_EQ(value("SELECT count(*) FROM REL_ENT_TAGS"), before);
    EXPECT_EQ(provider->getPendingIndexRefresh().grooveIds, std::vector<int64_t> {12});
    EXPECT_TRUE(provider->getPendingIndexRefresh().folderPrefixes.empty());

    // With a tag to add it lands on the groove.
    provider->getPendingAddTagIds() = {value("SELECT ID FROM TAGS WHERE Name = 'Shuffle'")};
    provider->applyTagEditsToGroove("13", true, true);
   // Exactly one line comes back only if the groove has exactly one relation, so this checks the
   // number of added tags as well as the flag.
   EXPECT_EQ(value("SELECT IsFactory FROM REL_ENT_TAGS WHERE EntID = 13"), "1");
}

TEST_F(FilterFixture, RealMidiFilesAreRegisteredOnceAndFoundAtOnce)
{
    // An empty user database of this build.
    own = dir.file("user.db");
    makeGrooveDatabase(own, 4);
    start();
    // This test does not go through load, so the kit pieces are loaded directly before files are
    // registered.
    provider->loadKitPieces();

    const std::string sub = bridge.userMidi() + "/Grooves";
    std::filesystem::create_directories(sub);
    struct Case
    {
        const char* source;
        std::string target;
        std::string folder;
    };
    const Case cases[] = {
        {"/usr/share/mma/lib/pflib/rock1.mid", sub + "/rock1.mid", "MRV2_FAVORITES/Grooves/"},
        {"/usr/share/mma/lib/pflib/8beat2.mid", sub + "/8beat2.mid", "MRV2_FAVORITES/Grooves/"},
        {"/usr/share/mma/lib/pflib/metal1.mid", bridge.userMidi() + "/metal1.mid", "MRV2_FAVORITES"},
    };
    for (const Case& c : cases)
    {
        // Throws if the source file is not installed or the target already exists, which ends the
        // test with an error.
        std::filesystem::copy_file(c.source, c.target);
        MidiFile midi;
        ASSERT_EQ(midi.Read(c.target.c_str()), 1) << c.source;
        const std::string name = std::filesystem::path(c.target).stem().string();
        EXPECT_TRUE(provider->registerUserMidiFile(midi, c.target, "User MIDI", "Mine", name, true, nullptr));
        // The same file a second time must be refused; the count of three at the end confirms that
        // no second row was written.
        EXPECT_FALSE(provider->registerUserMidiFile(midi, c.target, "User MIDI", "Mine", name, true, nullptr));
        EXPECT_EQ(value("SELECT PATHS.Path FROM MIDIENTITY JOIN PATHS ON PATHS.ID = PathID JOIN FILENAMES ON"
                        " FILENAMES.ID = FilenameID WHERE FILENAMES.Name = '"
                        + std::filesystem::path(c.target).filename().string() + "'"),
                  c.folder);
    }
    settle();
    EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY"), "3");
    // Every document is among the filter documents, and each groove is found
    // by the empty search ("all") and by its own tags.
    EXPECT_EQ(value("SELECT count(*) FROM ent_fts WHERE content NOT IN (SELECT content FROM rel_fts)"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM ent_fts"), "3");
    SQLMidiConnection* connection = provider->getUserConnection();
    EXPECT_EQ(connection->searchGrooveRows({}, 10).size(), 3u);
    // The database began empty, so the three registered files have the ids 1 to 3.
    for (const std::string& id : {std::string("1"), std::string("2"), std::string("3")})
    {
        GrooveQuery byTags;
        const std::string tagIds = value("SELECT group_concat(TagID) FROM REL_ENT_TAGS WHERE EntID = " + id);
        ASSERT_FALSE(tagIds.empty()) << id;
        // Splits the comma-separated ids. After the last one, comma is set to the size of the
        // text, so the next start lies beyond it and the loop ends: "4,9,12" gives 4, 9 and 12.
        for (size_t start = 0, comma; start <= tagIds.size(); start = comma + 1)
        {
            comma = tagIds.find(',', start);
            if (comma == std::string::npos)
                comma = tagIds.size();
            byTags.tagIds.push_back(tagIds.substr(start, comma - start));
        }
        // All tags of the groove are asked for at once, so one that is stored but not indexed
        // would make it drop out of the result.
        const auto rows = connection->searchGrooveRows(byTags, 10);
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const MidiEntityInfo& r) { return r.entityId == id; }))
            << id;
    }
    // From a worker the online search is only asked to end.
    MidiFile midi;
    ASSERT_EQ(midi.Read(cases[0].target.c_str()), 1);
    // Only the path is new; the content is that of the file already read, and no copy.mid is
    // created. The connection is passed in explicitly, as a worker would do.
    EXPECT_TRUE(provider->registerUserMidiFile(midi, sub + "/copy.mid", "User MIDI", "Mine", "copy", false,
                                               provider->getUserConnection()));
    EXPECT_TRUE(provider->isOnlineModeOffRequested());
    // The request is a flag that the next idle call takes up and clears.
    provider->idle(0, 0);
    EXPECT_FALSE(provider->isOnlineModeOffRequested());
}
