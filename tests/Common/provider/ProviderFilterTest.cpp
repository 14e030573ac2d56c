// The browser's filter model: columns built from an active groove database
// (the online case: a second database stands for the user's), their orders,
// visibility, the search filter they make, and the entries a kit cannot play.
#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/Common/provider/ProviderFakes.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderConnections.h"

using namespace providertest;

namespace {

// The bridge with a kit-piece mapping of the test's own and switches for the
// editor without a catalogue or a current kit.
class FilterBridge : public FakeBridge
{
public:
    FilterBridge()
    {
        PieceVendor* mapping = kitPieces.getVendor(0);
        while (mapping->pieceCount() > 0)
            mapping->removePiece(0);
        // prio: Kick and Snare equal, Tom 0, Cowbell 2, two pieces above the
        // bound; Gong and "Hi" are not mapped (-1).
        const std::pair<const char*, int> pieces[] = {{"Ride", 3},   {"Cowbell", 2}, {"Kick", 1},
                                                      {"Snare", 1},  {"Tom", 0},     {"Clap", 700},
                                                      {"Bell", 700}, {"(nomatch)", 0}};
        for (const auto& [name, prio] : pieces)
        {
            auto piece = std::make_unique<PieceParser>(name);
            piece->setPrio(prio);
            mapping->insertPiece(std::move(piece), false);
        }
    }
    KitPieceProvider* getKitPieceProvider() override { return withCatalogue ? &kitPieces : nullptr; }
    PieceVendor* getCurrentPieceVendor() override { return withKit ? kitPieces.getVendor(0) : nullptr; }
    bool withCatalogue = true;
    bool withKit = true;
};

// The provider on two prepared databases, the calls a filter change makes
// recorded.
class FilterProvider : public SQLMidiDataProvider
{
public:
    using SQLMidiDataProvider::SQLMidiDataProvider;
    ~FilterProvider() override
    {
        activeConnection = nullptr;
        if (connections->onlineConnection)
            connections->onlineConnection->close();
        connections->onlineConnection.reset();
    }
    void useDatabases(const std::string& active, const std::string& user)
    {
        connections->onlineConnection = openReadOnly(active);
        replaceUserConnection(openReadOnly(user));
        activeConnection = connections->onlineConnection.get();
    }
    void setLoaded()
    {
        loadPending.store(false);
        databaseReady.store(true);
    }
    void resetResultsAndRequery(bool recordHistory) override
    {
        calls.push_back(std::string("requery ") + (recordHistory ? "1" : "0"));
    }
    void refreshResults(bool keepSelection) override
    {
        calls.push_back(std::string("refresh ") + (keepSelection ? "1" : "0"));
    }
    void startTagReader() override { calls.push_back("tags"); }
    std::vector<std::string> calls;

private:
    std::unique_ptr<SQLMidiConnection> openReadOnly(const std::string& path)
    {
        auto connection = std::make_unique<SQLMidiConnection>(path, bridge);
        EXPECT_EQ(connection->open(1, 0, true), 0) << path;
        connection->libraries = connection->getLibraries();
        return connection;
    }
};

// A groove database of this build, then changed by the sqlite3 program
// (foreign keys off, so rows can be replaced freely).
std::string makeDatabase(const std::string& path, const std::string& sql)
{
    makeGrooveDatabase(path, 4);
    const auto result = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(path) + " " +
                                                testsupport::shellQuote(sql));
    EXPECT_EQ(result.exitCode, 0) << sql;
    return path;
}

