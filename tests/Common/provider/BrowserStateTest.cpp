// The browser's memory through the provider: its lines in the editor's saved
// state written, read back by an editor-like reader and applied in the idle
// step; the selection of a result row with its preview loops and the paths it
// refuses; the search history stepping back and forth.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/ConfigFileReader.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "tests/Common/provider/GrooveScripts.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "foundation/TextStream.h"
#include "provider/ProviderResultList.h"

using namespace providertest;

namespace {

// A groove player that plays nothing but reads every event of the loop it
// holds whenever asked, as the audio thread would.
class ReadingPlayer : public MidiPlayer
{
public:
    void reset() override {}
    double getPassPosition() override { return 0.0; }
    double getNextEventTime() override { return 0.0; }
    double getPosition() override { return 0.0; }
    void setVelocityOffset(int32_t) override {}
    int32_t getVelocityOffset() override { return 0; }
    void setVelocityMode(int32_t) override {}
    void setFixedTempo(double) override {}
    double getTempo() override { return 120.0; }
    int32_t getVelocityMode() override { return 0; }
    int32_t getPlayState() override { return playState; }
    void setPlaying(int32_t state) override { playState = state; }
    // The player only borrows the loop: it stores the raw pointer and frees nothing, so whoever
    // owns the loop must take it back from the player before deleting it.
    void SetMidiLoop(MidiLoop* next) override { loop = next; }
    MidiLoop* currentLoop() const override { return loop; }
    void restartPass() override {}
    void setPendingPosition(double) override {}
    double publishedPassPosition() const override { return 0.0; }
    void setAlwaysFollowClock(bool) override {}
    void setVelocityOffsetEnabled(bool) override {}
    // Both arguments are ignored. A block plays nothing and only reads the held loop, whatever the
    // play state, so a stopped player still reads a loop it kept.
    void processBlock(bool, int32_t) override { touch(); }
    void setAllNotesOffPending(bool) override {}
    void sendEvent(int32_t, int32_t, int32_t, int32_t) override {}
    void flushAllNotesOff() override {}
    // Reads the held loop (use after free shows under ASan).
    double touch() const
    {
        // The fields of every event go into the returned sum, so the memory of each one is read
        // rather than just the pointer to the loop. A null loop gives 0.
        double sum = 0.0;
        if (loop != nullptr)
        {
            for (const MidiMessage& e : loop->events)
                sum += e.time + e.data1;
        }
        return sum;
    }
    MidiLoop* loop = nullptr;
    int32_t playState = MvMidiPlayer::kStopped;
};

// The editor's preview: files load from the disk when they exist, a running
// preview takes the provider's newest preview loop.
class PreviewBridge : public FakeBridge
{
public:
    // Stands in for reading a groove: the file has to exist, but its contents are not looked at.
    // Each existing path gives a new loop with the same two hits and the tempo 101, which differs
    // from the 97.5 that row() stores, so a test can tell where a tempo came from. The loop is
    // returned as a raw pointer and not kept here.
    MidiLoop* loadGrooveFile(std::string& path, double* tempo) override
    {
        // Recorded before the existence check, so a path that turns out to be missing is listed
        // too. An empty list therefore means that no load was even tried.
        loads.push_back(path);
        if (!std::filesystem::is_regular_file(path))
            return nullptr;
        auto* loop = new MidiLoop();
        loop->addHitAt(0.0, 36, 100);
        loop->addHitAt(1.0, 38, 90);
        loop->length = 4.0;
        if (tempo != nullptr)
            *tempo = 101.0;
        return loop;
    }
    // Only a running preview is given the provider's newest loop. A stopped one keeps whatever it
    // held, and touch() reads that loop in both cases, so a loop freed before this call would be
    // caught here.
    void restartPreview() override
    {
        FakeBridge::restartPreview();
        if (running && provider != nullptr)
            player.SetMidiLoop(provider->getPreviewLoop());
        player.touch();
    }
    // The base class is called for its own effect and its result is dropped; the answer is the
    // flag that the test sets.
    bool isPreviewRunning() override
    {
        FakeBridge::isPreviewRunning();
        return running;
    }
    void stopPreview() override
    {
        FakeBridge::stopPreview();
        running = false;
    }
    MidiPlayer* getGroovePlayer() override { return &player; }
    std::string getMyMidiFilesPath() override { return midiLibrary + "/MY MIDIFILES"; }

