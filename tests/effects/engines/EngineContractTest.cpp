// What every registered engine must do, checked over every effect id that has
// an engine: an engine joins these tests by being registered. Each engine is
// set up as a chain slot sets it up (the catalog's defaults, through a
// preset), then driven directly, block by block, or through a rack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "effects/runtime/Effect.h"
#include "effects/core/EffectEngine.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/EngineFactory.h"
#include "effects/runtime/EngineParameters.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/ImpulseResponseFile.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/runtime/Parameter.h"
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/Preset.h"
#include "effects/chain/SharedRes.h"

namespace engine_contract_test {

namespace {

using dsp::SignalBuffer;

constexpr float kRate = 44100.0f;
constexpr int kChannels = 2;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The shared effect resources (catalog, key table) with this build's engines
// registered, for the length of one test.
class EngineContract : public testing::Test
{
protected:
    void SetUp() override { SharedRes::initialise(); }
    void TearDown() override { SharedRes::deleteInstance(); }
};

// Every id whose engine this build registers (the built-in pass-through and
// sample picker aside).
std::vector<int32_t> registeredIds()
{
    std::vector<int32_t> ids;
    for (int32_t id : creatableEffectIds())
        if (hasEngine(id) && id != kDummyEffectId && id != kSamplePickerEffectId)
            ids.push_back(id);
    return ids;
}

// The slot's set-up, and the engines that play impulse responses given real
// ones (a cabinet, a room) in place of the catalog's neutral default.
std::unique_ptr<EffectEngine> configuredEngine(int32_t id, float rate = kRate)
{
    auto engine = enginetest::configuredEngine(id, rate, kChannels);
    if (engine != nullptr && takesImpulseResponses(id)) {
        EXPECT_TRUE(enginetest::loadTestImpulse(*engine, id));
    }
    return engine;
}

int32_t reportedLatency(EffectEngine& engine)
{
    EngineInfo info;
    engine.getParamInfo(info);
    return info.latency;
}

// Output of one engine, channel 0 then channel 1 interleaved per block.
struct Recording
{
    std::vector<float> left;
    std::vector<float> right;