// The active database: libraries listed Zeta, alpha by the database, a user
// folder with a groove and one without; kit pieces, genres, signs,
// resolutions and tags in orders the columns must change.
const char* kActiveSql = R"SQL(
DELETE FROM GENRE; INSERT INTO GENRE(Name) VALUES('Rock'),('Base/Kit/Country'),('Ballad'),('ballad');
DELETE FROM KITPIECES;
INSERT INTO KITPIECES(Name) VALUES('Ride'),('Cowbell'),('Kick'),('Snare'),('Tom'),('Gong'),('Clap'),('Bell'),('(nomatch)');
INSERT INTO TIMESIGS(Name) VALUES('13/16'),('1/4');
DELETE FROM RESOLUTION; INSERT INTO RESOLUTION(Name) VALUES('1/64'),('1/32 Triplet'),('1/16'),('1/4');
INSERT INTO LIBRARY(Name,FormattedName,Version,Path) VALUES('Zeta','Zeta','1.0','Z'),('alpha','alpha','2.0','a'),
  ('User MIDI','User MIDI','','U'),('Folder','Folder','','F'),('Empty','Empty','','E');
INSERT INTO MIDIENTITY(ID,Name,LibraryID) SELECT 1,'g',ID FROM LIBRARY WHERE Path='U';
INSERT INTO MIDIENTITY(ID,Name,LibraryID) SELECT 2,'h',ID FROM LIBRARY WHERE Path='F';
INSERT INTO TAGS(Name,GroupID,IsFactory) SELECT t.column1, g.ID, 1 FROM TAGGROUP g,
  (VALUES('Standard'),('Brushes'),('accent')) t WHERE g.Name='Play Style';
INSERT INTO TAGS(Name,GroupID,IsFactory) SELECT 'Zzz', ID, 0 FROM TAGGROUP WHERE Name='Type';
INSERT INTO TAGGROUP(Name,IsFactory) VALUES('Feel',0);
INSERT INTO TAGS(Name,GroupID,IsFactory) SELECT t.column1, g.ID, 0 FROM TAGGROUP g, (VALUES('b'),('a')) t
  WHERE g.Name='Feel';
INSERT INTO REL_ENT_TAGS(EntID,TagID,IsFactory) SELECT 1, ID, 1 FROM TAGS;
DELETE FROM RANGES; INSERT INTO RANGES VALUES(1.5, 12.2, 0.3, 9.9, 61.7, 199.2);
)SQL";

// The user's own database: Zeta, a groove playing Kick with Ride as power
// hand, the default signs and resolutions, genres Rock and Any, one tag.
const char* kUserSql = R"SQL(
INSERT INTO GENRE(Name) VALUES('Rock');
INSERT INTO KITPIECES(Name) VALUES('Kick'),('Ride'),('Snare');
INSERT INTO LIBRARY(Name,FormattedName,Version,Path) VALUES('Zeta','Zeta','1.0','Z');
INSERT INTO MIDIENTITY(ID,Name,LibraryID,PowerHandID) SELECT 1,'g',L.ID,K.ID FROM LIBRARY L, KITPIECES K
  WHERE L.Path='Z' AND K.Name='Ride';
INSERT INTO REL_ENT_KITS(EntID,KitID) SELECT 1, ID FROM KITPIECES WHERE Name='Kick';
INSERT INTO REL_ENT_TAGS(EntID,TagID,IsFactory) SELECT 1, ID, 1 FROM TAGS WHERE Name='Straight';
)SQL";

class ProviderFilter : public ProviderFixture
{
protected:
    // The two databases are only read: made once for all cases.
    static void SetUpTestSuite()
    {
        files = std::make_unique<testsupport::TempDir>();
        activeFile = makeDatabase(files->file("active.db"), kActiveSql);
        userFile = makeDatabase(files->file("user.db"), kUserSql);
    }
    static void TearDownTestSuite() { files.reset(); }
    static inline std::unique_ptr<testsupport::TempDir> files;
    static inline std::string activeFile, userFile;
    const std::string& active = activeFile;
    const std::string& user = userFile;

