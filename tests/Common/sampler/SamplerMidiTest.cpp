// The sampler's MIDI entry into the 384-key space and its block routine:
// which key events a MIDI event makes, and at which frame of the engine
// block each reaches its target.
#include "sampler/Sampler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One key event as a target received it. The defaulted equality lets a test compare whole vectors,
// so an extra, missing or misordered event fails as surely as a wrong value.
struct Hit
{
    int32_t key;
    int32_t value;
    int32_t frame;
    bool operator==(const Hit&) const = default;
};

// Lets gtest print readable hits when a comparison fails; it stands in the namespace of Hit so
// that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Hit& h)
{
    return out << "{key " << h.key << ", value " << h.value << ", frame " << h.frame << "}";
}

// The target keeps a reference to the sampler and the sampler creates targets, so the bodies that
// read the sampler's members come after both classes.
class RecordingSampler;

// Stands in for a pad: it plays nothing and writes each call into its sampler's shared list of
// hits. Its own key may differ from the key it is registered under, which makes it an alias.
class RecordingTarget : public MidiTarget
{
public:
    RecordingTarget(RecordingSampler& sampler, int32_t ownKey, bool chokeable = false)
        : sampler_(sampler), ownKey_(ownKey), chokeable_(chokeable)
    {
    }
    const char* name() const override { return "target"; }
    Pad* noteOn(int32_t velocity, int32_t) override;
    Pad* noteOff(int32_t velocity) override;
    bool handlesChoke() override { return chokeable_; }
    int32_t key() const override { return ownKey_; }

private:
    RecordingSampler& sampler_;
    int32_t ownKey_;
    bool chokeable_;
};

// Runs the real MIDI and block code but swaps the sound-making ends for lists. Events go in
// through send, and hits appear only once run has processed the block that holds their frame.
class RecordingSampler : public Sampler
{
public:
    void renderBlock(int32_t* offset, int32_t frames) override
    {
        // Recorded before the base call, because that call advances the offset by the frames it
        // rendered.
        renders.push_back({*offset, frames});
        Sampler::renderBlock(offset, frames);
    }
    // The base is not called: only the frame at which the silence falls is kept.
    void silenceAllVoices() override { silences.push_back(currentFrame()); }
    int32_t renderMicVoices(MicChannel& mic, Mic*, int32_t offset, int32_t frames, float, float) override
    {
        // A chunk reads as name, offset and length: 2048 frames of Kick from offset 2048 give
        // "Kick:2048+2048".
        micChunks.push_back(mic.getName() + ":" + std::to_string(offset) + "+" + std::to_string(frames));
        return 1;
    }
    RecordingTarget* target(int32_t key, int32_t ownKey = -1, bool chokeable = false)
    {
        // The vector holds pointers, so the raw address handed to setKeyTarget stays valid when
        // later targets make the vector grow.
        owned.push_back(std::make_unique<RecordingTarget>(*this, ownKey < 0 ? key : ownKey, chokeable));
        setKeyTarget(key, owned.back().get());
        return owned.back().get();
    }
    int32_t send(int32_t status, int32_t data1, int32_t data2, int32_t offset = 0, float ratio = 1.0f,
                 bool inside = false)
    {
        return processMidiEvent(status, data1, data2, offset, ratio, inside);
    }
    // Frames count at the engine's rate and hostFrames at the host's; a negative hostFrames means
    // both are equal. With a ratio of 2, 512 engine frames go with 1024 host frames.
    void run(int32_t frames = 1024, double ratio = 1.0, bool noEvents = false, int32_t hostFrames = -1)
    {
        runBlock(frames, noEvents, ratio, hostFrames < 0 ? frames : hostFrames);
        hostFramesPassed(hostFrames < 0 ? frames : hostFrames, frames);
    }

    std::vector<Hit> hits;
    std::vector<std::pair<int32_t, int32_t>> renders;
    std::vector<int32_t> silences;
    std::vector<std::string> micChunks;
    std::vector<std::unique_ptr<RecordingTarget>> owned;
};

Pad* RecordingTarget::noteOn(int32_t velocity, int32_t)
{
    // Records the key the sampler is delivering, not the target's own key. Note-ons and note-offs
    // share one list, so tests tell them apart by value: 0 is a release, -2 a choke.
    sampler_.hits.push_back({sampler_.lastKey, velocity, sampler_.currentFrame()});
    return nullptr;
}