    // Not owned. makeProvider() points it at the provider made last, and it is null before that.
    SQLMidiDataProvider* provider = nullptr;
    ReadingPlayer player;
    bool running = false;
    std::vector<std::string> loads;
};

// Opens the result list to the tests, so that rows can be put in without a search, and replaces
// the download calls by a record of what was asked for.
class StateProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    using SQLMidiDataProvider::resultList;
    // The real filter of the columns.
    GrooveQuery currentQuery() override { return SQLMidiDataProvider::currentQuery(); }
    // Answering true makes the provider take the download as begun, although nothing is fetched
    // and no file appears.
    bool startGrooveDownload(const std::string& relativePath) override
    {
        downloads.push_back(relativePath);
        return true;
    }
    void cancelGrooveDownload() override { ++cancels; }
    std::vector<std::string> downloads;
    int cancels = 0;
};

// Hands every line to the provider's browser-state reader, as the editor's
// section reader does.
class EditorLikeReader : public ConfigFileReader
{
public:
    explicit EditorLikeReader(SQLMidiDataProvider& provider) : provider_(provider) {}
    // A line the provider does not recognise is kept by its keyword in others instead of being
    // dropped, so a test can check both that the provider took its own lines and that foreign ones
    // came through.
    int readEntry(ReaderContext& ctx) override
    {
        if (!provider_.readBrowserStateEntry(ctx))
            others.push_back(ctx.keyword());
        return 1;
    }
    std::vector<std::string> others;

private:
    SQLMidiDataProvider& provider_;
};

// The order of the calls is the order of the lines in the text. Tests compare whole texts from two
// providers, so both have to be written through this one function.
std::string browserLines(SQLMidiDataProvider& provider)
{
    TextStream out;
    provider.writeVisibleResultColumns(out);
    provider.writeVisibleFilterColumns(out);
    provider.writeBrowserHeight(out);
    provider.writeSelectedTags(out);
    provider.writeExcludedTags(out);
    provider.writeSelectedFile(out);
    provider.writeKnockseekLoop(out);
    provider.writeFavoritesOnly(out);
    return out.text();
}

// Reading only hands the texts to the provider. Marks and columns take effect later, in the idle
// step, so a caller that checks them runs settle() or load() first. The result holds the keywords
// the provider did not take.
std::vector<std::string> readLines(SQLMidiDataProvider& provider, const std::string& text)
{
    RawConfigFile file;
    file.attachStream(text, "Editor");
    EditorLikeReader reader(provider);
    reader.readText(file);
    return reader.others;
}

// Gives the rest of the line after the first place where the key occurs. For "BrowserHeight 250\n"
// and the key "BrowserHeight " the key starts at 0 and is 14 long, the line ends at 17, and 17 - 0
// - 14 = 3 characters, "250", come back. The key is not tied to a line start, and a missing key
// gives the same empty string as a line without a value.
std::string lineOf(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return {};
    return text.substr(at + key.size(), text.find('\n', at) - at - key.size());
}

