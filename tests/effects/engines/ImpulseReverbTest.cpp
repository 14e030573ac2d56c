// The impulse-response reverb: Length's cut and fade, the response against a
// numpy model, Level, Mix and the mono input, and coded streams it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "effects/dsp/CodedAudio.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/reverb/ImpulseReverbEngine.h"

namespace impulse_reverb_test {

namespace {

using Row = ImpulseReverbEngine::Row;

// The requests of this file all run through this one script, found from the source directory
// rather than from the directory the test was started in.
std::string script()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/tape_console_reference.py";
}

// A decaying stereo noise response, coded at 44.1 kHz.
std::vector<uint32_t> codedResponse(int32_t frames, uint32_t seed, std::vector<float>* left = nullptr,
                                    std::vector<float>* right = nullptr)
{
    // A fixed seed makes the same noise on each run; the tests pass different seeds so that their
    // responses differ.
    std::mt19937 random(seed);
    std::normal_distribution<float> g(0.0f, 0.3f);
    std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
    for (int32_t n = 0; n < frames; ++n) {
        // The envelope's time constant is 0.3 of the length, so the last frame still has weight of
        // about exp(-3.33) = 0.036. The response does not die out by itself, which leaves Length's
        // cut something to remove.
        const float decay = std::exp(-float(n) / (0.3f * float(frames)));
        l[size_t(n)] = g(random) * decay;
        r[size_t(n)] = g(random) * decay;
    }
    // The buffer is first sized for the longest possible coding, then trimmed to the word count
    // the encoder returns. That size goes to setData as the stream's length, so it must not
    // include the unused tail.
    std::vector<uint32_t> words(size_t(dsp::codedAudioMaxWords(2, frames)));
    words.resize(size_t(dsp::encodeCodedImpulse(words.data(), l.data(), r.data(), 44100.0f, 2, frames)));
    // Callers get the decoded samples, not the noise that went in, so a model built from them
    // starts from what the stream really holds. Passing left requires passing right as well.
    if (left != nullptr) {
        left->assign(size_t(frames), 0.0f);
        right->assign(size_t(frames), 0.0f);
        dsp::decodeCodedAudio(left->data(), right->data(), frames, words.data(), int32_t(words.size()));
    }
    return words;
}

// Inputs and outputs are given separately because one test feeds a single channel to two outputs.
// Data and parameters are set by the caller afterwards.
std::unique_ptr<ImpulseReverbEngine> makeReverb(int32_t inputs, int32_t outputs, float rate = 44100.0f)
{
    auto engine = std::make_unique<ImpulseReverbEngine>();
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(rate, inputs, outputs);
    return engine;
}

// Lets the smoothed level and mix arrive.
void settle(EffectEngine& engine)
{
    // 800 blocks of 16 samples are 12800 samples: 0.29 s at 44.1 kHz, but only 0.13 s at 96 kHz.
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 800; ++b)
        engine.process(out, in, 0);
}

// `blocks` blocks of the output for an input of `x` (one channel or two
// equal), interleaved by channel.
std::vector<std::vector<float>> render(EffectEngine& engine, const std::vector<float>& x, int32_t outputs)
{
    // The engine is not reset here, so a render continues from the state the previous call left,
    // tails included.
    std::vector<std::vector<float>> y(static_cast<size_t>(outputs));
    dsp::SignalBuffer in[2], out[2];
    // The engine takes whole blocks only. An input that is no multiple of 16 is padded with zeros,
    // and the output then comes out longer than the input.
    for (size_t start = 0; start < x.size(); start += dsp::kBlockSize) {
        for (int n = 0; n < dsp::kBlockSize; ++n)
            in[0][n] = in[1][n] = start + n < x.size() ? x[start + n] : 0.0f;
        engine.process(out, in, 0);
        for (int32_t c = 0; c < outputs; ++c)
            y[size_t(c)].insert(y[size_t(c)].end(), out[c].samples(), out[c].samples() + dsp::kBlockSize);
    }
    return y;
}

}  // namespace

