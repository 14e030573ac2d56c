// Delay lines: sizes and clamps, stale audio zeroed on lengthening, combs and
// allpasses, ramped fractional reads, reverse segments, the swept line, and a
// line whose memory was refused.
#include "effects/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/AlignedAlloc.h"
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/ModulatedDelayLine.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SoftClipper.h"

namespace {

using dsp::DelayLine;
using dsp::ModulatedDelayLine;
using dsp::SignalBuffer;

using dsptest::constantBlock;

// Zeros among all positions of the ring, read as integer delays behind the
// latest block.
int countZeros(const DelayLine& line)
{
    // Steps through the ring one block of 16 at a time. A position counts only when it holds
    // exactly 0, so the callers write ones to mark the positions that hold audio. The size has to
    // be a multiple of 16, or the last block would wrap and count some positions twice.
    int zeros = 0;
    SignalBuffer out;
    for (int d = 0; d < line.size(); d += 16) {
        line.readInt(out.samples(), d);
        for (int k = 0; k < 16; ++k)
            zeros += out[k] == 0.0f ? 1 : 0;
    }
    return zeros;
}

// One requested length and what the constructor should make of it: the ring size, the index mask
// and the initial delay.
struct SizeCase
{
    int32_t length, size, mask, delay;
};

TEST(DelayLineTest, SizesArePowersOfTwoWithHalfAsDelay)
{
    // 1000 rounds up to 1024 and 1025 to 2048, while 1024 stays as it is. The mask is the size
    // minus one and the initial delay half the size. Zero and negative lengths still give a ring
    // of one sample, whose half truncates to a delay of 0.
    const SizeCase cases[] = {
        {1000, 1024, 1023, 512}, {1024, 1024, 1023, 512}, {1, 1, 0, 0},
        {0, 1, 0, 0},            {-5, 1, 0, 0},           {1025, 2048, 2047, 1024},
    };
    for (const SizeCase& c : cases) {
        DelayLine line(c.length);
        EXPECT_EQ(line.size(), c.size) << c.length;
        EXPECT_EQ(line.mask(), c.mask) << c.length;
        EXPECT_EQ(line.delay(), c.delay) << c.length;
        // A new line has its read index at 0 and its write index one delay ahead.
        EXPECT_EQ(line.writeIndex(), c.delay) << c.length;
        EXPECT_EQ(line.readIndex(), 0);
        EXPECT_EQ(line.coefficient, 0.5f);
    }
    EXPECT_EQ(dsp::nextPowerOfTwo(3), 4);
    EXPECT_EQ(dsp::nextPowerOfTwo(1 << 20), 1 << 20);
}

TEST(DelayLineTest, DelaysAreClampedBelowTheSize)
{
    DelayLine line(1024);
    line.clear();
    // The longest delay a ring of 1024 can hold is its mask, 1023; a delay equal to the size would
    // land on the write position again.
    line.setDelay(2000);
    EXPECT_EQ(line.delay(), 1023);
    line.setDelay(-3);
    EXPECT_EQ(line.delay(), 0);
}

TEST(DelayLineTest, LengtheningZeroesExactlyWhatBecomesAudible)
{
    DelayLine line(1024);
    line.clear();
    line.setDelay(100);
    const SignalBuffer ones = constantBlock(1.0f);
    // 64 blocks of 16 are 1024 samples, so the ones overwrite every zero that clear() left. A zero
    // found later must come from setDelay().
    for (int k = 0; k < 64; ++k)
        line.write16(ones.samples());
    ASSERT_EQ(countZeros(line), 0);

    // Going from 100 to 300 brings 200 older samples between the read and write positions. Exactly
    // those are zeroed, and the other 824 ones stay.
    line.setDelay(300);
    EXPECT_EQ(countZeros(line), 200);
    line.setDelay(100);  // shortening zeroes nothing
    EXPECT_EQ(countZeros(line), 200);
}

TEST(DelayLineTest, BeforeTheFirstClearADelayChangeZeroesNothing)
{
    DelayLine line(64);
    line.setDelay(10);
    EXPECT_EQ(line.delay(), 10);
    EXPECT_EQ(line.readIndex(), 0);
}

// The delay of 10 is shorter than a block, so the sample written at position 0 has to be readable
// at position 10 of the same call. With the default coefficient g = 0.5 the direct part is −g and
// the first echo 1 − g² = 0.75; the next echo would fall at 20, past the block.
TEST(DelayLineTest, AllpassImpulseGivesMinusHalfThenThreeQuarters)
{
    DelayLine line(64);
    line.clear();
    line.setDelay(10);
    SignalBuffer in, out;
    in[0] = 1.0f;
    line.processAllpass(out.samples(), in.samples());
    EXPECT_EQ(out[0], -0.5f);
    for (int k = 1; k < 10; ++k)
        EXPECT_EQ(out[k], 0.0f) << k;
    EXPECT_EQ(out[10], 0.75f);
    for (int k = 11; k < 16; ++k)
        EXPECT_EQ(out[k], 0.0f) << k;
}

// The impulse goes round three times within one block: 1 at 5, 0.25 at 10, 0.25² = 0.0625 at 15.
// The output is the delayed signal alone, hence the 0 at position 0.
TEST(DelayLineTest, CombRepeatsAtTheDelayScaledByTheCoefficient)
{
    DelayLine line(64);
    line.clear();
    line.setDelay(5);
    line.coefficient = 0.25f;
    SignalBuffer in, out;
    in[0] = 1.0f;
    line.processComb(out.samples(), in.samples());
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[5], 1.0f);
    EXPECT_EQ(out[10], 0.25f);
    EXPECT_EQ(out[15], 0.0625f);
}