    bool finiteFrom(size_t at) const
    {
        for (size_t i = at; i < left.size(); ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return false;
        return true;
    }
    double rms(size_t from, size_t to) const
    {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += double(left[i]) * left[i] + double(right[i]) * right[i];
        return std::sqrt(sum / double(2 * (to - from)));
    }
    // Largest minus smallest sample of the span: 0 for a rail or silence.
    double spread(size_t from, size_t to) const
    {
        const auto [lo, hi] = std::minmax_element(left.begin() + long(from), left.begin() + long(to));
        return double(*hi) - double(*lo);
    }
};

// Runs the engine over `blocks` blocks whose input `fill` writes.
template <class Fill>
Recording record(EffectEngine& engine, int blocks, Fill fill)
{
    Recording r;
    SignalBuffer in[kChannels];
    SignalBuffer out[kChannels];
    for (int b = 0; b < blocks; ++b) {
        fill(b, in);
        engine.process(out, in, 0);
        r.left.insert(r.left.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
        r.right.insert(r.right.end(), out[1].samples(), out[1].samples() + dsp::kBlockSize);
    }
    return r;
}

class Noise
{
public:
    explicit Noise(float peak, uint32_t seed = 7) : random_(seed), sample_(-peak, peak) {}
    void operator()(int, SignalBuffer* in)
    {
        for (int c = 0; c < kChannels; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[c][n] = sample_(random_);
    }

private:
    std::mt19937 random_;
    std::uniform_real_distribution<float> sample_;
};

// Engines that sound without input in their slot settings: the sample
// player's free-running voice is a drone by design; gated it waits for input.
const std::pair<int32_t, std::pair<int32_t, float>> kGatedSettings[] = {
    {326, {3, 1.0f}},  // "Mode": gated
};

TEST_F(EngineContract, ResetFollowedBySilenceGivesExactZeros)
{
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        auto engine = configuredEngine(id);
        ASSERT_NE(engine, nullptr);
        for (const auto& [gatedId, setting] : kGatedSettings)
            if (gatedId == id)
                engine->setParameter(setting.first, setting.second, 0);
        record(*engine, 2000, Noise(0.5f));
        engine->reset();
        const Recording r = record(*engine, 1000, [](int, SignalBuffer* in) {
            in[0].clear();
            in[1].clear();
        });
        EXPECT_EQ(r.spread(0, r.left.size()), 0.0);
        EXPECT_EQ(r.rms(0, r.left.size()), 0.0);
    }
}

// A NaN and an infinity in one block: the output is finite again one block
// after the bad samples leave the engine's latency, and it neither sits on a
// rail nor falls silent.
TEST_F(EngineContract, ANonFiniteBurstIsSurvivedWithinOneBlock)
{
    constexpr int kBurstBlock = 600;
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        auto engine = configuredEngine(id);
        ASSERT_NE(engine, nullptr);
        Noise noise(0.5f);
        const Recording r = record(*engine, 1400, [&](int b, SignalBuffer* in) {
            noise(b, in);
            if (b == kBurstBlock) {
                in[0][3] = kNaN;
                in[1][9] = kInfinity;
                in[0][12] = -kInfinity;
            }
        });
        const size_t latency = size_t(reportedLatency(*engine));
        const size_t finiteFrom = size_t(kBurstBlock + 2) * dsp::kBlockSize + latency;
        EXPECT_TRUE(r.finiteFrom(finiteFrom));
        const size_t before = size_t(kBurstBlock - 200) * dsp::kBlockSize;
        const size_t after = size_t(kBurstBlock + 400) * dsp::kBlockSize;
        const double rmsBefore = r.rms(before, before + 3200);
        const double rmsAfter = r.rms(after, after + 3200);
        if (rmsBefore > 1e-3) {
            EXPECT_GT(rmsAfter, 0.5 * rmsBefore);
            EXPECT_LT(rmsAfter, 2.0 * rmsBefore);
            EXPECT_GT(r.spread(after, after + 3200), 0.01);
        }
    }
}

// The same burst through a rack: it never reaches the engine, so every
// output sample is a number, and the sound goes on as before.
TEST_F(EngineContract, EveryEngineInARackSurvivesANonFiniteBurst)
{
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        EffectRack rack;
        rack.setFormat(kRate, 2, 2);
        ASSERT_NE(rack.insertEngine(id, EffectRack::kInputRow, 0, false, nullptr), nullptr);
        const std::vector<float> positions = enginetest::slotPositions(id, rack.engineAt(0, 0)->paramCount);
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] >= 0.0f)
                rack.setParameterNormalized(EffectRack::kInputRow, 0, int32_t(i), positions[i], 0);
        rack.attachAudioThread();