// 600 generated grooves in 3 libraries, with their search data.
class BrowserState : public ::testing::Test
{
protected:
    // The database is built once and shared by all tests of the suite. The fixed seed gives the
    // same grooves on each run, which the tests rely on when they pick entries by index.
    static void SetUpTestSuite()
    {
        folder = new testsupport::TempDir;
        file = folder->file("grooves.db");
        makeSearchableGrooveDatabase(file, "--grooves 600 --libraries 3 --folders 4 --seed 5");
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        clearProviderSettings();
        provider = makeProvider();
    }
    // The provider goes first, so that settings it may still write while being destroyed are
    // cleared as well and do not reach the next test.
    void TearDown() override
    {
        provider.reset();
        clearProviderSettings();
    }
    // Each call also redirects the bridge to the new provider. A test that makes a second one next
    // to the fixture's provider has its preview calls answered from the second from then on.
    std::unique_ptr<StateProvider> makeProvider()
    {
        auto made = std::make_unique<StateProvider>(&bridge, &tags);
        EXPECT_TRUE(made->useUserDatabase(file));
        made->setBrowser(&browser);
        bridge.provider = made.get();
        return made;
    }
    // Lets the idle step build the columns and run the first search.
    static void load(StateProvider& p)
    {
        p.loadPending.store(true);
        settle(p);
    }
    // Drives the provider by hand: the idle step runs once per poll until the search and its
    // follow-up work are done, for at most 20 seconds. The assertion returns from this function
    // only, so after a timeout the calling test still goes on, marked as failed.
    static void settle(StateProvider& p)
    {
        ASSERT_TRUE(waitFor(
            [&] {
                p.idle(0, 0);
                // A rhythm search is ranked by a worker this provider lacks.
                const bool searched = !p.isSearching() || p.getKnockseekPattern() != nullptr;
                return searched && !p.isMoreResultsPending() && !p.isAvailabilityReady();
            },
            std::chrono::seconds(20)));
    }
    // Searches the fixture's own provider, not a second one made by a test. The columns exist only
    // after load(); before that, or for an unknown title, the result is null.
    FilterColumn* column(const std::string& title)
    {
        for (const auto& c : provider->getAllFilterColumns())
        {
            if (c->title() == title)
                return c.get();
        }
        return nullptr;
    }
    // Needs an existing title, because the pointer from column() is used unchecked. An index past
    // the end throws from at().
    FilterEntry& entry(const std::string& title, size_t index) { return *column(title)->entries.at(index); }

    static inline testsupport::TempDir* folder = nullptr;
    static inline std::string file;
    // The bridge, the tags and the browser are declared before the provider because it is given
    // their addresses: members are destroyed in reverse order, so these three outlive it.
    PreviewBridge bridge;
    FakeFactoryTagInterface tags;
    FakeBrowser browser;
    std::unique_ptr<StateProvider> provider;
};

}  // namespace

// There is no load() here on purpose: the column lists are still empty, and the written layout has
// to come from the defaults.
TEST_F(BrowserState, SavingBeforeAnyColumnWritesTheDefaults)
{
    const std::string lines = browserLines(*provider);
    EXPECT_EQ(lineOf(lines, "VisibleResultColumns "),
              "21,28,0,0;22,28,0,0;0,185,0,0;11,200,0,0;4,150,0,0;6,130,0,0;7,45,0,0;8,46,0,0;3,45,0,0;");
    // Most numbers are a column kind, but kind 5 is a tag group and is followed by its id. The
    // text reads as 4, 7, 5 with id 1, 5 with id 2, 6, 2: six columns from eight numbers.
    EXPECT_EQ(lineOf(lines, "VisibleFilterColumns "), "4;7;5;1;5;2;6;2;");
    EXPECT_EQ(lineOf(lines, "SelectedTags "), "");
    // Without a pattern this single line takes the place of the KnockseekLoop block.
    EXPECT_NE(lines.find("ClearKnockseek\n"), std::string::npos);
    EXPECT_NE(lines.find("BrowserIsFavorite 0\n"), std::string::npos);
}

