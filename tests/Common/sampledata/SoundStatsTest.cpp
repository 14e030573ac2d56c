#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SoundArchive.h"
#include "sampledata/SoundStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>

#include "tests/support/TestSupport.h"

TEST(SoundStats, AddFindAndStoreSampleFollowTheRecordRules)
{
    SoundStatsSet set(3);
    SoundStatsHit* a1 = set.add("Kick", 1, 'A');
    SoundStatsHit* a2 = set.add("Kick", 2, 'A');
    set.add("Kick", 1, 'B');
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(set.findHit("Kick", 1, 'A'), a1);
    EXPECT_EQ(set.findHit("Kick", 2, 'A'), a2);
    EXPECT_EQ(set.findHit("Kick", 3, 'A'), nullptr);
    EXPECT_EQ(set.findHit("Kick", 1, 'C'), nullptr);
    EXPECT_EQ(set.findHit("Snare", 1, 'A'), nullptr);
    EXPECT_EQ(set.findHit("Kick", 65537, 'A'), a1);   // takes compare as signed 16 bits
    // New records go to the front.
    EXPECT_EQ(set.find("Kick")->layers().front().letter, 'B');
    EXPECT_EQ(&set.find("Kick")->findLayer('A')->hits.front(), a2);
    // Defaults: words 0-5 zero, low half of word 6 = -1, loop 0 / -1.
    EXPECT_EQ(a1->mics.size(), 3u);
    EXPECT_EQ(a1->mics[1][6], 0xFFFFu);
    EXPECT_EQ(a1->loopEnd, -1);

    FarrayRef sample(Farray::create(1000));
    for (uint32_t i = 0; i < 1000; ++i)
        sample->data()[i] = i == 10 ? -0.75f : 0.25f;
    sample->loopStart = 0;
    sample->loopEnd = 800;   // trimmed end: a valid range
    a1->storeSample(1, *sample, 0);
    EXPECT_EQ(a1->mics[1][0], 1000u);
    EXPECT_EQ(a1->mics[1][1], 4000u);
    EXPECT_FLOAT_EQ(a1->energy(1), 999 * 0.0625f + 0.5625f);
    EXPECT_FLOAT_EQ(a1->peak, 0.75f);
    EXPECT_EQ(a1->loopEnd, 800);
    sample->pack(2, 16);
    a1->storeSample(2, *sample, 1);
    EXPECT_EQ(a1->mics[2][2], uint32_t(sample->packedSize()));
    EXPECT_EQ(a1->mics[2][1], 0u);
}

TEST(SoundStats, FileRoundTripKeepsOrderAndAdaptsTheMicCount)
{
    SoundStatsSet set(2);
    for (int take = 1; take <= 3; ++take) {
        SoundStatsHit* hit = set.add("Snare_", take, 'C');
        hit->peak = 0.1f * take;
        hit->skip = take == 2;
        hit->mics[1][0] = 100u * take;
    }
    set.add("Tom", 1, 'A')->loopStart = 7;
    const auto bytes = set.write();

    SoundStatsSet wider;
    ASSERT_TRUE(wider.read(bytes, 4, "test"));
    EXPECT_EQ(wider.patterns(), (std::vector<std::string>{"Snare_", "Tom"}));
    EXPECT_EQ(wider.write().size(), bytes.size() + 2 * 4 * 28);   // two more mics per hit
    const SoundStatsHit* hit = wider.findHit("Snare_", 2, 'C');
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->skip, 1);
    EXPECT_EQ(hit->mics[1][0], 200u);
    EXPECT_EQ(hit->mics[3][6], 0xFFFFu);
    EXPECT_EQ(wider.find("Snare_")->layers().front().hits.front().take, 3);   // list order kept
    EXPECT_EQ(wider.findHit("Tom", 1, 'A')->loopStart, 7);

    SoundStatsSet again;
    ASSERT_TRUE(again.read(bytes, 2, "test"));
    EXPECT_EQ(again.write(), bytes);

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SoundStatsSet damaged;
        EXPECT_FALSE(damaged.read(std::span<const uint8_t>(bytes.data(), cut), 2, "cut")) << cut;
        EXPECT_EQ(damaged.patternCount(), 0u);
    }
}

// Found by fuzzing: a pattern with a zero byte was read, then cut short by
// the pattern table, so that the file written back listed a pattern twice.
TEST(SoundStats, PatternsWithAZeroByteAreRefused)
{
    SoundStatsSet set(1);
    set.add("Kick", 1, 'A');
    set.add("Kicks", 1, 'A');
    std::vector<uint8_t> bytes = set.write();
    // "Kicks" becomes "Kick" + a zero byte: one name, as the table keeps it.
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin("Kicks"), std::end("Kicks") - 1);
    ASSERT_NE(at, bytes.end());
    at[4] = 0;
    SoundStatsSet damaged;
    EXPECT_FALSE(damaged.read(bytes, 1, "test"));
    EXPECT_EQ(damaged.patternCount(), 0u);
}

