// The default groove library as a fresh install leaves it: marovia-install
// run once into a scratch home of the suite's own (the settings hive and the
// data folders the instrument then reads, nothing set by hand), then the
// instrument's editor on the real groove database provider. It opens with
// no error page on a database that holds the library's grooves; the search
// page lists them, a genre filter, a Search with Tags and a tapped rhythm
// find a groove among the first results, and the Songwright suggests the
// parts of a song for a rock groove.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/main/TapTake.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "provider/FilterColumn.h"
#include "plugin/Gorvik.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorDatabase.h"
#include "foundation/PathUtil.h"
#include "foundation/StringList.h"
#include "rhythmsearch/Knockseek.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "songwright/SongStructures.h"
#include "songwright/SongwrightModel.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/MidiFolderPaths.h"
#include "plugin/Zod2Idiz.h"

void useStateDatabase();

namespace {

// The library's straight rock groove and its folder as the database keeps it.
constexpr const char* kRockFolder = "_MRV2MIDI_01_@MAROVIA_2_GROOVES/Rock/Basic Rock/2@VERSE/";
constexpr const char* kRockFile = "Basic Rock.mid";
// "Among the first results": within the first page a user looks at.
constexpr size_t kFirstResults = 20;

class DefaultGrooveLibrary : public ::testing::Test
{
protected:
    // Once for the suite: a scratch home of its own (home, XDG folders and
    // settings hive), so that the install's settings and files reach no
    // other test of the program, and the install into it.
    static void SetUpTestSuite()
    {
        home = std::make_unique<testsupport::TempDir>();
        for (const char* name : kEnvironment)
            if (const char* value = std::getenv(name))
                savedEnvironment.emplace_back(name, value);
        setenv("HOME", home->file("home").c_str(), 1);
        setenv("XDG_DATA_HOME", home->file("home/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", home->file("home/.config").c_str(), 1);
        setenv("XDG_STATE_HOME", home->file("home/.local/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", home->file("home/.cache").c_str(), 1);
        // The install writes the user's own hive (a moved one it ignores), and
        // the instrument reads that hive below the scratch home.
        unsetenv("MAROVIA_REGISTRY_DIR");
        install = std::make_unique<testsupport::CommandResult>(testsupport::runCommand(
            testsupport::shellQuote(MAROVIA_INSTALL) + " --plugin " + testsupport::shellQuote(MAROVIA_PLUGIN) +
            " --vst-folder " + testsupport::shellQuote(home->file("home/.vst")) + " 2>&1"));
    }
    static void TearDownTestSuite()
    {
        install.reset();
        for (const char* name : kEnvironment)
            unsetenv(name);
        for (const auto& [name, value] : savedEnvironment)
            setenv(name.c_str(), value.c_str(), 1);
        savedEnvironment.clear();
        home.reset();
    }

    void SetUp() override
    {
        ASSERT_EQ(install->exitCode, 0) << install->output;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        host.dispatch(effOpen);
        ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
        ASSERT_NE(provider(), nullptr);
        ASSERT_TRUE(idleUntil([&] { return provider()->isDatabaseUsable(); }, 60000))
            << "status " << editor()->getDatabase()->getErrorState();
        // The search page, with the first search's results handed over (the
        // user connection then serves the lookups below).
        editor()->showPage(Mrv2MainEditor::kSearchPage);
        ASSERT_TRUE(searchedAgain());
    }
    void TearDown() override
    {
        host.dispatch(effEditClose);
        host.unload();
        useStateDatabase();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    SQLMidiDataProvider* provider() const
    {
        return editor() && editor()->getDatabase() ? editor()->getDatabase()->provider() : nullptr;
    }
    template <class Condition>
    bool idleUntil(Condition condition, int milliseconds = 20000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!condition() && std::chrono::steady_clock::now() < until) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    // The groove's row in the user database.
    MidiEntityInfo grooveRow(const std::string& folder, const std::string& file) const
    {
        SQLMidiConnection* user = provider()->getUserConnection();
        return user ? user->getEntityInfoById(user->findEntityIdByFile(folder, file)) : MidiEntityInfo();
    }
    std::unique_ptr<MidiLoop> grooveLoop(const MidiEntityInfo& row) const
    {
        const std::string path = editor()->getDatabase()->providerBridge()->getResultPath(row);
        MidiFile file;
        if (file.Read(path.c_str()) != 1)
            return nullptr;
        return file.toMidiLoop(false);
    }
    // Where the groove stands among the results: its position, or the count
    // of results when it is not there.
    size_t positionOf(const std::string& entityId) const
    {
        const std::vector<MidiEntityInfo>& rows = provider()->getResults();
        return size_t(std::find_if(rows.begin(), rows.end(),
                                   [&](const MidiEntityInfo& row) { return row.entityId == entityId; }) -
                      rows.begin());
    }
    // The search the provider runs after a change, with its results handed over.
    bool searchedAgain()
    {
        return idleUntil([&] { return !provider()->isSearching() && !provider()->getResults().empty(); });
    }

    static constexpr const char* kEnvironment[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                                   "XDG_CACHE_HOME", "MAROVIA_REGISTRY_DIR"};
    static std::unique_ptr<testsupport::TempDir> home;
    static std::vector<std::pair<std::string, std::string>> savedEnvironment;
    static std::unique_ptr<testsupport::CommandResult> install;
    testsupport::TempDir runtime;
    VSTGUI::Headless::Backend backend;
    testhost::TestHost host;
};

std::unique_ptr<testsupport::TempDir> DefaultGrooveLibrary::home;
std::vector<std::pair<std::string, std::string>> DefaultGrooveLibrary::savedEnvironment;
std::unique_ptr<testsupport::CommandResult> DefaultGrooveLibrary::install;

TEST_F(DefaultGrooveLibrary, TheEditorOpensWithoutAnErrorPageAndTheSearchPageListsTheLibrarysGrooves)
{
    EXPECT_NE(install->output.find("Settings:     MidiPath = "), std::string::npos) << install->output;
    EXPECT_EQ(editor()->getDatabase()->getErrorState(), 0);
    EXPECT_FALSE(editor()->getDatabase()->hasDatabaseFailed());
    EXPECT_EQ(editor()->getDatabase()->dialogMode(), 0) << "no database page was asked for";

    // The library's row, and its name as the bridge gives it to the online
    // catalogue.
    const std::vector<MidiLibraryInfo> libraries = provider()->getInstalledLibraryRows();
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries[0].path, SQLMidiDataProvider::kCoreLibraryFolder);
    EXPECT_FALSE(libraries[0].version.empty());
    EXPECT_EQ(editor()->getDatabase()->providerBridge()->getInstalledLibraryNames(),
              std::vector<std::string> {libraries[0].name});
    SQLMidiConnection* user = provider()->getUserConnection();
    ASSERT_NE(user, nullptr);
    EXPECT_GT(user->countEntitiesOfLibraryPath(SQLMidiDataProvider::kCoreLibraryFolder), 400);

    EXPECT_GE(provider()->getResults().size(), kFirstResults);

    // The Genre column's Rock: every result is a rock groove, the basic rock
    // groove among the first.
    FilterColumn* genres = nullptr;
    for (FilterColumn* column : provider()->getVisibleFilterColumns())
        if (column->kind() == kFilterGenre)
            genres = column;
    ASSERT_NE(genres, nullptr) << "the Genre column is shown";
    FilterEntry* rock = nullptr;
    std::vector<std::string> names;
    for (const auto& entry : genres->entries) {
        names.push_back(entry->label(kFilterGenre));
        if (entry->label(kFilterGenre) == "Rock")
            rock = entry.get();
    }
    EXPECT_GE(names.size(), 10u);
    ASSERT_NE(rock, nullptr);
    rock->selected = true;
    provider()->refreshResults(false);
    ASSERT_TRUE(searchedAgain());
    for (const MidiEntityInfo& row : provider()->getResults())
        EXPECT_EQ(row.genreName, "Rock") << row.name;
    const MidiEntityInfo basicRock = grooveRow(kRockFolder, kRockFile);
    ASSERT_FALSE(basicRock.entityId.empty());
    EXPECT_LT(positionOf(basicRock.entityId), kFirstResults);
}

TEST_F(DefaultGrooveLibrary, SearchWithTagsOfAGrooveFindsThatGrooveAmongTheFirstResults)
{
    const MidiEntityInfo groove = grooveRow(kRockFolder, kRockFile);
    ASSERT_FALSE(groove.entityId.empty());
    ASSERT_TRUE(provider()->searchWithTagsOf(groove.path + groove.fileName, nullptr));
    ASSERT_TRUE(searchedAgain());
    EXPECT_LT(positionOf(groove.entityId), kFirstResults);
    for (const MidiEntityInfo& row : provider()->getResults())
        EXPECT_EQ(row.timeSigName, groove.timeSigName) << row.name;
}

TEST_F(DefaultGrooveLibrary, ATappedRhythmFromOneOfTheLibrarysGroovesFindsThatGroove)
{
    const MidiEntityInfo groove = grooveRow(kRockFolder, kRockFile);
    ASSERT_FALSE(groove.entityId.empty());
    const std::unique_ptr<MidiLoop> source = grooveLoop(groove);
    ASSERT_NE(source, nullptr);
    // What the tap recorder hands over for a bar tapped along the groove:
    // its kick and snare hits of the first bar, at tap strength.
    auto taps = std::make_unique<MidiLoop>(4, 4);
    for (const MidiMessage& event : source->events)
        if (event.isNoteOn() && event.time < 4.0) {
            if (event.data1 == 35 || event.data1 == 36)
                taps->addNote(event.time, 36, 100, 0.1, 0);
            else if (event.data1 == 38 || event.data1 == 40)
                taps->addNote(event.time, 38, 100, 0.1, 0);
        }
    ASSERT_GE(taps->events.size(), 4u);
    taps->length = 4.0;
    provider()->patternRecorded(taps.get(), taps.get(), false);
    ASSERT_TRUE(idleUntil([&] {
        const std::vector<MidiEntityInfo>& rows = provider()->getResults();
        return !provider()->isSearching() && !rows.empty() && rows.front().matchScore > 0.0f;
    }));
    EXPECT_TRUE(provider()->isKnockseekFromTaps());
    EXPECT_LT(positionOf(groove.entityId), kFirstResults);
}

TEST_F(DefaultGrooveLibrary, TheSongwrightSuggestsAnIntroAVerseAFillAndAnEndingForARockGroove)
{
    const MidiEntityInfo groove = grooveRow(kRockFolder, kRockFile);
    ASSERT_FALSE(groove.entityId.empty());
    const std::unique_ptr<MidiLoop> loop = grooveLoop(groove);
    ASSERT_NE(loop, nullptr);
    Mrv2Songwright* songwright = editor()->getSongwright();
    ASSERT_NE(songwright, nullptr);
    SongwrightModel& model = songwright->getModel();
    const std::string path = editor()->getDatabase()->providerBridge()->getResultPath(groove);
    ASSERT_TRUE(model.setSourceGroove(loop.get(), 120.0, path, groove.name, false));
    // The editor's idle hands the results to the panel (and clears their
    // ready flag), so the load is over once the loader has stopped.
    ASSERT_TRUE(idleUntil([&] { return !model.isLoading(); }, 60000));
    for (int kind : {SongwrightModel::kIntro, SongwrightModel::kVerse, SongwrightModel::kFill,
                     SongwrightModel::kEnding}) {
        const std::vector<std::string> labels = model.getLabels(kind);
        const std::vector<std::string> files = model.getFullPaths(kind);
        EXPECT_FALSE(labels.empty()) << "kind " << kind;
        // The suggestions are the library's own files (the source's row has none).
        for (const std::string& file : files)
            EXPECT_TRUE(file.empty() || std::filesystem::is_regular_file(file)) << file;
    }
    // The intros and endings come from the rock styles' own part folders.
    const auto fromFolder = [&](int kind, const char* part) {
        for (const std::string& file : model.getFullPaths(kind))
            if (file.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(fromFolder(SongwrightModel::kIntro, "@INTRO/"));
    EXPECT_TRUE(fromFolder(SongwrightModel::kEnding, "@ENDING/"));
    EXPECT_TRUE(fromFolder(SongwrightModel::kFill, "@FILL/"));
}

// A bar tapped along a groove but started a little late or early: the taps
// lie shifted against the recorder's loop start (late: every tap later, the
// last ones perhaps in the next bar; early: the first tap ends the loop's
// bar, as the looping recorder wraps it). The search still finds the groove.
TEST_F(DefaultGrooveLibrary, ATappedRhythmShiftedAgainstTheLoopStartFindsThatGroove)
{
    const MidiEntityInfo groove = grooveRow(kRockFolder, kRockFile);
    ASSERT_FALSE(groove.entityId.empty());
    const std::unique_ptr<MidiLoop> source = grooveLoop(groove);
    ASSERT_NE(source, nullptr);
    for (const double shift : {0.25, 0.5, -0.25, -0.5}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        auto taps = std::make_unique<MidiLoop>(4, 4);
        for (const MidiMessage& event : source->events) {
            if (!event.isNoteOn() || event.time >= 4.0)
                continue;
            const int note = event.data1 == 35 || event.data1 == 36 ? 36
                             : event.data1 == 38 || event.data1 == 40 ? 38 : -1;
            const double at = shift < 0.0 ? std::fmod(event.time + shift + 4.0, 4.0) : event.time + shift;
            if (note > 0)
                taps->addNote(at, note, 100, 0.1, 0);
        }
        taps->sortEvents();
        ASSERT_GE(taps->events.size(), 4u);
        taps->length = std::ceil(taps->events.back().time / 4.0 + 1e-9) * 4.0;
        provider()->patternRecorded(taps.get(), taps.get(), false);
        ASSERT_TRUE(idleUntil([&] {
            const std::vector<MidiEntityInfo>& rows = provider()->getResults();
            return !provider()->isSearching() && !rows.empty() && rows.front().matchScore > 0.0f;
        }));
        EXPECT_LT(positionOf(groove.entityId), kFirstResults);
    }
}

// The factory song structures the install wrote beside the library's
// database: the Songwright lists the forms, and applying
// one fills the song track with the form's parts, each block playing the
// notes of its style's groove file as the MIDI reader reads that file.
TEST_F(DefaultGrooveLibrary, TheSongwrightListsTheFactorySongStructuresAndOneFillsTheSongTrack)
{
    Mrv2Songwright* songwright = editor()->getSongwright();
    ASSERT_NE(songwright, nullptr);
    songwright->scanFactoryStructures();
    const std::vector<SongStructureGroup>& groups = songwright->factoryStructureGroups();
    // One group, its forms in natural order under the list's one heading.
    ASSERT_EQ(groups.size(), 1u);
    std::vector<std::string> names;
    for (const SongStructureEntry& item : groups[0].items)
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"8 Beat Pop Song", "Ballad Song", "Shuffle Boogie Song",
                                                "Soft Rock Song"}));
    const int rockList = 0;
    const int rockEntry = int(std::find(names.begin(), names.end(), "Soft Rock Song") - names.begin());
    ASSERT_LT(rockEntry, int(names.size()));

    // The note-ons of a loop before a time, as (time, note).
    const auto noteOns = [](const MidiLoop& loop, double before) {
        std::vector<std::pair<double, int>> notes;
        for (const MidiMessage& e : loop.events)
            if (e.isNoteOn() && e.time < before)
                notes.emplace_back(e.time, e.data1);
        return notes;
    };
    auto* song = dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack);
    ASSERT_NE(song, nullptr);
    songwright->applySongStructure(rockList, rockEntry);
    // Intro, verse, fill, chorus, fill, verse, fill, chorus, ending, end to end.
    const std::vector<int> types = {0, 1, 6, 4, 6, 1, 6, 4, 7};
    const std::vector<const char*> parts = {"INTRO", "VERSE", "FILL", "CHORUS", "FILL",
                                            "VERSE", "FILL", "CHORUS", "ENDING"};
    ASSERT_EQ(song->containerCount(), int(types.size()));
    double end = 0.0;
    for (int i = 0; i < song->containerCount(); ++i) {
        MidiDrumContainer* block = song->drumBlockAt(i);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->type, types[size_t(i)]) << i;
        EXPECT_DOUBLE_EQ(block->getStartPosition(), end) << i;
        end = block->getEndPosition();
        // The block's groove is the style's file of its part.
        const std::string path = block->browserPathParts.join('/');
        EXPECT_NE(path.find(std::string("Rock/Soft Rock/")), std::string::npos) << path;
        EXPECT_NE(path.find(std::string("@") + parts[size_t(i)] + "/"), std::string::npos) << path;
        MidiFile file;
        ASSERT_EQ(file.Read(instrument()->midiFolderPaths().fromPortablePath(path).c_str()), 1) << path;
        const std::unique_ptr<MidiLoop> groove = file.toMidiLoop(false);
        ASSERT_NE(groove, nullptr);
        ASSERT_NE(block->getPlayingLoop(), nullptr);
        // The notes of the block's first pass through the groove (a fill and
        // the intro are whole grooves; the parts repeat theirs).
        const double pass = std::min(block->getLength(), groove->getRoundedLength());
        EXPECT_FALSE(noteOns(*groove, pass).empty()) << path;
        EXPECT_EQ(noteOns(*block->getGrooveLoop(), pass), noteOns(*groove, pass)) << path;
    }
    EXPECT_DOUBLE_EQ(end, 16.0 + 28 + 4 + 28 + 4 + 28 + 4 + 32 + 16);