TEST_F(BrowserState, TheLinesSurviveWriteReadApplyAndWriteAgain)
{
    load(*provider);
    // A layout, choices and a rhythm pattern of the user's.
    provider->moveResultColumn(4, 2);
    provider->setResultColumnWidth(3, 222);
    provider->hideFilterColumn("Power Hand", false);
    entry("Library", 1).selected = true;
    entry("Genre", 2).excluded = true;
    entry("Type", 0).selected = true;
    provider->setBrowserHeight(300);
    provider->setSelectedEntityId("17");
    provider->setFavoritesOnly(true);
    // The provider keeps the container, and the raw pointer is read again in the last check, so
    // the pattern must not be replaced in between.
    auto* loop = new MidiLoop();
    loop->addHitAt(0.0, 36, 100);
    loop->addHitAt(0.75, 38, 80);
    loop->length = 4.0;
    provider->setKnockseekPattern(std::make_unique<MidiContainer>(loop));
    const std::string saved = browserLines(*provider);
    ASSERT_NE(saved.find("KnockseekLoop  {\n"), std::string::npos);
    // Hiding "Power Hand" took out the 6 of the default text; the 2 that stood behind it moved up.
    EXPECT_EQ(lineOf(saved, "VisibleFilterColumns "), "4;7;5;1;5;2;2;");

    auto restored = makeProvider();
    // An empty result means that each written line, the pattern block included, was recognised by
    // the provider.
    EXPECT_TRUE(readLines(*restored, saved).empty());
    // Saved again before the columns exist: the restored texts unchanged.
    EXPECT_EQ(browserLines(*restored), saved);
    // Now the idle step builds the columns and applies the pending texts. The same text must come
    // out once more, this time formatted from real columns instead of passed through.
    load(*restored);
    EXPECT_FALSE(restored->hasPendingBrowserState());
    EXPECT_EQ(browserLines(*restored), saved);
    EXPECT_EQ(restored->getBrowserHeight(), 300);
    EXPECT_TRUE(restored->isFavoritesOnly());
    ASSERT_NE(restored->getKnockseekPattern(), nullptr);
    EXPECT_EQ(restored->getKnockseekPattern()->getLoop()->events.size(), loop->events.size());
}

// A text is taken whole or not at all: one bad group discards the good ones beside it and brings
// back the default layout.
TEST_F(BrowserState, MalformedColumnTextsGiveTheDefaultLayout)
{
    load(*provider);
    const std::string defaults = lineOf(browserLines(*provider), "VisibleResultColumns ");
    const std::string defaultFilters = lineOf(browserLines(*provider), "VisibleFilterColumns ");
    struct Case
    {
        const char* label;
        const char* text;
        // Doubles as the expected return value: applying answers true when the text was not usable
        // and the defaults were set. This also holds when the text was already refused on
        // restoring and nothing is left to apply.
        bool invalid;
    };
    const Case results[] = {
        {"first groups not 21 and 22", "0,185,0,0;21,28,0,0;22,28,0,0;", true},
        {"a sort id twice", "21,28,0,0;22,28,0,0;0,185,0,0;0,185,0,0;", true},
        // Refused when restored (no layout): nothing comes to the applier.
        {"no final ';'", "21,28,0,0;22,28,0,0;0,185,0,0;3,45,0,0", true},
        {"a width beyond any screen", "21,28,0,0;22,28,0,0;0,99999999999,0,0;", true},
        {"a number no layout writes", "21,1e39,0,0;22,28,0,0;0,185,0,0;", true},
        {"a sort id beyond 23", "21,28,0,0;22,28,0,0;0,185,0,0;24,45,0,0;", true},
        {"two columns", "21,28,0,0;22,28,0,0;", true},
    };
    for (const Case& c : results)
    {
        provider->restoreVisibleResultColumns(c.text);
        EXPECT_EQ(provider->applyResultColumns(), c.invalid) << c.label;
        EXPECT_EQ(lineOf(browserLines(*provider), "VisibleResultColumns "), defaults) << c.label;
    }
    const Case filters[] = {
        {"kind 8", "4;8;", true},
        {"the same tag group twice", "4;5;1;5;1;", true},
        {"a tag group without its id", "4;5;", true},   // refused when restored
        {"nothing", "", true},
    };
    for (const Case& c : filters)
    {
        // Changes the layout before each case, so that the defaults seen afterwards were really
        // put back and not just left alone.
        provider->hideFilterColumn("Library", false);
        provider->restoreVisibleFilterColumns(c.text);
        EXPECT_EQ(provider->applyFilterColumns(), c.invalid) << c.label;
        EXPECT_EQ(lineOf(browserLines(*provider), "VisibleFilterColumns "), defaultFilters) << c.label;
    }
    // A good text is taken as it stands, its sort column with it.
    provider->restoreVisibleResultColumns("21,28,0,0;22,28,0,0;3,60,1,1;0,190,0,0;");
    EXPECT_FALSE(provider->applyResultColumns());
    EXPECT_EQ(lineOf(browserLines(*provider), "VisibleResultColumns "), "21,28,0,0;22,28,0,0;3,60,1,1;0,190,0,0;");
    // The group "3,60,1,1" is the only one whose last two numbers are not zero, and its sort id 3
    // becomes the sort column of the connection.
    EXPECT_EQ(provider->getActiveConnection()->sortColumn, 3);
}

