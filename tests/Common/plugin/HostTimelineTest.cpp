// The host's transport as the instrument's players read it: moved ahead by the
// reported latency, the host's rounding of its position to ticks taken out
// over a steady stretch, jumps, tempo changes, loops and bar lines followed.
#include "plugin/HostTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr int32_t kLead = 26;                     // frames, as the instrument reports at 48 kHz
constexpr double kQuartersPerFrame120 = 120.0 / (60.0 * kRate);

// A host's answer for the block at `sample` on a timeline of steady tempo
// that was at quarter `origin` at frame 0; positions rounded to `ticks` a
// quarter when ticks > 0, as Ardour 7 does (1920).
VstTimeInfo answer(double sample, double tempo, double origin = 0.0, int ticks = 0)
{
    VstTimeInfo info{};
    info.samplePos = sample;
    info.sampleRate = kRate;
    info.tempo = tempo;
    info.ppqPos = origin + sample * tempo / (60.0 * kRate);
    if (ticks > 0)
        info.ppqPos = std::round(info.ppqPos * ticks) / ticks;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.barStartPos = std::floor(info.ppqPos / 4.0) * 4.0;
    info.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    return info;
}

// Frames between two positions at 120 beats per minute.
double framesBetween(double a, double b)
{
    return (a - b) / kQuartersPerFrame120;
}

TEST(HostTimeline, ThePositionLeadsByTheLatencyAndTheHostsRoundingIsTakenOut)
{
    struct Case
    {
        const char* name;
        int ticks;               // the host's rounding, 0: exact
        int32_t settleBlocks;    // blocks after which the position is within a frame
        double firstError;       // frames at most before that
    };
    const Case cases[] = {{"an exact host", 0, 0, 1e-6}, {"a host rounding to 1920 ticks", 1920, 24, 6.3}};
    for (const Case& c : cases) {
        HostTimeline timeline;
        // From bar 3 (frame 192000), with Ardour's preroll of the latency.
        double sample = 192000.0 - kLead;
        double worstSettled = 0.0;
        for (int32_t block = 0; block < 400; ++block, sample += kBlock) {
            const VstTimeInfo& led = timeline.follow(answer(sample, 120.0, 0.0, c.ticks), kBlock, kLead, kRate);
            const double truth = (sample + kLead) * kQuartersPerFrame120;
            const double error = std::fabs(framesBetween(led.ppqPos, truth));
            if (block >= c.settleBlocks)
                worstSettled = std::max(worstSettled, error);
            else
                EXPECT_LE(error, c.firstError) << c.name << ", block " << block;
            EXPECT_EQ(led.samplePos, sample + kLead) << c.name;
        }
        EXPECT_LT(worstSettled, 1.0) << c.name << ": frames off once settled";
    }
}

TEST(HostTimeline, JumpsTempoChangesLoopsAndBarLinesAreFollowedAtOnce)
{
    HostTimeline timeline;
    double sample = 0.0;
    for (int32_t block = 0; block < 50; ++block, sample += kBlock)
        timeline.follow(answer(sample, 120.0, 0.0, 1920), kBlock, kLead, kRate);

    // A locate: the sample position jumps, the new position counts at once.
    {
        const VstTimeInfo& led = timeline.follow(answer(480000.0, 120.0), kBlock, kLead, kRate);
        EXPECT_NEAR(framesBetween(led.ppqPos, 20.0), kLead, 1e-6);
    }
    // A tempo change at a block start: the new tempo's line from there.
    {
        timeline.follow(answer(480256.0, 120.0), kBlock, kLead, kRate);
        VstTimeInfo host = answer(480512.0, 90.0, 20.0 + 512.0 * kQuartersPerFrame120 - 480512.0 * 90.0 / (60.0 * kRate));
        const VstTimeInfo& led = timeline.follow(host, kBlock, kLead, kRate);
        EXPECT_NEAR(led.ppqPos - host.ppqPos, kLead * 90.0 / (60.0 * kRate), 1e-9);
    }
    // A host that jumps its position but not its sample position (a loop
    // reported in quarters only) starts a new stretch too.
    {
        timeline.restart();
        timeline.follow(answer(0.0, 120.0), kBlock, kLead, kRate);
        VstTimeInfo host = answer(kBlock, 120.0);
        host.ppqPos = 16.0;
        const VstTimeInfo& led = timeline.follow(host, kBlock, kLead, kRate);
        EXPECT_NEAR(framesBetween(led.ppqPos, 16.0), kLead, 1e-6);
    }
    // The lead crosses a bar line: the bar that begins there; it crosses the
    // end of the host's loop: played from the loop's start.
    {
        timeline.restart();
        const double quarters = 16.0 - 10 * kQuartersPerFrame120;   // 10 frames before bar 5
        VstTimeInfo host = answer(0.0, 120.0, quarters);
        const VstTimeInfo& led = timeline.follow(host, kBlock, kLead, kRate);
        EXPECT_EQ(host.barStartPos, 12.0);
        EXPECT_EQ(led.barStartPos, 16.0);
        EXPECT_NEAR(framesBetween(led.ppqPos, 16.0), kLead - 10, 1e-6);

        timeline.restart();
        host.cycleStartPos = 8.0;
        host.cycleEndPos = 16.0;
        host.flags |= kVstTransportCycleActive | kVstCyclePosValid;
        const VstTimeInfo& looped = timeline.follow(host, kBlock, kLead, kRate);
        EXPECT_NEAR(framesBetween(looped.ppqPos, 8.0), kLead - 10, 1e-6);
        EXPECT_EQ(looped.barStartPos, 8.0);
    }
    // Stopped, or without a position: passed on as the host gave it.
    {
        VstTimeInfo stopped = answer(960000.0, 120.0);
        stopped.flags &= ~kVstTransportPlaying;
        EXPECT_EQ(timeline.follow(stopped, kBlock, kLead, kRate).ppqPos, stopped.ppqPos);
        VstTimeInfo noPosition = answer(960000.0, 120.0);
        noPosition.flags &= ~kVstPpqPosValid;
        EXPECT_EQ(timeline.follow(noPosition, kBlock, kLead, kRate).samplePos, noPosition.samplePos);
    }
}

}  // namespace
