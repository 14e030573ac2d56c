// The pedal drive's types without an effect id: their tables, the rectifier
// and bias-drift stages and the knob laws the circuits name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EngineInfo.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/drive/PedalDriveEngine.h"

namespace pedal_circuits_test {

namespace {

using enginetest::prepare;

// Builds a stereo engine ready to process. The caller owns it, and the number asked for need not
// be the type obtained, since unknown numbers fall back to type 0.
std::unique_ptr<PedalDriveEngine> pedal(int32_t type, float rate = 44100.0f)
{
    std::unique_ptr<EffectEngine> engine(createPedalDriveEngine(type));
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot stand
    // in a function that returns one.
    EXPECT_NE(engine, nullptr);
    prepare(*engine, rate, 2);
    // release() hands over the only ownership, so the engine is not deleted twice. The cast is
    // unchecked and relies on the factory building this class.
    return std::unique_ptr<PedalDriveEngine>(static_cast<PedalDriveEngine*>(engine.release()));
}

// Amplitude of `hz` in x (a single-bin DFT).
double amplitudeAt(const std::vector<float>& x, double hz, double rate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 2.0 * M_PI * hz * double(i) / rate;
        re += x[i] * std::cos(w);
        im -= x[i] * std::sin(w);
    }
    // A sine of amplitude A correlates to A · N / 2, hence the factor 2 / N. The result is closest
    // when the stretch holds whole cycles.
    return 2.0 * std::hypot(re, im) / double(x.size());
}

// Feeds the same sine to both channels and returns the left output. The first half is dropped so
// that start-up and knob glides stay out of the measurement: 400 blocks give 200 · 16 = 3200
// samples.
std::vector<float> render(PedalDriveEngine& engine, float hz, float amplitude, int blocks)
{
    std::vector<float> out;
    dsp::SignalBuffer in[2], o[2];
    for (int64_t b = 0; b < blocks; ++b) {
        in[0] = enginetest::sineBlock(hz, amplitude, 44100.0f, b);
        in[1] = in[0];
        engine.process(o, in, 0);
        if (b >= blocks / 2)
            out.insert(out.end(), o[0].samples(), o[0].samples() + 16);
    }
    return out;
}

// Ties each type to its row count and knob names, then checks that moving the knobs to their
// extremes does not leave the filters unstable. Rows 0–4 are set for every type, so a type with
// three rows must put up with the surplus calls.
TEST(PedalCircuits, EveryTypePublishesItsTableAndRunsFinite)
{
    struct Case
    {
        int32_t type, rows;
        const char* row1;
        const char* row3;  // null: no such row
    };
    const Case cases[] = {
        {1, 3, "Tone", nullptr},  {2, 3, "Tone", nullptr},    {3, 3, "Tone", nullptr},
        {5, 4, "Low", "High"},    {7, 4, "Mellow-Brite", "Octave/Sustain"},
        {8, 3, "Tone", nullptr},  {10, 3, "Tone", nullptr},   {11, 3, "Tone", nullptr},
        {12, 5, "Low", "High"},   {13, 3, "Tone", nullptr},   {14, 4, "Low", "High"},
        {15, 4, "Low", "High"},   {16, 4, "Mellow-Brite", "Octave/Sustain"},
        {17, 3, "Tone", nullptr}, {18, 3, "Tone", nullptr},
    };
    for (const Case& c : cases) {
        auto engine = pedal(c.type);
        EXPECT_EQ(engine->type(), c.type);
        EngineInfo info;
        const EngineParamSpec* rows = engine->getParamInfo(info);
        ASSERT_EQ(info.paramCount, c.rows) << c.type;
        EXPECT_EQ(info.group, 1);
        EXPECT_STREQ(rows[1].name, c.row1) << c.type;
        // Row 3 may only be read where the table has one; the three-row types carry null here.
        if (c.row3 != nullptr) {
            EXPECT_STREQ(rows[3].name, c.row3) << c.type;
        }
        // Every knob at its ends, then a loud tone: finite, not silent.
        for (int32_t row = 0; row < 5; ++row)
            for (float n : {0.0f, 1.0f, 0.5f})
                engine->setParameterNormalized(row, n, 0);
        // Position 0.5 comes last in the loop above, so the tone is played with the knobs centred,
        // after they have been at both ends.
        const std::vector<float> out = render(*engine, 220.0f, 0.5f, 400);
        double energy = 0.0;
        for (float v : out) {
            // Stops at the first bad sample, since one NaN would spoil the sum and hide where it
            // began.
            ASSERT_TRUE(std::isfinite(v)) << c.type;
            energy += double(v) * v;
        }
        EXPECT_GT(energy, 0.0) << c.type;
    }
    // Out-of-range type numbers build type 0.
    EXPECT_EQ(pedal(19)->type(), 0);
    EXPECT_EQ(pedal(-2)->type(), 0);
}

// Both coefficients follow powers of 0.01 scaled by the sample rate: hold = 0.01^(100 / rate) and
// charge = 1 − 0.01^(236.74242 / rate). At 44.1 kHz these give type 2's figures, 0.98961 and
// 0.02442; the 48 kHz engine below shows that the rate really enters.
TEST(PedalCircuits, BiasDriftCoefficientsAndDecay)
{
    auto engine = pedal(2);
    EXPECT_NEAR(engine->chargeCoefficient(), 0.02441889f, 1e-7f);
    EXPECT_NEAR(engine->holdCoefficient(), 0.98961174f, 1e-7f);
    EXPECT_TRUE(engine->biasDrifting());
    // A loud stretch charges the bias; silence then lets it fall by c2 per
    // sample once the input filters' ring is below 0.07.
    render(*engine, 300.0f, 0.8f, 200);
    EXPECT_GT(engine->biasState(0), 0.0f);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 100; ++b)
        engine->process(out, in, 0);
    const float before = engine->biasState(0);
    engine->process(out, in, 0);
    // One block is 16 samples, so the bias falls to hold^16, about 0.846 of its value. The
    // tolerance scales with the bias, which is tiny by now, and 1e-30 keeps it above zero.
    EXPECT_NEAR(engine->biasState(0), before * std::pow(engine->holdCoefficient(), 16.0f), 1e-6f * before + 1e-30f);