        std::mt19937 random(5);
        std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
        constexpr int kBlock = 128;
        constexpr int kBurst = 300;
        std::vector<float> left, right;
        for (int b = 0; b < 700; ++b) {
            std::vector<float> l(kBlock), r(kBlock);
            for (int n = 0; n < kBlock; ++n) {
                l[size_t(n)] = sample(random);
                r[size_t(n)] = sample(random);
            }
            if (b == kBurst) {
                l[3] = kNaN;
                r[40] = kInfinity;
                l[77] = -kInfinity;
            }
            const float* ins[2] = {l.data(), r.data()};
            float* outs[2] = {l.data(), r.data()};
            rack.processHost(outs, ins, kBlock, false, nullptr, 0);
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
        const Recording out{left, right};
        EXPECT_TRUE(out.finiteFrom(0));
        const size_t before = size_t(kBurst - 100) * kBlock;
        const size_t after = size_t(kBurst + 100) * kBlock;
        const double rmsBefore = out.rms(before, before + 12800);
        if (rmsBefore > 1e-3) {
            EXPECT_GT(out.rms(after, after + 12800), 0.5 * rmsBefore);
            EXPECT_LT(out.rms(after, after + 12800), 2.0 * rmsBefore);
            EXPECT_GT(out.spread(after, after + 12800), 0.01);
        }
        EXPECT_EQ(rack.nonFiniteInputSamples(), 3u);
        EXPECT_EQ(rack.engineResets(), 0u);
    }
}

// White noise peaking at +12 dBFS for two seconds: every output sample is a
// number, and none lies more than 18 dB above the input's peak.
TEST_F(EngineContract, LoudNoiseStaysFiniteAndBounded)
{
    constexpr float kPeak = 4.0f;
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        auto engine = configuredEngine(id);
        ASSERT_NE(engine, nullptr);
        const Recording r = record(*engine, int(2 * kRate / dsp::kBlockSize), Noise(kPeak, 11));
        ASSERT_TRUE(r.finiteFrom(0));
        float peak = 0.0f;
        for (size_t i = 0; i < r.left.size(); ++i)
            peak = std::max({peak, std::fabs(r.left[i]), std::fabs(r.right[i])});
        EXPECT_LE(peak, 8.0f * kPeak);
    }
}

// Settings under which an engine's impulse response peaks at its delay where
// the catalog's defaults would move the peak (a resonant sweep filter).
struct NeutralSettings
{
    int32_t id;
    std::vector<std::pair<int32_t, float>> values;  // parameter index, plain value
};

const NeutralSettings kNeutralSettings[] = {
    {100, {{0, 0.0f}, {5, 2.0f}}},  // the wah as a high-pass at its bottom: it passes an impulse at once
    {184, {{0, 6.0f}}},  // no quantiser: coarse steps would round the impulse away
    {289, {{0, 20.0f}, {1, 0.707f}, {3, 1.0f}, {6, 0.0f}}},  // a high-pass at 20 Hz, unmodulated
    {330, {{0, 6.0f}}},
    {326, {{3, 1.0f}, {5, 0.0f}}},  // the sample player gated at 0 dB: no voice, the dry path alone
    // The bass heads' Color low-pass at its highest corner (the defaults put
    // it near 1.4 kHz and 760 Hz, whose group delay moves the peak), the
    // Shape network flat.
    {335, {{5, 10.0f}}},
    {337, {{2, 0.0f}, {1, 0.0f}}},
    // The guitar amplifier's Model 5, whose filters leave the impulse at the
    // delay (the default's voicing smears it by a sample).
    {280, {{0, 5.0f}}},
};

// Switches that change an engine's latency: parameter index and the values
// to try. Every value's delay is measured against the first one's.
struct LatencySwitch
{
    int32_t id;
    int32_t index;
    std::vector<float> values;
};

const LatencySwitch kLatencySwitches[] = {
    {184, 2, {0.0f, 1.0f}},         // anti-alias cascade or re-sampler
    {282, 2, {0.0f, 1.0f}},         // the tweeter moves the cabinet's low-pass
    {284, 2, {0.0f, 1.0f}},
    {330, 2, {0.0f, 1.0f}},
    {403, 9, {0.0f, 1.0f}},         // oversampling
    {404, 18, {0.0f, 1.0f}},        // oversampling
    {405, 11, {0.0f, 1.0f}},        // oversampling
    {406, 21, {0.0f, 1.0f, 2.0f}},  // oversampling 1x, 2x, 4x
};