TEST(SoundArchive, FindsStatisticsAndLoadsStereoPairs)
{
    testsupport::TempDir dir;
    SoundStatsSet stats(3);
    std::vector<SoundArchive::Entry> entries;
    for (int take = 1; take <= 2; ++take) {
        stats.add("Kick", take, 'A');
        FarrayRef left(Farray::create(100)), right(Farray::create(100));
        for (uint32_t i = 0; i < 100; ++i) {
            left->data()[i] = float(take) / 8.0f;
            right->data()[i] = -float(take) / 8.0f;
        }
        entries.push_back({"Kick", 'A', take, 0, encodePackedWave(*left, nullptr, 16, 2)});
        entries.push_back({"Kick", 'A', take, 1, encodePackedWave(*left, right.get(), 24, 1)});
    }
    std::filesystem::create_directories(dir.file("lib/Sounds"));
    testsupport::writeBytes(dir.file("lib/Sounds/kit.bwbw"), SoundArchive::build(48000, 3, stats, entries));

    SoundArchive archive;
    ASSERT_TRUE(archive.open(dir.file("lib"), "Sounds/kit.bwbw", 3));
    EXPECT_EQ(archive.sampleRate(), 48000.0f);
    ASSERT_NE(archive.find("Kick"), nullptr);
    EXPECT_EQ(archive.find("Snare"), nullptr);
    archive.close();   // closed after a pass; the next load opens it again
    Farray* partner = nullptr;
    FarrayRef mic1(archive.loadSample("Kick", 'A', 2, 1, SampleStorage{}, &partner));
    FarrayRef partnerRef(partner);
    ASSERT_TRUE(mic1 && partner);
    EXPECT_EQ(mic1->data()[5], 0.25f);
    EXPECT_EQ(partner->data()[5], -0.25f);
    FarrayRef mic0(archive.loadSample("Kick", 'A', 1, 0, SampleStorage{2, true}, nullptr));
    ASSERT_TRUE(mic0);
    EXPECT_TRUE(mic0->isPacked());
    EXPECT_EQ(archive.loadSample("Kick", 'B', 1, 0, SampleStorage{}, nullptr), nullptr);
}

TEST(SampleEnvelope, DecayingToneGivesAttackEndBoundAndFadeSearch)
{
    const uint32_t frames = 48000;
    FarrayRef tone(Farray::create(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        const double attack = std::min(1.0, i / 2048.0);   // rises over four windows
        tone->data()[i] = float(attack * std::exp(-double(i) / 4000.0) * std::sin(i * 0.2));
    }
    SampleEnvelope* e = SampleEnvelope::analyse(*tone, 512);
    EXPECT_EQ(e->length(), 94);
    EXPECT_GE(e->attackLength(), 2);
    EXPECT_LE(e->attackLength(), 5);
    // -80 dB below the loudest window (about 0.6 of full scale near frame
    // 2048): exp(-t/4000) = 0.6e-4 near frame 38900.
    EXPECT_NEAR(double(e->endBound()), 38900.0, 1000.0);
    EXPECT_NEAR(e->loudness(), tone->energy(), tone->energy() * 1e-5);
    // The level falls by e every 4000 frames (7.8 windows).
    const float a = e->valueAt(20), b = e->valueAt(20 + 4000.0f / 512.0f);
    EXPECT_NEAR(a / b, std::exp(1.0), 0.05);
    EXPECT_FLOAT_EQ(e->valueAt(20, 0.5f), a * 0.5f);
    // Without a fade, the level itself reaches a tenth of window 20's level
    // 2.3 time constants later; a straight 10-window fade from 20 gets there sooner.
    const int natural = e->findFade(a * 0.1f, 1000, 1, 0);
    EXPECT_NEAR(natural, 20 + 2.3 * 4000 / 512, 1.5);
    const int faded = e->findFade(a * 0.1f, 20, 10, 0);
    EXPECT_LT(faded, natural);
    EXPECT_GT(faded, 20);
    e->release();

    SampleEnvelope* stats = SampleEnvelope::fromStatistics(0.8f, 12.0f, 5120, 512);
    EXPECT_FALSE(stats->hasTable());
    EXPECT_FLOAT_EQ(stats->valueAt(5), 0.4f);
    EXPECT_FLOAT_EQ(stats->loudness(), 12.0f);
    stats->release();
}

TEST(SampleEnvelope, ReleaseFadeGainMatchesItsCurve)
{
    EXPECT_FLOAT_EQ(releaseFadeGain(0, 100, 0), 1.0f);
    EXPECT_FLOAT_EQ(releaseFadeGain(50, 100, 0), 0.5f);
    EXPECT_FLOAT_EQ(releaseFadeGain(100, 100, 0), 0.0f);
    EXPECT_FLOAT_EQ(releaseFadeGain(10, 100, 20), std::exp(-0.5f));
    // The exponential and the straight end meet at L - c.
    EXPECT_NEAR(releaseFadeGain(79.999f, 100, 20), releaseFadeGain(80.001f, 100, 20), 1e-4);
}

TEST(AnalyseHarmonic, MeasuresTheWindowAndItsHarmonics)
{
    FarrayRef s(Farray::create(4096));
    const uint32_t n = 940;   // 20 periods of 47 frames
    for (uint32_t i = 0; i < 4096; ++i)
        s->data()[i] = float(0.5 * std::sin(2 * M_PI * i / 47.0) + 0.001 * i);   // tone on a ramp
    // Harmonic 47 × 20 = 940 cycles per 47 → 20 periods over the window.
    EXPECT_NEAR(analyseHarmonic(*s, 940, n, nullptr, 0), 0.5, 0.01);
    EXPECT_LT(analyseHarmonic(*s, 470, n, nullptr, 0), 0.05);
    EXPECT_NEAR(analyseHarmonic(*s, 0, n, nullptr, 0), 0.5 / std::sqrt(2.0), 0.01);   // the ramp is removed
    EXPECT_EQ(analyseHarmonic(*s, 3, 0, nullptr, 0), 1.0);
    // A carried position continues where the last window ended.
    DecodePos pos;
    analyseHarmonic(*s, 0, 1000, &pos, 0);
    EXPECT_EQ(pos.nextFrame, 1000u);
    const double next = analyseHarmonic(*s, 940, n, &pos, 0);
    EXPECT_NEAR(next, analyseHarmonic(*s, 940, n, nullptr, 1000), 1e-9);
    EXPECT_EQ(pos.nextFrame, 1000u + n);
}