Pad* RecordingTarget::noteOff(int32_t velocity)
{
    sampler_.hits.push_back({sampler_.lastKey, velocity, sampler_.currentFrame()});
    return nullptr;
}

using Hits = std::vector<Hit>;

}  // namespace

TEST(SamplerMidi, NoteOnNoteOffAndVelocityZeroBecomeTimedKeyEvents)
{
    RecordingSampler s;
    s.target(60);
    EXPECT_EQ(s.send(0x90, 60, 100, 10), 1);
    // The release velocity 64 is not passed on; the target sees 0.
    EXPECT_EQ(s.send(0x80, 60, 64, 20), 1);
    EXPECT_EQ(s.send(0x95, 60, 0, 30), 1);   // any channel while the mask takes all
    s.run();
    EXPECT_EQ(s.hits, (Hits{{60, 100, 10}, {60, 0, 20}, {60, 0, 30}}));
    // The second release finds no held note, and the count stays at 0 instead of going negative.
    EXPECT_EQ(s.heldCount, 0);
}

TEST(SamplerMidi, AChannelOutsideTheMaskIsRefusedAndChangesNothing)
{
    RecordingSampler s;
    s.target(60);
    s.channelMask = 1u << 0;
    EXPECT_EQ(s.send(0x91, 60, 100, 5), 0);
    // -1 means the key has had no note-on: the refusal comes before any key state is written.
    EXPECT_EQ(s.keyStateOf(60).lastOnTime, -1);
    EXPECT_EQ(s.heldCount, 0);
    s.run();
    EXPECT_TRUE(s.hits.empty());
    EXPECT_EQ(s.send(0x90, 60, 100, 5), 1);
}

TEST(SamplerMidi, ControllersBecomeKeysOnlyWhenNewAndWanted)
{
    RecordingSampler s;
    // Controller keys start at 128, so controller 7 is key 135.
    s.target(128 + 7);
    struct Row
    {
        int32_t cc, value, answer;
    };
    const Row rows[] = {
        {7, 50, 1},     // a mapped controller
        {7, 50, 0},     // the same value again
        {7, 0, 1},      // 0 releases the controller key
        {0, 10, 0},     // bank select never reaches the keys
        {100, 10, 0},   // beyond the 100 controllers kept
        {127, 10, 0},
        {9, 10, 1},     // taken and ignored: key 137 serves pitch bend
        {10, 10, 0},    // nothing mapped on it
        {64, 127, 1},   // the sustain pedal always counts
        {66, 127, 1},   // and the sostenuto pedal
    };
    // The rows share one sampler and depend on their order: the second is refused only because the
    // first stored 50.
    for (const Row& row : rows)
        EXPECT_EQ(s.send(0xB0, row.cc, row.value), row.answer) << "cc " << row.cc << " value " << row.value;
    s.run();
    // Five rows answer 1 but only two make key events: controllers 9, 64 and 66 are accepted
    // without reaching a target.
    EXPECT_EQ(s.hits, (Hits{{135, 50, 0}, {135, 0, 0}}));
}

TEST(SamplerMidi, PolyAftertouchInsideTenMillisecondsOfItsNoteIsIgnoredLaterItChokes)
{
    RecordingSampler s;
    s.target(60);
    s.run();   // the clock past the start
    s.send(0x90, 60, 100, 0);
    EXPECT_EQ(s.send(0xA0, 60, 100, 441), 1);   // 10 ms at 44.1 kHz: still the hit
    s.run(2048);
    EXPECT_EQ(s.hits, (Hits{{60, 100, 0}}));
    s.hits.clear();
    // The 100 ignored inside the window was not remembered as pressure; otherwise this equal value
    // would be no rise and would not choke.
    EXPECT_EQ(s.send(0xA0, 60, 100, 10), 1);    // rises above half: choke
    EXPECT_EQ(s.send(0xA0, 60, 120, 20), 1);    // already above: nothing more
    // Falling below half makes no event, but arms the key so that the 90 after it chokes again.
    EXPECT_EQ(s.send(0xA0, 60, 30, 30), 1);
    EXPECT_EQ(s.send(0xA0, 60, 90, 40), 1);     // rises again
    s.run();
    EXPECT_EQ(s.hits, (Hits{{60, -2, 10}, {60, -2, 40}}));
}