TEST(DelayLineTest, BlockReadWriteDelaysByTheDelay)
{
    DelayLine line(256);
    line.clear();
    // 37 is two blocks and 5 samples, so each read straddles a block boundary. The input counts
    // from 1, which keeps a leading zero distinct from the first sample, due at output 37.
    line.setDelay(37);
    std::vector<float> output;
    for (int b = 0; b < 8; ++b) {
        SignalBuffer in, out;
        for (int k = 0; k < 16; ++k)
            in[k] = float(16 * b + k + 1);
        line.readWrite16(out.samples(), in.samples());
        for (int k = 0; k < 16; ++k)
            output.push_back(out[k]);
    }
    for (size_t n = 0; n < output.size(); ++n)
        EXPECT_EQ(output[n], n < 37 ? 0.0f : float(n - 37 + 1)) << n;
}

// A ramp whose sample at absolute position n is n: linear and Catmull-Rom
// reads of a straight line give the exact fractional position.
TEST(DelayLineTest, RampedReadsInterpolateTheFractionalPosition)
{
    DelayLine line(1024);
    line.clear();
    line.setDelay(0);
    float n = 0.0f;
    for (int b = 0; b < 20; ++b) {
        SignalBuffer in;
        for (int k = 0; k < 16; ++k)
            in[k] = n++;
        line.write16(in.samples());
    }
    const float newest = n - 1.0f;  // the last sample written

    SignalBuffer out;
    // Positions are counted in 1/8192 of a sample: 1.5 samples is 12288, a step of 768 for each of
    // the 16 outputs. The first output is read at the start position and the returned value is
    // where the next block would go on, so output 15 lies at 15 · 768 / 8192 = 1.40625 samples and
    // gives 2 · (319 − 1.40625) = 635.1875.
    const int32_t reached = line.readLinear(out.samples(), 0, 1.5f, 2.0f);
    EXPECT_EQ(reached, 12288);
    for (int k = 0; k < 16; ++k) {
        const float position = float(k * 768) / 8192.0f;
        EXPECT_NEAR(out[k], 2.0f * (newest - 15.0f + float(k) - position), 1e-3f) << k;
    }

    // The remainder of the division is lost: 10 samples is 81920, 5120 a step.
    EXPECT_EQ(line.readLinearAdd(out.samples(), 1000, 10.0f, 0.0f), 1000 + 16 * ((81920 - 1000) / 16));

    SignalBuffer cubic;
    // Start and target are the same position, 24676 or about 3.012 samples, so the step is 0 and
    // the position comes back unchanged. The cubic read lies three samples further back than the
    // linear one for the same position, which is why 18 stands below where the linear check has
    // 15.
    const int32_t at = 3 * 8192 + 100;
    EXPECT_EQ(line.readCubic(cubic.samples(), at, float(at) / 8192.0f, 1.0f), at);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(cubic[k], newest - 18.0f + float(k) - float(at) / 8192.0f, 1e-3f) << k;

    // Adding the same read at gain −1 has to cancel every sample exactly, which shows that the
    // adding variant reads the same positions.
    SignalBuffer sum = cubic;
    line.readCubicAdd(sum.samples(), at, float(at) / 8192.0f, -1.0f);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(sum[k], 0.0f);
}

