// The instrument's middle layers: the song's audio export (lengths, rate,
// silence detection, fade, stop, restored processing), the MIDI output
// filter, sample-timed parameter changes across rates, the preset holders of
// the layers, the preset folders and the add-on library choice.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/ParamTestSupport.h"
#include "tests/support/TestSupport.h"
#include "plugin/Zod2Idiz.h"

#include "foundation/ConfigFile.h"
#include "foundation/FileSystem.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "mixer/OutChannel.h"
#include "sampledata/SampleView.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Runs a Zod2Idiz subclass against a fake host and replaces its sound with a tone that can be
// computed. A note-on makes ToneTarget reset the owner's tone state, and renderBlock adds the tone
// to outputs 0 and 1 after the base class has rendered. The export tests then compare buffer
// lengths, onsets and single samples with exact numbers. The MIDI and timing tests queue work
// first and call block() to have it carried out. A test that renders must call start() first,
// since it sizes the buffers and assigns the key targets.
class LayerInstrument;

// Every note-on starts a 1 kHz tone (cosine: its first frame is not 0) on
// outputs 0 and 1 at its frame.
class ToneTarget : public MidiTarget
{
public:
    explicit ToneTarget(LayerInstrument& owner) : owner_(owner) {}
    const char* name() const override { return "tone"; }
    Pad* noteOn(int32_t velocity, int32_t) override;
    Pad* noteOff(int32_t) override { return nullptr; }

private:
    LayerInstrument& owner_;
};

class LayerInstrument : public Zod2Idiz
{
public:
    static constexpr float kAmplitude = 0.5f;

    // The fake host's static callback is handed over here, so a test creates its FakeHost before
    // the instrument.
    LayerInstrument() : Zod2Idiz(&FakeHost::callback) {}

    bool hasPads() override { return true; }

    // Opens the instrument, sets rate and block size, and only then resumes it. The 32 buffers get
    // their size before their addresses are taken, since assign may move the storage. Keys 1 to
    // 127 play the tone, so a test that wants silence must clear them after this call.
    void start(float rate, int32_t blockFrames = 512)
    {
        open();
        setSampleRate(rate);
        setBlockSize(blockFrames);
        resume();
        for (auto& buffer : buffers)
            buffer.assign(size_t(blockFrames), 0.0f);
        for (int k = 0; k < 32; ++k)
            pointers[k] = buffers[size_t(k)].data();
        for (int32_t key = 1; key < 128; ++key)
            setKeyTarget(key, &tone);
    }
    // Takes the frame count from the first buffer, so it needs start() to have run. With the
    // default size each call renders 512 frames and overwrites the outputs of the previous one.
    void block() { processReplacing(nullptr, pointers, int32_t(buffers[0].size())); }

    // A song of one block: a note on every beat of `beats` beats.
    void setSong(int beats)
    {
        auto* loop = new MidiLoop();
        for (int i = 0; i < beats; ++i) {
            // Status 0x99 is a note-on and 0x89 a note-off, both on MIDI channel 10. Four beats
            // give note-ons at 0, 1, 2 and 3 and note-offs at 0.5 to 3.5. ToneTarget ignores the
            // note-offs, so a tone ends by its own decay.
            loop->events.push_back(MidiMessage{double(i), 38, 0x99, 100});
            loop->events.push_back(MidiMessage{i + 0.5, 38, 0x89, 0});
        }
        loop->length = double(beats);
        loop->lengthFinal = 1;
        songTrack->addContainer(new MidiContainer(loop), 0);
    }