    // With a source groove the form is filled around it, as the Songwright's
    // structure list does it: the verses play the source (its kick and snare:
    // the kit's mapping drops the pieces it lacks), the other parts the
    // suggestions for it, and every block has notes.
    const auto kickAndSnare = [](std::vector<std::pair<double, int>> notes) {
        std::erase_if(notes, [](const std::pair<double, int>& n) { return n.second != 36 && n.second != 38; });
        return notes;
    };
    const MidiEntityInfo basicRock = grooveRow(kRockFolder, kRockFile);
    ASSERT_FALSE(basicRock.entityId.empty());
    const std::unique_ptr<MidiLoop> source = grooveLoop(basicRock);
    ASSERT_NE(source, nullptr);
    SongwrightModel& model = songwright->getModel();
    ASSERT_TRUE(model.setSourceGroove(source.get(), 120.0,
                                      editor()->getDatabase()->providerBridge()->getResultPath(basicRock),
                                      basicRock.name, false));
    ASSERT_TRUE(idleUntil([&] { return !model.isLoading(); }, 60000));
    songwright->selectSongStructure(rockList, rockEntry);
    songwright->applySongStructure(rockList, rockEntry);
    ASSERT_EQ(song->containerCount(), int(types.size()));
    for (int i = 0; i < song->containerCount(); ++i) {
        MidiDrumContainer* block = song->drumBlockAt(i);
        EXPECT_EQ(block->type, types[size_t(i)]) << i;
        ASSERT_NE(block->getPlayingLoop(), nullptr);
        EXPECT_TRUE(std::any_of(block->getPlayingLoop()->events.begin(), block->getPlayingLoop()->events.end(),
                                [](const MidiMessage& e) { return e.isNoteOn(); }))
            << i;
        if (block->type == 1) {
            EXPECT_EQ(kickAndSnare(noteOns(*block->getGrooveLoop(), source->getRoundedLength())),
                      kickAndSnare(noteOns(*source, source->getRoundedLength())))
                << i;
        }
    }
}

