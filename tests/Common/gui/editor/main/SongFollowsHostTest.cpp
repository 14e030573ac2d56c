// A song that follows the host, in the whole instrument hosted by the test
// host: it starts, stops, locates, loops and follows tempo changes with the
// host's transport, every kick of the song sounding at the frame where the
// host's timeline reaches its beat, as a note the host plays there does, with
// the instrument's reported latency compensated by the host as Ardour does;
// the plug-in's own Play joins a rolling host; the song view's play head
// follows the playing position. The groove player and the metronome read the
// same transport: their hits land on the host's beats too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/view/CControl.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "sampler/MidiTarget.h"
#include "sampler/PadHolder.h"
#include "sampledata/Farray.h"
#include "sampler/Pad.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/song/SongTrackView.h"
#include "gui/song/SongViewContainer.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "gui/song/TimeBar.h"
#include "tools/testhost/Transport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int64_t kBeat = 22050;   // frames of a beat at 120 beats per minute
// The test kit's hits begin with a silent sample.
constexpr int64_t kSilentStart = 1;
constexpr int kSongBeats = 64;

std::string chunkOf(testhost::TestHost& host)
{
    void* data = nullptr;
    const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
    return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size - 1)) : std::string();
}

void setChunkOf(testhost::TestHost& host, std::string text)
{
    text.push_back('\0');
    host.dispatch(effSetChunk, 0, intptr_t(text.size()), text.data());
}

// The instrument's own state with a song of one 64-beat block, a note of
// `key` (a kick: 36) at velocity 100 on every beat, that follows the host.
std::string songState(const std::string& state, int key = 36)
{
    std::string text = state;
    const size_t sync = text.find("SyncToHost ");
    if (sync != std::string::npos)
        text.replace(sync, text.find('\n', sync) - sync, "SyncToHost 1 120");
    std::string events = "Events";
    for (int beat = 0; beat < kSongBeats; ++beat)
        events += " " + std::to_string(0x640090 | (key << 8)) + " " + std::to_string(beat);   // note-on at 100
    const std::string song = "SongTrack {\nClearTrackFirst\nTimeSig 4 4\nMidiLoop 0 {\nStartTime 0\nEndTime " +
                             std::to_string(kSongBeats) + "\nOffset 0\nClearNotes\n" + events + "\n}\n}\n";
    const size_t editor = text.find("Editor { \nSongTrack {\n");
    if (editor == std::string::npos)
        return {};
    const size_t songAt = editor + 10;
    const size_t songEnd = text.find("\n}\n", songAt);
    text.replace(songAt, songEnd + 3 - songAt, song);
    return text;
}

testhost::RenderPlan planOf(const std::string& transport, int64_t frames)
{
    testhost::RenderPlan plan;
    plan.frames = frames;
    plan.blockSizes = {512, 100, 333};
    std::string error;
    EXPECT_TRUE(testhost::parseTransportScript(transport, plan.transport, error)) << error;
    return plan;
}

// The frame of the host's timeline where the plan's change at `frame` is made:
// the host applies it at the first block that starts at or after it, and the
// plug-in's blocks run `lead` frames ahead of the timeline.
int64_t blockStartAtOrAfter(const testhost::RenderPlan& plan, int64_t frame, int64_t lead)
{
    int64_t start = 0;
    for (size_t i = 0; start < frame + lead; ++i)
        start += plan.blockSizes[i % plan.blockSizes.size()];
    return start - lead;
}

// Frames where a hit begins: the first sound after at least `gap` frames of
// exact silence; with `relative` > 0 the first sample of it at that part of
// the hit's peak or above, past the pre-ringing a resampler puts before it.
std::vector<int64_t> onsets(const std::vector<float>& samples, int64_t gap = kBeat / 2, float relative = 0.0f)
{
    std::vector<int64_t> found;
    int64_t quiet = gap;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0.0f) {
            ++quiet;
            continue;
        }
        if (quiet >= gap) {
            size_t onset = i;
            if (relative > 0.0f) {
                const size_t end = std::min(samples.size(), i + 2400);
                float peak = 0.0f;
                for (size_t k = i; k < end; ++k)
                    peak = std::max(peak, std::fabs(samples[k]));
                while (onset < end && std::fabs(samples[onset]) < relative * peak)
                    ++onset;
            }
            found.push_back(int64_t(onset));
        }
        quiet = 0;
    }
    return found;
}