    // True means only that the export has ended, not that it produced anything; lastExportResult()
    // tells that. False means it did not start or was still running after 6000 waits of 10 ms,
    // about a minute.
    bool exportAndWait()
    {
        if (!startExport())
            return false;
        for (int i = 0; i < 6000 && exportRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !exportRunning();
    }

    // The flags are set again on each call, ahead of the base class, so both outputs already count
    // as fed when it renders.
    void renderEngine(int32_t frames, bool noEvents, double ratio, int32_t hostFrames) override
    {
        // The tone is written straight into the outputs, which no routing feeds.
        getMixer().output(0)->setHasSources(true);
        getMixer().output(1)->setHasSources(true);
        Zod2Idiz::renderEngine(frames, noEvents, ratio, hostFrames);
    }

    void renderBlock(int32_t* offset, int32_t frames) override
    {
        // The start is read before the base call because the offset is passed by pointer and may
        // have moved on afterwards. The tone must go to the frames this call covers.
        const int32_t start = *offset;
        Zod2Idiz::renderBlock(offset, frames);
        // Checked after the base call, so a note-on handled during it already sounds in this
        // piece. Its age of 0 then falls on the first frame of the piece.
        if (!toneOn)
            return;
        float* l = getMixer().output(0)->data;
        float* r = getMixer().output(1)->data;
        const double rate = micSet().getSampleRate();
        // The age lives in the object and not in the loop, so the wave keeps its phase from one
        // piece to the next. Only a note-on sets it back to 0.
        for (int32_t i = 0; i < frames; ++i, ++toneAge) {
            const double t = double(toneAge) / rate;
            // With the default of 0.02 s the level falls to e^-5, about 0.7 percent, after 0.1 s.
            // A value of 0 must skip the division and keeps the level at 1.
            const double envelope = decaySeconds > 0.0 ? std::exp(-t / decaySeconds) : 1.0;
            const float value = kAmplitude * float(envelope * std::cos(2.0 * M_PI * 1000.0 * t));
            l[start + i] += value;
            r[start + i] += value;
        }
    }

    // Counts calls, not frames, and asks for the stop after the block has been rendered, so that
    // block still counts. The default of -1 is not reached, since the count starts at 0 and rises.
    void exportBlock(float** inputs, float** outputs, int32_t frames) override
    {
        SongTrackPlug::exportBlock(inputs, outputs, frames);
        if (++exportBlocks == stopAfterBlocks)
            requestExportStop();
    }

    using MVSongTrackPlug::midiOutHeld;

    ToneTarget tone{*this};
    double decaySeconds = 0.02;   // 0: a tone that never ends
    bool toneOn = false;
    int64_t toneAge = 0;
    int32_t exportBlocks = 0;
    int32_t stopAfterBlocks = -1;
    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

// Hands back no pad, so the tone lives entirely in the owner's fields. A new note restarts the
// same tone instead of adding a second one.
Pad* ToneTarget::noteOn(int32_t, int32_t)
{
    owner_.toneOn = true;
    owner_.toneAge = 0;
    return nullptr;
}

// Frames at which the left channel rises above a fifth of the tone after at
// least `gap` quieter frames (a resampler rings faintly before an onset).
std::vector<int32_t> onsets(const SampleView& buffer, int32_t gap)
{
    std::vector<int32_t> found;
    // Starting with a full gap lets a tone at frame 0 count as an onset.
    int32_t silent = gap;
    const float* data = buffer.data();
    for (int32_t i = 0; i < int32_t(buffer.frames()); ++i) {
        // The wave itself dips below 0.1 around its zero crossings, but for a few frames at a
        // time, far less than the gap of 1000. The decaying tone stays below 0.1 after about 0.02
        // * ln 5 = 0.032 s, or 1420 frames at 44100, which leaves ample quiet before the next
        // beat.
        if (std::fabs(data[i]) > 0.1f) {
            if (silent >= gap)
                found.push_back(i);
            silent = 0;
        } else {
            ++silent;
        }
    }
    return found;
}

// Lengths are in frames at the given rate. Four beats at 120 take 2 s, which is 88200 frames at
// 44100, and the total of 529200 is 12 s, so the tail may last up to 10 s.
struct ExportCase
{
    float rate;
    int32_t songLength, total;
};

class SongExport : public ::testing::TestWithParam<ExportCase>
{
};

TEST_P(SongExport, AFourBeatSongAt120RendersItsBeatsAndStopsAtTheFirstSilentBlockOfTheTail)
{
    const ExportCase c = GetParam();
    FakeHost host;
    LayerInstrument instrument;
    instrument.start(c.rate);
    instrument.block();
    instrument.setSong(4);
    ASSERT_TRUE(instrument.exportAndWait());
    // The wait above proves only that the export ended, so its outcome is asserted before any
    // buffer is read.
    ASSERT_TRUE(instrument.lastExportResult());
    EXPECT_EQ(instrument.exportSongLength(), c.songLength);
    EXPECT_EQ(instrument.exportTotalLength(), c.total);

    const SampleView* left = instrument.exportLeft();
    const SampleView* right = instrument.exportRight();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The buffers carry the rate they were rendered at.
    EXPECT_EQ(left->sampleRate, c.rate);
    EXPECT_EQ(right->sampleRate, c.rate);
    // A beat every half second: each one starts a tone at its frame.
    const int32_t beat = int32_t(c.rate / 2.0f);
    const std::vector<int32_t> found = onsets(*left, 1000);
    // At 44100 the onsets must be exactly 0, 22050, 44100 and 66150. At 48000 they are multiples
    // of 24000, and one frame of deviation is accepted.
    ASSERT_EQ(found.size(), 4u);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(found[size_t(k)], k * beat, c.rate == 44100.0f ? 0 : 1) << k;
    // The 20 ms decay is silent long before the tail ends: the buffers end
    // with the first whole block after the song whose meters read silence.
    EXPECT_EQ(left->frames() % SongTrackPlug::kExportBlockFrames, 0u);
    // The cut lies behind the song's end but less than one second into the ten second tail.
    EXPECT_GT(int32_t(left->frames()), c.songLength);
    EXPECT_LT(int32_t(left->frames()), c.songLength + int32_t(c.rate));
    EXPECT_EQ(left->frames(), right->frames());
    // Progress is measured against the song's length without the tail, so an export that went into
    // the tail ends above 1.
    EXPECT_GT(instrument.exportProgress(), 1.0f);

    // Processing, buffers and the song are as before.
    EXPECT_TRUE(instrument.isActive());
    EXPECT_EQ(instrument.suspendDepthNow(), 0);
    EXPECT_EQ(instrument.songSequencer->renderMode.load(), 0);
    EXPECT_EQ(instrument.songSequencer->exportRunning.load(), 0);
    // If the export had left its own buffer size behind, setting the host's 512 frames again would
    // change the allocation. An equal count shows that the host size was already back.
    const int32_t hostSizeBuffers = instrument.allocatedFrames();
    instrument.setBlockSize(512);
    EXPECT_EQ(instrument.allocatedFrames(), hostSizeBuffers);
    // The left buffer can no longer be fetched after this call, so every check on the samples
    // comes before it.
    instrument.endExport();
    EXPECT_EQ(instrument.exportLeft(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rates, SongExport,
                         ::testing::Values(ExportCase{44100.0f, 88200, 529200}, ExportCase{48000.0f, 96000, 576000}),
                         [](const ::testing::TestParamInfo<ExportCase>& info) {
                             return "At" + std::to_string(int(info.param.rate));
                         });

TEST(SongExportTail, ASilentSongIsCutAtTheFirstBlockWithinTheTail)
{
    FakeHost host;
    LayerInstrument instrument;
    instrument.start(44100.0f);
    instrument.setSong(4);
    // The targets are cleared after start(), which would otherwise assign the tone again. The
    // notes still play but make no sound, so the meters read silence throughout.
    for (int32_t key = 1; key < 128; ++key)
        instrument.setKeyTarget(key, nullptr);
    ASSERT_TRUE(instrument.exportAndWait());
    // 44 blocks of 2048 frames leave 529200 - 90112 <= 441000 frames.
    EXPECT_EQ(instrument.exportLeft()->frames(), 90112u);
}

TEST(SongExportTail, AToneThatNeverEndsRendersTheWholeTailAndFadesOut)
{
    FakeHost host;
    LayerInstrument instrument;
    // Without decay no block of the tail reads silent, so nothing is cut and the fade at the very
    // end is reached.
    instrument.decaySeconds = 0.0;
    instrument.start(44100.0f);
    instrument.setSong(4);
    ASSERT_TRUE(instrument.exportAndWait());
    const SampleView* left = instrument.exportLeft();
    ASSERT_EQ(left->frames(), 529200u);
    // The last 4410 frames (0.1 s) fall linearly: gain 1 - i/4410. The tone
    // started at beat 3 (frame 66150) and runs on at 1 kHz.
    const int32_t n = 4410;
    // The samples span the whole ramp: the gain is 1 at i = 0, one half at 2205 and 1/4410 at
    // 4409, the last frame of the buffer.
    for (int32_t i : {0, 1000, 2205, 4000, 4409}) {
        const int32_t frame = 529200 - n + i;
        const double t = double(frame - 66150) / 44100.0;
        const double expected = LayerInstrument::kAmplitude * std::cos(2.0 * M_PI * 1000.0 * t) * (1.0 - double(i) / n);
        EXPECT_NEAR(left->data()[frame], expected, 1e-4) << i;
    }
    // The frame just before the ramp must still have full gain, which pins the fade's start to the
    // exact frame.
    EXPECT_NEAR(left->data()[529200 - n - 1], LayerInstrument::kAmplitude
                                                   * std::cos(2.0 * M_PI * 1000.0 * double(529200 - n - 1 - 66150) / 44100.0),
                1e-4);
}

TEST(SongExportTail, AStopRequestKeepsWhatWasRenderedWithoutCut)
{
    FakeHost host;
    LayerInstrument instrument;
    instrument.decaySeconds = 0.0;
    instrument.stopAfterBlocks = 6;   // the event latency's frames (dropped), then five blocks
    instrument.start(44100.0f);
    instrument.setSong(4);
    ASSERT_TRUE(instrument.exportAndWait());
    // The block count relies on this: with a latency above 0, the first exportBlock call renders
    // frames that are thrown away.
    ASSERT_GT(instrument.hostLatency(), 0);
    EXPECT_EQ(instrument.exportBlocks, 6);
    // A stopped export keeps the full planned length of 529200 frames, although only 5 * 2048 =
    // 10240 of them were rendered.
    EXPECT_EQ(instrument.exportLeft()->frames(), 529200u);
    // Progress stands at the start of the last rendered block: four blocks, 8192 of 88200 frames,
    // or about 0.093.
    EXPECT_NEAR(instrument.exportProgress(), 4.0 * 2048.0 / 88200.0, 1e-6);
    // Frames after the fifth block were never rendered.
    EXPECT_EQ(instrument.exportLeft()->data()[5 * 2048 + 10], 0.0f);
    EXPECT_NE(instrument.exportLeft()->data()[5 * 2048 - 10], 0.0f);
}

TEST(SongExportTail, ASongWithoutLengthExportsNothingAndProcessingGoesOn)
{
    FakeHost host;
    LayerInstrument instrument;
    instrument.start(44100.0f);
    instrument.songTrack->setLoopActive(true);
    // No song was set, yet the export starts and ends normally. The failure shows only in
    // lastExportResult() and in the absent buffer, and the instrument must stay active for the
    // block at the end.
    ASSERT_TRUE(instrument.exportAndWait());
    EXPECT_FALSE(instrument.lastExportResult());
    EXPECT_EQ(instrument.exportLeft(), nullptr);
    EXPECT_TRUE(instrument.isActive());
    EXPECT_EQ(instrument.suspendDepthNow(), 0);
    instrument.block();
}

// --- MIDI output filter ------------------------------------------------------------------------

namespace {

// What reached the host, each as delta frames, status, data 1, data 2.
std::vector<std::array<int, 4>> sentEvents(const FakeHost& host)
{
    // Keeps the order in which the host received the events, so a comparison checks sequence as
    // well as content.
    std::vector<std::array<int, 4>> sent;
    for (const FakeHost::SentEvent& e : host.sent)
        sent.push_back({e.deltaFrames, e.status, e.data1, e.data2});
    return sent;
}

}  // namespace

TEST(MidiOutFilter, AllNotesOffBecomesNoteOffsForTheHeldNotesOnly)
{
    FakeHost host;
    LayerInstrument instrument;
    instrument.start(44100.0f);
    instrument.setMidiOutEnabled(true);
    instrument.queueMidiOut(144, 60, 100, 3);
    instrument.queueMidiOut(144, 62, 90, 4);
    instrument.queueMidiOut(144, 62, 0, 5);      // a note-on of velocity 0 lets go of 62
    instrument.queueMidiOut(176, 7, 100, 6);     // other controllers pass
    // Controller 123 is all-notes-off. It does not reach the host itself: key 60 is still held and
    // gets a note-off, status 128, at delta 9. Key 62 was let go at delta 5 and gets no second
    // one.
    instrument.queueMidiOut(176, 123, 0, 9);
    instrument.block();
    const std::vector<std::array<int, 4>> expected = {
        {3, 144, 60, 100}, {4, 144, 62, 90}, {5, 144, 62, 0}, {6, 176, 7, 100}, {9, 128, 60, 0}};
    EXPECT_EQ(sentEvents(host), expected);
    // After all-notes-off the record of held keys is empty, so a later one would have nothing left
    // to release.
    EXPECT_TRUE(instrument.midiOutHeld.none());
}

TEST(MidiOutFilter, NothingIsSentWhenDisabledDisallowedInStateTwoOrToTheStandaloneProgram)
{
    enum Block { kDisabled, kDisallowed, kStateTwo, kStandalone };
    // Each round starts with a new host and instrument and differs from a sending setup in one
    // condition only. A failure therefore names the condition that did not block the note.
    for (Block which : {kDisabled, kDisallowed, kStateTwo, kStandalone}) {
        FakeHost host;
        LayerInstrument instrument;
        instrument.start(44100.0f);
        instrument.setMidiOutEnabled(which != kDisabled);
        instrument.setMidiOutAllowed(which != kDisallowed);
        instrument.setMidiOutState(which == kStateTwo ? 2 : 1);
        instrument.hostIsStandalone = which == kStandalone ? 1 : 0;
        instrument.queueMidiOut(144, 60, 100, 0);
        instrument.block();
        EXPECT_TRUE(host.sent.empty()) << which;
        // The state must still read as it was set after a block has run, both for 2 and for 1.
        EXPECT_EQ(instrument.getMidiOutState(), which == kStateTwo ? 2 : 1);
    }
}

TEST(MidiOutFilter, RefusedWhileANoteSoundsTheNoteIsStillLetGo)
{
    FakeHost host;
    LayerInstrument instrument;
    instrument.start(44100.0f);
    instrument.setMidiOutEnabled(true);
    // Delta frames, status, data 1, data 2: two notes start while output is allowed ...
    for (const auto& [delta, status, note, velocity] : {std::array<int, 4> {1, 144, 60, 100}, {2, 144, 62, 90}})
        instrument.queueMidiOut(status, note, velocity, delta);
    // The two notes above are already queued and still reach the host in the block below, so the
    // permission counts when an event is queued, not when it is sent.
    instrument.setMidiOutAllowed(false);
    // ... then 60 is let go, 64 neither starts nor is let go, a controller
    // stays back and all-notes-off lets go of 62.
    for (const auto& [delta, status, note, velocity] : {std::array<int, 4> {3, 128, 60, 0}, {4, 144, 64, 80},
                                                        {5, 128, 64, 0}, {6, 176, 7, 100}, {7, 176, 123, 0}})
        instrument.queueMidiOut(status, note, velocity, delta);
    instrument.block();
    // A refused output still owes the host the note-offs of 60 and 62. Key 64 never started, so
    // its note-off at delta 5 is dropped too, and 123 releases only 62, the one key still held.
    const std::vector<std::array<int, 4>> expected = {
        {1, 144, 60, 100}, {2, 144, 62, 90}, {3, 128, 60, 0}, {7, 128, 62, 0}};
    EXPECT_EQ(sentEvents(host), expected);
    EXPECT_TRUE(instrument.midiOutHeld.none());
}

// --- sample-timed parameter changes ------------------------------------------------------------

class TimedInstrument : public LayerInstrument
{
public:
    // Registers parameter 20 with a setter that records the sample clock, so a test sees both
    // whether a change was applied and at which frame. The setter captures this, so the parameter
    // must not outlive the instrument.
    TimedInstrument()
    {
        auto volume = std::make_unique<paramtest::TestParameter>("Volume", std::make_shared<dBPFunc>(-60.0f, 12.0f, true));
        // Inside the block the clock stands at the frame being dispatched.
        volume->onSet = [this](float, const ParamIndex&) { setClocks.push_back(sampleClock()); };
        registry().add(20, std::move(volume));
    }
    // Binds a slot directly to parameter 20, without the learning of controller moves. The
    // parameter pointer stays null and the id says which one is meant.
    void learn(int32_t slot)
    {
        setSlot(slot, ActionBinding(std::make_unique<ParamAction>(ParamIndex{0, 0, 0, 0}), nullptr, 20, 0));
    }
    std::vector<uint32_t> setClocks;
};

TEST(TimedParameterChanges, ADelayInHostFramesBecomesLibraryFramesAfterTheSamplerClock)
{
    struct Case
    {
        float hostRate;
        int32_t delay;
        uint32_t expectedFrames;   // library frames (44100) after the clock
    };
    // At 48000, 100 host frames are 100 * 44100 / 48000 = 91.875 library frames, whole part 91. At
    // 22050 the library runs twice as fast as the host, so 333 becomes 666.
    for (const Case c : {Case{44100.0f, 100, 100}, Case{48000.0f, 100, 91}, Case{22050.0f, 333, 666}}) {
        FakeHost host;
        TimedInstrument instrument;
        instrument.start(44100.0f);
        instrument.setSampleRate(c.hostRate);
        instrument.learn(5);
        instrument.block();
        const double ratio = c.hostRate / 44100.0;
        const double lead = instrument.engineLead(ratio);
        const int32_t latency = instrument.eventLatency();
        // The clock is read before the change is queued and before another block runs, because the
        // landing frame is measured from here.
        const uint32_t clock = instrument.sampleClock();
        ASSERT_TRUE(instrument.applySlot(5, 0.5f, c.delay));
        // A change with a delay must not be applied by the call itself, only by a later block.
        EXPECT_TRUE(instrument.setClocks.empty());
        for (int i = 0; i < 4; ++i)
            instrument.block();
        ASSERT_EQ(instrument.setClocks.size(), 1u) << c.hostRate;
        // The engine renders ahead of the host by its lead; the change lands
        // where the host's frame falls, behind the event latency as notes do.
        const double frames = double(c.delay) / ratio + latency - lead;
        EXPECT_NEAR(double(instrument.setClocks[0] - clock), frames, 0.5) << c.hostRate;
        // The exact check needs a lead of 0. Otherwise the lead shifts the landing frame, and only
        // the rounded comparison above holds.
        if (lead == 0.0) {
            EXPECT_EQ(instrument.setClocks[0] - clock, c.expectedFrames + uint32_t(latency)) << c.hostRate;
        }
    }
}

TEST(TimedParameterChanges, AnEmptyPoolMakesFurtherChangesImmediate)
{
    FakeHost host;
    TimedInstrument instrument;
    instrument.start(44100.0f);
    instrument.learn(5);
    instrument.block();
    // Each delayed change occupies one request until its frame is rendered, so kRequests of them
    // leave none free.
    for (int i = 0; i < TimedInstrument::kRequests; ++i)
        ASSERT_TRUE(instrument.applySlot(5, 0.5f, 400));
    EXPECT_EQ(instrument.freeRequestCount(), 0);
    EXPECT_TRUE(instrument.setClocks.empty());
    // With no request left the change is applied within the call and loses its delay, but it is
    // not lost. It therefore overtakes the changes queued before it.
    ASSERT_TRUE(instrument.applySlot(5, 0.25f, 400));
    EXPECT_EQ(instrument.setClocks.size(), 1u);   // at once
    instrument.block();
    instrument.block();
    // A delay of 400 frames falls within the two blocks of 512. The queued changes then join the
    // immediate one, and their requests are free again.
    EXPECT_EQ(instrument.setClocks.size(), size_t(TimedInstrument::kRequests + 1));
    EXPECT_EQ(instrument.freeRequestCount(), TimedInstrument::kRequests);
    EXPECT_FALSE(instrument.applySlot(6, 0.5f, 10));   // a slot without action
}

// --- preset holders, folders, libraries ---------------------------------------------------------

TEST(LayerPresets, ParameterPresetsReplaceAllTenBindingsAndDropOtherSlots)
{
    FakeHost host;
    TimedInstrument instrument;
    instrument.hostBindings.bind(4, ActionBinding(std::make_unique<ParamAction>(ParamIndex{0, 0, 0, 0}), nullptr, 20, 0));
    TextStream out;
    instrument.parameterPresets.writeState(out);
    const std::string written = out.text();
    EXPECT_NE(written.find("4"), std::string::npos);

    // The added line names slot 12, beyond the ten bindings 0 to 9. It must neither fail the read
    // nor bind anything.
    ConfigFile text(written + "12 20 basic\n", "Parameters");
    // Slot 4 is emptied first, so a binding found there afterwards can only come from the text.
    instrument.hostBindings.unbind(4);
    ASSERT_TRUE(instrument.parameterPresets.readState(text));
    ASSERT_NE(instrument.hostBindings.binding(4), nullptr);
    EXPECT_TRUE(instrument.hostBindings.binding(4)->bound());
    for (int32_t i = 0; i < 10; ++i)
        if (i != 4) {
            // A slot counts as empty whether it has no binding object or one that is not bound.
            EXPECT_FALSE(instrument.hostBindings.binding(i) && instrument.hostBindings.binding(i)->bound()) << i;
        }
    EXPECT_STREQ(instrument.parameterPresets.kindName(), "Parameters");
    EXPECT_STREQ(instrument.midiLearnPresets.kindName(), "MIDI Learn");
}

TEST(LayerPresets, MidiLearnPresetsRoundTripTheSlots)
{
    FakeHost host;
    TimedInstrument instrument;
    instrument.learn(7);
    TextStream out;
    instrument.midiLearnPresets.writeState(out);
    // Removing the binding before the read makes sure that the text restores it.
    instrument.removeBinding(7);
    ASSERT_EQ(instrument.target(7), nullptr);
    ConfigFile text(out.text(), "MIDI Learn");
    ASSERT_TRUE(instrument.midiLearnPresets.readState(text));
    ASSERT_NE(instrument.target(7), nullptr);
    EXPECT_TRUE(instrument.target(7)->bound());
}

// Writes short marker texts in place of real preset data and counts the applied presets, so a test
// can tell which writer ran and whether a preset was applied.
class SamplerPresetInstrument : public LayerInstrument
{
public:
    void writeSamplerPreset(TextStream& out, int32_t kind) override { out << "new " << kind << "\n"; }
    void writeOldSamplerPreset(TextStream& out) override { out << "old\n"; }
    bool applySamplerPreset(RawConfigFile&) override
    {
        ++applied;
        return true;
    }
    int applied = 0;
};

TEST(LayerPresets, ABuiltInSamplerPresetBecomesTheSelectedIndexAUserPresetDoesNot)
{
    FakeHost host;
    SamplerPresetInstrument instrument;
    MixPresets& list = instrument.samplerPresets.presets;
    list.addPreset("Factory A", std::string_view("x\n"));
    list.addPreset("Factory B", std::string_view("y\n"));
    // Fixes the built-in range at indexes 0 and 1 before "Mine" is added as index 2. Set any
    // later, the count would include the user preset.
    list.builtInCount = list.totalCount;
    list.builtInDone = true;
    list.addPreset("Mine", std::string_view("z\n"));
    EXPECT_EQ(instrument.samplerPresets.selectedIndex, -1);
    ASSERT_TRUE(instrument.samplerPresets.applyPreset(1));
    EXPECT_EQ(instrument.samplerPresets.selectedIndex, 1);
    // Index 2 is outside the built-in range, so the selection stays at 1. The preset is applied
    // all the same, which the count of 2 shows.
    ASSERT_TRUE(instrument.samplerPresets.applyPreset(2));
    EXPECT_EQ(instrument.samplerPresets.selectedIndex, 1);
    EXPECT_EQ(instrument.applied, 2);
    EXPECT_EQ(instrument.samplerPresets.stateText(), "new 0\n");
    // The flag chooses the writer: the new one is called with kind 0, the old one takes no kind.
    instrument.samplerPresets.newFormat = false;
    EXPECT_EQ(instrument.samplerPresets.stateText(), "old\n");
}

TEST(PresetFolders, TheLibrarySubfolderIsMadeBelowTheRootAndNeverOutsideIt)
{
    testsupport::TempDir dir;
    FakeHost host;
    LayerInstrument instrument;
    const std::string root = dir.path() + "/Presets";
    // The root lies inside the temporary directory and is not created by the test, so its later
    // existence is the instrument's work.
    instrument.setPresetRoot(root);
    instrument.setPresetPathSubdir("Modern Kit");
    EXPECT_EQ(instrument.presetFolderPath(), root + "/Modern Kit");
    EXPECT_EQ(instrument.kitPresetFolderPath(), root + "/Modern Kit/DrumKitPresets/");
    EXPECT_EQ(instrument.mixPresetFolderPath(), root + "/Modern Kit/MixerPresets/");
    EXPECT_TRUE(isDirectory(root + "/Modern Kit"));

    // A null name drops the subfolder and leads back to the root itself.
    instrument.setPresetPathSubdir(nullptr);
    EXPECT_EQ(instrument.presetFolderPath(), root);
    EXPECT_EQ(instrument.kitPresetFolderPath(), root + "/DrumKitPresets/");

    // The name would lead out of the root to a sibling folder. The path must stay at the root, and
    // no folder may be made outside it.
    instrument.setPresetPathSubdir("../escape");
    EXPECT_EQ(instrument.presetFolderPath(), root);
    EXPECT_FALSE(isDirectory(dir.path() + "/escape"));
}

TEST(AddOnLibraries, TheChosenLibraryElseTheFirstUsableOne)
{
    FakeHost host;
    LayerInstrument instrument;
    EXPECT_EQ(instrument.getActiveSoundLibIndex(), -1);
    MVXName* newer = instrument.libraryNames.addName("MVX2_Newer", std::nullopt);
    // A required version that is not met makes this library unusable, yet index 0 is still
    // returned as long as there is nothing better.
    newer->requiredVersions.push_back({"MV", "9.0.0"});
    EXPECT_EQ(instrument.getActiveSoundLibIndex(), 0);   // none usable: the first
    instrument.libraryNames.addName("MVX2_Usable", std::nullopt);
    EXPECT_EQ(instrument.getActiveSoundLibIndex(), 1);
    // An explicit choice wins over the search, even if it names the library that the search had
    // passed over.
    instrument.selectedLibrary = 0;
    EXPECT_EQ(instrument.getActiveSoundLibIndex(), 0);

    instrument.missingLibraryName = "MVX2_Gone";
    instrument.setLibraryText("text");
    // Afterwards the missing library's name is gone but the text set before it remains.
    instrument.clearLibraryText();
    EXPECT_TRUE(instrument.missingLibraryName.empty());
    EXPECT_EQ(instrument.libraryText, "text");
}

TEST(LibraryRate, TheRateIsRoundedToWholeHertzInBothPlaces)
{
    FakeHost host;
    LayerInstrument instrument;
    // The fraction must be gone from the stored value in both places, since the three comparisons
    // below are exact.
    instrument.setLibrarySampleRate(47999.6f);
    EXPECT_EQ(instrument.micSet().getSampleRate(), 48000.0f);
    EXPECT_EQ(instrument.micSet().libraryRate(), 48000.0f);
    EXPECT_EQ(instrument.libraryRate(), 48000.0f);
}

}  // namespace
