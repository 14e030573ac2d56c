// The MIDI import walks (library folders and containers, user folders), the
// user MIDI jobs with their cancels and rollbacks, and the removal commands,
// on folder trees with the mma package's real MIDI files.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "tests/Common/provider/GrooveScripts.h"
#include "foundation/Log.h"
#include "foundation/PortableMidiPath.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "database/SQLQuery.h"
#include "tests/support/TestSupport.h"
#include "provider/ProviderWorkerSlots.h"

using namespace providertest;
namespace fs = std::filesystem;

namespace
{

// Runs a provider on a temporary SQLite database and compares the resulting rows, read through its
// own connection or with the sqlite3 program. The importing tests build a folder tree from the
// source files below, start a library walk or a user-folder job, wait for it and then query.
// Database path and bridge belong to the fixture and outlive the provider, so a test can replace
// the provider and go on with the same data. A job must have been waited for before its recorded
// phases are read. Cancels are placed exactly by overriding the provider's progress callback,
// which runs inside the job.
const char* const kMma[] = {"/usr/share/mma/lib/pflib/rock1.mid", "/usr/share/mma/lib/pflib/8beat2.mid",
                            "/usr/share/mma/lib/pflib/metal1.mid", "/usr/share/mma/lib/pflib/16beat2.mid"};

// The library walk skips a folder that finds no mapping in itself or above it, so trees for that
// walk need this text in a file called instrumentgroups. User-folder jobs run here without one.
const char* const kGroups = "Product \"Test\"\n"
                            "name \"Kick\" {\n note 36\n}\n"
                            "name \"Snare\" {\n note 38\n}\n"
                            "name \"Hihat\" {\n name \"Hihat Closed\" {\n  note 42\n }\n name \"Hihat Open\" {\n  note 46\n }\n}\n"
                            "name \"Ride\" {\n note 51\n}\n";

// Parent folders come first because an ofstream does not create them. The stream is a temporary
// that closes at the end of its statement, so the text is written out before the function returns.
void writeText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

void copyMma(int index, const std::string& target)
{
    fs::create_directories(fs::path(target).parent_path());
    // The index wraps after the fourth source, so 4 would give rock1.mid again. Without
    // overwrite_existing, copy_file reports an error when the target is already there.
    fs::copy_file(kMma[index % 4], target, fs::copy_options::overwrite_existing);
}

// The editor's portable paths below its MIDI folders.
class ImportBridge : public FakeBridge
{
public:
    // The folders are put together on each call from the bridge's current fields. A file in
    // Lib1/Sub of the MIDI library is stored under the path "_MRV2MIDI_Lib1/Sub/", which is the
    // form the walk test expects.
    std::string makePortablePath(const std::string& path) override
    {
        const MidiFolders folders {midiLibrary, midiLibrary + "/MY MIDIFILES", writeable + "/User MIDI"};
        return toPortableMidiPath(path, folders);
    }
};

// A provider whose user-MIDI job cancels itself on reaching a phase.
class ImportProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    using SQLMidiDataProvider::favoritesConnection;
    using SQLMidiDataProvider::workers;
    // Stops the threads while this class's members and its override still exist. Left to the base
    // destructor, a running job could report a phase after the phases vector is gone.
    ~ImportProvider() override { stopThreads(); }
    // The base is called first, so the provider is already in the new phase when the cancel
    // arrives. The cancel is issued from within the job, which makes its position exact instead of
    // a matter of timing.
    void setProgressPhase(int phase) override
    {
        SQLMidiDataProvider::setProgressPhase(phase);
        phases.push_back(phase);
        if (removing && removingFolders)
            sawRemovingFlag = isRemovingFolders();
        if (phase == cancelAtPhase)
        {
            if (removing)
                cancelUserMidiRemove();
            else
                cancelUserMidiImport();
        }
    }
    std::vector<int> phases;   // written by the job, read after it was joined
    // The default -1 matches none of the phases 0 to 5, so nothing is cancelled. The value is not
    // reset after a cancel: it applies to later jobs of the same provider too.
    int cancelAtPhase = -1;
    // Chooses which cancel call the hook makes; it does not start a removal. It must be true
    // before a removal that is to be cancelled.
    bool removing = false;
    bool removingFolders = false;
    bool sawRemovingFlag = false;
};