// Takes a drummer taps on pads into a MIDI track (General MIDI notes), two
// bars at 120 played into the real tap recorder while its loop plays, each
// in its song's meter and started afresh with the panel's restart. Each take
// is recorded where it was played, and ranks a groove of its style among the
// first five; the rock beat has none to find: no rock groove of the library
// plays its kick on 1 and 3 only (the nearest, "Basic Rock", comes 13th).
TEST_F(DefaultGrooveLibrary, TappedTakesAreRecordedInTheSongsMeterAndFindTheirStyle)
{
    struct Take
    {
        const char* name;
        int numerator;
        std::vector<std::pair<double, int>> notes;   // (beat, note) of the take
        bool oneBar;                                 // notes of one bar, played twice
        std::vector<std::string> styles;             // genre folders that count; none: not ranked
    };
    constexpr int kKick = 36, kSideStick = 37, kSnare = 38, kHat = 42;
    const double third = 2.0 / 3.0;
    std::vector<std::pair<double, int>> bossa;
    // Kick on 1, the "and" of 2, 3 and the "and" of 4, hi-hat eighths, the
    // cross-stick's two-bar clave.
    for (int beat = 0; beat < 8; ++beat)
        for (const double at : {beat + 0.0, beat + 0.5}) {
            bossa.emplace_back(at, kHat);
            if (std::fmod(at, 4.0) == 0.0 || std::fmod(at, 4.0) == 1.5 || std::fmod(at, 4.0) == 2.0
                || std::fmod(at, 4.0) == 3.5)
                bossa.emplace_back(at, kKick);
            if (at == 0.0 || at == 1.5 || at == 3.0 || at == 5.0 || at == 6.5)
                bossa.emplace_back(at, kSideStick);
        }
    const std::vector<Take> takes = {
        {"shuffle", 4,
         {{0, kKick}, {0, kHat}, {third, kHat}, {1, kSnare}, {1, kHat}, {1 + third, kHat}, {2, kKick}, {2, kHat},
          {2 + third, kHat}, {3, kSnare}, {3, kHat}, {3 + third, kHat}},
         true, {"Blues", "Swing"}},
        {"rock", 4,
         {{0, kKick}, {0, kHat}, {0.5, kHat}, {1, kSnare}, {1, kHat}, {1.5, kHat}, {2, kKick}, {2, kHat},
          {2.5, kHat}, {3, kSnare}, {3, kHat}, {3.5, kHat}},
         true, {}},
        {"waltz", 3, {{0, kKick}, {1, kSnare}, {1, kHat}, {2, kSnare}, {2, kHat}}, true, {"Waltz", "Jazz"}},
        {"bossa", 4, bossa, false, {"Latin"}},
    };
    ASSERT_TRUE(host.start()) << host.error();
    Knockseek& recorder = *provider()->getKnockseek();
    for (const Take& take : takes) {
        SCOPED_TRACE(take.name);
        editor()->changeTimeSignature(take.numerator == 3 ? 1 : 2);   // "3/4" or "4/4"
        recorder.startTapping();
        // A new take, not over the last one: the panel's restart.
        ASSERT_TRUE(taptake::pressKnockseekButton(*editor(), KnockseekPanel::kTagRestart));
        // The host plays on in short blocks of renders, the editor idling
        // between them as a host's GUI thread does.
        const double bar = take.numerator;
        std::vector<testhost::ScheduledEvent> notes;
        for (int pass = 0; pass < (take.oneBar ? 2 : 1); ++pass)
            for (const auto& [beat, note] : take.notes) {
                const int64_t frame = int64_t((pass * bar + beat) * 22050.0);
                notes.push_back({frame, {0x90, uint8_t(note), 100}});
                notes.push_back({frame + 2000, {0x80, uint8_t(note), 0}});
            }
        const int64_t total = int64_t((2 * bar + 1) * 22050.0);
        constexpr int64_t kChunk = 2048;
        for (int64_t at = 0; at < total; at += kChunk) {
            testhost::RenderPlan plan;
            plan.frames = kChunk;
            plan.blockSizes = {256};
            testhost::TransportChange play;
            play.playing = true;
            play.tempo = 120.0;
            play.position = double(at) / 22050.0;
            play.numerator = take.numerator;
            play.denominator = 4;
            plan.transport.push_back(play);
            for (const testhost::ScheduledEvent& e : notes)
                if (e.frame >= at && e.frame < at + kChunk)
                    plan.midi.push_back({e.frame - at, e.bytes});
            std::stable_sort(plan.midi.begin(), plan.midi.end(),
                             [](const testhost::ScheduledEvent& a, const testhost::ScheduledEvent& b) {
                                 return a.frame < b.frame;
                             });
            testhost::RenderResult result;
            ASSERT_TRUE(host.render(plan, result)) << host.error();
            host.dispatch(effEditIdle);
        }
        // The take is two bars of the song's meter, each note where it was
        // played (a take does not start where the last one's loop stopped).
        const MidiLoop& recorded = *recorder.getRecordLoop();
        EXPECT_EQ(recorded.numerator, take.numerator);
        EXPECT_DOUBLE_EQ(recorded.length, 2 * bar);
        for (const testhost::ScheduledEvent& played : notes) {
            if (played.bytes[0] != 0x90)
                continue;
            const double beat = double(played.frame) / 22050.0;
            EXPECT_TRUE(std::any_of(recorded.events.begin(), recorded.events.end(), [&](const MidiMessage& e) {
                return e.isNoteOn() && e.data1 == played.bytes[1] && std::fabs(e.time - beat) < 0.05;
            })) << int(played.bytes[1]) << " at beat " << beat;
        }
        ASSERT_TRUE(taptake::pressStopKnockseek(*editor()));
        ASSERT_TRUE(idleUntil([&] {
            const std::vector<MidiEntityInfo>& rows = provider()->getResults();
            return !provider()->isSearching() && !rows.empty() && rows.front().matchScore > 0.0f;
        }));
        if (take.styles.empty())
            continue;
        std::string first;
        bool found = false;
        const std::vector<MidiEntityInfo>& rows = provider()->getResults();
        for (size_t i = 0; i < std::min<size_t>(rows.size(), 5); ++i) {
            const std::vector<std::string> parts = StringList(rows[i].path, '/').items();
            const std::string genre = parts.size() > 1 ? parts[1] : std::string();
            first += "\n  " + rows[i].name + " (" + genre + ", " + rows[i].timeSigName + ")";
            found = found || std::find(take.styles.begin(), take.styles.end(), genre) != take.styles.end();
        }
        EXPECT_TRUE(found) << first;
    }
}
}  // namespace