// Until the pad's samples for the velocity are loaded (at most 30 s).
void waitForPad(const Pad* pad, int32_t velocity)
{
    ASSERT_NE(pad, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pad->samplesArriving(velocity) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(pad->samplesArriving(velocity));
}

// Until the kick's samples are loaded.
void waitForSamples(Zod2Idiz& instrument)
{
    MidiTarget* kick = instrument.keyTarget(36);
    ASSERT_NE(kick, nullptr);
    waitForPad(kick->pad(), 100);
}

// A groove of `beats` beats, a kick on every beat.
std::unique_ptr<MidiLoop> kickOnEveryBeat(int beats)
{
    auto loop = std::make_unique<MidiLoop>(4, 4);
    for (int b = 0; b < beats; ++b) {
        MidiMessage on;
        on.time = b;
        on.status = 0x90;
        on.data1 = 36;
        on.data2 = 100;
        MidiMessage off = on;
        off.time = b + 0.25;
        off.status = 0x80;
        off.data2 = 0;
        loop->events.push_back(on);
        loop->events.push_back(off);
    }
    loop->length = beats;
    loop->lengthFinal = 1;
    return loop;
}

class SongFollowsHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(editortest::installThreePadKit(kit.path(), "MVX2_SongKit", "Song Kit"));
        testhost::HostOptions options;
        options.sampleRate = rate();
        options.blockSize = 512;
        options.compensateLatency = true;
        host = std::make_unique<testhost::TestHost>(options);
        ASSERT_TRUE(host->loadEntry(editortest::mainEditorEntry)) << host->error();
        ASSERT_TRUE(host->start()) << host->error();
        ASSERT_TRUE(instrument()->hasPads());
        waitForSamples(*instrument());
        latency = host->effect()->initialDelay;
        const std::string state = songState(chunkOf(*host));
        ASSERT_FALSE(state.empty());
        setChunkOf(*host, state);
        // The state loads the kit again: its first hits would wait for the
        // kick's samples (a hit held while they arrive sounds late).
        waitForSamples(*instrument());
        ASSERT_EQ(song().containerCount(), 1);
        ASSERT_EQ(song().containerAt(0)->getEndPosition(), double(kSongBeats));
        ASSERT_EQ(instrument()->songSequencer->getFixedTempo(), 0.0) << "the song follows the host";
    }
    void TearDown() override
    {
        host->dispatch(effEditClose);
        host->stop();
        host->unload();
        editortest::forgetInstalledKit();
    }

    virtual double rate() const { return kRate; }
    int64_t beat() const { return int64_t(rate() / 2.0); }   // frames at 120 beats per minute
    Zod2Idiz* instrument() const { return editortest::instrumentOf(*host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    SongMidiTrack& song() const { return *instrument()->songTrack; }

    // The frames of the host's timeline where the hits a plan plays begin. A
    // hit the render's end cuts off is left out: the song plays the instrument
    // its latency ahead, so the next beat's hit may begin there. Then, with
    // `settle`, the host stops for a second, so that nothing of the plan
    // sounds into the next (whether the song played at the plan's end is
    // kept in playingAtTheEnd).
    std::vector<int64_t> hits(const testhost::RenderPlan& plan, bool settle = true)
    {
        testhost::RenderResult result;
        EXPECT_TRUE(host->render(plan, result)) << host->error();
        // -70 dB: where the hit's sound begins (the onset Ardour's checks take).
        std::vector<int64_t> found = onsets(result.outputs[0], beat() / 2, 3e-4f);
        const int64_t end = int64_t(result.outputs[0].size()) - 2 * latency;
        found.erase(std::remove_if(found.begin(), found.end(), [&](int64_t frame) { return frame >= end; }),
                    found.end());
        for (int64_t& frame : found)
            frame -= kSilentStart;
        playingAtTheEnd = song().isPlaying();
        testhost::RenderResult silence;
        if (settle) {
            EXPECT_TRUE(host->render(planOf("0:stop", int64_t(rate())), silence)) << host->error();
        }
        return found;
    }

    // Hits at the expected frames; a resampling instrument places a hit
    // between frames, so its onset may read a frame either side.
    void expectHits(const std::vector<int64_t>& found, const std::vector<int64_t>& expected)
    {
        const int64_t slack = rate() == kRate ? 0 : 1;
        ASSERT_EQ(found.size(), expected.size()) << ::testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_LE(std::llabs(found[i] - expected[i]), slack) << "hit " << i << ": " << ::testing::PrintToString(found);
    }

    // The song's kicks against the host's timeline: played from bar 3, after
    // a stop and a locate, in a loop and through a tempo change; beside them
    // the host's own notes, at the same frames.
    void checkTheTimeline()
    {
        const int64_t b = beat();
        EXPECT_GT(latency, 0) << "an instrument with latency, compensated by the host";
        // Notes of the host, among them one inside the host's first block.
        {
            testhost::RenderPlan plan = planOf("0:tempo=120", 3 * b);
            plan.midi = {{100, {0x90, 36, 100}}, {b + 777, {0x90, 36, 100}}, {2 * b, {0x90, 36, 100}}};
            expectHits(hits(plan), {100, b + 777, 2 * b});
        }
        // Play from bar 3 (beat 8): beats 8 to 11 on the host's beats.
        {
            const auto plan = planOf("0:tempo=120,pos=8,play", 4 * b);
            expectHits(hits(plan), {0, b, 2 * b, 3 * b});
        }
        // From the timeline's start, where the host has no earlier position to
        // run the latency from: the downbeat is there too.
        {
            const auto plan = planOf("0:tempo=120,pos=0,play", 4 * b);
            expectHits(hits(plan), {0, b, 2 * b, 3 * b});
        }
        // Stop (the song falls silent), locate to bar 6 while stopped, play:
        // it goes on from beat 20 on the host's beats.
        {
            const auto plan = planOf("0:tempo=120,pos=8,play; 30000:stop; 50000:pos=20; 60000:play", 60000 + 2 * b);
            // A start comes at its frame (the host plays the latency before it).
            const int64_t again = blockStartAtOrAfter(plan, 60000, 0);
            expectHits(hits(plan), {0, b, again, again + b});
            EXPECT_TRUE(playingAtTheEnd);
        }
        // Loop bars 5 to 8 (beats 16 to 32) from beat 30: 30, 31, then 16, 17, 18.
        {
            const auto plan = planOf("0:tempo=120,pos=30,loop=16-32,play", 5 * b);
            expectHits(hits(plan), {0, b, 2 * b, 3 * b, 4 * b});
        }
        // 120 to 90 beats per minute during beat 9: from then on a beat is
        // two thirds of a second.
        {
            const auto plan = planOf("0:tempo=120,pos=8,play; 30000:tempo=90", 100000);
            const int64_t change = blockStartAtOrAfter(plan, 30000, latency);
            const double beatAtChange = 8.0 + double(change) / double(b);
            const auto at = [&](int n) { return change + int64_t(std::lround((n - beatAtChange) * rate() * 2.0 / 3.0)); };
            expectHits(hits(plan), {0, b, at(10), at(11)});
        }
    }

    // The groove player's and the metronome's hits against the host's
    // timeline, with a song of notes no pad plays: from bar 3, and through a
    // tempo change; the metronome also from the timeline's start.
    void checkThePlayers()
    {
        const int64_t b = beat();
        setChunkOf(*host, songState(chunkOf(*host), 100));
        waitForSamples(*instrument());
        // The groove player, a kick on every beat, following the host.
        auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
        ASSERT_NE(player, nullptr);
        std::unique_ptr<MidiLoop> groove = kickOnEveryBeat(16);
        player->SetMidiLoop(groove.get());
        player->setPlaying(MvMidiPlayer::kPlaying);
        expectHits(hits(planOf("0:tempo=120,pos=8,play", 4 * b)), {0, b, 2 * b, 3 * b});
        {
            const auto plan = planOf("0:tempo=120,pos=8,play; 30000:tempo=90", 100000);
            const int64_t change = blockStartAtOrAfter(plan, 30000, latency);
            const double beatAtChange = 8.0 + double(change) / double(b);
            const auto at = [&](int n) { return change + int64_t(std::lround((n - beatAtChange) * rate() * 2.0 / 3.0)); };
            expectHits(hits(plan), {0, b, at(10), at(11)});
        }
        player->setPlaying(MvMidiPlayer::kStopped);
        player->SetMidiLoop(nullptr);

        // The metronome: a click begins where the host reaches a beat, its
        // sound's own onset later (the bar's first beat plays the louder one).
        PadHolder& clicks = instrument()->clickPadSet();
        ASSERT_NE(clicks.padList().head(), nullptr);
        waitForPad(clicks.padList().head()->value, 127);
        waitForPad(clicks.padList().head()->value, 64);
        std::vector<int64_t> soundOnsets;
        for (int i = 0; i < 2; ++i) {
            const Farray* sound = instrument()->clickSample(i);
            ASSERT_NE(sound, nullptr);
            std::vector<float> samples(size_t(beat()), 0.0f);
            samples.insert(samples.end(), sound->data(), sound->data() + sound->frames());
            const std::vector<int64_t> found = onsets(samples, beat() / 2, 3e-4f);
            ASSERT_EQ(found.size(), 1u);
            soundOnsets.push_back(found[0] - beat());
        }
        instrument()->setClickEnabled(true);
        const auto clicksAt = [&](const std::vector<int64_t>& found, const std::vector<int64_t>& beats) {
            ASSERT_EQ(found.size(), beats.size()) << ::testing::PrintToString(found);
            const int64_t slack = rate() == kRate ? 0 : 1;
            for (size_t i = 0; i < found.size(); ++i) {
                // hits() takes the kit's silent first sample off; the clicks have their own.
                const int64_t onset = found[i] + kSilentStart - beats[i];
                const bool either = std::llabs(onset - soundOnsets[0]) <= slack || std::llabs(onset - soundOnsets[1]) <= slack;
                EXPECT_TRUE(either) << "click " << i << ": " << ::testing::PrintToString(found) << " for the beats "
                                    << ::testing::PrintToString(beats) << ", the sounds beginning at "
                                    << ::testing::PrintToString(soundOnsets);
            }
        };
        for (const char* transport : {"0:tempo=120,pos=8,play", "0:tempo=120,pos=0,play"})
            clicksAt(hits(planOf(transport, 4 * b)), {0, b, 2 * b, 3 * b});
        instrument()->setClickEnabled(false);
    }

    testsupport::TempDir kit;
    VSTGUI::Headless::Backend backend;
    std::unique_ptr<testhost::TestHost> host;
    int64_t latency = 0;
    bool playingAtTheEnd = false;
};

// At 48 kHz the instrument resamples the kit's 44.1 kHz: another latency.
class SongFollowsAResamplingHost : public SongFollowsHost
{
protected:
    double rate() const override { return 48000.0; }
};

TEST_F(SongFollowsHost, EveryKickSoundsWhereTheHostsTimelineReachesItsBeat)
{
    EXPECT_EQ(latency, 15) << "the aligned blocks' latency";
    checkTheTimeline();
}

TEST_F(SongFollowsAResamplingHost, EveryKickSoundsWhereTheHostsTimelineReachesItsBeat)
{
    checkTheTimeline();
}

TEST_F(SongFollowsHost, TheGroovePlayerAndTheMetronomeLandOnTheHostsBeats)
{
    checkThePlayers();
}

TEST_F(SongFollowsAResamplingHost, TheGroovePlayerAndTheMetronomeLandOnTheHostsBeats)
{
    checkThePlayers();
}

TEST_F(SongFollowsHost, ThePlugInsPlayJoinsARollingHostAtItsPosition)
{
    // The host starts: so does the song. Stopped by the user while the host
    // rolls on, nothing sounds, also when the host reports a jump.
    // The host rolls on between the plans; they end between beats, where no
    // hit of the song is on its way.
    EXPECT_FALSE(hits(planOf("0:tempo=120,pos=4,play", kBeat * 3 / 4), false).empty());
    EXPECT_TRUE(song().isPlaying());
    editor()->setSongPlaying(false, false);
    EXPECT_TRUE(hits(planOf("0:tempo=120,pos=8,play", kBeat * 7 / 4), false).empty());
    EXPECT_FALSE(song().isPlaying());
    // Play pressed while the host rolls: the song plays from the host's position.
    editor()->setSongPlaying(true, false);
    EXPECT_EQ(hits(planOf("0:tempo=120,pos=12,play", 2 * kBeat), false), (std::vector<int64_t> {0, kBeat}));
}

// A groove double-clicked in the browser while the host rolls plays one pass
// on the host's beats.
TEST_F(SongFollowsHost, AGrooveStartedWhileTheHostRollsPlaysAPassOnTheHostsBars)
{
    ASSERT_NE(host->dispatch(effEditOpen, 0, 0, nullptr), 0);
    const int64_t b = beat();
    setChunkOf(*host, songState(chunkOf(*host), 100));
    waitForSamples(*instrument());
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
    ASSERT_NE(player, nullptr);
    editor()->loop = kickOnEveryBeat(8);
    player->SetMidiLoop(editor()->loop.get());
    // The host rolls from bar 3; the song follows it.
    hits(planOf("0:tempo=120,pos=8,play", b / 2), false);
    host->dispatch(effEditIdle);
    EXPECT_TRUE(song().isPlaying());
    editor()->fileClicked(2, nullptr, Mrv2MainEditor::kLibraryBrowserKind);
    for (int pass = 0; pass < 3; ++pass)
        host->dispatch(effEditIdle);
    EXPECT_NE(player->getPlayState(), MvMidiPlayer::kStopped);
    expectHits(hits(planOf("0:tempo=120,pos=8.5,play", 4 * b), false), {b / 2, 3 * b / 2, 5 * b / 2, 7 * b / 2});
}

TEST_F(SongFollowsHost, TheTempoFieldShowsTheHostsTempoWhileTheSongFollowsIt)
{
    ASSERT_NE(host->dispatch(effEditOpen, 0, 0, nullptr), 0);
    struct Case
    {
        double fixedTempo;
        const char* hostTempo;
        const char* shown;
    };
    // The host's tempo while following it (the song's own tempo is 0), the
    // song's own tempo otherwise.
    const Case cases[] = {{0.0, "97", "97"}, {0.0, "140.5", "140..."}, {120.0, "97", "120"}};
    for (const Case& c : cases) {
        instrument()->songSequencer->setFixedTempo(c.fixedTempo);
        testhost::RenderResult result;
        ASSERT_TRUE(host->render(planOf(std::string("0:tempo=") + c.hostTempo + ",pos=8,play", 4096), result));
        host->dispatch(effEditIdle);
        EXPECT_STREQ(editor()->getTempoField()->getText(), c.shown) << c.fixedTempo << " at " << c.hostTempo;
    }
}

TEST_F(SongFollowsHost, TheSongViewsPlayHeadFollowsThePlayingPosition)
{
    ASSERT_NE(host->dispatch(effEditOpen, 0, 0, nullptr), 0);
    MRV2SongMidiTrackView* view = editor()->getSongArea().songView->songView();
    ASSERT_NE(view, nullptr);
    TimeMarker* marker = view->getPlayMarker();
    ASSERT_NE(marker, nullptr);
    for (int seconds : {1, 3, 5}) {
        // The host plays from bar 3 for that long; the editor's idle passes follow.
        testhost::RenderResult result;
        ASSERT_TRUE(host->render(planOf("0:tempo=120,pos=8,play", int64_t(seconds * kRate)), result));
        for (int pass = 0; pass < 3; ++pass)
            host->dispatch(effEditIdle);
        const double position = 8.0 + 2.0 * seconds;   // beats, at 120 beats per minute
        EXPECT_NEAR(view->currentPlayHead(), position, 0.05) << seconds << " s";
        const int32_t x = int32_t(view->currentPlayHead() * view->getPixelsPerBeat() + 0.5);
        EXPECT_EQ(marker->getPosition(), x - marker->halfWidth()) << seconds << " s";
        EXPECT_GT(marker->getPosition(), int32_t(8.0 * view->getPixelsPerBeat())) << "past bar 3";
    }
    // The host stops where it played: the song stops, and the play head
    // stays there.
    testhost::RenderResult result;
    ASSERT_TRUE(host->render(planOf("0:tempo=120,pos=20,play", 10000), result));
    host->dispatch(effEditIdle);
    const double stoppedAt = view->currentPlayHead();
    EXPECT_NEAR(stoppedAt, 20.0 + 10000.0 / kBeat, 0.05);
    ASSERT_TRUE(host->render(planOf("0:tempo=120,pos=" + std::to_string(stoppedAt) + ",stop", 10000), result));
    host->dispatch(effEditIdle);
    host->dispatch(effEditIdle);
    EXPECT_FALSE(song().isPlaying());
    EXPECT_NEAR(view->currentPlayHead(), stoppedAt, 1e-6);
    // The stopped host returns to its start (or is moved on its timeline):
    // the play head and its marker go there.
    for (double to : {0.0, 12.0}) {
        ASSERT_TRUE(host->render(planOf("0:tempo=120,pos=" + std::to_string(to) + ",stop", 4096), result));
        host->dispatch(effEditIdle);
        EXPECT_DOUBLE_EQ(view->currentPlayHead(), to);
        const int32_t x = int32_t(to * view->getPixelsPerBeat() + 0.5);
        EXPECT_EQ(marker->getPosition(), x - marker->halfWidth()) << to;
    }
}

// The recorded range shows while the song records and is gone once the
// song stops: stopped by the host's transport, and paused with the
// instrument's own play button while the host does not roll. The Stop
// button returns to where playback last started or the ruler was clicked.
TEST_F(SongFollowsHost, AStopLetsGoOfTheRecordedRangeAndReturnsToWherePlayLastStarted)
{
    ASSERT_NE(host->dispatch(effEditOpen, 0, 0, nullptr), 0);
    MRV2SongMidiTrackView* view = editor()->getSongArea().songView->songView();
    ASSERT_NE(view, nullptr);
    auto* window = VSTGUI::Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    const auto press = [&](int32_t tag) {
        VSTGUI::CControl* button = editor()->getTransportButton(tag);
        ASSERT_NE(button, nullptr);
        while (editor()->getModalPage())
            editor()->closeModalPage();   // the test kit's notice of its first opening
        window->click(button->getFrameRect().getCenter());
        backend.advance(1000);   // the next press is one of its own, not the second of a double click
        for (int pass = 0; pass < 3; ++pass)
            host->dispatch(effEditIdle);
    };
    // The host plays a plan; the editor's idle passes follow.
    const auto roll = [&](const std::string& transport, int64_t frames) {
        testhost::RenderResult result;
        ASSERT_TRUE(host->render(planOf(transport, frames), result));
        for (int pass = 0; pass < 3; ++pass)
            host->dispatch(effEditIdle);
    };
    const auto shown = [&] {
        return view->recordingRect(0) && view->recordingRect(0)->isVisible();
    };
    // 1. Recording while the host rolls; the host stops.
    press(Mrv2MainEditor::kTagRecord);
    ASSERT_TRUE(song().isRecording());
    roll("0:tempo=120,pos=8,play", int64_t(kRate));
    ASSERT_TRUE(shown()) << "the range shows while the song records";
    roll("0:tempo=120,pos=10,stop", 4096);
    EXPECT_FALSE(song().isPlaying());
    EXPECT_FALSE(song().isRecording());
    EXPECT_FALSE(shown()) << "after the host's stop";

    // 2. The instrument's own play button starts and pauses the song.
    press(Mrv2MainEditor::kTagRecord);
    ASSERT_TRUE(song().isRecording());
    press(Mrv2MainEditor::kTagPlay);
    ASSERT_TRUE(song().isPlaying());
    roll("0:tempo=120,stop", int64_t(kRate));
    ASSERT_TRUE(shown()) << "the range shows while the song records";
    press(Mrv2MainEditor::kTagPlay);
    roll("0:tempo=120,stop", 4096);
    EXPECT_FALSE(song().isPlaying());
    EXPECT_FALSE(song().isRecording());
    EXPECT_FALSE(shown()) << "after the play button paused the song";

    // 3. A click on the ruler while the song plays makes that beat the place
    // the Stop button returns to first; standing there, Stop goes to the start.
    press(Mrv2MainEditor::kTagPlay);
    ASSERT_TRUE(song().isPlaying());
    roll("0:tempo=120,stop", int64_t(kRate));
    const VSTGUI::CRect scroll = editor()->frameRectOf(view->getScrollView());
    const VSTGUI::CRect ruler = editor()->frameRectOf(view->getTimeBar());
    window->click(VSTGUI::CPoint(int(scroll.left + view->scrollOffset() + 12.0 * view->getPixelsPerBeat() + 0.5),
                                 int(ruler.top + ruler.bottom) / 2));
    backend.advance(1000);
    roll("0:tempo=120,stop", int64_t(kRate));
    ASSERT_GT(song().getPlayHeadPosition(), 12.5) << "played on from the clicked beat";
    press(Mrv2MainEditor::kTagStop);
    roll("0:tempo=120,stop", 4096);   // the stop is played out
    EXPECT_FALSE(song().isPlaying());
    EXPECT_DOUBLE_EQ(song().getPlayHeadPosition(), 12.0) << "back to the clicked beat";
    press(Mrv2MainEditor::kTagStop);
    EXPECT_DOUBLE_EQ(song().getPlayHeadPosition(), 0.0) << "standing there: to the start";
}

// The first note after the kit was chosen comes while its samples are still
// on their way (the loader is held back until the note has been played):
// the note waits for them and sounds once they are there, instead of
// playing without them.
TEST(KitLoad, TheFirstNotesAfterTheKitIsChosenWaitForTheirSamples)
{
    testsupport::TempDir kit;
    ASSERT_TRUE(editortest::installThreePadKit(kit.path(), "MVX2_LoadKit", "Load Kit"));
    VSTGUI::Headless::Backend backend;
    testhost::HostOptions options;
    options.sampleRate = kRate;
    options.blockSize = 256;
    testhost::TestHost host(options);
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    Zod2Idiz& instrument = *editortest::instrumentOf(host);
    instrument.raiseHold();
    ASSERT_TRUE(host.start()) << host.error();
    testhost::RenderPlan plan = planOf("0:tempo=120", 10000);
    plan.blockSizes = {256};
    plan.midi.push_back({1000, {0x90, 36, 100}});
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    EXPECT_TRUE(onsets(result.outputs[0]).empty()) << "no sound before the samples";

    instrument.lowerHold();
    instrument.wake();
    waitForSamples(instrument);
    plan.midi.clear();
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    // The held note starts the block (a hit's first sample is silent).
    EXPECT_EQ(onsets(result.outputs[0]), (std::vector<int64_t> {1})) << "the held note, at the first block";
    float peak = 0.0f;
    for (float x : result.outputs[0])
        peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.05f) << "with its samples";
    host.stop();
    host.unload();
    editortest::forgetInstalledKit();
}

}  // namespace
