// The bass amplifier TA_SVT_CL: its knob laws, the flat tone stack, the
// treble corner near 1985 Hz and the whole small-signal response measured
// from sine sweeps by numpy against a model built from its description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/BassAmpEngine.h"

namespace bass_amp_test {

namespace {

using enginetest::makeEngine;
using enginetest::prepare;

// The values are the row numbers passed to setParameter, in the order of the names checked in the
// first test. The last one is 7, so 8 is the first number out of range.
enum Row : int32_t { kGain, kUltraLo, kUltraHi, kBass, kMidrange, kMidFreq, kTreble, kMaster };

// The cast is unchecked, so it may be used only on engines made with BassAmpEngine::kEffectId.
BassAmpEngine& asAmp(EffectEngine& engine)
{
    return static_cast<BassAmpEngine&>(engine);
}

TEST(BassAmp, ReportsItsRowsAndLatency)
{
    auto engine = makeEngine(BassAmpEngine::kEffectId);
    ASSERT_NE(engine, nullptr);
    EngineInfo info;
    const EngineParamSpec* rows = engine->getParamInfo(info);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(info.paramCount, 8);
    EXPECT_EQ(info.group, 0);
    EXPECT_FALSE(info.widensToStereo);
    EXPECT_EQ(info.latency, 6);
    const char* names[] = {"Gain", "Ultra Lo", "Ultra Hi", "Bass", "Midrange", "Mid Freq", "Treble", "Master"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(rows[i].name, names[i]);
    EXPECT_EQ(rows[kMidFreq].maximum, 4.0f);
    // An accepted row returns its knob position from 0 to 1, so -1 cannot be mistaken for a valid
    // result.
    EXPECT_EQ(engine->setParameter(8, 1.0f, 0), -1.0f);   // no such row
}

TEST(BassAmp, GainAndMasterFollowTheirLaws)
{
    struct Case
    {
        int32_t row;
        float value;
        float target;
    };
    // The three Gain points fit (15^(v/10) - 1) * 0.63 + 0.09. At 10 this is 14 * 0.63 + 0.09 =
    // 8.91, at 5 it is 2.873 * 0.63 + 0.09 = 1.90, and at 0 the power term vanishes and leaves
    // 0.09.
    const Case cases[] = {
        {kGain, 0.0f, 0.09f}, {kGain, 10.0f, 8.91f}, {kGain, 5.0f, (std::sqrt(15.0f) - 1.0f) * 0.63f + 0.09f},
        {kMaster, 0.0f, 0.008f}, {kMaster, 10.0f, 0.792f},
    };
    for (const Case& c : cases)
    {
        auto engine = makeEngine(BassAmpEngine::kEffectId);
        EXPECT_FLOAT_EQ(engine->setParameter(c.row, c.value, 0), c.value / 10.0f);
        const BassAmpEngine& amp = asAmp(*engine);
        // No block has been processed yet, so the targets must follow from setParameter alone.
        EXPECT_NEAR(c.row == kGain ? amp.inputGainTarget() : amp.outputGainTarget(), c.target, 1e-5f)
            << c.row << " " << c.value;
    }
    // The gains glide by 0.04 of the distance per block.
    auto engine = makeEngine(BassAmpEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    engine->setParameter(kGain, 0.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    engine->process(out, in, 0);
    // The gain in use starts at 1.0, so one block towards 0.09 gives 1 - 0.91 * 0.04 = 0.9636.
    EXPECT_FLOAT_EQ(asAmp(*engine).inputGain(), 1.0f + (0.09f - 1.0f) * 0.04f);
}

TEST(BassAmp, CentredKnobsGiveAFlatToneStackAndSilenceStaysSilent)
{
    auto engine = makeEngine(BassAmpEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    engine->setParameter(kBass, 5.0f, 0);
    engine->setParameter(kTreble, 5.0f, 0);
    // The comparisons are exact: with both knobs centred the section has to be a true wire, not a
    // shelf whose boost merely rounds to nothing.
    const dsp::BiquadCoefficients flat = asAmp(*engine).toneSection();
    EXPECT_EQ(flat.b0, 1.0f);
    EXPECT_EQ(flat.b1, 0.0f);
    EXPECT_EQ(flat.b2, 0.0f);
    EXPECT_EQ(flat.a1, 0.0f);
    EXPECT_EQ(flat.a2, 0.0f);
    dsp::SignalBuffer in[2], out[2];
    // The peak must be exactly zero in both channels for all 400 blocks, so a bias or offset from
    // the clippers may not leak out. The run also gives the gliding gains time to settle before
    // the impulse.
    for (int block = 0; block < 400; ++block)
    {
        engine->process(out, in, 0);
        EXPECT_EQ(enginetest::peakOf(out, 2), 0.0f);
    }
    // An impulse leaves the two three-sample cascades after six samples.
    in[0][0] = 1.0f;
    engine->process(out, in, 0);
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(out[0][n], 0.0f) << n;
    // The first non-zero sample is number 6, which ties the signal path to the latency of 6
    // reported in the first test.
    EXPECT_NE(out[0][6], 0.0f);
}

// Stepped sines through the engine, each frequency for 0.25 s to settle and
// 0.25 s recorded; gains settle first.
std::vector<float> sweep(EffectEngine& engine, float rate, float amplitude, const std::vector<double>& freqs)
{
    dsp::SignalBuffer in[2], out[2];
    for (int block = 0; block < int(rate) / 16; ++block)   // one second of silence
        engine.process(out, in, 0);
    // A quarter of a second in blocks of 16: 44100 / 64 gives 689 blocks, or 11024 samples. The
    // recording holds that many samples per frequency, one after the other without separators, so
    // the script has to cut it at the same length.
    const int64_t blocksPerHalf = int64_t(rate) / 64;
    std::vector<float> recorded;
    for (double f : freqs)
    {
        for (int64_t block = 0; block < 2 * blocksPerHalf; ++block)
        {
            // The block index restarts at 0 for each frequency, so a step begins a new sine and
            // may click. The half that is not recorded absorbs this.
            in[0] = enginetest::sineBlock(float(f), amplitude, rate, block);
            in[1] = in[0];
            engine.process(out, in, 0);
            if (block >= blocksPerHalf)
                recorded.insert(recorded.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
        }
    }
    return recorded;
}

TEST(BassAmp, SineSweepsMatchTheModelAndTheTrebleCornerSitsNear1985Hz)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy and scipy are not installed";
    const float rate = 44100.0f;
    const float amplitude = 0.5f;   // with Gain 0 and Master 10 both clippers stay below their knees
    const double corner = 250.0 * std::pow(10.0, 0.9);   // 1985.8 Hz
    // Later checks use positions in this list: index 6 is 1000 Hz, index 8 is the corner and the
    // last entry is 12000 Hz. Inserting a frequency means adjusting them.
    const std::vector<double> freqs = {25, 40, 70, 120, 250, 500, 1000, 1500, corner, 2500, 4000, 7000, 12000};
    struct Setting
    {
        const char* key;
        float bass, treble;
    };
    const Setting settings[] = {{"flat", 5.0f, 5.0f}, {"treble10", 5.0f, 10.0f}, {"treble0", 5.0f, 0.0f},
                                {"bass10", 10.0f, 5.0f}, {"bass0_treble7", 0.0f, 7.0f}};
    // The directory is declared outside the loop so that the recordings still exist when Python
    // reads them after it.
    testsupport::TempDir dir;
    std::string requests;
    std::string list;
    for (double f : freqs)
        list += " " + testsupport::referenceNumber(f);
    for (const Setting& s : settings)
    {
        auto engine = makeEngine(BassAmpEngine::kEffectId);
        prepare(*engine, rate, 2);
        engine->setParameter(kGain, 0.0f, 0);
        engine->setParameter(kMaster, 10.0f, 0);
        engine->setParameter(kBass, s.bass, 0);
        engine->setParameter(kTreble, s.treble, 0);
        engine->setParameter(kMidrange, 5.0f, 0);
        const std::vector<float> recorded = sweep(*engine, rate, amplitude, freqs);
        const std::string path = dir.file(std::string(s.key) + ".f32");
        // The file holds bare 32-bit floats with no header. It is closed before the script runs,
        // so that all buffered samples are on disk.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(recorded.data(), sizeof(float), recorded.size(), file);
        std::fclose(file);
        // The rate and amplitude are written as literals here and must be kept equal to the
        // constants above; the script needs the amplitude to turn a level into a gain.
        requests += "measure m_" + std::string(s.key) + " " + path + " 44100 0.5" + list + "\n";
        // The model receives knob positions from 0 to 1: the fixed 0 and 1 are Gain 0 and Master
        // 10, followed by Bass and Treble divided by ten.
        requests += "model e_" + std::string(s.key) + " 44100 0 1 " + testsupport::referenceNumber(s.bass / 10.0) + " " +
                    testsupport::referenceNumber(s.treble / 10.0) + list + "\n";
    }
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/bass_amp_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Setting& s : settings)
    {
        const auto& measured = answers.at(std::string("m_") + s.key);
        const auto& expected = answers.at(std::string("e_") + s.key);
        ASSERT_EQ(measured.size(), freqs.size()) << s.key;
        ASSERT_EQ(expected.size(), freqs.size()) << s.key;
        for (size_t i = 0; i < freqs.size(); ++i)
            EXPECT_NEAR(measured[i], expected[i], 0.05) << s.key << " at " << freqs[i] << " Hz";
    }
    // Relative to the flat setting, Treble 10 and Treble 0 are mirror images
    // that meet their half-way gain (±15.06 dB of ±18) at the same corner.
    const size_t at = 8;
    const double flat = answers.at("m_flat")[at];
    const double boost = answers.at("m_treble10")[at] - flat;
    const double cut = answers.at("m_treble0")[at] - flat;
    // g is 7.943, the full 18 dB as a linear gain. At the corner the squared gain is the mean of g
    // squared and 1, (63.1 + 1) / 2 = 32.05, which is 15.06 dB.
    const double g = std::pow(10.0, 0.9);
    const double halfWay = 10.0 * std::log10((g * g + 1.0) / 2.0);
    EXPECT_NEAR(boost, halfWay, 0.15);
    EXPECT_NEAR(cut, -halfWay, 0.15);
    // At 12 kHz the shelf has nearly reached its full 18 dB, and the 0.6 dB tolerance allows for
    // the rest.
    EXPECT_NEAR(answers.at("m_treble10").back() - answers.at("m_flat").back(), 20.0 * std::log10(g), 0.6);
    // With a flat tone stack the two gains are all that remains: 0.09 * 0.792 = 0.0713, or -22.94
    // dB.
    EXPECT_NEAR(answers.at("m_flat")[6], 20.0 * std::log10(0.09 * 0.792), 0.02);   // 1 kHz: the two gains
}

}  // namespace

}  // namespace bass_amp_test