    auto fast = pedal(8, 48000.0f);
    EXPECT_NEAR(fast->chargeCoefficient(), 1.0 - std::pow(0.01, 236.74242 / 48000.0), 1e-6);
    EXPECT_NEAR(fast->holdCoefficient(), std::pow(0.01, 100.0 / 48000.0), 1e-6);
    fast->reset();
    EXPECT_EQ(fast->biasState(0), 0.0f);
}

// The output must be exactly zero and not merely quiet. Only the last sample is checked, after
// 2000 blocks or about 0.73 s, which leaves a gain glide time to finish.
TEST(PedalCircuits, DriveZeroSilencesTypes17And18)
{
    for (int32_t type : {17, 18}) {
        auto engine = pedal(type);
        engine->setParameter(PedalDriveEngine::kDrive, 0.0f, 0);
        EXPECT_EQ(engine->driveTarget(), 0.0f) << type;
        const std::vector<float> out = render(*engine, 440.0f, 0.5f, 2000);
        EXPECT_EQ(out.back(), 0.0f) << type;
    }
    auto engine = pedal(18);
    EXPECT_EQ(engine->levelTarget(), 1.0f);
    engine->setParameter(PedalDriveEngine::kLevel, 0.0f, 0);
    // Type 18 ignores the Level knob: its target stays at 1 even with the knob at 0.
    EXPECT_EQ(engine->levelTarget(), 1.0f);  // no level law
}