TEST(DelayLineTest, IntegerReadsAddAndScale)
{
    DelayLine line(128);
    line.clear();
    SignalBuffer in;
    for (int k = 0; k < 16; ++k)
        in[k] = float(k);
    line.write16(in.samples());
    SignalBuffer a, b;
    // Delay 0 is the latest block, oldest sample first. Below, 3k from the scaled read and −2k
    // from the adding one leave k.
    line.readInt(a.samples(), 0);
    line.readIntScaled(b.samples(), 0, 3.0f);
    line.readIntAdd(b.samples(), 0, -2.0f);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(a[k], float(k));
        EXPECT_EQ(b[k], float(k));
    }
}

// The modulated comb at a steady integer delay is a plain feedback comb.
TEST(DelayLineTest, ModulatedCombAtASteadyDelayIsAComb)
{
    DelayLine line(128);
    line.clear();
    line.coefficient = 0.5f;
    // The comb's delay is kept in 1/4096 of a sample, unlike the 1/8192 of the ramped reads. It
    // already equals the target of 7 samples passed in the call, so nothing glides and it must
    // come out unchanged.
    line.combDelay = 7 * 4096;
    SignalBuffer in, out;
    in[0] = 1.0f;
    line.processModulatedComb(out.samples(), in.samples(), 7.0f);
    EXPECT_EQ(line.combDelay, 7 * 4096);
    EXPECT_EQ(out[7], 1.0f);
    EXPECT_EQ(out[14], 0.5f);

    // Half a sample further: the impulse is split between two outputs.
    DelayLine half(128);
    half.clear();
    half.combDelay = 7 * 4096 + 2048;
    half.processModulatedComb(out.samples(), in.samples(), 7.5f);
    EXPECT_EQ(out[7], 0.5f);
    EXPECT_EQ(out[8], 0.5f);

    // The filtered twin with a gain-of-two section doubles the read.
    DelayLine filtered(128);
    filtered.clear();
    filtered.combDelay = 7 * 4096;
    // The filter sits inside the loop: the read of 1 becomes 2 at output 7, 0.25 · 2 = 0.5 is fed
    // back, and the second pass doubles that to 1 at output 14.
    filtered.combFilter.b0 = 2.0f;
    filtered.coefficient = 0.25f;
    filtered.processFilteredModulatedComb(out.samples(), in.samples(), 7.0f);
    EXPECT_EQ(out[7], 2.0f);
    EXPECT_EQ(out[14], 2.0f * 0.5f);
}

TEST(DelayLineTest, ReverseModePlaysSegmentsBackwardsWithCrossfades)
{
    DelayLine line(4096, true);
    line.clear();
    // An odd delay gives a segment one sample shorter: 1001 becomes 1000 here, and 9 becomes 8 in
    // the short-segment test.
    line.setDelay(1001);
    line.setReverse(true);
    EXPECT_EQ(line.segmentLength(0), 1000);
    EXPECT_EQ(line.segmentLength(1), 1000);
    EXPECT_EQ(line.writeIndex(), 0);

    // A default section passes the signal unchanged; the expected values below depend on it.
    dsp::Biquad wire;
    std::vector<float> output;
    float n = 1.0f;
    // 125 blocks are 2000 samples. As 1000 is not a multiple of 16, the segments change in the
    // middle of a block, after its eighth sample.
    for (int b = 0; b < 125; ++b) {  // two segments
        SignalBuffer in, out;
        for (int k = 0; k < 16; ++k)
            in[k] = n++;
        line.processReverse(out.samples(), in.samples(), wire, 0.0f);
        for (int k = 0; k < 16; ++k)
            output.push_back(out[k]);
    }
    // Segment 2, position w, plays input 1000 − w of segment 1 (value
    // 1000 − w) through the window: a 62-sample fade at both ends.
    for (int w = 0; w < 1000; ++w) {
        float window = 1.0f;
        if (w < 62)
            window = float(w) / 62.0f;
        else if (w > 1000 - 62)
            window = float(1000 - w) / 62.0f;
        // The end fade counts twice, once in the window and once here, so the tail falls with the
        // square. At w = 969 both factors are 31/62, and the value 31 comes out as 7.75.
        float fadeOut = w > 1000 - 62 ? float(1000 - w) / 62.0f : 1.0f;
        EXPECT_NEAR(output[size_t(1000 + w)], float(1000 - w) * window * fadeOut, 1e-3f) << w;
    }
    for (int w = 0; w < 1000; ++w)
        ASSERT_EQ(output[size_t(w)], 0.0f);  // the first segment plays silence
}

