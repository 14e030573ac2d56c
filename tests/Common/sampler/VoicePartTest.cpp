// The arithmetic of a voice part: fade shape, gains of release and loop
// fades, moving the read position, release planning against the start
// envelope, waveform snippets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

#include "sampler/FadeCurve.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampler/SoundMatrix.h"
#include "sampler/VoicePart.h"

namespace {

// A part over a cell of `frames` frames with a loop region [start, end).
struct PartRig
{
    explicit PartRig(int32_t frames = 1000, int32_t start = 0, int32_t end = -1)
    {
        sample.reset(Farray::create(uint32_t(frames)));
        for (int32_t i = 0; i < frames; ++i)
            sample->data()[i] = float(i);
        cell.sample.store(sample.get());
        cell.frames = frames;
        cell.start = start;
        cell.end = end;
        part.emplace(&cell);
    }
    ~PartRig()
    {
        part.reset();
        cell.sample.store(nullptr);
    }
    FarrayRef sample;
    MatrixCell cell;
    std::optional<VoicePart> part;
};

TEST(FadeCurve, StraightAndExponentialPieces)
{
    struct Row
    {
        int32_t x, length, decay;
        float expected;
    };
    const float e2 = std::exp(-2.0f);
    const Row rows[] = {
        {0, 100, 0, 1.0f},     {50, 100, 0, 0.5f},    {100, 100, 0, 0.0f}, {150, 100, 0, 0.0f},
        {0, 300, 100, 1.0f},   {200, 300, 100, e2},   {250, 300, 100, e2 / 2.0f},
        {300, 300, 100, 0.0f}, {100, 300, 100, std::exp(-1.0f)},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(fadeCurve(r.x, r.length, r.decay), r.expected, 1e-6f) << r.x << " " << r.length << " " << r.decay;
    // A time constant beyond the length: the straight piece only, from
    // exp((c - L) / c) × L / c.
    EXPECT_NEAR(fadeCurve(0, 100, 200), std::exp(0.5f) * 0.5f, 1e-6f);
}

TEST(VoicePart, RatesWithinTwoThousandthsOfOnePlayAtOne)
{
    PartRig rig;
    rig.part->pitch = 1.0015f;
    EXPECT_EQ(rig.part->currentRate(), 1.0f);
    rig.part->pitch = 1.0025f;
    EXPECT_NEAR(rig.part->currentRate(), 1.0025f, 1e-7f);
}

TEST(VoicePart, AdvancingMovesWrapsAndFinishes)
{
    // A looping voice part one and a half loop lengths past its loop end moves back by two lengths.
    PartRig loop(1000, 100, 300);
    loop.part->looping = 1;
    loop.part->position = 300 + 300;   // loop length 200: 1.5 lengths past the end
    loop.part->advance(0, -1.0f);
    EXPECT_EQ(loop.part->position, 600);   // advance(0) at elapsed 0 does nothing
    loop.part->advance(1, -1.0f);
    EXPECT_EQ(loop.part->position, 601 - 400);
    // A part that is not looping finishes at its cell's frame count.
    PartRig plain(1000);
    plain.part->advance(999, 0.01f);
    EXPECT_FALSE(plain.part->isFinished());
    EXPECT_EQ(plain.part->fadeLevel, 0.0f);   // fades in again after a jump
    EXPECT_EQ(plain.part->fadeTime, 0.01f);
    plain.part->advance(1, -1.0f);
    EXPECT_TRUE(plain.part->isFinished());
    // Moving back further than the read position moves only the offset.
    PartRig back(1000);
    back.part->position = 10;
    back.part->advance(-20, -1.0f);
    EXPECT_EQ(back.part->position, 10);
    EXPECT_EQ(back.part->offsetFrames, -20);
}

TEST(VoicePart, ReleasePlanningFollowsTheEnvelopeAndTheRunningFade)
{
    // Halfway through a release of 200 frames, a release with a + b = 50
    // continues from the present level and ends 50 frames from now.
    PartRig rig;
    rig.part->elapsed = 300;
    rig.part->releaseAt = 200;
    rig.part->releaseLength = 200;
    rig.part->planRelease(20, 30, 0);
    EXPECT_EQ(rig.part->releaseAt, 250);
    EXPECT_EQ(rig.part->releaseLength, 100);
    EXPECT_NEAR(rig.part->gainAt(300), 0.5f, 1e-6f);
    EXPECT_EQ(rig.part->gainAt(350), 0.0f);

    // A new release that would end after the one planned changes only decayTime.
    rig.part->planRelease(500, 100, 77);
    EXPECT_EQ(rig.part->releaseAt, 250);
    EXPECT_EQ(rig.part->decayTime, 77);

    // A release asked for in the decay stage of a part that has not started
    // begins at the end of the decay stage.
    PartRig decay;
    decay.part->attackFrames = 10;
    decay.part->decayFrames = 100;
    decay.part->sustainLevel = 1.0f;
    decay.part->planRelease(50, 20, 0);
    EXPECT_EQ(decay.part->releaseAt, 100);

    // A release within the hold stage drops the envelope and takes its level.
    PartRig hold;
    hold.part->holdFrames = 100;
    hold.part->envelopeStart = 0.25f;
    hold.part->attackFrames = 200;
    hold.part->decayFrames = 300;
    hold.part->gain = 2.0f;
    hold.part->planRelease(10, 50, 0);
    EXPECT_EQ(hold.part->gain, 0.5f);
    EXPECT_EQ(hold.part->holdFrames, 0);
    EXPECT_EQ(hold.part->decayFrames, 0);

    // The two divisions of the fitting are guarded: a fade of no length and
    // an attack of no length leave finite gains.
    PartRig zero;
    zero.part->holdFrames = 20;
    zero.part->attackFrames = 20;
    zero.part->decayFrames = 40;
    zero.part->envelopeStart = 0.5f;
    zero.part->planRelease(10, 0, 0);
    EXPECT_TRUE(std::isfinite(zero.part->gain));
    EXPECT_GE(zero.part->releaseLength, 1);
    PartRig flat;
    flat.part->holdFrames = 30;
    flat.part->attackFrames = 30;
    flat.part->decayFrames = 60;
    flat.part->envelopeStart = 0.999f;
    flat.part->planRelease(25, 10, 0);
    EXPECT_TRUE(std::isfinite(flat.part->gain));
    EXPECT_TRUE(std::isfinite(flat.part->sustainLevel));
}

TEST(VoicePart, LoopFadesStartAtTheLoopStart)
{
    // A negative start on a cell without a loop region switches looping off.
    PartRig open(1000, 0, 2000);
    open.part->looping = 1;
    open.part->planRelease(-1, 100, 0);
    EXPECT_EQ(open.part->looping, 0);

    PartRig rig(1000, 100, 900);
    rig.part->looping = 1;
    rig.part->loopFadePending = 1;
    rig.part->loopFadeDecay = 400;
    rig.part->loopFadeLength = 600;
    rig.part->decayTime = 400;
    int32_t length = 0, decay = 0;
    ASSERT_TRUE(rig.part->loopFadePlan(0, &length, &decay));
    EXPECT_EQ(decay, 200);
    EXPECT_EQ(length, 600);
    rig.part->releaseAt = 0;
    rig.part->releaseLength = 50;
    EXPECT_FALSE(rig.part->loopFadePlan(60, &length, &decay));
    // Past the loop start the release is frozen and the loop fade runs.
    PartRig frozen(1000, 100, 900);
    frozen.part->looping = 1;
    frozen.part->loopFadePending = 1;
    frozen.part->releaseAt = 0;
    frozen.part->releaseLength = 400;
    EXPECT_NEAR(frozen.part->gainAt(150), fadeCurve(50, 300, 0) * fadeCurve(100, 400, 0), 1e-6f);
}

TEST(VoicePart, RendersAtItsRateWithLinearInterpolation)
{
    // The cell holds a ramp (frame i = i): the output is the read position.
    for (float pitch : {2.0f, 0.5f, 1.37f}) {
        PartRig rig(1000);
        rig.part->pitch = pitch;
        std::vector<float> out(300, 0.0f);
        rig.part->render(out.data(), out.data(), 300, 44100.0f, 1.0f, VoicePart::changeCount());
        for (int k = 0; k < 300; ++k)
            ASSERT_NEAR(out[size_t(k)], float(k) * pitch, 1e-3f * float(k + 1)) << pitch << " " << k;
    }
    // A part at twice the speed ends after half its frames.
    PartRig fast(100);
    fast.part->pitch = 2.0f;
    std::vector<float> out(100, 0.0f);
    EXPECT_TRUE(fast.part->render(out.data(), out.data(), 100, 44100.0f, 1.0f, VoicePart::changeCount()));
    EXPECT_EQ(out[60], 0.0f);
}

// What a part plays does not depend on how the host cuts its blocks: the
// start envelope, the start fade, a release and the sample's end fall inside
// chunks or on their edges alike.
TEST(VoicePart, ChunkSizesDoNotChangeWhatAPartPlays)
{
    constexpr int32_t kFrames = 5000;
    auto rendered = [&](int chunk, int32_t releaseStart, int32_t* finishedAt) {
        PartRig rig(kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            rig.sample->data()[i] = std::sin(0.05f * float(i)) * (1.0f - float(i) / kFrames);
        VoicePart& p = *rig.part;
        p.gain = 0.7f;
        p.holdFrames = 10;
        p.envelopeStart = 0.2f;
        p.attackFrames = 50;
        p.decayFrames = 200;
        p.sustainLevel = 0.6f;
        p.advance(1, 0.002f);   // starts with a fade of 88 frames
        if (releaseStart >= 0)
            p.planRelease(releaseStart, 700, 150);
        std::vector<float> out(kFrames + 1000, 0.0f);
        *finishedAt = -1;
        for (int at = 0; at < int(out.size()) && *finishedAt < 0; at += chunk) {
            const int n = std::min(chunk, int(out.size()) - at);
            if (p.render(out.data() + at, out.data() + at, n, 44100.0f, 0.9f, VoicePart::changeCount()))
                *finishedAt = at;
        }
        return out;
    };
    for (int32_t release : {-1, 2999, 3000, 4700}) {
        int32_t wholeEnd = 0;
        const std::vector<float> whole = rendered(int(kFrames) + 1000, release, &wholeEnd);
        ASSERT_NE(whole[300], 0.0f);
        for (int chunk : {1, 3, 16, 64, 100, 256, 1000}) {
            int32_t end = 0;
            EXPECT_EQ(rendered(chunk, release, &end), whole) << "release " << release << ", chunk " << chunk;
            // The chunk in which it ends says so.
            EXPECT_GE(end, 0);
            EXPECT_LT(end, release < 0 ? kFrames : release + 701);
            EXPECT_GT(end + chunk, release < 0 ? kFrames - 2 : std::min(release + 699, kFrames - 2));
        }
    }
}

// A sample kept packed in memory plays exactly as its decoded frames do, at
// its own rate and others, through a loop, the start fade and a release, in
// any chunks: the renderer decodes it window by window as it reads. So does
// a view of 16-bit integers (a mapped sample cache's), which it reads in
// place, and a view with a gain (a pad's volume), which it decodes.
TEST(VoicePart, PackedSamplesPlayAsTheirFrames)
{
    constexpr int32_t kFrames = 20000;
    std::vector<int32_t> ints(kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
        ints[size_t(i)] = int32_t(std::lround(26000.0 * std::sin(0.031 * i) * std::exp(-i / 9000.0)));
    auto packedStorage = [&] {
        PackedArray storage;
        storage.encode(ints.data(), kFrames, 2, 16);
        return storage;
    };
    std::vector<float> frames(kFrames);
    PackedArray::decode(packedStorage(), frames.data(), 0, kFrames, nullptr);
    const std::vector<int16_t> narrow(ints.begin(), ints.end());
    std::vector<float> scaled(frames);
    for (float& f : scaled)
        f *= 0.6f;
    enum Kind { kFloats, kPacked, kView, kScaledView };

    struct Row
    {
        float pitch;
        bool loop, release;
    };
    const Row rows[] = {{1.0f, false, false}, {1.0f, true, true}, {0.93f, false, true}, {1.37f, true, false}};
    auto rendered = [&](Kind kind, const Row& row, int chunk, const std::vector<float>& source) {
        FarrayRef sample(kind == kFloats   ? Farray::create(kFrames)
                         : kind == kPacked ? Farray::createPacked(packedStorage())
                                           : Farray::createPacked(PackedArray::view16(narrow.data(), kFrames, nullptr)));
        if (kind == kFloats)
            std::copy(source.begin(), source.end(), sample->data());
        if (kind == kScaledView)
            sample->scale(0.6f);
        MatrixCell cell;
        cell.sample.store(sample.get());
        cell.frames = kFrames;
        cell.start = row.loop ? 5000 : 0;
        cell.end = row.loop ? 9001 : -1;
        std::vector<float> out(30000, 0.0f);
        {
            VoicePart part(&cell);
            part.pitch = row.pitch;
            part.looping = row.loop ? 1 : 0;
            part.gain = 0.7f;
            part.advance(1, 0.002f);   // starts with a fade
            if (row.release)
                part.planRelease(17000, 3000, 600);
            for (int at = 0; at < int(out.size()); at += chunk)
                if (part.render(out.data() + at, out.data() + at, std::min(chunk, int(out.size()) - at), 44100.0f,
                                1.0f, VoicePart::changeCount()))
                    break;
        }
        cell.sample.store(nullptr);
        return out;
    };
    for (const Row& row : rows) {
        const std::vector<float> expected = rendered(kFloats, row, 30000, frames);
        const std::vector<float> expectedScaled = rendered(kFloats, row, 30000, scaled);
        ASSERT_NE(expected[3000], 0.0f);
        for (int chunk : {1, 7, 64, 256, 1000, 30000})
            for (Kind kind : {kPacked, kView, kScaledView})
                EXPECT_EQ(rendered(kind, row, chunk, frames), kind == kScaledView ? expectedScaled : expected)
                    << "storage " << int(kind) << ", pitch " << row.pitch << (row.loop ? ", loop" : "")
                    << (row.release ? ", release" : "") << ", chunk " << chunk;
    }
}

TEST(VoicePart, SnippetsReadOnePeriodAroundThePosition)
{
    PartRig rig(1000);
    rig.part->position = 100;
    float values[8];
    ASSERT_TRUE(rig.part->waveformSnippet(values, 8, 16.0f));
    // A ramp of slope 1 over 16 frames in 8 values: steps of 2 around its mean.
    for (int i = 1; i < 8; ++i)
        EXPECT_NEAR(values[i] - values[i - 1], 2.0f, 1e-4f);
    EXPECT_NEAR(values[0] + values[7], 0.0f, 1e-4f);
    EXPECT_FALSE(rig.part->waveformSnippet(values, 8, 4000.0f));
    VoicePart none;
    EXPECT_FALSE(none.waveformSnippet(values, 8, 16.0f));
}

}  // namespace