    FilterProvider& built()
    {
        provider.useDatabases(active, user);
        provider.buildFilterColumns();
        provider.resetVisibleFilterColumns();
        return provider;
    }
    const FilterColumn* column(const std::string& title) const
    {
        for (const auto& c : provider.getAllFilterColumns())
        {
            if (c->title() == title)
                return c.get();
        }
        ADD_FAILURE() << "no column " << title;
        return nullptr;
    }
    FilterEntry& entry(const std::string& title, const std::string& label)
    {
        const FilterColumn* c = column(title);
        for (const auto& e : c->entries)
        {
            if (e->label(c->kind()) == label)
                return *e;
        }
        ADD_FAILURE() << "no entry " << label << " in " << title;
        static FilterEntry none;
        return none;
    }
    // "label" per entry, a '*' after those the user database lacks.
    std::string labels(const std::string& title) const
    {
        std::string text;
        const FilterColumn* c = column(title);
        for (const auto& e : c->entries)
            text += (text.empty() ? "" : ", ") + e->label(c->kind()) + (e->notInUserDatabase ? "*" : "");
        return text;
    }
    std::string visible() const
    {
        std::string text;
        for (const FilterColumn* c : provider.getVisibleFilterColumns())
            text += (text.empty() ? "" : ", ") + c->title();
        return text;
    }

    FilterBridge bridge;
    FilterProvider provider {&bridge, nullptr};
};