TEST(DelayLineTest, ReverseDelayChangesWaitForTheSegmentEnd)
{
    DelayLine line(1024, true);
    line.clear();
    line.setDelay(100);
    line.setReverse(true);
    // In reverse mode a new delay is only noted as pending, since changing the length in
    // mid-segment would break the segment being played.
    line.setDelay(200);
    EXPECT_EQ(line.delay(), 100);
    EXPECT_EQ(line.pendingDelay(), 200);

    dsp::Biquad wire;
    dsp::OnePoleFilter pre;
    dsp::SoftClipper clip;
    clip.setShape(dsp::SoftClipper::kHardClip, 10.0f, -10.0f, 0.0f, 0.0f);
    dsp::SimdBiquadCascade lanes;
    // Only the delays are checked in this test, so the shaping chain just has to be set up, not to
    // give particular samples.
    for (int lane = 0; lane < 4; ++lane)
        lanes.setSectionBypass(lane);
    SignalBuffer in = constantBlock(0.5f), out;
    for (int b = 0; b < 6; ++b)  // 96 samples: still the first segment
        line.processReverseShaped(out.samples(), in.samples(), pre, clip, lanes, 0.0f);
    EXPECT_EQ(line.delay(), 100);
    // The seventh block covers samples 96 to 111 and so crosses the end of the segment at 100. The
    // waiting delay takes over there, and −1 then means that none is pending.
    line.processReverseShaped(out.samples(), in.samples(), pre, clip, lanes, 0.0f);
    EXPECT_EQ(line.delay(), 200);
    EXPECT_EQ(line.pendingDelay(), -1);
    EXPECT_EQ(line.segmentLength(1), 100);  // the finished segment

    // Switching reverse off keeps a delay set meanwhile.
    line.setDelay(300);
    line.setReverse(false);
    EXPECT_EQ(line.delay(), 300);
    EXPECT_FALSE(line.reverse());
}

// Segments shorter than 16 samples get a one-sample fade rather than a
// division by zero.
TEST(DelayLineTest, VeryShortReverseSegmentsStayFinite)
{
    DelayLine line(64, true);
    line.clear();
    line.setDelay(9);
    line.setReverse(true);
    EXPECT_EQ(line.segmentLength(0), 8);
    dsp::Biquad wire;
    float energy = 0.0f;
    for (int b = 0; b < 4; ++b) {
        SignalBuffer in = constantBlock(1.0f), out;
        line.processReverse(out.samples(), in.samples(), wire, 0.5f);
        for (int k = 0; k < 16; ++k) {
            ASSERT_TRUE(std::isfinite(out[k]));
            energy += out[k] * out[k];
        }
    }
    // Silence would pass the finite check as well, so some output is required too.
    EXPECT_GT(energy, 0.0f);
}

TEST(DelayLineTest, ModulatedLineStartsAtItsDefaults)
{
    ModulatedDelayLine line(2048);
    EXPECT_EQ(line.lfo.increment, 23373);
    EXPECT_EQ(line.lfo.phase, -2147450880);
    EXPECT_EQ(line.lfo.waveform, dsp::Lfo::kTriangle);
    EXPECT_EQ(line.depth, 0.0f);

    line.setSampleRate(48000.0f);
    // The oscillator ticks once per block of 16, so its rate is 48000 / 16 = 3000 Hz.
    EXPECT_EQ(line.lfo.sampleRate, 3000.0f);
    EXPECT_EQ(line.lfo.increment, 21474);  // 68718428160/48000 · 0.015
    line.configure(10.0f, 0.5f);
    // The depth is kept in 1/65536 of a sample: 10 · 65536 = 655360.
    EXPECT_EQ(line.depth, 655360.0f);
    EXPECT_EQ(line.lfo.increment, dsp::lfoTruncate(line.lfo.period * dsp::kLfoCycle * 0.5f));

    line.reset(0.5f);  // phase 0: the triangle's minimum
    EXPECT_EQ(line.modulationOffset, -655360);
}