TEST_F(BrowserState, RestoredTagMarks)
{
    load(*provider);
    // Only zeros: nothing to keep.
    readLines(*provider, "SelectedTags ,0,0,0\n");
    EXPECT_EQ(provider->formatSelectedTags(), "");
    EXPECT_EQ(provider->formatExcludedTags(), "");

    // The second entry is marked both ways: it ends up selected only.
    readLines(*provider, "SelectedTags ,0,1,0\nExcludedTags ,1,1\n");
    // The marks are applied in the idle step, so they can be checked only after this.
    settle(*provider);
    const FilterColumn* first = provider->getVisibleFilterColumns().at(0);
    EXPECT_TRUE(first->entries[0]->excluded);
    EXPECT_FALSE(first->entries[0]->selected);
    EXPECT_TRUE(first->entries[1]->selected);
    EXPECT_FALSE(first->entries[1]->excluded);
    // Six characters cover the first three entries. The excluded text came in as ",1,1" and goes
    // out as ",1,0,0": the second entry lost its exclusion to the selection, and the third is
    // filled in as unmarked.
    EXPECT_EQ(provider->formatSelectedTags().substr(0, 6), ",0,1,0");
    EXPECT_EQ(provider->formatExcludedTags().substr(0, 6), ",1,0,0");

    // A cut text clears every filter.
    provider->setFavoritesOnly(true);
    // The last comma has no number behind it, which marks the text as cut. The favourites switch
    // was set just before to show that the reset reaches past the tag marks.
    readLines(*provider, "SelectedTags ,1,1,\n");
    settle(*provider);
    EXPECT_EQ(provider->formatSelectedTags(), "");
    EXPECT_FALSE(provider->isFavoritesOnly());
}

TEST_F(BrowserState, ARestoredPatternBlockIsBoundedAndNamesNoFile)
{
    const std::string victim = bridge.root.file("victim.mid");
    std::ofstream(victim) << "MThd";
    std::string manyEvents = "Events";
    // The loop runs up to and including the limit, so the line holds exactly one event more than
    // is allowed.
    for (int i = 0; i <= SQLMidiDataProvider::kMaxKnockseekEvents; ++i)
        manyEvents += " 6566633 " + std::to_string(i * 0.01);
    struct Case
    {
        const char* label;
        std::string block;
        bool kept;
    };
    // The long line is followed by a valid event, so the block is dropped for that line's length
    // and not for lack of events. In the last case only the file name is ignored: the event beside
    // it still gives a pattern.
    const Case cases[] = {
        {"two hits", "ClearNotes\nEvents 6566553 0 5907606 1\n", true},
        {"too many events", "ClearNotes\n" + manyEvents + "\n", false},
        {"a line too long", "Name \"" + std::string(5000, 'x') + "\"\nEvents 6566553 0\n", false},
        {"no events", "ClearNotes\n", false},
        {"a file name is not opened", "FileName \"" + victim + "\"\nEvents 6566553 0\n", true},
    };
    for (const Case& c : cases)
    {
        auto restored = makeProvider();
        // The block is consumed whole either way: the line after it is read.
        const auto others = readLines(*restored, "KnockseekLoop  {\n" + c.block + "}\nBrowserHeight 250\nOther 1\n");
        // Had the reader stopped early inside a refused block, its remaining lines or the closing
        // brace would show up here as further keywords.
        EXPECT_EQ(others, std::vector<std::string> {"Other"}) << c.label;
        EXPECT_EQ(restored->getBrowserHeight(), 250) << c.label;
        // The block is written as "KnockseekLoop  {" with two spaces. The key takes one of them,
        // so " {" is left when the pattern was kept. A dropped pattern writes ClearKnockseek, the
        // key is not found, and the empty string compares unequal.
        EXPECT_EQ(lineOf(browserLines(*restored), "KnockseekLoop ") == " {", c.kept) << c.label;
    }
    EXPECT_TRUE(std::find(bridge.loads.begin(), bridge.loads.end(), victim) == bridge.loads.end());
}

