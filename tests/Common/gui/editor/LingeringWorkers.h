// An editor whose changer workers run until they are stopped, and a
// Songwright whose loader waits for a database that keeps reopening: the
// teardown test of the main editor, run by the editor tests and under
// ThreadSanitizer.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/vst2/AudioEffect.h"
#include "gui/editor/main/EditorDatabase.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "midi/MidiLoop.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "provider/SessionDatabaseMutex.h"
#include "songwright/SongwrightDatabase.h"
#include "songwright/SongwrightModel.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "foundation/Thread.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace lingering {

// Workers that run until they are told to stop, and note that they were.
inline std::atomic<bool> gAmountStopped {false};
inline std::atomic<bool> gVelocityStopped {false};

class LingeringWorkersEditor : public Mrv2MainEditor
{
public:
    using Mrv2MainEditor::Mrv2MainEditor;
    int32_t computeAmountSteps(const Thread& thread, double, int32_t, bool) override
    {
        while (!thread.stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gAmountStopped = true;
        return 0;
    }
    void applyVelocityFactor(const Thread& thread, float) override
    {
        while (!thread.stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gVelocityStopped = true;
    }
};

inline Mrv2Editor* makeLingeringEditor(Zod2Idiz* instrument)
{
    return new LingeringWorkersEditor(instrument);
}

inline AEffect* lingeringEntry(audioMasterCallback host)
{
    setEditorFactory(&makeLingeringEditor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

// A database with nothing in it.
class EmptySongwrightDatabase : public SongwrightDatabase
{
public:
    std::string findEntityIdByFile(const std::string&, const std::string&) override { return {}; }
    std::string findHeaderIdByName(const std::string&) override { return {}; }
    std::vector<MidiLibraryInfo> libraries() override { return {}; }
    std::vector<RhythmMatch> searchByRhythm(const MidiLoop*, const PieceVendor*, const LoopContainer*,
                                            const GrooveQuery&) override
    {
        return {};
    }
    std::vector<MidiEntityInfo> similarGrooves(const std::string&, int, int) override { return {}; }
    MidiEntityDetails entityDetails(const std::string&) override { return {}; }
    std::vector<std::string> endingHeaderIds() override { return {}; }
    std::vector<MidiEntityInfo> fullTextRows(const GrooveQuery&, int) override { return {}; }
    bool hasBeatTag(const std::string&) override { return false; }
    const SongwrightTagIds& tagIds() override { return ids; }
    MidiEntityInfo fallbackEnding() override { return {}; }
    SongwrightTagIds ids;
};

// The Songwright's surroundings as far as a test needs them: a database that
// is usable or not and keeps reopening or not (a loader thread then waits).
class SongwrightTestServices : public SongwrightServices
{
public:
    SongwrightTestServices(bool usable, bool reopening) : usable(usable), reopening(reopening) {}
    PieceVendor* currentPieceVendor() override { return nullptr; }
    MidiDrumContainerListener* blockListener() override { return nullptr; }
    MidiLoop* loadGrooveFile(const std::string&, double*) override { return nullptr; }
    std::string toRelativePath(const std::string& path) override { return path; }
    std::string fullPathOfRow(const MidiEntityInfo&) override { return {}; }
    bool isFileReadable(const std::string&) override { return false; }
    int hostTempo() override { return 120; }
    void stopSongwrightPreview() override {}
    void adoptLoopTempoAndMeter(const MidiLoop&, double) override {}
    void showSongwrightArea() override {}
    void stopPreviewAndClearLists() override {}
    void refreshSongwrightPreview() override {}
    MidiLoop* structureAsLoop() override { return nullptr; }
    bool isDatabaseUsable() override { return usable; }
    bool isDatabaseReopening() override { return reopening; }
    std::unique_ptr<SongwrightDatabase> openReadOnlyDatabase() override
    {
        return std::make_unique<EmptySongwrightDatabase>();
    }
    bool usable;
    bool reopening;
};

// The threads of this process.
inline size_t processThreads()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The instrument closes while the provider's reader waits for another
// instance's database, the Songwright loader waits for a reopening database
// and both changers run: every one of them is stopped and joined (the
// process has its threads of before the instrument again).
inline void closeWhileEveryWorkerRuns()
{
    gAmountStopped = false;
    gVelocityStopped = false;
    testsupport::TempDir runtime;
    editortest::usePrivateRuntimeFolder(runtime);
    // Another instance holds the groove database: the provider's reader waits.
    SessionDatabaseMutex other(Mrv2MainEditor::kDatabaseMutexName);
    ASSERT_TRUE(other.take([] { return false; }, [] {}));
    Mrv2MainEditor::setDatabaseFactory(nullptr);
    VSTGUI::Headless::Backend backend;
    SongwrightTestServices services(true, true);   // the loader waits
    SongwrightModel songwright(services);
    // A first thread of the process may bring a sanitizer's own along: it is
    // there before the count.
    std::thread([] {}).join();
    const size_t threadsBefore = processThreads();
    {
        testhost::TestHost host;
        ASSERT_TRUE(host.loadEntry(lingeringEntry)) << host.error();
        ASSERT_TRUE(host.start());
        auto* instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
        auto* editor = dynamic_cast<Mrv2MainEditor*>(instrument->getEditor());
        ASSERT_NE(editor->getDatabase(), nullptr);
        EXPECT_TRUE(editor->getDatabase()->isReaderStarted());
        editor->setSongwrightModel(&songwright);
        MidiLoop groove(4, 4, 24, 8);
        groove.events.push_back(MidiMessage {0.0, 36, 0x90, 100});
        groove.setLength(4.0);
        ASSERT_TRUE(songwright.setSourceGroove(&groove, 120.0, "a/b.mid", "b", false));
        ASSERT_TRUE(songwright.isLoading());
        editor->startAmountChange(0.7, 0, false);
        editor->startVelocityChange(1.2);
        ASSERT_TRUE(editor->amountChangeRunning());
        ASSERT_TRUE(editor->velocityChangeRunning());
        // Reader, loader, two changers, and the instrument's own.
        EXPECT_GE(processThreads(), threadsBefore + 4);
        host.unload();   // the instrument runs the editor's teardown before it goes
    }
    EXPECT_FALSE(songwright.isLoading());
    // None left behind (a thread of an earlier test, such as the process-wide
    // idle thread, may have ended meanwhile).
    EXPECT_LE(processThreads(), threadsBefore);
    EXPECT_TRUE(gAmountStopped.load());
    EXPECT_TRUE(gVelocityStopped.load());
    other.release();
}

}  // namespace lingering