TEST(SamplerMidi, PolyAftertouchWithAnAftertouchKeyPlaysThatKeyOnChangesOnly)
{
    RecordingSampler s;
    // Aftertouch keys start at 256, so note 60 has key 316. With a target there, values are passed
    // on as they are, without the half threshold: the fall to 20 is an event too.
    s.target(256 + 60);
    s.run();
    EXPECT_EQ(s.send(0xA0, 60, 100, 10), 1);
    EXPECT_EQ(s.send(0xA0, 60, 100, 20), 1);
    EXPECT_EQ(s.send(0xA0, 60, 20, 30), 1);
    s.run();
    EXPECT_EQ(s.hits, (Hits{{316, 100, 10}, {316, 20, 30}}));
}

TEST(SamplerMidi, ANoteOnWhileItsAftertouchIsPressedIsChokedRightBehind)
{
    RecordingSampler s;
    s.target(62);
    s.run(2048);
    // The pressure stays stored across blocks, and clearing the hits does not touch it; the
    // note-on below meets it.
    s.send(0xA0, 62, 100, 0);   // choke (no note sounding yet)
    s.run();
    s.hits.clear();
    EXPECT_EQ(s.send(0x90, 62, 90, 5), 1);
    s.run();
    // Both events have frame 5, so the choke follows the note only because equal times keep their
    // order of arrival.
    EXPECT_EQ(s.hits, (Hits{{62, 90, 5}, {62, -2, 5}}));
    EXPECT_EQ(s.keyStateOf(62).held, 0);   // choked, not held
    EXPECT_EQ(s.heldCount, 0);
}

TEST(SamplerMidi, AllSoundOffTwiceKeepsOneEntryAtTheLaterTime)
{
    RecordingSampler s;
    s.run();
    const uint32_t clock = s.sampleClock();
    EXPECT_EQ(s.send(0xB0, 120, 0, 100), 1);
    EXPECT_EQ(s.send(0xB0, 120, 0, 300), 1);
    EXPECT_TRUE(s.shutUpScheduled());
    // The time is on the engine's sample clock, not relative to the block: after the first run it
    // is 1024 + 300 = 1324.
    EXPECT_EQ(s.shutUpTime(), clock + 300);
    s.run();
    EXPECT_EQ(s.silences, std::vector<int32_t>({300}));
    EXPECT_FALSE(s.shutUpScheduled());
    // In engine frames: with the host at twice the library rate, 300 host
    // frames are 150 (a rate change starts the engine from the host's position).
    s.restartEventClock();
    s.send(0xB0, 120, 0, 300, 2.0f);
    s.run(512, 2.0, false, 1024);
    EXPECT_EQ(s.silences.back(), 150);
}

TEST(SamplerMidi, AllNotesOffReleasesEveryHeldNote)
{
    RecordingSampler s;
    for (int key : {60, 61, 62})
        s.target(key);
    s.send(0x90, 60, 100, 0);
    s.send(0x90, 61, 100, 0);
    s.send(0x90, 62, 100, 0);
    s.send(0x80, 61, 0, 1);
    // Held notes are counted when the event is sent, before any block has delivered it.
    EXPECT_EQ(s.heldCount, 2);
    EXPECT_EQ(s.send(0xB0, 123, 0, 7), 1);
    EXPECT_EQ(s.heldCount, 0);
    s.run();
    // Key 61 was already released at frame 1, so it gets no second release at frame 7.
    EXPECT_EQ(s.hits, (Hits{{60, 100, 0}, {61, 100, 0}, {62, 100, 0}, {61, 0, 1}, {60, 0, 7}, {62, 0, 7}}));
}

TEST(SamplerMidi, PitchBendPlaysKey137OrBecomesAftertouchOfTheKey128Target)
{
    RecordingSampler s;
    EXPECT_EQ(s.send(0xE0, 0, 80), 0);   // nothing mapped
    s.target(137);
    EXPECT_EQ(s.send(0xE0, 0, 80, 3), 1);
    s.run();
    EXPECT_EQ(s.hits, (Hits{{137, 80, 3}}));

    s.hits.clear();
    s.target(40);
    // With keys 137 and 128 both mapped, 128 wins: the bend below makes no event on 137.
    s.target(128, 40);   // the bend target's own key is 40
    s.run(2048);
    EXPECT_EQ(s.send(0xE0, 0, 100, 9), 1);   // aftertouch on 40 rising above half
    s.run();
    EXPECT_EQ(s.hits, (Hits{{40, -2, 9}}));
}