// Selection --------------------------------------------------------------------

namespace {

// File and library start out as present, so a test can see the provider clear the first and can
// clear the second itself. The tempo is text, as the provider parses it.
MidiEntityInfo row(const std::string& id, const std::string& path, const std::string& fileName)
{
    MidiEntityInfo r;
    r.entityId = id;
    r.name = "rock#groove " + id;
    r.path = path;
    r.fileName = fileName;
    r.tempo = "97.5";
    r.fileAvailable = true;
    r.libraryInstalled = true;
    return r;
}

}  // namespace

TEST_F(BrowserState, AMissingFileStopsThePreviewAndMarksTheRowOrIsDownloaded)
{
    // The row is put straight into the result list, so the test needs neither load() nor a search.
    provider->resultList->results = {row("1", "_MRV2MIDI_Lib/Rock/", "gone.mid")};
    provider->setSelectedRow(0);
    bridge.running = true;
    provider->selectResult(true);
    EXPECT_TRUE(bridge.called("stopPreview"));
    EXPECT_FALSE(provider->getResults()[0].fileAvailable);
    EXPECT_TRUE(provider->getVerifyFiles());
    // The "_MRV2MIDI_" prefix stands for the MIDI folder: "_MRV2MIDI_Lib/Rock/" with "gone.mid"
    // becomes that folder followed by "/Lib/Rock/gone.mid".
    EXPECT_EQ(provider->getSelectedPath(), bridge.midiLibrary + "/Lib/Rock/gone.mid");
    EXPECT_EQ(provider->getSelectedName(), "Rock/Groove 1");
    // The library counts as installed and the online search is off, so a missing file is only
    // marked and not fetched.
    EXPECT_TRUE(provider->downloads.empty());

    // Online, for a library not installed here: downloaded, the row stays.
    provider->resultList->results = {row("2", "_MRV2MIDI_Lib/Rock/", "online.mid")};
    provider->resultList->results[0].libraryInstalled = false;
    provider->setOnlineSearchFlag(true);
    provider->selectResult(true);
    // The download is asked for by the path relative to the MIDI folder, without the prefix.
    EXPECT_EQ(provider->downloads, std::vector<std::string> {"Lib/Rock/online.mid"});
    EXPECT_TRUE(provider->isDownloadingOnlineMidi());
    EXPECT_TRUE(provider->getResults()[0].fileAvailable);
    // No file was loaded, so the tempo comes from the row's own text.
    EXPECT_DOUBLE_EQ(provider->getPreviewTempo(), 97.5);
    // The next selection cancels the download first.
    provider->selectResult(true);
    // The list counts over the whole test: the two earlier selections had no download under way
    // and cancelled nothing.
    EXPECT_EQ(provider->cancels, 1);
}

// Each selection replaces the preview loop while the player may still hold the old one. The
// provider has to move or clear the player's pointer before it frees that loop, also when the
// preview is stopped and restartPreview() hands over nothing.
TEST_F(BrowserState, ThePlayerNeverHoldsAFreedLoop)
{
    std::filesystem::create_directories(bridge.midiLibrary + "/Lib");
    for (const char* name : {"a.mid", "b.mid", "c.mid"})
        std::ofstream(bridge.midiLibrary + "/Lib/" + name) << "x";
    provider->resultList->results = {row("1", "_MRV2MIDI_Lib/", "a.mid"), row("2", "_MRV2MIDI_Lib/", "b.mid"),
                         row("3", "_MRV2MIDI_Lib/", "c.mid")};
    struct Step
    {
        bool running;
        int32_t playState;
    };
    // A running preview, a stopped one that still holds its loop, a running one again.
    for (const Step step : {Step {true, MvMidiPlayer::kPlaying}, Step {false, MvMidiPlayer::kStopped},
                            Step {true, MvMidiPlayer::kPlaying}, Step {true, MvMidiPlayer::kPlaying}})
    {
        for (int r = 0; r < 3; ++r)
        {
            bridge.running = step.running;
            bridge.player.playState = step.playState;
            // Puts a loop back if a stopped preview left the player without one, so that the next
            // selection again meets a player holding the provider's loop.
            if (bridge.player.loop == nullptr)
                bridge.player.SetMidiLoop(provider->getPreviewLoop());
            provider->setSelectedRow(r);
            provider->selectResult(true);
            bridge.player.processBlock(true, 64);   // ASan: the held loop is alive
            ASSERT_NE(provider->getPreviewLoop(), nullptr);
            EXPECT_EQ(provider->getPreviewLoop()->events.size(), 4u);   // two hits, on and off
        }
    }
    // This is the tempo given by the loaded file, which wins over the 97.5 stored in the row.
    EXPECT_DOUBLE_EQ(provider->getPreviewTempo(), 101.0);
}