// Cuts a response of 4000 ones, so that what remains in the buffer is the fade weight itself.
TEST(ImpulseReverb, LengthCutsAndFadesWithASquareRootOrASquare)
{
    struct Case
    {
        float length;
        int32_t kept, fadeStart;
        double exponent;
    };
    // The kept count is length times 4000, and the fade starts at length / 2 of the kept part: for
    // 0.6 that is 2400 kept and a start at 0.3 * 2400 = 720. The exponent sets the curve: halfway
    // through the fade, 0.5 leaves 0.71, 1.7 leaves 0.31 and 2.0 leaves 0.25.
    const Case cases[] = {{1.0f, 4000, 2000, 0.5}, {0.1f, 400, 20, 2.0}, {0.6f, 2400, 720, 1.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<float> x(4000, 1.0f);
        EXPECT_EQ(ImpulseReverbEngine::cutAndFade(x.data(), 4000, c.length), c.kept);
        EXPECT_EQ(x[size_t(c.fadeStart) - 1], 1.0f);
        EXPECT_EQ(x[size_t(c.fadeStart)], 1.0f);  // the fade starts at weight 1
        const int32_t count = c.kept - c.fadeStart;
        // The last kept sample has weight 1 / count before the exponent, not zero. At full length
        // that is (1 / 2000)^0.5 = 0.022, so a fade that reached zero one sample early would fail
        // here.
        for (int32_t i : {count / 4, count / 2, count - 1})
            EXPECT_NEAR(x[size_t(c.fadeStart + i)], std::pow(double(count - i) / count, c.exponent), 1e-5) << i;
    }
}

// At 44.1 kHz the response is the cut response itself; at 48 and 96 kHz it
// is resampled (96 kHz convolving at half rate) as numpy's model of the
// convolver does it. At every rate the wet path starts at exactly the
// predelay: not a sample early or late.
TEST(ImpulseReverb, ItsImpulseResponseIsTheCutResponseTimesAFixedGainAfterThePredelay)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy missing";
    struct Case
    {
        float rate;
        float predelaySeconds;
        int32_t predelaySamples;
    };
    // The expected delay is rate times seconds, as in 48000 * 0.01 = 480, but never less than one
    // block of 16.
    const Case cases[] = {
        {44100.0f, 0.0f, 16},  // "Predelay" 0 still delays a block
        {48000.0f, 0.0f, 16}, {48000.0f, 0.01f, 480}, {96000.0f, 0.0f, 16}, {96000.0f, 0.01f, 960},
    };
    std::vector<float> left, right;
    // The decoded channels go to the script as h.f32, so any loss from the coding is on both sides
    // of the comparison and does not count as an error.
    const std::vector<uint32_t> words = codedResponse(3000, 7, &left, &right);
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("h.f32"), {left, right}));
    std::string requests;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        auto engine = makeReverb(2, 2, c.rate);
        engine->setData(0, words.data(), int32_t(words.size()));
        engine->setParameter(Row::kMix, 100.0f, 0);
        engine->setParameter(Row::kLevel, 0.0f, 0);
        engine->setParameter(Row::kLength, 60.0f, 0);
        engine->setParameter(Row::kPredelay, c.predelaySeconds, 0);
        // The response is loaded away from the calling thread; without this wait the checks and
        // the render could run before it is there.
        engine->waitForLoad();
        // The count is that of the decoded stream. Length at 60 % uses only 1800 of these frames,
        // but does not change the figure.
        ASSERT_EQ(engine->responseFrames(), 3000);
        EXPECT_EQ(engine->predelaySamples(), c.predelaySamples) << c.rate;
        // The gains must reach their targets before the impulse, which sits at sample 0 and would
        // otherwise be scaled by a gain still gliding. The reset comes after that, directly before
        // the render.
        settle(*engine);
        engine->reset();
        // 8192 samples hold the longest case whole: 1800 frames at 44.1 kHz become about 3918 at
        // 96 kHz, plus 960 of predelay.
        std::vector<float> x(8192, 0.0f);
        x[0] = 1.0f;
        const auto y = render(*engine, x, 2);
        // The comparison is with exact zero, so even a faint early ripple from resampling fails.
        // The check after the loop catches a wet path that starts one sample late.
        for (int32_t n = 0; n < c.predelaySamples; ++n)
            ASSERT_EQ(y[0][size_t(n)], 0.0f) << c.rate << " Hz, sample " << n << " comes before the predelay";
        EXPECT_NE(y[0][size_t(c.predelaySamples)], 0.0f) << c.rate;
        const std::string out = dir.file("y" + std::to_string(k) + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(out, y));
        // The request names the answer, the response file, its channels and frames, Length as a
        // fraction, the rendered file, the predelay and the rate. The script can thus build its
        // model without knowing the engine's settings.
        requests += "impulse e" + std::to_string(k) + " " + dir.file("h.f32") + " 2 3000 0.6 " + out + " "
                    + std::to_string(c.predelaySamples) + " " + testsupport::referenceNumber(c.rate) + "\n";
    }
    // The requests are collected first, so Python starts once for all five cases.
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].rate);
        const auto& a = answers.at("e" + std::to_string(k));
        ASSERT_EQ(a.size(), 2u);
        EXPECT_LT(a[0], -60.0);
        EXPECT_LT(a[1], -60.0);
    }
}