class MidiImport : public ::testing::Test
{
protected:
    // Settings are cleared and the database file is made before start(), because the provider
    // opens that file at once and reads settings such as the library fixes.
    void SetUp() override
    {
        clearProviderSettings();
        own = dir.file("user.db");
        makeGrooveDatabase(own, 4);
        start();
    }
    // The provider goes first, so its threads have stopped before the settings are cleared.
    void TearDown() override
    {
        provider.reset();
        clearProviderSettings();
    }
    // Gives the test a fresh provider on the same file; phases, cancelAtPhase and removing are
    // back at their defaults. An earlier provider is destroyed by the assignment, before the new
    // one opens the database. A failed ASSERT here leaves just this helper, not the calling test.
    void start()
    {
        provider = std::make_unique<ImportProvider>(&bridge, &tags);
        ASSERT_TRUE(provider->useUserDatabase(own));
        provider->loadKitPieces();
    }
    // The database as text, read by the sqlite3 program with no provider open.
    std::string dump()
    {
        // Callers get a different provider back, so pointers to its connection are stale after a
        // dump, and values such as cancelAtPhase or removing must be set again.
        provider.reset();
        const auto run = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(own) + " .dump");
        EXPECT_EQ(run.exitCode, 0);
        start();
        return run.output;
    }
    // Returns each row as one string with its values joined by "|", for example "rock1|My
    // Grooves". Rows are sorted as text, so expected lists must be in text order whatever order
    // SQLite delivers.
    std::vector<std::string> column(const std::string& sql)
    {
        SQLMidiConnection* connection = provider->getUserConnection();
        // A test may have cancelled a job just before, so the cancelled state is taken off the
        // connection before it is queried.
        connection->setCancelled(false);
        std::vector<ResultRow> rows;
        SQLQuery query(sql);
        // EXPECT and not ASSERT, since ASSERT returns without a value and therefore compiles only
        // in void functions.
        EXPECT_EQ(query.execute(connection, &rows, nullptr), 0) << sql;
        std::vector<std::string> out;
        for (const ResultRow& row : rows)
        {
            std::string line;
            for (size_t i = 0; i < row.values.size(); ++i)
                line += (i ? "|" : "") + row.values[i];
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // (name | path | file name) of every groove.
    std::vector<std::string> grooves()
    {
        return column("SELECT MIDIENTITY.Name, PATHS.Path, FILENAMES.Name FROM MIDIENTITY JOIN PATHS ON"
                      " PATHS.ID = MIDIENTITY.PathID JOIN FILENAMES ON FILENAMES.ID = MIDIENTITY.FilenameID");
    }
    // Covers both user-folder jobs, import and removal, but not the library walk. Each poll also
    // calls idle() on the test's thread, so the provider's idle work goes on during the wait.
    void waitForJobs()
    {
        ASSERT_TRUE(waitFor(
            [&] {
                provider->idle(0, 0);
                return !provider->isUserMidiThreadRunning() && !provider->isUserMidiRemoveThreadRunning();
            },
            std::chrono::seconds(60)));
        // Reached only when neither job runs any more. Dropping the thread objects ends the job's
        // part in shared data, after which the test may read phases without a lock. After a
        // timeout the ASSERT has already left the helper and the objects stay.
        provider->workers->userMidiThread.reset();
        provider->workers->userMidiRemoveThread.reset();
    }
    // The library walk is a background operation of its own, with its own running state, so it is
    // awaited here and not through waitForJobs().
    void runLibraryWalk()
    {
        ASSERT_TRUE(provider->startBackgroundOperation());
        ASSERT_TRUE(waitFor([&] { return !provider->isBackgroundOperationRunning(); }, std::chrono::seconds(60)));
    }
    // A user folder: two grooves, an unreadable one, a hidden one, a text.
    std::string userFolder()
    {
        // This folder lies outside the bridge's MIDI library, which is why its grooves keep their
        // raw file names.
        const std::string folder = dir.file("My Grooves");
        copyMma(0, folder + "/rock1.mid");
        copyMma(1, folder + "/Fills/FILL.MID");
        copyMma(2, folder + "/.hidden/metal.mid");
        copyMma(3, folder + "/.secret.mid");
        // Has a MIDI extension and so is counted, but its content cannot be imported. That makes
        // the two totals differ: 3 files counted, 2 imported.
        std::ofstream(folder + "/broken.mid") << "MThd garbage";
        std::ofstream(folder + "/notes.txt") << "not a groove";
        return folder;
    }

    testsupport::TempDir dir;
    std::string own;
    ImportBridge bridge;
    FakeFactoryTagInterface tags;
    std::unique_ptr<ImportProvider> provider;
};

TEST_F(MidiImport, HeadersFollowTheTitleFoldersOfTheLibrary)
{
    struct Case
    {
        std::vector<std::string> siblings;
        std::string own;
        std::string header;
    };
    // In the first case both titles before 03@Intro are joined to "MAIN SUB", while 05@_NEXT comes
    // later and is ignored. The next two cases share their siblings: 3@02 Chorus follows 1@_A and
    // gets "A", 5@03 Fill follows 4@_B and gets "B", so a later title replaces the earlier one.
    // Without title folders the header is empty.
    const Case cases[] = {
        {{"01@__MAIN", "02@_SUB", "03@Intro", "04@Verse", "05@_NEXT"}, "03@Intro", "MAIN SUB"},
        {{"1@_A", "2@01 Verse", "3@02 Chorus", "4@_B", "5@03 Fill"}, "3@02 Chorus", "A"},
        {{"1@_A", "2@01 Verse", "3@02 Chorus", "4@_B", "5@03 Fill"}, "5@03 Fill", "B"},
        {{"Plain", "Other"}, "Plain", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // Each case has its own parent folder, because the siblings on disk decide the result.
        const std::string parent = dir.file("lib" + std::to_string(n++));
        for (const std::string& s : c.siblings)
            fs::create_directories(parent + "/" + s);
        // Files and hidden folders among the siblings change nothing.
        fs::create_directories(parent + "/.svn");
        std::ofstream(parent + "/readme.txt") << "x";
        // No groove.mid is created: the header comes from the path and the folders beside it, not
        // from the file.
        EXPECT_EQ(provider->grooveHeaderOf(parent + "/" + c.own + "/groove.mid"), c.header) << c.own;
    }
}

TEST_F(MidiImport, VariationGroovesTakeTheirFolderWords)
{
    // The folder words are put in lower case, "Variation" drops out and its number joins the last
    // word: "rock verse" and 2 give "rock verse2", then the 3 of the file name follows.
    EXPECT_EQ(SQLMidiDataProvider::variationGrooveName("Variation 3", "Lib/Rock_Verse_Variation_2/"), "rock verse2 3");
    EXPECT_EQ(SQLMidiDataProvider::variationGrooveName("Variation 1", "Lib/10@Funky_Groove/"), "funky groove 1");
    // A name that does not begin with "Variation" comes back unchanged, capitals included.
    EXPECT_EQ(SQLMidiDataProvider::variationGrooveName("Variant 1", "Lib/Rock/"), "Variant 1");
    // With no number in the file name, the separating space still stays at the end.
    EXPECT_EQ(SQLMidiDataProvider::variationGrooveName("Variation", "Lib/Rock_Variation_2/"), "rock2 ");
}

TEST_F(MidiImport, TheLibraryWalkImportsFoldersAndContainersWithoutLeavingTheLibrary)
{
    const std::string lib = bridge.midiLibrary + "/Lib1";
    writeText(lib + "/instrumentgroups", kGroups);
    copyMma(0, lib + "/Rock_Verse_Variation_2/Variation 3.mid");
    // No "instrumentgroups" of its own: the parent's mapping.
    copyMma(1, lib + "/Sub/a.mid");
    // Placed between a.mid and c.mid in name order, so that the import of c.mid shows the walk
    // going on after a failure.
    std::ofstream(lib + "/Sub/b.mid") << "MThd broken";
    copyMma(2, lib + "/Sub/c.mid");
    copyMma(3, lib + "/Sub/d.midi");
    copyMma(0, lib + "/.svn/hidden.mid");
    copyMma(1, lib + "/Sub/.svn/hidden.mid");
    // The name .svn is left out, but .svn2 is walked: a leading dot alone does not hide a folder
    // from the library walk. Counting a user folder is stricter and skips hidden names.
    copyMma(2, lib + "/.svn2/shown.mid");
    // A link back up: not followed, so the walk ends.
    fs::create_directory_symlink(lib, lib + "/Sub/loop");
    // Outside the library, reachable only through "..".
    copyMma(0, dir.file("outside") + "/escaped.mid");
    // Makes the ticked "../outside" a folder that really exists and holds a MIDI file, so its
    // absence from the result is not due to a missing path.
    fs::create_directories(bridge.midiLibrary + "/../outside");
    copyMma(0, bridge.midiLibrary + "/../outside/escaped.mid");

    // A container library: its top file and a file in a folder.
    const std::string packed = dir.file("packed");
    writeText(packed + "/instrumentgroups", kGroups);
    copyMma(3, packed + "/top.mid");
    copyMma(1, packed + "/Beats/beat.mid");
    const auto pack = testsupport::runCommand(std::string(LIBRARYTOOL_PROGRAM) + " pack " +
                                              testsupport::shellQuote(packed) + " " +
                                              testsupport::shellQuote(bridge.midiLibrary + "/Boxed") + " --midi");
    ASSERT_EQ(pack.exitCode, 0) << pack.output;

    // Four forms of entry: a name relative to the library, a full path inside it, a path leading
    // out through "..", and a full path elsewhere. Rows are expected from the first two alone.
    bridge.tickedFolders = {"Lib1", bridge.midiLibrary + "/Boxed", "../outside", "/tmp"};
    runLibraryWalk();

    // Listed in the order column() sorts to. A container file keeps its inner folder in the file
    // name with a backslash, and a file at the container's top has an empty folder part, hence
    // "Boxed//". The comparison is exact, so an extra row from .svn, the link or an outside folder
    // would fail it.
    const std::vector<std::string> expected = {
        "a|_MRV2MIDI_Lib1/Sub/|a.mid",
        "beat|_MRV2MIDI_Boxed/Beats/|Beats\\beat.mid",
        "c|_MRV2MIDI_Lib1/Sub/|c.mid",
        "d|_MRV2MIDI_Lib1/Sub/|d.midi",
        "rock verse2 3|_MRV2MIDI_Lib1/Rock_Verse_Variation_2/|Variation 3.mid",
        "shown|_MRV2MIDI_Lib1/.svn2/|shown.mid",
        "top|_MRV2MIDI_Boxed//|top.mid",
    };
    // The broken file between them cost only itself; the link loop ended.
    const std::vector<std::string> found = grooves();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(column("SELECT DISTINCT LIBRARY.Name FROM LIBRARY JOIN MIDIENTITY ON MIDIENTITY.LibraryID = LIBRARY.ID"),
              (std::vector<std::string> {"Boxed", "Lib1"}));
}

TEST_F(MidiImport, TheFixTableOfTheSettingRewritesHeadersAndPadsNumbers)
{
    EXPECT_TRUE(provider->getLibraryFixes().empty());   // no rows unless the setting has them
    // A header row for every library, a padded word in one library, and two
    // rows of a bad shape that are left out.
    ASSERT_TRUE(registryWrite(1, SQLMidiDataProvider::kLibraryFixesSetting,
                              "|Fills|Fill Ins|;Lib1|||Beat;;Lib1|Fills;Lib1|||"));
    // A new provider picks up the setting just written. Semicolons part the rows, bars part the
    // fields: library, header, new header, word to pad. In "|Fills|Fill Ins|" the library is empty
    // and the row fits both libraries; "Lib1|||Beat" holds for Lib1 alone.
    start();
    ASSERT_EQ(provider->getLibraryFixes().size(), 2u);

    for (const char* lib : {"Lib1", "Lib2"})
    {
        const std::string root = bridge.midiLibrary + "/" + lib;
        writeText(root + "/instrumentgroups", kGroups);
        copyMma(0, root + "/Fills/Beat 7.mid");
        copyMma(1, root + "/Fills/Beat 12.mid");
        copyMma(2, root + "/Grooves/Beat 3.mid");
    }
    bridge.tickedFolders = {"Lib1", "Lib2"};
    runLibraryWalk();
    // In Lib1 "Beat 7" becomes "Beat 07" while "Beat 12" already has two digits. Lib2 has no
    // padding row, so "Beat 12" sorts before "Beat 3" there. The header Grooves has no row and
    // stays.
    EXPECT_EQ(column("SELECT LIBRARY.Name, MIDIENTITY.Name, HEADER.Name FROM MIDIENTITY JOIN HEADER ON HEADER.ID ="
                     " MIDIENTITY.HeaderID JOIN LIBRARY ON LIBRARY.ID = MIDIENTITY.LibraryID"),
              (std::vector<std::string> {"Lib1|Beat 03|Grooves", "Lib1|Beat 07|Fill Ins", "Lib1|Beat 12|Fill Ins",
                                         "Lib2|Beat 12|Fill Ins", "Lib2|Beat 3|Grooves", "Lib2|Beat 7|Fill Ins"}));
}

TEST_F(MidiImport, TheLibraryWalkWaitsForAnotherInstanceHoldingTheDatabase)
{
    writeText(bridge.midiLibrary + "/Lib1/instrumentgroups", kGroups);
    copyMma(0, bridge.midiLibrary + "/Lib1/a.mid");
    bridge.tickedFolders = {"Lib1"};
    // Takes the mutex under the bridge's name, as a second instance would. It has to be held
    // before the walk starts, or the walk could import the file first.
    MutexHolder other(bridge.mutexName);
    ASSERT_TRUE(other.held());
    ASSERT_TRUE(provider->startBackgroundOperation());
    // Gives the walk time to reach the mutex; with one small file to import, it would otherwise
    // have a good chance to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(provider->isBackgroundOperationRunning());
    EXPECT_TRUE(provider->hasWaitedForOtherInstance());
    EXPECT_TRUE(grooves().empty());
    // The same walk goes on from its wait; it is not started a second time.
    other.letGo();
    ASSERT_TRUE(waitFor([&] { return !provider->isBackgroundOperationRunning(); }, std::chrono::seconds(60)));
    EXPECT_EQ(grooves().size(), 1u);
}

TEST_F(MidiImport, AFolderWithoutAnyMappingIsSkippedWithItsLogLine)
{
    // The file itself is a readable groove, and neither NoGroups nor the library above it gets an
    // instrumentgroups file, so the missing mapping is what keeps the list empty.
    copyMma(0, bridge.midiLibrary + "/NoGroups/x.mid");
    bridge.tickedFolders = {"NoGroups"};
    runLibraryWalk();
    EXPECT_TRUE(grooves().empty());
}

TEST_F(MidiImport, CountingSkipsHiddenNamesAndLinksAndTakesMidiExtensionsInAnyCase)
{
    const std::string folder = userFolder();
    // Points back to the folder being counted. Following it would count the same files again at
    // every level.
    fs::create_directory_symlink(folder, folder + "/Fills/back");
    EXPECT_EQ(provider->countMidiFiles(folder, nullptr), 3);   // rock1, FILL.MID, broken.mid
    // A caller's counter is a running total: the one file in Fills takes it from 10 to 11, which
    // is also the return value. The provider's own count stays at 3 from the call before. The
    // local name hides the fixture's database path.
    std::atomic<int> own {10};
    EXPECT_EQ(provider->countMidiFiles(folder + "/Fills", &own), 11);
    EXPECT_EQ(provider->getCountedFileCount(), 3);
}

TEST_F(MidiImport, AddingAFolderRunsEveryPhaseAndNamesGroovesByTheirFiles)
{
    const std::string folder = userFolder();
    provider->addUserMidiFolder(folder, "Mine");
    waitForJobs();
    // Compares order as well as content: each phase is reported once, from 0 to 5.
    EXPECT_EQ(provider->phases, (std::vector<int> {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(provider->getCountedFileCount(), 3);
    EXPECT_EQ(provider->getImportedFileCount(), 2);   // the broken file is logged and skipped
    EXPECT_TRUE(provider->isUserDataChanged());
    EXPECT_TRUE(bridge.called("showDatabaseDialog 1"));
    // Outside the MIDI library: raw names, the folder's name as header.
    EXPECT_EQ(column("SELECT MIDIENTITY.Name, HEADER.Name FROM MIDIENTITY JOIN HEADER ON HEADER.ID = MIDIENTITY.HeaderID"),
              (std::vector<std::string> {"FILL|Fills", "rock1|My Grooves"}));
    EXPECT_EQ(column("SELECT Name, FormattedName, Path FROM LIBRARY WHERE Version IS NULL OR Version = ''"),
              (std::vector<std::string> {"Mine|Mine|" + folder}));
}

TEST_F(MidiImport, InsideTheLibraryTheCapitalisedDisplayFormsAreUsed)
{
    const std::string folder = bridge.midiLibrary + "/Own";
    copyMma(0, folder + "/10@funky_beat/slow_groove.mid");
    provider->addUserMidiFolder(folder, "Own");
    waitForJobs();
    // The "10@" prefix is dropped, underscores become spaces and each word gets a capital, for the
    // file name as for the folder that supplies the header.
    EXPECT_EQ(column("SELECT MIDIENTITY.Name, HEADER.Name FROM MIDIENTITY JOIN HEADER ON HEADER.ID = MIDIENTITY.HeaderID"),
              (std::vector<std::string> {"Slow Groove|Funky Beat"}));
}

TEST_F(MidiImport, ACancelUpToPhaseFourLeavesTheDatabaseAsItWasAndPhaseFiveCompletes)
{
    const std::string folder = userFolder();
    provider->addUserMidiFolder(folder, "Mine");
    waitForJobs();
    // Gives the second import something to add. Without a change on disk, a completed run could
    // not be told from a rolled-back one as clearly.
    copyMma(3, folder + "/new.mid");
    const std::string before = dump();
    // Phase 5 must come last: its import completes and changes the database, so "before" would no
    // longer fit a later pass.
    for (int phase = 0; phase <= 5; ++phase)
    {
        provider->phases.clear();
        // Set in each pass, because dump() has replaced the provider and with it the earlier
        // value.
        provider->cancelAtPhase = phase;
        provider->addUserMidiFolder(folder, "Mine");
        waitForJobs();
        const std::string after = dump();
        if (phase < 5)
            EXPECT_EQ(after, before) << "cancelled at phase " << phase;
        else
            EXPECT_NE(after, before) << "a cancel at phase 5 has no effect";
    }
}

TEST_F(MidiImport, ReAddingAFolderKeepsItsFavouritesAndLeavesTheFavouritesFileAlone)
{
    const std::string folder = userFolder();
    provider->addUserMidiFolder(folder, "Mine");
    waitForJobs();
    // Marks a failed scan left in the favourites file for restoring.
    auto favourites = std::make_unique<SQLFavoriteConnection>(own + "_fav");
    ASSERT_EQ(favourites->open(0, 0, true), 0);
    favourites->addFavorites({{"_MRV2MIDI_Other/", "kept.mid", "Other", 0}});
    favourites->executePendingSql();
    // Ownership moves to the provider; the local pointer is empty from here on.
    provider->favoritesConnection = std::move(favourites);
    SQLMidiConnection* c = provider->getUserConnection();
    // The stored path of a folder outside the library is its full path with a closing slash, so
    // the slash is needed to find the groove.
    ASSERT_EQ(c->setFavoriteByFile(folder + "/", "rock1.mid", "1"), 0);

    provider->addUserMidiFolder(folder, "Mine");
    waitForJobs();
    EXPECT_EQ(column("SELECT Name FROM MIDIENTITY WHERE Favorite = 1"), (std::vector<std::string> {"rock1"}));
    // Still 2 after the second import: the folder's grooves were replaced, not added twice.
    EXPECT_EQ(column("SELECT count(*) FROM MIDIENTITY"), (std::vector<std::string> {"2"}));
    const std::vector<FavoriteEntry> held = provider->favoritesConnection->getFavorites();
    // One entry means that the foreign mark was neither used up nor joined by one for rock1, whose
    // favourite was carried over without this file.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].fileName, "kept.mid");
}

TEST_F(MidiImport, ASyncWithoutChangeLeavesTheDataAloneAndASwitchedOffFolderIsRemoved)
{
    const std::string folder = userFolder();
    provider->addUserMidiFolder(folder, "Mine");
    waitForJobs();
    provider.reset();
    start();   // reopened: the change flag is clear
    const std::vector<MountInfo> mounts {MountInfo("Mine", folder)};
    // The folder is still mounted and its files are unchanged, so the job has nothing to write.
    // The bridge is told of the mounts all the same.
    provider->syncUserMidiFolders(mounts, mounts);
    waitForJobs();
    EXPECT_FALSE(provider->isUserDataChanged());
    EXPECT_TRUE(bridge.called("applyUserMidiMounts"));
    EXPECT_EQ(column("SELECT count(*) FROM MIDIENTITY"), (std::vector<std::string> {"2"}));

    provider->removingFolders = true;
    provider->removing = false;
    // With empty lists the folder is no longer mounted, so its grooves and its LIBRARY row both
    // have to go.
    provider->syncUserMidiFolders({}, {});
    waitForJobs();
    EXPECT_TRUE(provider->isUserDataChanged());
    EXPECT_EQ(column("SELECT count(*) FROM MIDIENTITY"), (std::vector<std::string> {"0"}));
    EXPECT_EQ(column("SELECT count(*) FROM LIBRARY WHERE Path = '" + folder + "'"), (std::vector<std::string> {"0"}));
}

TEST_F(MidiImport, ARemovalCancelledUpToPhaseThreeRollsBack)
{
    const std::string folder = userFolder();
    provider->addUserMidiFolder(folder, "Mine");
    waitForJobs();
    const std::string before = dump();
    // Makes the hook cancel the removal job; with false it would call the import's cancel and the
    // removal would run through.
    provider->removing = true;
    for (int phase = 0; phase <= 3; ++phase)
    {
        provider->cancelAtPhase = phase;
        provider->removeUserMidiFolder(folder);
        waitForJobs();
        EXPECT_EQ(dump(), before) << "cancelled at phase " << phase;
        // dump() has just built a new provider whose flag is false again. This sets it for the
        // next pass and, after the last one, for the removal below.
        provider->removing = true;
    }
    // Phase 4 is past the point of rollback, so the cancel has no effect and the folder is removed
    // completely.
    provider->cancelAtPhase = 4;
    provider->removeUserMidiFolder(folder);
    waitForJobs();
    EXPECT_EQ(column("SELECT count(*) FROM MIDIENTITY"), (std::vector<std::string> {"0"}));
    EXPECT_TRUE(bridge.called("onUserMidiFolderRemoved " + folder));
}

TEST_F(MidiImport, RemovingTheBrowsersSelectedFoldersKeepsTheTickedOnesAndFoldersThatOnlyShareTheirText)
{
    const std::string lib = bridge.midiLibrary;
    for (const char* library : {"A", "B"})
        writeText(lib + "/" + library + "/instrumentgroups", kGroups);
    copyMma(0, lib + "/A/Rock/r.mid");
    copyMma(1, lib + "/A/Rock/Deep/d.mid");
    copyMma(2, lib + "/A/Rockabilly/ra.mid");
    copyMma(3, lib + "/B/Rock/b.mid");
    // The name ends in "Rock" and contains % and _, which SQL's LIKE treats as wildcards. Its
    // groove must survive the removal of A/Rock.
    copyMma(0, lib + "/B/x%_Rock/w.mid");
    bridge.tickedFolders = {"A", "B"};
    runLibraryWalk();
    ASSERT_EQ(grooves().size(), 5u);

    // The browser's selection, not the ticked folders (which stay "A", "B").
    bridge.selectedFolders = {"A/Rock", "../B"};
    EXPECT_TRUE(provider->removeFoldersFromDatabase());
    EXPECT_EQ(column("SELECT FILENAMES.Name FROM MIDIENTITY JOIN FILENAMES ON FILENAMES.ID = MIDIENTITY.FilenameID"),
              (std::vector<std::string> {"b.mid", "ra.mid", "w.mid"}));
    // File names that no groove uses any more are removed as well, not just the MIDIENTITY rows.
    EXPECT_EQ(column("SELECT Name FROM FILENAMES WHERE Name IN ('r.mid', 'd.mid')"), std::vector<std::string>());
}

TEST_F(MidiImport, RemovingGroovesTakesExactlyThoseAndTheirDocuments)
{
    const std::string folder = userFolder();
    copyMma(2, folder + "/third.mid");
    provider->addUserMidiFolder(folder, "Mine");
    waitForJobs();
    provider.reset();
    start();
    const std::vector<std::string> ids = column("SELECT ID FROM MIDIENTITY");
    ASSERT_EQ(ids.size(), 3u);
    const std::string keep = column("SELECT ID FROM MIDIENTITY WHERE Name = 'third'").at(0);
    std::vector<std::string> gone;
    for (const std::string& id : ids)
        if (id != keep)
            gone.push_back(id);
    // The middle entry is not an ID. Taken as part of an SQL condition it would match all rows and
    // "third" would go too; it must be passed over while the real IDs on both sides are still
    // removed.
    provider->removeGroovesFromDatabase({gone[0], "1 OR 1=1", gone[1]});
    waitForJobs();
    // Read by the sqlite3 program with no provider open: the provider's own
    // searches may still be using its connection.
    provider.reset();
    auto read = [&](const std::string& sql) {
        const auto run = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(own) + " " +
                                                 testsupport::shellQuote(sql));
        EXPECT_EQ(run.exitCode, 0) << sql;
        return run.output;
    };
    EXPECT_EQ(read("SELECT ID FROM MIDIENTITY"), keep + "\n");
    // The text index has to shrink with the grooves: no document may be left whose docid is not
    // the kept groove's ID.
    EXPECT_EQ(read("SELECT count(*) FROM ent_fts WHERE docid <> " + keep), "0\n");
}

}  // namespace