TEST_F(BrowserState, StoredPathsThatLeaveTheMidiFoldersCountAsMissing)
{
    const std::string outside = bridge.root.file("outside");
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/secret.mid") << "x";
    std::filesystem::create_directories(bridge.midiLibrary + "/Lib");
    std::ofstream(bridge.midiLibrary + "/Lib/ok.mid") << "x";
    // The link lies inside the MIDI folder and its path has no "..", so looking at the text alone
    // would accept it. The resolved target has to be checked.
    std::filesystem::create_directory_symlink(outside, bridge.midiLibrary + "/Lib/link");
    struct Case
    {
        const char* label;
        std::string path;
        std::string fileName;
        std::string expected;   // empty: refused
    };
    // The favourites case shows that resolving does not need the file to exist: no x.mid is
    // created here, and its path still comes back.
    const Case cases[] = {
        {"placeholder", "_MRV2MIDI_Lib/", "ok.mid", bridge.midiLibrary + "/Lib/ok.mid"},
        {"no placeholder, relative", "Lib/", "ok.mid", bridge.midiLibrary + "/Lib/ok.mid"},
        {"'..' after the placeholder", "_MRV2MIDI_Lib/../../outside/", "secret.mid", ""},
        {"absolute without placeholder", outside + "/", "secret.mid", ""},
        {"'..' without placeholder", "../outside/", "secret.mid", ""},
        {"a link out of the folder", "_MRV2MIDI_Lib/link/", "secret.mid", ""},
        {"favourites", "MRV2_FAVORITES/", "x.mid", bridge.writeable + "/User MIDI/x.mid"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(provider->resolveResultPath(row("1", c.path, c.fileName)), c.expected) << c.label;
        // Accepted paths end here. Only refused ones go on to be selected as a row.
        if (!c.expected.empty())
            continue;
        provider->resultList->results = {row("1", c.path, c.fileName)};
        provider->setSelectedRow(0);
        bridge.loads.clear();
        provider->selectResult(true);
        // The bridge records a path before it looks for the file, so an empty list shows that a
        // refused path was stopped before any load was tried.
        EXPECT_TRUE(bridge.loads.empty()) << c.label;
        EXPECT_FALSE(provider->getResults()[0].fileAvailable) << c.label;
    }
}

// History --------------------------------------------------------------------

TEST_F(BrowserState, TheBackListKeepsTheLastHundredAndRecordingDropsTheForwardList)
{
    load(*provider);
    // Every push moves the current snapshot to the back list. After 101 pushes that list would
    // hold the load's snapshot and 0 to 99, 101 entries; the limit of 100 drops the oldest, so "0"
    // is at the front and "100" is current.
    for (int i = 0; i < 101; ++i)
    {
        provider->setSelectedEntityId(std::to_string(i));
        auto* loop = new MidiLoop();
        loop->addHitAt(0.25 * (i % 8), 36, 100);
        provider->setKnockseekPattern(std::make_unique<MidiContainer>(loop));
        provider->pushHistory();
    }
    // The snapshot of the first load fell off the front.
    ASSERT_EQ(provider->getBackHistory().size(), 100u);
    EXPECT_EQ(provider->getBackHistory().front().selectedEntityId, "0");
    EXPECT_EQ(provider->getCurrentSnapshot().selectedEntityId, "100");
    EXPECT_NE(provider->getBackHistory().back().pattern, nullptr);

    // Two steps back go from 100 over 99 to 98 and leave 99 and 100 on the forward list. One step
    // forward then takes 99 off it, so a single entry remains for the next push to drop.
    provider->historyBack();
    provider->historyBack();
    EXPECT_EQ(provider->getForwardHistory().size(), 2u);
    EXPECT_EQ(provider->getCurrentSnapshot().selectedEntityId, "98");
    provider->historyForward();
    EXPECT_EQ(provider->getCurrentSnapshot().selectedEntityId, "99");
    provider->pushHistory();
    EXPECT_TRUE(provider->getForwardHistory().empty());
    // The digits match the two lists at this point: there are entries to go back to and none to go
    // forward to.
    EXPECT_EQ(browser.calls.back(), "updateHistoryButtons 10");
    provider->setKnockseekPattern(nullptr);
}

TEST_F(BrowserState, SteppingBackRestoresTheFiltersOfThatSearch)
{
    load(*provider);
    // Library A, then library B: the same number of entries in every list.
    entry("Library", 0).selected = true;
    provider->resetResultsAndRequery(true);
    settle(*provider);
    entry("Library", 0).selected = false;
    entry("Library", 1).selected = true;
    provider->resetResultsAndRequery(true);
    settle(*provider);
    // These are the snapshot of the load and the one of library A. The search for library B is the
    // current one and not yet on the list.
    ASSERT_EQ(provider->getBackHistory().size(), 2u);

    provider->historyBack();
    settle(*provider);
    EXPECT_TRUE(entry("Library", 0).selected);
    EXPECT_FALSE(entry("Library", 1).selected);
    // Checks the real query as well as the marks, because StateProvider passes currentQuery() on
    // to the provider's own filter.
    EXPECT_EQ(provider->currentQuery().libraryIds, std::vector<std::string> {entry("Library", 0).library.id});
    provider->historyForward();
    settle(*provider);
    EXPECT_FALSE(entry("Library", 0).selected);
    EXPECT_TRUE(entry("Library", 1).selected);
}

TEST_F(BrowserState, ARestoredSearchLoadsItsRowsAgainAndOnlyRedrawsWhenNothingChanged)
{
    load(*provider);
    SearchSnapshot same = provider->captureSearchState();
    same.resultCount = 450;
    browser.calls.clear();
    provider->restoreSearchState(same);
    EXPECT_EQ(provider->getRestoreRowCount(), 250);
    // Nothing changed: no new search, the list is only redrawn.
    EXPECT_FALSE(provider->isSearching());
    SearchSnapshot small = provider->captureSearchState();
    small.resultCount = 150;
    // Cleared first, because the 250 of the previous restore would otherwise still stand and hide
    // that a snapshot of 150 rows asks for none.
    provider->setRestoreRowCount(0);
    provider->restoreSearchState(small);
    EXPECT_EQ(provider->getRestoreRowCount(), 0);
    settle(*provider);
}

TEST_F(BrowserState, TheActiveFilterCount)
{
    load(*provider);
    EXPECT_EQ(provider->activeFilterCount(), 0);
    entry("Library", 0).selected = true;
    entry("Genre", 0).excluded = true;
    // Selected and excluded marks count alike: one in Library and one in Genre make 2.
    EXPECT_EQ(provider->activeFilterCount(), 2);
    entry("Genre", 1).selected = true;
    entry("Genre", 1).hidden = true;   // a hidden mark does not count
    EXPECT_EQ(provider->activeFilterCount(), 2);
    provider->hideFilterColumn("Genre", false);   // nor does an invisible column
    // Genre's visible exclusion drops out together with its column, which leaves the Library
    // selection alone.
    EXPECT_EQ(provider->activeFilterCount(), 1);
    provider->setFavoritesOnly(true);
    provider->setKnockseekPattern(std::make_unique<MidiContainer>(new MidiLoop()));
    // Library, favourites and the pattern make 3. The pattern counts by being set, even though its
    // loop has no events.
    EXPECT_EQ(provider->activeFilterCount(), 3);
    // Only-online counts only while the online search is active.
    provider->setSearchOnlyOnline(true);
    EXPECT_EQ(provider->activeFilterCount(), 3);
    provider->clearAllFilters(false);
    EXPECT_EQ(provider->activeFilterCount(), 0);
    EXPECT_EQ(provider->getKnockseekPattern(), nullptr);
}