TEST(ImpulseReverb, LevelAndMixScaleWetAndDryAndOneInputFeedsBothSides)
{
    const std::vector<uint32_t> words = codedResponse(2000, 8);
    auto engine = makeReverb(1, 2);
    engine->setData(0, words.data(), int32_t(words.size()));
    engine->waitForLoad();
    std::vector<float> x(2048);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = float(std::sin(0.05 * double(n)));

    // Mix 0 at −6 dB: the mono input on both outputs, times the level.
    engine->setParameter(Row::kMix, 0.0f, 0);
    engine->setParameter(Row::kLevel, -6.0f, 0);
    settle(*engine);
    const auto dry = render(*engine, x, 2);
    // -6 dB is a factor of 10^-0.3 = 0.501.
    const float g = std::pow(10.0f, -6.0f / 20.0f);
    for (size_t n = 0; n < x.size(); ++n) {
        // The level may be off by a rounding error after its glide, hence the tolerance. The two
        // sides carry the same mono signal and must agree exactly.
        ASSERT_NEAR(dry[0][n], g * x[n], 1e-5f) << n;
        ASSERT_EQ(dry[0][n], dry[1][n]) << n;
    }

    // Mix 100: both sides carry the response's two channels of one input.
    engine->setParameter(Row::kMix, 100.0f, 0);
    // Besides moving Mix, the 12800 silent samples outlast the 2000-frame response, so nothing of
    // the earlier sine is left in the wet render.
    settle(*engine);
    const auto wet = render(*engine, x, 2);
    // The energy of each side shows that both sound. The summed difference shows that they are not
    // the same channel twice.
    double l = 0.0, r = 0.0, d = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        l += double(wet[0][n]) * wet[0][n];
        r += double(wet[1][n]) * wet[1][n];
        d += std::fabs(double(wet[0][n]) - wet[1][n]);
    }
    EXPECT_GT(l, 1e-3);
    EXPECT_GT(r, 1e-3);
    EXPECT_GT(d, 1e-3);  // two responses, not one copied

    // The bottom of Level mutes wet and dry alike.
    engine->setParameterNormalized(Row::kLevel, 0.0f, 0);
    engine->setParameter(Row::kMix, 50.0f, 0);
    // 2000 blocks are 32000 samples, longer than settle, because the level has to land on exactly
    // 0 for the equality below.
    for (int b = 0; b < 2000; ++b)
        render(*engine, std::vector<float>(16, 0.0f), 2);
    // At Mix 50 the wet and the dry path both carry the sine, so zeros prove that the level mutes
    // the two of them.
    for (const auto& c : render(*engine, x, 2))
        for (float v : c)
            ASSERT_EQ(v, 0.0f);
}

// A valid response is loaded first; after each bad stream its 1500 frames must still be in place.
TEST(ImpulseReverb, RefusedStreamsKeepThePreviousResponse)
{
    auto engine = makeReverb(2, 2);
    const std::vector<uint32_t> good = codedResponse(1500, 9);
    engine->setData(0, good.data(), int32_t(good.size()));
    engine->waitForLoad();
    ASSERT_EQ(engine->responseFrames(), 1500);

    // The second header word is the frame count. Only that word changes, so each of these streams
    // is refused for its count alone.
    auto withFrames = [&](uint32_t frames) {
        std::vector<uint32_t> w = good;
        w[1] = frames;
        return w;
    };
    struct Case
    {
        const char* what;
        std::vector<uint32_t> words;
        bool refusedAtOnce;  // by the header, on the calling thread
    };
    // 65537 is the first count above the limit. The last stream has an intact header and passes
    // the check on the calling thread; it fails only when its blocks are decoded.
    const Case cases[] = {
        {"two words", std::vector<uint32_t>(good.begin(), good.begin() + 2), true},
        {"negative frames", withFrames(uint32_t(-1)), true},
        {"no frames", withFrames(0), true},
        {"huge frames", withFrames(0x40000000u), true},
        {"frames above 65536", withFrames(65537), true},
        {"blocks cut short", std::vector<uint32_t>(good.begin(), good.begin() + long(good.size() / 2)), false},
    };
    // The counter adds up over the engine's life: it goes from 1 to 5 over the first five cases
    // and stays at 5 for the last, as a failed decode is not counted.
    uint64_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> words = c.words;
        // Trimming the spare capacity puts the end of the allocation at the last word, where a
        // memory checker can notice a read beyond it.
        words.shrink_to_fit();
        engine->setData(0, words.data(), int32_t(words.size()));
        // The wait also keeps the loop's local words alive until any load started from them has
        // finished.
        engine->waitForLoad();
        refused += c.refusedAtOnce ? 1 : 0;
        EXPECT_EQ(engine->refusedStreams(), refused);
        EXPECT_EQ(engine->responseFrames(), 1500);
    }
    // A null pointer with a length of 12 is harmless only if the kind is checked before the data
    // is touched.
    engine->setData(1, nullptr, 12);  // other kinds are ignored
    engine->idle();                   // logs the refusals
    EXPECT_EQ(engine->responseFrames(), 1500);
}

}  // namespace impulse_reverb_test