TEST_F(ProviderFilter, ColumnsListTheirValuesInTheBrowsersOrder)
{
    built();
    struct Case
    {
        const char* column;
        const char* expected;
    };
    const Case cases[] = {
        {"Library", "alpha*, Zeta, Folder*, User MIDI*"},
        {"Instrument", "Kick, Snare*, Ride*, Cowbell*, Tom*, Gong*, Clap*, Bell*, (nomatch)*"},
        // Ride leads; then by priority: unmapped (-1) before 0, the last of
        // equal priorities first, those above 666 in table order.
        {"Power Hand", "Ride, Gong*, (nomatch)*, Tom*, Snare*, Kick*, Cowbell*, Clap*, Bell*"},
        {"Sign", "1/4*, 2/4, 3/4, 4/4, 5/4, 6/4, 7/4, 5/8, 6/8, 7/8, 9/8, 11/8, 12/8, 13/16*"},
        {"Type", "Straight, Swing*, Beat*, Fill*, Ending*, Half Time*, Normal Time*, Double Time*, Soft Hits*, "
                 "Medium Hits*, Hard Hits*, Zzz*"},
        {"Play Style", "Standard*, Brushes*, Shuffle*, accent*"},
        {"Feel", "a*, b*"},
        {"Resolution", "1/4, 1/16, 1/32 Triplet, 1/64*"},
        {"Genre", "Base/Kit/Country*, Ballad*, Rock, ballad*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(c.column), c.expected) << c.column;

    std::string order;
    for (const auto& c : provider.getAllFilterColumns())
        order += c->title() + "|" + std::to_string(c->kind()) + "|" + c->header->groupId + " ";
    EXPECT_EQ(order, "Library|4| Instrument|1| Power Hand|6| Sign|2| Type|5|1 Play Style|5|2 Feel|5|3 "
                     "Resolution|3| Genre|7| ");
    EXPECT_EQ(visible(), "Library, Genre, Type, Play Style, Power Hand, Sign");
    for (const auto& c : provider.getAllFilterColumns())
        EXPECT_EQ(c->width, 80);
    ASSERT_EQ(provider.getTimeSignatureRows().size(), 14u);
    EXPECT_EQ(provider.getResolutionRows().front().second, "1/4");
    EXPECT_EQ(provider.getLibraryRows().size(), 4u);
    EXPECT_FALSE(provider.isDatabaseFailed());
}

TEST_F(ProviderFilter, WithoutACatalogueOnlyLibraryAndInstrumentExist)
{
    bridge.withCatalogue = false;
    built();
    ASSERT_EQ(provider.getAllFilterColumns().size(), 2u);
    EXPECT_EQ(provider.getAllFilterColumns()[1]->title(), "Instrument");
    EXPECT_EQ(visible(), "Library");
}

TEST_F(ProviderFilter, ADatabaseWithoutLibrariesFailsWithItsMessage)
{
    const std::string empty = makeDatabase(bridge.root.file("empty.db"), "SELECT 1;");
    provider.useDatabases(empty, user);
    provider.buildFilterColumns();
    EXPECT_TRUE(provider.isDatabaseFailed());
    EXPECT_EQ(provider.getStatus(), 3);
    EXPECT_EQ(provider.getErrorText(), "No database has been installed.\nContact support for help.\n");
    // The placeholder library is never shown.
    EXPECT_TRUE(provider.getLibraryRows().empty());
    EXPECT_TRUE(column("Library")->entries.empty());
}

TEST_F(ProviderFilter, QueryTakesTheChoicesOfVisibleColumnsOnly)
{
    built();
    provider.showFilterColumn("Instrument");
    provider.showFilterColumn("Resolution");
    provider.showFilterColumn("Feel");
    const auto id = [&](const char* title, const char* label) { return entry(title, label).id(column(title)->kind()); };
    // In every column: one value chosen, one left out, and a chosen one
    // that is hidden (which counts for nothing).
    struct Mark
    {
        const char* column;
        const char* selected;
        const char* excluded;
        const char* hiddenSelected;
    };
    const Mark marks[] = {
        {"Library", "Zeta", "alpha", "Folder"},  {"Instrument", "Kick", "Snare", "Tom"},
        {"Power Hand", "Ride", "Gong", "Tom"},   {"Sign", "3/4", "6/8", "7/8"},
        {"Type", "Fill", "Beat", "Swing"},       {"Feel", "a", "b", nullptr},
        {"Resolution", "1/16", "1/4", "1/64"},   {"Genre", "Rock", "Ballad", "ballad"},
    };
    for (const Mark& m : marks)
    {
        entry(m.column, m.selected).selected = true;
        entry(m.column, m.excluded).excluded = true;
        if (m.hiddenSelected != nullptr)
        {
            entry(m.column, m.hiddenSelected).selected = true;
            entry(m.column, m.hiddenSelected).hidden = true;
        }
    }
    bridge.tempo = 119.9;
    bridge.numerator = 6;
    bridge.denominator = 8;
    bridge.restriction = {"_MRV2MIDI_Z/Rock/"};
    provider.setFavoritesOnly(true);

    const GrooveQuery q = provider.currentQuery();
    using List = std::vector<std::string>;
    EXPECT_EQ(q.libraryIds, List {id("Library", "Zeta")});
    EXPECT_EQ(q.excludedLibraryIds, List {id("Library", "alpha")});
    EXPECT_EQ(q.kitPieceIds, List {id("Instrument", "Kick")});
    EXPECT_EQ(q.excludedKitPieceIds, List {id("Instrument", "Snare")});
    EXPECT_EQ(q.powerHandIds, List {id("Power Hand", "Ride")});
    EXPECT_EQ(q.excludedPowerHandIds, List {id("Power Hand", "Gong")});
    EXPECT_EQ(q.timeSigIds, List {id("Sign", "3/4")});
    EXPECT_EQ(q.excludedTimeSigIds, List {id("Sign", "6/8")});
    // Both visible tag groups feed the tag lists, in display order.
    EXPECT_EQ(q.tagIds, (List {id("Type", "Fill"), id("Feel", "a")}));
    EXPECT_EQ(q.excludedTagIds, (List {id("Type", "Beat"), id("Feel", "b")}));
    EXPECT_EQ(q.resolutionIds, List {id("Resolution", "1/16")});
    EXPECT_EQ(q.excludedResolutionIds, List {id("Resolution", "1/4")});
    EXPECT_EQ(q.genreIds, List {id("Genre", "Rock")});
    EXPECT_EQ(q.excludedGenreIds, List {id("Genre", "Ballad")});
    EXPECT_EQ(q.timeSigId, id("Sign", "6/8"));   // hidden or excluded, it names the editor's meter
    EXPECT_EQ(q.tempo, "119");
    EXPECT_TRUE(q.favoritesOnly);
    EXPECT_EQ(q.folderPaths, List {"_MRV2MIDI_Z/Rock/"});
    EXPECT_TRUE(q.minTempo.empty() && q.maxTempo.empty() && q.headerIds.empty());

    // Columns that are not shown take no part, the editor's meter included.
    provider.hideFilterColumn("Sign", false);
    provider.hideFilterColumn("Instrument", false);
    const GrooveQuery without = provider.currentQuery();
    EXPECT_TRUE(without.timeSigId.empty());
    EXPECT_TRUE(without.timeSigIds.empty() && without.excludedTimeSigIds.empty());
    EXPECT_TRUE(without.kitPieceIds.empty() && without.excludedKitPieceIds.empty());
    EXPECT_EQ(without.libraryIds, List {id("Library", "Zeta")});
}

TEST_F(ProviderFilter, TempoIsTruncatedTowardZero)
{
    built();
    const std::pair<double, const char*> cases[] = {{119.9, "119"}, {120.0, "120"}, {-0.5, "0"}, {59.999, "59"}};
    for (const auto& [tempo, text] : cases)
    {
        bridge.tempo = tempo;
        EXPECT_EQ(provider.currentQuery().tempo, text) << tempo;
    }
    bridge.tempo = 1e300;
    EXPECT_EQ(provider.currentQuery().tempo, "");
}

TEST_F(ProviderFilter, PiecesTheKitCannotPlayAreHidden)
{
    built();
    // Before the database is loaded nothing changes.
    entry("Instrument", "Tom").selected = true;
    EXPECT_FALSE(provider.markUnplayableKitPieces());
    EXPECT_FALSE(entry("Instrument", "Gong").hidden);

    provider.setLoaded();
    // Gong is not in the kit's mapping, "(nomatch)" maps to nothing playable.
    entry("Instrument", "Tom").selected = false;
    entry("Instrument", "Kick").selected = true;
    EXPECT_FALSE(provider.markUnplayableKitPieces());
    for (const char* title : {"Instrument", "Power Hand"})
    {
        EXPECT_TRUE(entry(title, "Gong").hidden) << title;
        EXPECT_TRUE(entry(title, "(nomatch)").hidden) << title;
        EXPECT_FALSE(entry(title, "Kick").hidden) << title;
    }
    // A chosen piece the kit cannot play leaves the query, and the caller is
    // told to search again.
    provider.showFilterColumn("Instrument");
    entry("Instrument", "Gong").selected = true;
    EXPECT_TRUE(provider.markUnplayableKitPieces());
    const GrooveQuery q = provider.currentQuery();
    EXPECT_EQ(q.kitPieceIds, std::vector<std::string> {entry("Instrument", "Kick").nameAndId.second});

    // Without a kit every piece is hidden.
    bridge.withKit = false;
    EXPECT_TRUE(provider.markUnplayableKitPieces());
    EXPECT_TRUE(entry("Power Hand", "Ride").hidden);
    EXPECT_FALSE(entry("Genre", "Rock").hidden);
}

TEST_F(ProviderFilter, ValueRangesAreWidenedToWholeNumbers)
{
    built();
    provider.loadValueRanges();
    const FilterValueRanges& r = provider.getValueRanges();
    EXPECT_EQ(r.intensityMin, 1.0);
    EXPECT_EQ(r.intensityMax, 13.0);
    EXPECT_EQ(r.intensity2Min, 0.0);
    EXPECT_EQ(r.intensity2Max, 10.0);
    EXPECT_EQ(r.tempoMin, 61.0);
    EXPECT_EQ(r.tempoMax, 200.0);
}

TEST_F(ProviderFilter, ColumnOperationsOutOfRangeChangeNothing)
{
    built();
    const std::string defaults = visible();
    const int count = static_cast<int>(provider.getVisibleFilterColumns().size());
    const std::pair<int, int> moves[] = {{0, count}, {count, 0}, {-1, 0}, {0, -1}, {2, 2}};
    for (const auto& [from, to] : moves)
    {
        provider.moveFilterColumn(from, to);
        EXPECT_EQ(visible(), defaults) << from << " -> " << to;
    }
    provider.moveFilterColumn(0, count - 1);
    EXPECT_EQ(visible(), "Genre, Type, Play Style, Power Hand, Sign, Library");

    provider.showFilterColumn("Genre");       // already shown
    provider.showFilterColumn("No Such");
    provider.hideFilterColumn("No Such", true);
    EXPECT_EQ(visible(), "Genre, Type, Play Style, Power Hand, Sign, Library");
    EXPECT_FALSE(provider.toggleFilterEntryExcluded(-1, 0, true));
    EXPECT_FALSE(provider.toggleFilterEntryExcluded(count, 0, true));
    EXPECT_FALSE(provider.toggleFilterEntryExcluded(0, -1, true));
    EXPECT_FALSE(provider.toggleFilterEntryExcluded(0, 4, true));   // Genre has four values
    EXPECT_TRUE(provider.calls.empty());
}

TEST_F(ProviderFilter, ExcludingTwiceClearsBothMarks)
{
    built();
    // Row 1 of Genre among the shown entries: Ballad once Base/Kit/Country is hidden.
    entry("Genre", "Base/Kit/Country").hidden = true;
    FilterEntry& ballad = entry("Genre", "Ballad");
    ballad.selected = true;
    ASSERT_TRUE(provider.toggleFilterEntryExcluded(1, 0, true));
    EXPECT_TRUE(ballad.excluded);
    EXPECT_FALSE(ballad.selected);
    ASSERT_TRUE(provider.toggleFilterEntryExcluded(1, 0, false));
    EXPECT_FALSE(ballad.excluded);
    EXPECT_FALSE(ballad.selected);
    EXPECT_EQ(provider.calls, std::vector<std::string> {"requery 1"});
}

TEST_F(ProviderFilter, HidingAColumnDropsItsChoices)
{
    built();
    entry("Sign", "4/4").selected = true;
    entry("Sign", "3/4").excluded = true;
    provider.hideFilterColumn("Sign", true);
    EXPECT_FALSE(entry("Sign", "4/4").selected);
    EXPECT_FALSE(entry("Sign", "3/4").excluded);
    EXPECT_EQ(provider.calls, (std::vector<std::string> {"tags", "refresh 0"}));
    // Only a hidden choice: no new search.
    provider.calls.clear();
    entry("Genre", "Ballad").selected = true;
    entry("Genre", "Ballad").hidden = true;
    provider.hideFilterColumn("Genre", true);
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_EQ(visible(), "Library, Type, Play Style, Power Hand");
    // Only an exclusion: the grooves it left out come back.
    provider.showFilterColumn("Genre");
    entry("Genre", "Rock").excluded = true;
    provider.hideFilterColumn("Genre", true);
    EXPECT_FALSE(entry("Genre", "Rock").excluded);
    EXPECT_EQ(provider.calls, (std::vector<std::string> {"tags", "refresh 0"}));
}

TEST_F(ProviderFilter, ARebuildKeepsTheVisibleColumnsOnTheNewOnes)
{
    built();
    provider.moveFilterColumn(5, 0);
    const std::string shown = visible();
    entry("Genre", "Rock").selected = true;
    provider.buildFilterColumns();
    EXPECT_EQ(visible(), shown);
    for (const FilterColumn* c : provider.getVisibleFilterColumns())
    {
        const auto& all = provider.getAllFilterColumns();
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& owned) { return owned.get() == c; }))
            << c->title();
    }
    // The choices went with the old columns.
    EXPECT_FALSE(entry("Genre", "Rock").selected);
    EXPECT_TRUE(provider.currentQuery().genreIds.empty());

    // A column the new database lacks leaves the visible list.
    bridge.withCatalogue = false;
    provider.buildFilterColumns();
    EXPECT_EQ(visible(), "Library");
}

} // namespace