// Engines whose impulse response never peaks at its delay alone, so that only
// the delay their switches add is compared: the stepped equaliser's input
// transformer smears every impulse over about a sample; the rotary speaker's
// horn and drum are modulated delay lines, which delay its sound by design
// (158 and 159); the vibrato is a modulated delay without a dry path (40);
// the metal and big-fuzz pedals clip an impulse flat at their centred drive
// (gains near 1000 and 300), so its peak marks no delay (their tests compare
// the figure with the linear path's); the impulse-response cabinet plays a cabinet's
// response here, which peaks well after its onset (its own test measures the
// delay with a unit response); the blend bass head's Color
// low-pass and Low/High network add most of a sample at any setting (its
// test bounds the peak between the figure and one sample later); so does the
// octave generator's output low-pass, a bilinear section whose impulse
// response peaks a sample late at any cutoff (318; its test measures the
// aligned paths against the figure).
constexpr int32_t kRelativeOnly[] = {4, 9, 40, 158, 159, 290, 318, 336, 405};

int32_t measuredDelay(EffectEngine& engine)
{
    engine.reset();
    constexpr int kAt = 40 * dsp::kBlockSize + 5;
    const Recording r = record(engine, 200, [](int b, SignalBuffer* in) {
        for (int c = 0; c < kChannels; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[c][n] = b * dsp::kBlockSize + n == kAt ? 0.1f : 0.0f;
    });
    size_t peakAt = 0;
    for (size_t i = 0; i < r.left.size(); ++i)
        if (std::fabs(r.left[i]) > std::fabs(r.left[peakAt]))
            peakAt = i;
    return int32_t(peakAt) - kAt;
}

template <class Table>
auto rowsOf(const Table& table, int32_t id)
{
    std::vector<const typename std::iterator_traits<decltype(std::begin(table))>::value_type*> rows;
    for (const auto& row : table)
        if (row.id == id)
            rows.push_back(&row);
    return rows;
}

TEST_F(EngineContract, ReportedLatencyIsTheMeasuredDelay)
{
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        auto engine = configuredEngine(id);
        ASSERT_NE(engine, nullptr);
        for (const NeutralSettings* neutral : rowsOf(kNeutralSettings, id))
            for (auto [index, value] : neutral->values)
                engine->setParameter(index, value, 0);
        const bool absolute =
            std::find(std::begin(kRelativeOnly), std::end(kRelativeOnly), id) == std::end(kRelativeOnly);
        if (absolute) {
            EXPECT_EQ(measuredDelay(*engine), reportedLatency(*engine));
        }
        for (const LatencySwitch* latencySwitch : rowsOf(kLatencySwitches, id)) {
            engine->setParameter(latencySwitch->index, latencySwitch->values[0], 0);
            const int32_t baseMeasured = measuredDelay(*engine);
            const int32_t baseReported = reportedLatency(*engine);
            for (float value : latencySwitch->values) {
                SCOPED_TRACE(value);
                engine->setParameter(latencySwitch->index, value, 0);
                const int32_t measured = measuredDelay(*engine);
                EXPECT_EQ(measured - baseMeasured, reportedLatency(*engine) - baseReported);
                if (absolute) {
                    EXPECT_EQ(measured, reportedLatency(*engine));
                }
            }
        }
    }
}

// Engines that describe fewer rows than the catalog reaches: the bass
// cabinets show only "Xpos", and take "Zpos" and "Tweeter" by index.
constexpr int32_t kUndescribedRows[] = {282, 284};

// Unit texts as one unit: "mS", "mSec" and "msec" are all milliseconds.
std::string unitName(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (text == "msec")
        return "ms";
    if (text == "sec")
        return "s";
    return text;
}