// Rectifying folds the negative half-waves up, so the wave repeats twice per cycle and 200 Hz
// turns mainly into 400 Hz. The input is only 0.02 so that the clipper adds few harmonics of its
// own.
TEST(PedalCircuits, Type7OctaveRectifiesIntoTheSecondHarmonic)
{
    for (bool octave : {false, true}) {
        auto engine = pedal(7);
        engine->setParameter(PedalDriveEngine::kDrive, 0.0f, 0);  // the clipper stays nearly linear
        engine->setParameter(PedalDriveEngine::kControl3, octave ? 1.0f : 0.0f, 0);
        EXPECT_EQ(engine->rectifying(), octave);
        // Half of the 4000 blocks is kept, 32000 samples, so frequencies 200 Hz apart are well
        // separated.
        const std::vector<float> out = render(*engine, 200.0f, 0.02f, 4000);
        const double f1 = amplitudeAt(out, 200.0, 44100.0);
        const double f2 = amplitudeAt(out, 400.0, 44100.0);
        // With the octave on, the second harmonic must exceed the fundamental threefold; with it
        // off, the fundamental must lead by more than 30 to 1.
        if (octave)
            EXPECT_GT(f2, 3.0 * f1);
        else
            EXPECT_GT(f1, 30.0 * f2);
    }
}

// Reads targets and sections straight after setting a knob, without processing: the laws act on
// the targets at once, and glides play no part here.
TEST(PedalCircuits, KnobLawsTheCircuitsName)
{
    // Type 16: the Octave/Sustain switch multiplies the Sustain gain by 10.
    auto fuzz = pedal(16);
    fuzz->setParameter(PedalDriveEngine::kDrive, 6.0f, 0);
    const float off = fuzz->driveTarget();
    fuzz->setParameter(PedalDriveEngine::kControl3, 1.0f, 0);
    EXPECT_FLOAT_EQ(fuzz->driveTarget(), 10.0f * off);

    // Type 5's Low stops at 9.4.
    auto five = pedal(5);
    // setTone takes a position, so 0.94 is 9.4 on the 0–10 knob. Beyond that the design must not
    // change at all, which the bytewise comparison of the coefficients shows.
    five->setTone(0.94f);
    const dsp::BiquadCoefficients at94 = five->section(2, 2);
    five->setTone(1.0f);
    const dsp::BiquadCoefficients at10 = five->section(2, 2);
    EXPECT_EQ(std::memcmp(&at94, &at10, sizeof at94), 0);
    five->setParameter(1, 5.0f, 0);
    EXPECT_NEAR(five->section(2, 2).b0, 1.0f, 1e-4f);  // flat at the centre

    // Type 14: Level 0 gives exactly 0, and Level moves B2 on both channels.
    auto fourteen = pedal(14);
    fourteen->setParameter(PedalDriveEngine::kLevel, 0.0f, 0);
    EXPECT_EQ(fourteen->levelTarget(), 0.0f);
    // This is a copy taken at Level 0, to compare with the same section after the knob has moved
    // to 10.
    const dsp::BiquadCoefficients b2 = fourteen->section(1, 2);
    fourteen->setParameter(PedalDriveEngine::kLevel, 10.0f, 0);
    EXPECT_NE(fourteen->section(1, 2).b0, b2.b0);
    EXPECT_FLOAT_EQ(fourteen->levelTarget(), 1.25f);
    dsp::SignalBuffer in[2], out[2];
    for (int64_t b = 0; b < 300; ++b) {
        in[0] = enginetest::sineBlock(150.0f, 0.3f, 44100.0f, b);
        in[1] = in[0];
        fourteen->process(out, in, 0);
        // Equal input must give bit-equal output. A section redesigned on one channel only would
        // make the two drift apart within these 300 blocks.
        ASSERT_EQ(std::memcmp(&out[0], &out[1], sizeof out[0]), 0) << b;
    }

    // Type 3 fixes nothing: with every knob centred only its drive and tone
    // sections are set.
    auto three = pedal(3);
    for (int32_t cascade = 0; cascade < 3; ++cascade)
        for (int32_t k = 0; k < 4; ++k) {
            // Of the twelve sections only (0, 0), (0, 2) and (1, 2) may hold a design; the other
            // nine must be exact wires.
            const bool set = (cascade == 0 && (k == 0 || k == 2)) || (cascade == 1 && k == 2);
            const dsp::BiquadCoefficients c = three->section(cascade, k);
            EXPECT_EQ(c.b0 == 1.0f && c.b1 == 0.0f && c.a1 == 0.0f && c.b2 == 0.0f && c.a2 == 0.0f, !set)
                << cascade << ' ' << k;
        }
}

