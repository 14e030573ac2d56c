// The song sequencer against an independent clock: a real groove on the song
// track, a scripted host transport (97 beats per minute, 44.1 kHz, blocks of
// 512 frames, a cycle from beat 16 to 32), the emitted events written to a
// MIDI file one tick per frame, and mido's own tick-to-seconds conversion of
// the source groove as the reference (within one frame).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiProvider.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "midi/SongMidiTrack.h"
#include "midi/MidiLoop.h"
#include "foundation/StringUtil.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kOracleTempo = 97.0;
constexpr double kOracleRate = 44100.0;
constexpr int32_t kBlock = 512;
constexpr double kCycleStart = 16.0;
constexpr double kCycleEnd = 32.0;
const double kOracleFramesPerBeat = kOracleRate * 60.0 / kOracleTempo;

// The song track of the editor follows the host: it stops with it.
class FollowingTrack : public SongMidiTrack
{
public:
    using SongMidiTrack::SongMidiTrack;
    void transportChanged(bool playing) override
    {
        if (!playing)
            setPlaying(false);
    }
};

std::string sourceGroove()
{
    return "/usr/share/mma/lib/pflib/8beat1.mid";
}

}  // namespace

TEST(SequencerOracle, AGrooveFollowsTheHostCycleToTheFrame)
{
    if (!testsupport::haveProgram(testsupport::kPython) || !testsupport::haveProgram(sourceGroove()))
        GTEST_SKIP() << "needs /usr/bin/python3 with mido and the mma grooves";
    testsupport::TempDir dir;
    const char* keep = std::getenv("SONG_ORACLE_KEEP");

    MidiFile source;
    ASSERT_EQ(source.Read(sourceGroove().c_str()), 1);
    std::unique_ptr<MidiLoop> groove = source.toMidiLoop(false);
    ASSERT_TRUE(groove);
    ASSERT_GT(groove->getRoundedLength(), kCycleEnd);

    ScriptedPlug plug;
    plug.sampleRate = static_cast<float>(kOracleRate);
    MVMidiProvider sequencer(&plug);
    plug.sequencer = &sequencer;
    FollowingTrack track(&plug);
    sequencer.setSongTrack(&track);
    track.addContainer(new MidiContainer(groove.release()), 0);
    track.setPlaying(true);

    // The transport starts where the first cycle end falls 100 frames into
    // block 1704.
    const int64_t firstWrapFrame = 1704 * int64_t{kBlock} + 100;
    const double start = kCycleEnd - firstWrapFrame / kOracleFramesPerBeat;
    const int64_t blocks = 4200;   // three passes through the cycle
    VstTimeInfo host = ScriptedPlug::hostAt(start, kOracleTempo);
    host.flags |= kVstTransportCycleActive | kVstCyclePosValid;
    host.cycleStartPos = kCycleStart;
    host.cycleEndPos = kCycleEnd;
    for (int64_t b = 0; b < blocks; ++b) {
        double unfolded = start + b * kBlock / kOracleFramesPerBeat;
        if (unfolded >= kCycleEnd)
            unfolded = kCycleStart + std::fmod(unfolded - kCycleStart, kCycleEnd - kCycleStart);
        host.ppqPos = unfolded;
        host.samplePos = static_cast<double>(b * kBlock);
        plug.host = host;
        plug.block = b;
        sequencer.processBlock(kBlock);
    }

    // Every wrap silences what sounds, one frame before the cycle restarts;
    // the first wrap lies 100 frames into its block.
    std::vector<int64_t> allNotesOff;
    for (const PlayedEvent& e : plug.played) {
        if (e.status == 0xB0 && e.data1 == 123)
            allNotesOff.push_back(e.block * kBlock + e.frame);
    }
    ASSERT_EQ(allNotesOff.size(), 3u);
    EXPECT_EQ(allNotesOff[0], firstWrapFrame - 1);
    const double cycleFrames = (kCycleEnd - kCycleStart) * kOracleFramesPerBeat;
    EXPECT_NEAR(static_cast<double>(allNotesOff[1]), firstWrapFrame - 1 + cycleFrames, 1.0);
    EXPECT_NEAR(static_cast<double>(allNotesOff[2]), firstWrapFrame - 1 + 2 * cycleFrames, 1.0);
    for (const PlayedEvent& e : plug.played) {
        if (e.block == 1704 && e.status == 0x90) {
            EXPECT_GE(e.frame, 100);   // nothing of the next pass before the split
        }
    }

    // The emitted stream as a MIDI file: 441 ticks per quarter at 6000 beats
    // per minute is one tick per frame at 44.1 kHz.
    MidiLoop stream;
    for (const PlayedEvent& e : plug.played) {
        if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90)
            stream.events.push_back(MidiMessage{static_cast<double>(e.block * kBlock + e.frame) / 441.0,
                                                static_cast<uint8_t>(e.data1), static_cast<uint8_t>(e.status),
                                                static_cast<uint8_t>(e.data2)});
    }
    stream.length = static_cast<double>(blocks * kBlock) / 441.0;
    stream.lengthFinal = 1;
    MidiFile played(441);
    played[0]->tempo = 6000.0;
    played[0]->setFromMidiLoop(stream, 441);
    const std::string playedPath = keep ? std::string(keep) : dir.file("played.mid");
    ASSERT_EQ(played.Write(playedPath.c_str()), 1);

    const std::string command = std::string(testsupport::kPython) + " "
                                + testsupport::shellQuote(testsupport::sourceDir()
                                                          + "/tests/Common/midi/data/sequencer_oracle.py")
                                + " " + testsupport::shellQuote(sourceGroove()) + " " + testsupport::shellQuote(playedPath)
                                + " 97 44100 " + formatString("%.17g", start) + " 16 32 " + std::to_string(blocks * kBlock) + " "
                                + std::to_string(kBlock);
    const testsupport::CommandResult oracle = testsupport::runCommand(command);
    EXPECT_EQ(oracle.exitCode, 0) << oracle.output;
    EXPECT_EQ(oracle.output.rfind("OK ", 0), 0u) << oracle.output;

    // The host stops: the next block silences the song once and plays nothing more.
    const size_t before = plug.played.size();
    host.flags &= ~kVstTransportPlaying;
    plug.host = host;
    sequencer.processBlock(kBlock);
    sequencer.processBlock(kBlock);
    ASSERT_EQ(plug.played.size(), before + 1);
    EXPECT_EQ(plug.played.back().status, 0xB0);
    EXPECT_EQ(plug.played.back().data1, 123);
    EXPECT_FALSE(track.isPlaying());
}