// Each catalog parameter bound to an engine row names a row the engine has,
// with the same unit, a range that holds the catalog's default, a switch
// range for a switch and one step per choice for a choice. Rows without a
// catalog parameter are allowed (presets cannot reach them).
TEST_F(EngineContract, ParameterRowsMatchTheCatalog)
{
    const qz::PluginCatalog& catalog = SharedRes::getInstance()->getCatalog();
    for (int32_t id : registeredIds()) {
        const char* key = effectKeyForId(id);
        if (key == nullptr)
            continue;  // no catalog entry: no slot can hold it
        SCOPED_TRACE(key);
        auto engine = configuredEngine(id);
        ASSERT_NE(engine, nullptr);
        EngineInfo info;
        const EngineParamSpec* rows = engine->getParamInfo(info);
        std::unique_ptr<qz::Effect> effect = catalog.createEffect(key);
        if (effect == nullptr && std::string_view(key) == "tube_screamer")
            continue;  // a key that presets name but the catalog does not list
        ASSERT_NE(effect, nullptr);
        for (int p = 0; p < effect->getNumParameters(); ++p) {
            const qz::Parameter& parameter = *effect->getParameter(p);
            const int32_t index = parameter.getEngineIndex();
            if (index < 0 || index >= EffectRack::kIndexActive)
                continue;  // no engine row, or the slot's own switches
            SCOPED_TRACE(parameter.getName().toStdString());
            if (index >= info.paramCount && std::find(std::begin(kUndescribedRows), std::end(kUndescribedRows), id) !=
                                                std::end(kUndescribedRows)) {
                // Not described, but the engine converts and applies it.
                EXPECT_GE(engine->setParameter(index, parameter.getDefaultUserValue(), 1), 0.0f);
                continue;
            }
            ASSERT_LT(index, info.paramCount);
            const EngineParamSpec& row = rows[index];
            juce::String unit;
            parameter.getUnit(unit);
            if (row.unit != nullptr && *row.unit != '\0' && unit.isNotEmpty() && !unit.containsChar('-')) {
                EXPECT_EQ(unitName(row.unit), unitName(unit.toStdString()));
            }
            const float low = std::min(row.minimum, row.maximum);
            const float high = std::max(row.minimum, row.maximum);
            switch (parameter.getKind()) {
            case qz::kParameterEngineContinuous: {
                float value = parameter.getDefaultUserValue();
                const float position = row.normalize(value);
                EXPECT_NEAR(row.denormalize(position), parameter.getDefaultUserValue(),
                            1e-3f * std::max(1.0f, std::fabs(parameter.getDefaultUserValue())));
                break;
            }
            case qz::kParameterEngineBool:
                EXPECT_EQ(low, 0.0f);
                // The tube amplifier's mode rows run 0..2, where 1 and 2 mean
                // the same: a switch sends 0 or the top.
                EXPECT_EQ(high, id == 323 ? 2.0f : 1.0f);
                break;
            case qz::kParameterEngineDiscrete:
                EXPECT_EQ(row.curve, uint32_t(dsp::kCurveStepped));
                EXPECT_EQ(parameter.getNumSteps(), int(high - low) + 1);
                break;
            default:
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- every rate

// Rates the product runs at, from its lowest to its highest.
constexpr float kRates[] = {11025.0f, 16000.0f, 22050.0f, 24000.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};

// A full-scale logarithmic sweep from 20 Hz to 0.45 of the rate, then
// full-scale noise, each 0.1 s long: every output sample is a number, and
// none lies more than 24 dB above full scale (the gated reverb's taps add up
// to +18 dB on a sine; a filter that runs away passes 1e30 within the sweep).
TEST_F(EngineContract, EveryRateKeepsAFullScaleSweepAndNoiseFiniteAndBounded)
{
    constexpr double kSeconds = 0.1;
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        for (float rate : kRates) {
            SCOPED_TRACE(rate);
            auto engine = configuredEngine(id, rate);
            ASSERT_NE(engine, nullptr);
            const int blocks = int(kSeconds * rate) / dsp::kBlockSize;
            const double top = 0.45 * rate;
            const double growth = std::log(top / 20.0);
            double phase = 0.0;
            Noise noise(1.0f, uint32_t(rate));
            const Recording r = record(*engine, 2 * blocks, [&](int b, SignalBuffer* in) {
                if (b >= blocks) {
                    noise(b, in);
                    return;
                }
                for (int n = 0; n < dsp::kBlockSize; ++n) {
                    const double t = double(b * dsp::kBlockSize + n) / (blocks * dsp::kBlockSize);
                    phase += 2.0 * M_PI * 20.0 * std::exp(growth * t) / rate;
                    in[0][n] = in[1][n] = float(std::sin(phase));
                }
            });
            float peak = 0.0f;
            bool finite = true;
            for (size_t i = 0; i < r.left.size(); ++i) {
                finite = finite && std::isfinite(r.left[i]) && std::isfinite(r.right[i]);
                peak = std::max({peak, std::fabs(r.left[i]), std::fabs(r.right[i])});
            }
            EXPECT_TRUE(finite);
            EXPECT_LE(peak, 16.0f);
        }
    }
}

// ---------------------------------------------------------------- recovery

// Two engines of the id hear the same noise; one of them also a NaN and two
// infinities. One second later, and for half a second on, the two sound alike
// within 1 dB: nothing the bad samples left behind (a detector, a filter, a
// smoother) still colours the sound.
TEST_F(EngineContract, OneSecondAfterANonFiniteBurstTheSoundIsBackWithinOneDecibel)
{
    constexpr int kBurstBlock = 300;
    const int after = kBurstBlock + int(kRate / dsp::kBlockSize);
    const int window = int(0.5f * kRate / dsp::kBlockSize);
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        auto hit = configuredEngine(id);
        auto clean = configuredEngine(id);
        ASSERT_NE(hit, nullptr);
        Noise hitNoise(0.5f), cleanNoise(0.5f);
        const Recording h = record(*hit, after + window, [&](int b, SignalBuffer* in) {
            hitNoise(b, in);
            if (b == kBurstBlock) {
                in[0][3] = kNaN;
                in[1][9] = kInfinity;
                in[0][12] = -kInfinity;
            }
        });
        const Recording c = record(*clean, after + window, cleanNoise);
        const size_t from = size_t(after) * dsp::kBlockSize;
        const size_t to = h.left.size();
        ASSERT_TRUE(h.finiteFrom(from));
        const double cleanRms = c.rms(from, to);
        if (cleanRms < 1e-4)
            continue;  // silent by design: the finite check above is all
        EXPECT_NEAR(20.0 * std::log10(h.rms(from, to) / cleanRms), 0.0, 1.0);
    }
}

// ---------------------------------------------------------------- a sound of its own

// Engines whose catalog defaults leave the sound as it came, by design.
const std::pair<int32_t, const char*> kNeutralByDesign[] = {
    {144, "the output stage at 0 dB and centred passes the mix on"},
    {181, "the three-band equaliser (no catalog entry) starts flat"},
    {185, "the parametric equaliser's bands start at 0 dB"},
    {316, "the mid/side parametric equaliser's bands start at 0 dB"},
    {331, "the ten-band equaliser (no catalog entry) starts flat"},
    {186, "the transient designer's Attack and Sustain start at 0: no shaping"},
    {285, "the stereo enhancer at Width 100 % without Rotation or Shuffle keeps the input's image"},
    {333, "the compressor's Threshold of 0 dB lies above what its averaging detector reads of the hits"},
};

// Drum hits through each engine, set up as a slot sets it up: noise bursts
// peaking at +6 dBFS that decay within 30 ms, eight a second, over a floor at
// −60 dBFS. What comes out is more than the input delayed by the reported
// latency and scaled: the part of the output that no gain of the delayed
// input explains is above −60 dB.
TEST_F(EngineContract, EachEngineChangesTheSoundFromItsCatalogDefaults)
{
    constexpr int kHitSpacing = int(kRate / 8.0f);   // samples
    for (int32_t id : registeredIds()) {
        SCOPED_TRACE(id);
        auto engine = configuredEngine(id);
        ASSERT_NE(engine, nullptr);
        const int blocks = int(0.5f * kRate / dsp::kBlockSize);
        std::vector<float> input;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        const Recording r = record(*engine, blocks, [&](int b, SignalBuffer* in) {
            for (int n = 0; n < dsp::kBlockSize; ++n) {
                const int t = (b * dsp::kBlockSize + n) % kHitSpacing;
                const float envelope = 2.0f * std::exp(-float(t) / (0.01f * kRate)) + 0.001f;
                in[0][n] = envelope * noise(random);
                in[1][n] = envelope * noise(random);
            }
            input.insert(input.end(), in[0].samples(), in[0].samples() + dsp::kBlockSize);
        });
        const size_t latency = size_t(reportedLatency(*engine));
        // The last two hits: past every smoother's glide from its construction value.
        const size_t from = input.size() - size_t(2 * kHitSpacing);
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t n = from; n < input.size(); ++n) {
            const double x = input[n - latency];
            const double y = r.left[n];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        const double gain = xx > 0.0 ? xy / xx : 0.0;
        const double residual = yy - gain * xy;  // the energy no gain of x explains
        const bool neutral = std::any_of(std::begin(kNeutralByDesign), std::end(kNeutralByDesign),
                                         [id](const auto& n) { return n.first == id; });
        const double share = yy > 0.0 ? residual / yy : 0.0;
        if (neutral) {
            EXPECT_LT(share, 1e-6);
        } else {
            EXPECT_GT(share, 1e-6);
        }
    }
}

// ---------------------------------------------------------------- zipper noise

// A 1 kHz tone through an engine while one of its continuous parameters jumps
// a quarter of its range from the catalog's default: the spectrum during the
// glide that follows (the level controls' measure: a Blackman-Harris window
// of 2048 samples from the block after the jump) holds the tone and nothing
// a stepped or block-rate staircase change would add. Judged by numpy against
// two runs without the jump, one at each setting, all in dB under the louder
// of their tones: the largest level farther than 400 Hz from the tone stays
// below −80 dB, or, for an engine that spreads the tone by design (swept
// delays, tubes' harmonics, a reverb's onset), within 6 dB of its own spread.
// Levels below 200 Hz are left out: below 100 Hz a bass control's own
// filter, or an amplifier's DC from asymmetric clipping, answers the sweep as
// a circuit would, and the window's main lobe carries that up to about
// 190 Hz; a staircase's images (around multiples of rate/16) and a click's
// spread lie above.
// Controls of swept delays whose change moves the delay the sound is heard
// through, the taps gliding there sample by sample: while it moves, the
// tone's pitch bends by that delay's own Doppler shift, which the window
// sees beside the tone (10 to 15 dB above the sweep's steady spread, where
// a staircase or a click would reach 40 dB and more), as a turned knob of
// such a unit bends the pitch.
const std::pair<int32_t, const char*> kPitchBendingControls[] = {
    {23, "speed"},     // the chorus's sweep rate: its swing changes speed
    {32, "range"},     // the flanger's base delay
    {40, "depth"},     // the vibrato's swing
    {328, "depth"},    // the ensemble's bucket-brigade clocks
    {291, "del_fix"},  // the six-tap delay's delay factor
    {291, "del_mix"},  // the share of the swept factor in it
};

TEST_F(EngineContract, EveryContinuousParameterChangesWithoutZipperNoise)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy missing";
    constexpr int kStepBlock = 300;
    constexpr int kLength = 2048;   // samples analysed, centred on the jump
    constexpr int kCentre = kStepBlock * dsp::kBlockSize + dsp::kBlockSize + kLength / 2;
    constexpr int kBlocks = (kCentre + kLength / 2) / dsp::kBlockSize + 1;
    constexpr float kTone = 1000.0f;   // Hz
    constexpr float kAmplitude = 0.05f;
    const qz::PluginCatalog& catalog = SharedRes::getInstance()->getCatalog();
    testsupport::TempDir dir;
    struct Run
    {
        std::string key;     // request key
        int32_t id;
        std::string name;    // the catalog parameter
        std::string what;    // the parameter and its values
    };
    std::vector<Run> runs;   // per jump: the jump, its steady "from" run is "<id>a", its "to" run follows
    std::string requests;
    auto render = [&](EffectEngine& engine, const std::string& key, int32_t index, float to) {
        std::vector<float> y;
        for (int b = 0; b < kBlocks; ++b) {
            if (b == kStepBlock && index >= 0)
                engine.setParameter(index, to, 0);
            SignalBuffer in[kChannels], out[kChannels];
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[0][n] = in[1][n] =
                    kAmplitude * float(std::sin(2.0 * M_PI * kTone * double(b * dsp::kBlockSize + n) / kRate));
            engine.process(out, in, 0);
            y.insert(y.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
        }
        const std::string file = dir.file(key + ".raw");
        std::vector<uint8_t> bytes(size_t(kLength) * 4);
        std::memcpy(bytes.data(), y.data() + (kCentre - kLength / 2), bytes.size());
        testsupport::writeBytes(file, bytes);
        requests += "tone_and_rest " + key + " " + file + " 44100 1000 " + std::to_string(kLength / 2) + " "
                    + std::to_string(kLength) + " 400 200\n";
    };
    for (int32_t id : registeredIds()) {
        const char* effectKey = effectKeyForId(id);
        std::unique_ptr<qz::Effect> effect = effectKey != nullptr ? catalog.createEffect(effectKey) : nullptr;
        if (effect == nullptr)
            continue;
        {
            auto steady = configuredEngine(id);
            ASSERT_NE(steady, nullptr);
            render(*steady, std::to_string(id) + "a", -1, 0.0f);
        }
        for (int p = 0; p < effect->getNumParameters(); ++p) {
            qz::Parameter& parameter = *effect->getParameter(p);
            int32_t index = parameter.getEngineIndex();
            if (parameter.getKind() == qz::kParameterEngineSyncable)
                index = dynamic_cast<qz::EngineSyncableParameter&>(parameter).getFreePart().getEngineIndex();
            else if (parameter.getKind() != qz::kParameterEngineContinuous)
                continue;
            if (index < 0 || index >= EffectRack::kIndexActive)
                continue;
            const float from = parameter.getDefaultNormalizedValue();
            parameter.setNormalizedValue(from < 0.5f ? from + 0.25f : from - 0.25f);
            const float to = parameter.getUserValue();
            const std::string key = std::to_string(id) + "_" + std::to_string(p);
            runs.push_back({key, id, parameter.getName().toStdString(),
                            parameter.getName().toStdString() + " " + std::to_string(parameter.getDefaultUserValue())
                                + " to " + std::to_string(to)});
            auto stepped = configuredEngine(id);
            render(*stepped, key, index, to);
            auto moved = configuredEngine(id);
            moved->setParameter(index, to, 0);
            render(*moved, key + "b", -1, 0.0f);
        }
    }
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/signal_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Run& run : runs) {
        // Levels away from the tone, in dB under the louder of the two
        // steady runs' tones, so that a control turned down is not taken
        // for splatter rising against a quieter tone.
        const auto& a = answers.at(std::to_string(run.id) + "a");
        const auto& b = answers.at(run.key + "b");
        const double tone = std::max(a[0], b[0]);
        const double jump = answers.at(run.key)[1] - tone;
        const double from = a[1] - tone;
        const double to = b[1] - tone;
        const double allowed = std::max({from, to, -86.0}) + 6.0;
        const bool bends = std::any_of(std::begin(kPitchBendingControls), std::end(kPitchBendingControls),
                                       [&](const auto& c) { return c.first == run.id && run.name == c.second; });
        if (!bends) {
            EXPECT_LT(jump, allowed) << run.id << " " << run.what << ": steady " << from << " and " << to;
        }
    }
}

}  // namespace

}  // namespace engine_contract_test
