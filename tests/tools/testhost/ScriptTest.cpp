// The scripts of the test host: what they accept and what they refuse.
#include "tools/testhost/BlockScript.h"
#include "tools/testsignal/InputSignal.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testhost/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace testhost;

// Checks the text scripts that drive a render, and the transport and input signal that run on
// them. Each parser returns false and fills in a message when it refuses a text. The loops over
// bad texts clear that message before every attempt, so one left from the text before cannot
// satisfy the check. The later tests parse a script first and then compare what comes out, block
// by block, with values worked out by hand.
TEST(BlockScript, ExpandsRepeatsAndRefusesNonsense)
{
    std::vector<int32_t> sizes;
    std::string error;
    ASSERT_TRUE(parseBlockScript("100, 64*3,1024", sizes, error)) << error;
    EXPECT_EQ(sizes, (std::vector<int32_t>{100, 64, 64, 64, 1024}));
    ASSERT_TRUE(parseBlockScript("0,5", sizes, error)) << "a block without frames is allowed among others";
    // "0" and "0*4" are refused although "0,5" passes: blocks without a single frame between them
    // would never move a render forward. 2097152 is well formed and is refused for its size alone.
    for (const char* bad : {"", "0", "0*4", "-1", "abc", "64*0", "64*", "2097152", "1.5"}) {
        error.clear();
        EXPECT_FALSE(parseBlockScript(bad, sizes, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(MidiScript, ReadsCompleteMessagesInFrameOrder)
{
    std::vector<ScheduledEvent> events;
    std::string error;
    // The events are given out of order and in mixed case. Sorted by frame they are 0, 7, 50, 100
    // and 100.
    ASSERT_TRUE(parseMidiScript("100:80 3C 00; 0:90 3c 64; 100:c0 05; 50:f0 7e 7f 09 01 f7; 7:f8", events, error)) << error;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(events[1].frame, 7);
    // A system exclusive message stays one event with its F0 and F7 included.
    EXPECT_EQ(events[2].bytes.size(), 6u);
    EXPECT_EQ(events[3].bytes[0], 0x80) << "equal frames keep their order";
    EXPECT_EQ(events[4].bytes, (std::vector<uint8_t>{0xC0, 0x05}));

    // Among these are a message without a status byte, one too short, one too long, a data byte
    // above 7F and a system exclusive message without its F7.
    for (const char* bad : {"90 3c 64", "-1:90 3c 64", "0:3c 64", "0:90 3c", "0:90 3c 64 01", "0:90 80 64", "0:c0 05 01",
                            "0:f0 01 02", "0:90 3g 64", "x:90 3c 64", "0:"}) {
        error.clear();
        EXPECT_FALSE(parseMidiScript(bad, events, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(TransportScript, ReadsCommandsAndRefusesUnknownOnes)
{
    std::vector<TransportChange> changes;
    std::string error;
    ASSERT_TRUE(parseTransportScript("0:play,tempo=96.5,sig=7/8; 100:pos=8,loop=8-12,rec; 200:stop,noloop,notime",
                                     changes, error))
        << error;
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(*changes[0].playing, true);
    EXPECT_EQ(*changes[0].tempo, 96.5);
    EXPECT_EQ(*changes[0].numerator, 7);
    EXPECT_EQ(*changes[0].denominator, 8);
    EXPECT_EQ(*changes[1].position, 8.0);
    EXPECT_EQ(changes[1].loopEnd, 12.0);
    EXPECT_EQ(*changes[2].timeInfo, false);
    // A successful parse replaces the earlier list: the first entry's tempo was 96.5 and is now
    // not a number.
    ASSERT_TRUE(parseTransportScript("0:tempo=nan", changes, error)) << "a broken host is allowed on purpose";
    EXPECT_TRUE(std::isnan(*changes[0].tempo));

    // "100:play; 50:stop" is refused here, whereas the MIDI script sorts frames that run
    // backwards.
    for (const char* bad : {"play", "0:jump", "0:tempo=", "0:tempo=fast", "0:sig=4", "0:loop=4", "100:play; 50:stop",
                            "-5:play"}) {
        error.clear();
        EXPECT_FALSE(parseTransportScript(bad, changes, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Each beginBlock describes the block that starts at the given frame, and endBlock then moves the
// position on by the block's length. The second block's position therefore depends on the first
// endBlock call.
TEST(Transport, MovesWithTheBlocksAndReportsChanges)
{
    std::vector<TransportChange> changes;
    std::string error;
    ASSERT_TRUE(parseTransportScript("0:tempo=120,sig=3/4,play; 96000:pos=7.5", changes, error));
    Transport transport;
    transport.start(48000.0, changes);

    const VstTimeInfo* first = transport.beginBlock(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->flags & kVstTransportChanged, 0) << "the first block reports the start";
    EXPECT_NE(first->flags & kVstTransportPlaying, 0);
    transport.endBlock(1000);

    // 1000 frames at 120 beats per minute and 48 kHz: 1000 / 24000 quarters.
    const VstTimeInfo* second = transport.beginBlock(1000);
    EXPECT_EQ(second->flags & kVstTransportChanged, 0);
    EXPECT_DOUBLE_EQ(second->ppqPos, 1000.0 / 24000.0);
    EXPECT_EQ(second->samplePos, 1000.0);
    EXPECT_DOUBLE_EQ(second->nanoSeconds, 1000.0 / 48000.0 * 1e9);
    // The next MIDI clock (24 per quarter) is at 1000 frames exactly: 0 to go.
    EXPECT_EQ(second->samplesToNextClock, 0);
    transport.endBlock(500);
    // At 1500 frames the next clock lies at 2000.
    EXPECT_EQ(transport.beginBlock(1500)->samplesToNextClock, 500);

    // A jump to 7.5 quarters in 3/4: the bar began at 6, the timeline at 7.5 x 24000 frames.
    const VstTimeInfo* jumped = transport.beginBlock(96000);
    EXPECT_NE(jumped->flags & kVstTransportChanged, 0);
    EXPECT_EQ(jumped->ppqPos, 7.5);
    EXPECT_EQ(jumped->barStartPos, 6.0);
    // The sample position follows the musical one: 180000, not the 96000 frames rendered so far.
    EXPECT_EQ(jumped->samplePos, 7.5 * 24000.0);
    EXPECT_EQ(jumped->timeSigNumerator, 3);
}

TEST(InputSignal, ReadsItsKindsAndFillsBlocks)
{
    InputSignal signal;
    std::string error;
    float a[8];
    float b[8];
    float* channels[] = {a, b};

    ASSERT_TRUE(signal.parse("impulse=10:0.25", error)) << error;
    // The block starts at frame 8, so the impulse at frame 10 falls on index 2, in both channels.
    signal.fill(channels, 2, 8, 8, 48000.0);
    EXPECT_EQ(a[2], 0.25f);
    EXPECT_EQ(b[2], 0.25f);
    EXPECT_EQ(a[1] + a[3], 0.0f);

    ASSERT_TRUE(signal.parse("sine=12000", error)) << error;
    // Starting at frame 1 puts the first sample a quarter period in, at the peak. The script names
    // no level, so 0.5 is the default.
    signal.fill(channels, 1, 1, 4, 48000.0);   // a quarter period per frame
    EXPECT_NEAR(a[0], 0.5f, 1e-6);
    EXPECT_NEAR(a[1], 0.0f, 1e-6);
    EXPECT_NEAR(a[2], -0.5f, 1e-6);

    // A logarithmic sweep over the render: zero crossings count 200 Hz at its
    // start and 2 kHz at its end.
    ASSERT_TRUE(signal.parse("sweep=200-2000:0.5", error)) << error;
    // The sweep has to know its length, since its frequency depends on how far through it a frame
    // lies.
    signal.setSweepLength(48000);
    std::vector<float> sweep(48000);
    float* sweepChannel[] = {sweep.data()};
    signal.fill(sweepChannel, 1, 0, 48000, 48000.0);
    // Counts sign changes over 2400 frames. A cycle has two, so each crossing stands for 10 Hz and
    // 200 Hz gives about 20. It also reads the sample after the window, so the last allowed start
    // in 48000 samples is 45599, the one used below.
    auto hzAround = [&](size_t from) {
        int crossings = 0;
        for (size_t n = from; n < from + 2400; ++n)
            crossings += (sweep[n] < 0.0f) != (sweep[n + 1] < 0.0f);
        return crossings * 48000.0 / 2.0 / 2400.0;
    };
    // The window covers 5 % of the sweep, so its middle lies 2.5 % in. Over one decade that is 200
    // * 10^0.025, about 212 Hz; at the other end it is about 1888 Hz.
    EXPECT_NEAR(hzAround(0), 200.0 * std::pow(10.0, 0.025), 15.0);
    EXPECT_NEAR(hzAround(45599), 2000.0 * std::pow(10.0, -0.025), 60.0);
    EXPECT_LE(*std::max_element(sweep.begin(), sweep.end()), 0.5f);

    // White noise: the same for a seed wherever a block starts, within the
    // peak, centred, other for another seed.
    ASSERT_TRUE(signal.parse("noise=7:0.25", error)) << error;
    std::vector<float> whole(4096), piece(96), other(96);
    float* wholeChannel[] = {whole.data()};
    float* pieceChannel[] = {piece.data()};
    // The piece is filled after the whole and starts at frame 1000. It can only match if a sample
    // depends on the seed and its frame, not on earlier calls.
    signal.fill(wholeChannel, 1, 0, 4096, 48000.0);
    signal.fill(pieceChannel, 1, 1000, 96, 48000.0);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), whole.begin() + 1000));
    double sum = 0.0;
    for (float x : whole) {
        EXPECT_LE(std::fabs(x), 0.25f);
        sum += x;
    }
    // The seed is fixed, so this average does not vary from run to run.
    EXPECT_LT(std::fabs(sum / 4096.0), 0.02);
    ASSERT_TRUE(signal.parse("noise=8:0.25", error));
    float* otherChannel[] = {other.data()};
    signal.fill(otherChannel, 1, 1000, 96, 48000.0);
    EXPECT_FALSE(std::equal(piece.begin(), piece.end(), other.begin()));

    ASSERT_TRUE(signal.parse("silence", error));
    // "silence=3" is refused because silence takes no value.
    for (const char* bad : {"noise=x", "noise=-1", "sweep=100", "sweep=0-100", "sweep=a-b", "sine", "sine=-5",
                            "sine=440:loud", "impulse=-1", "silence=3"}) {
        error.clear();
        EXPECT_FALSE(signal.parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