// Without depth the swept allpass is the plain one on the same delay.
TEST(DelayLineTest, SweptAllpassWithoutDepthIsThePlainAllpass)
{
    ModulatedDelayLine swept(256);
    DelayLine plain(256);
    swept.setDelay(40);
    plain.setDelay(40);
    swept.reset(0.0f);
    plain.clear();
    swept.coefficient = plain.coefficient = 0.6f;
    uint32_t noise = 1;
    for (int b = 0; b < 40; ++b) {
        SignalBuffer in, a, c;
        for (int k = 0; k < 16; ++k) {
            // A fixed seed and unsigned wrap-around give the same noise on every run. The shift
            // clears the top bits, so the cast stays non-negative and the samples run from 0 to
            // 0.999.
            noise = noise * 1103515245u + 12345u;
            in[k] = float(int32_t(noise >> 8) % 1000) / 1000.0f;
        }
        swept.processModulatedAllpass(a.samples(), in.samples());
        plain.processAllpass(c.samples(), in.samples());
        // Compared exactly: with an offset of 0 the swept read must not interpolate or round. The
        // 640 samples wrap the ring of 256 twice.
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(a[k], c[k]) << b << " " << k;
    }
}

TEST(DelayLineTest, SweptDelayFollowsTheOscillator)
{
    ModulatedDelayLine line(1024);
    line.setDelay(100);
    line.configure(20.0f, 5.0f);
    line.reset(0.5f);
    EXPECT_EQ(line.modulationOffset, -20 * 65536);
    SignalBuffer in, out;
    line.coefficient = 0.0f;
    line.processModulatedComb(out.samples(), in.samples());
    // One block-rate tick later the triangle has risen by 4·rate/blockRate.
    const float expected = (-1.0f + 4.0f * 5.0f / 2756.25f) * 20.0f * 65536.0f;
    // The triangle climbs from −1 to 1 in half a cycle, hence 4 per cycle, and 2756.25 is 44100 /
    // 16. The offset moves from −1310720 to about −1301209; the tolerance of 64 is about a
    // thousandth of a sample.
    EXPECT_NEAR(float(line.modulationOffset), expected, 64.0f);
    EXPECT_EQ(line.readIndex(), 16);
}

void* refuse(size_t, size_t)
{
    return nullptr;
}

// Grants odd calls and refuses even ones. The count lasts across calls, so this fits a line that
// asks for exactly two buffers: the first is granted and the second refused.
void* refuseSecond(size_t bytes, size_t alignment)
{
    static int calls = 0;
    return ++calls % 2 == 1 ? dsp::alignedAlloc(bytes, alignment) : nullptr;
}

// Hands a chosen allocator through to the base constructor, so that a test can make the allocation
// fail.
struct RefusedLine : DelayLine
{
    RefusedLine(bool second, BufferAllocator allocate) : DelayLine(512, second, allocate) {}
};

// A line without memory stays silent and changes nothing (the memory the
// heap refused is never touched).
TEST(DelayLineTest, ALineWithoutMemoryIsSilent)
{
    for (bool second : {false, true}) {
        RefusedLine line(second, second ? &refuseSecond : &refuse);
        // One refused buffer is enough: with two requested and only the first granted, the line
        // still counts as having no memory.
        EXPECT_FALSE(line.allocated());
        line.clear();
        line.setDelay(100);
        // The output starts at 7, so the zeros below show that the comb wrote silence and did not
        // merely return early.
        SignalBuffer in = constantBlock(1.0f), out = constantBlock(7.0f);
        line.processComb(out.samples(), in.samples());
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(out[k], 0.0f);
        line.readWrite16(out.samples(), in.samples());
        // These calls have no check of their own; they must get through without a buffer, and the
        // output is compared once more after the last of them.
        line.write16(in.samples());
        line.processAllpass(out.samples(), in.samples());
        line.readLinear(out.samples(), 0, 3.0f, 1.0f);
        line.readCubicAdd(out.samples(), 0, 3.0f, 1.0f);
        line.setReverse(true);
        dsp::Biquad wire;
        line.processReverse(out.samples(), in.samples(), wire, 0.5f);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(out[k], 0.0f);
    }
}

}  // namespace