TEST(SamplerMidi, ChannelPressureChokesTheChokeableKeysOnce)
{
    RecordingSampler s;
    s.target(36, 36, true);
    s.target(38, 38, false);
    s.target(42, 99, true);   // an alias: its own key is elsewhere
    s.run(2048);
    s.send(0x90, 36, 100, 0);
    EXPECT_EQ(s.send(0xD0, 100, 0, 100), 1);   // inside 10 ms of a note-on: nothing
    s.run();
    s.hits.clear();
    EXPECT_EQ(s.send(0xD0, 100, 0, 10), 1);
    EXPECT_EQ(s.send(0xD0, 110, 0, 20), 1);    // stays above: nothing more
    s.run();
    // Key 38 is left out because it is not chokeable, key 42 because its target's own key is 99.
    EXPECT_EQ(s.hits, (Hits{{36, -2, 10}}));
    EXPECT_EQ(s.keyStateOf(36).held, 0);
}

TEST(SamplerBlock, EventsMeetTheirTargetsBetweenTheRenderedStretches)
{
    RecordingSampler s;
    s.target(60);
    s.send(0x90, 60, 100, 300);
    s.send(0x90, 60, 90, 10);   // out of order: sorted in
    s.run(512);
    EXPECT_EQ(s.hits, (Hits{{60, 90, 10}, {60, 100, 300}}));
    // Rendering stops at each event's frame and resumes there; the stretches 10 + 290 + 212 fill
    // the block's 512 frames without a gap.
    EXPECT_EQ(s.renders, (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {10, 290}, {300, 212}}));
    EXPECT_EQ(s.sampleClock(), 512u);
}

TEST(SamplerBlock, HostOffsetsBecomeEngineFramesThroughTheRateRatio)
{
    RecordingSampler s;
    s.target(60);
    s.send(0x90, 60, 100, 100, 2.0f);
    s.send(0x90, 60, 101, 201, 2.0f);
    s.run(256, 2.0, false, 512);
    // Offsets are divided by the ratio: 100 gives 50, and 201 gives 100.5, which becomes frame
    // 101.
    EXPECT_EQ(s.hits, (Hits{{60, 100, 50}, {60, 101, 101}}));
}

TEST(SamplerBlock, EventsOfALaterBlockWaitAndFrontLockedBlocksTakeNone)
{
    RecordingSampler s;
    s.target(60);
    s.send(0x90, 60, 100, 600);   // beyond this 512-frame block
    s.run(512);
    EXPECT_TRUE(s.hits.empty());
    s.run(512, 1.0, true);        // front-locked: rendered, nothing taken
    EXPECT_TRUE(s.hits.empty());
    s.run(512);
    // The event was due at 600, inside the locked block of frames 512 to 1023. This block starts
    // at 1024, so the event is 424 frames late and is played at once, not dropped.
    EXPECT_EQ(s.hits, (Hits{{60, 100, 0}}));   // late, at the first frame it can have
    s.hits.clear();
    s.send(0x90, 60, 70, 600);
    s.run(512);
    s.run(512);
    // 600 is 88 frames into the second block, which starts 512 frames later.
    EXPECT_EQ(s.hits, (Hits{{60, 70, 88}}));
}

TEST(SamplerBlock, EventsFromInsideTheBlockMergeInTimeOrder)
{
    RecordingSampler s;
    for (int key : {60, 61, 62})
        s.target(key);
    s.send(0x90, 60, 100, 50);
    s.send(0x90, 62, 100, 150);
    // Sent last and marked as coming from inside the block, yet it must land between the two
    // events already waiting.
    s.send(0x90, 61, 100, 100, 1.0f, true);
    s.run(256);
    EXPECT_EQ(s.hits, (Hits{{60, 100, 50}, {61, 100, 100}, {62, 100, 150}}));
}