// Compares the drive target and filter coefficients at four knob positions with values computed by
// a separate Python script. Requests and answers are matched by key, so the key built in the
// second loop must equal the requested one character for character.
TEST(PedalCircuits, KnobLawsEqualAnIndependentTranscription)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy/scipy are not available to /usr/bin/python3";
    struct Law
    {
        int32_t type, knob;
    };
    const Law laws[] = {{1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {5, 0}, {5, 1}, {5, 3}, {7, 0}, {7, 1},
                        {8, 0}, {8, 1}, {10, 0}, {10, 1}, {11, 0}, {12, 0}, {13, 0}, {13, 1}, {14, 0}, {14, 2},
                        {15, 0}, {16, 1}, {16, 2}, {17, 0}, {18, 0}, {18, 1},
                        // knob 9: the fixed sections, as a new engine holds them
                        {1, 9}, {2, 9}, {5, 9}, {7, 9}, {8, 9}, {10, 9}, {11, 9}, {13, 9}, {14, 9}, {15, 9},
                        {16, 9}, {17, 9}};
    const float positions[] = {0.0f, 0.3f, 0.7f, 1.0f};
    std::string request;
    for (const Law& l : laws)
        for (float n : positions)
            request += "t" + std::to_string(l.type) + "k" + std::to_string(l.knob) + "n"
                       + testsupport::referenceNumber(n) + ' ' + std::to_string(l.type) + ' '
                       + std::to_string(l.knob) + ' ' + testsupport::referenceNumber(n) + " 44100\n";
    const testsupport::ReferenceAnswers ref = testsupport::runPythonReference(
        std::string(MAROVIA_TEST_DATA_DIR) + "/pedal_circuits_reference.py", request);
    ASSERT_TRUE(ref.ok()) << ref.error;
    int sections = 0;
    for (const Law& l : laws) {
        for (float n : positions) {
            // A new engine for each position, so that no earlier knob move can affect the sections
            // being compared.
            auto engine = pedal(l.type);
            // Knob 9 matches no case, which leaves the engine as built and exposes its fixed
            // sections.
            switch (l.knob) {
            case 0: engine->setDrive(n); break;
            case 1: engine->setTone(n); break;
            case 2: engine->setLevel(n); break;
            case 3: engine->setControl3(n); break;
            default: break;
            }
            const std::string key = "t" + std::to_string(l.type) + "k" + std::to_string(l.knob) + "n"
                                    + testsupport::referenceNumber(n);
            const std::vector<double>& v = ref.at(key);
            ASSERT_FALSE(v.empty()) << key;
            // NaN in the first place means that the reference gives no drive target for this law.
            if (!std::isnan(v[0])) {
                EXPECT_NEAR(engine->driveTarget(), v[0], 1e-5 * std::fabs(v[0])) << key;
            }
            // After the drive target come groups of seven: cascade, section, then b0, b1, b2, a1,
            // a2. An answer of 15 values thus describes two sections, and an incomplete group at
            // the end is not read.
            for (size_t i = 1; i + 7 <= v.size(); i += 7) {
                const dsp::BiquadCoefficients c = engine->section(int32_t(v[i]), int32_t(v[i + 1]));
                const float got[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
                ++sections;
                for (int j = 0; j < 5; ++j)
                    EXPECT_NEAR(got[j], v[i + 2 + size_t(j)], 1e-5 * std::fmax(1.0, std::fabs(v[i + 2 + size_t(j)])))
                        << key << " section " << v[i] << ',' << v[i + 1] << " coefficient " << j;
            }
        }
    }
    // The loop above compares only what the reference returns, so missing groups would pass
    // unnoticed. The total of 4 positions · 40 sections = 160 catches that, and it has to be
    // updated whenever a law is added or removed.
    EXPECT_EQ(sections, 4 * (22 + 18));  // every designed section of the laws above was compared
}

}  // namespace

}  // namespace pedal_circuits_test