TEST(SamplerBlock, VoicesRenderPerMicrophoneInChunksOf2048AndTheClockAdvances)
{
    RecordingSampler s;
    s.micSet().createMic("Kick");
    s.micSet().createMic("gap", MicChannel::kDummy);
    s.micSet().createMic("Preview", MicChannel::kPreview);
    int32_t offset = 0;
    // The qualified call goes past the recording override. All mics render one chunk before the
    // next chunk starts, and the dummy mic is skipped: 5000 = 2048 + 2048 + 904.
    s.Sampler::renderBlock(&offset, 5000);
    EXPECT_EQ(offset, 5000);
    EXPECT_EQ(s.sampleClock(), 5000u);
    EXPECT_EQ(s.micChunks, (std::vector<std::string>{"Kick:0+2048", "Preview:0+2048", "Kick:2048+2048",
                                                     "Preview:2048+2048", "Kick:4096+904", "Preview:4096+904"}));
}

TEST(SamplerBlock, AMicThatJoinsOrLeavesTheSetBetweenBlocksRendersFromTheNextBlock)
{
    RecordingSampler s;
    s.micSet().createMic("Kick");
    s.micSet().markOwnMics();
    int32_t offset = 0;
    s.Sampler::renderBlock(&offset, 64);
    ASSERT_GE(s.micSet().addExtraMic(*s.micSet().mic(0), "Extra"), 0);
    s.Sampler::renderBlock(&offset, 64);
    ASSERT_EQ(s.micSet().removeExtraMic(1), 1);
    s.Sampler::renderBlock(&offset, 64);
    // Gone mics are never reached (ASan would see the freed channel).
    s.micSet().reset();
    s.Sampler::renderBlock(&offset, 64);
    // The offset runs on across the calls, so each block shows by its start. The fourth, at 192,
    // has no entry because the set is empty.
    EXPECT_EQ(s.micChunks, (std::vector<std::string>{"Kick:0+64", "Kick:64+64", "Extra:64+64", "Kick:128+64"}));
}

TEST(KeyEventQueue, KeepsTimeOrderStableAndCountsWhatDoesNotFit)
{
    KeyEventQueue queue;
    queue.push(10, 1);
    queue.push(5, 2);
    queue.push(10, 3);
    // Times compare by their distance on the wrapping 32-bit clock: this one lies 16 before 0 and
    // so sorts ahead of 5, though it is the larger number.
    queue.push(0xFFFFFFF0u, 4);   // just before 0 on the wrapping clock
    queue.sortPending();
    std::vector<uint32_t> order;
    while (!queue.empty()) {
        order.push_back(queue.front().event);
        queue.pop();
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 2, 1, 3}));
    // A storm of events with descending times, after some that wait in the
    // ring already: each time keeps its events in the order they came.
    queue.push(100000, 7);
    queue.pop();   // the ring's start moves on
    // Halving the index gives each time two events: 0 and 1 get 20000, and the last pair gets
    // 12001.
    for (uint32_t i = 0; i < 16000; ++i)
        queue.push(20000 - i / 2, i);
    queue.sortPending();
    uint32_t lastTime = 0, lastEvent = 0;
    for (int i = 0; i < 16000; ++i) {
        const KeyEventQueue::Entry e = queue.front();
        if (i > 0) {
            ASSERT_GE(e.time, lastTime) << i;
            if (e.time == lastTime) {
                // Within a pair the event number must rise, which shows that the sort is stable.
                ASSERT_GT(e.event, lastEvent) << i;
            }
        }
        lastTime = e.time, lastEvent = e.event;
        queue.pop();
    }
    EXPECT_TRUE(queue.empty());
    for (int i = 0; i < queue.capacity(); ++i)
        ASSERT_TRUE(queue.push(uint32_t(i), 0));
    EXPECT_FALSE(queue.push(1, 0));
    // Only the push beyond capacity was lost, so the 16000 events above all fitted.
    EXPECT_EQ(queue.dropped(), 1u);
    queue.clear();
    EXPECT_TRUE(queue.empty());
    // The packed form must keep the sign of a choke's -2 and a key above 255, which does not fit
    // in eight bits.
    EXPECT_EQ(KeyEvent::value(KeyEvent::pack(300, -2, 9)), -2);
    EXPECT_EQ(KeyEvent::key(KeyEvent::pack(300, -2, 9)), 300);
    EXPECT_EQ(KeyEvent::channel(KeyEvent::pack(300, -2, 9)), 9);
}
