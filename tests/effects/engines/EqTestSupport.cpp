/*
 * Measures equalisers and has the results checked by a Python script. The measuring functions
 * drive an engine block by block and return sine sums, an impulse response or its display curve.
 * The text functions turn such numbers into request lines, which runReference passes to the script
 * in one file, reading the answers back by key. Engines keep their state between calls, so a
 * measurement starts from whatever the previous one left.
 */
#include "tests/effects/engines/EqTestSupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace eqtest {

void prepare(EffectEngine& engine, float rate, int32_t channels)
{
    engine.createParamValues();
    engine.reset();
    engine.setActiveState(1);
    engine.setSampleRate(rate, channels, channels);
}

// Buffers for two channels are passed whatever the engine was prepared for, so prepare it with at
// most two. The output is dropped; only the engine's state moves on.
void runSilence(EffectEngine& engine, int32_t blocks)
{
    dsp::SignalBuffer in[2], out[2];
    for (int32_t b = 0; b < blocks; ++b)
        engine.process(out, in, 0);
}

SineResponse sineResponse(EffectEngine& engine, float rate, float hz, float amplitude, int64_t settle,
                          int64_t measure)
{
    SineResponse r;
    // Blocks are numbered through from the settling part, so the sine has no jump where measuring
    // begins.
    for (int64_t b = 0; b < settle + measure; ++b) {
        dsp::SignalBuffer in[2] = {enginetest::sineBlock(hz, amplitude, rate, b),
                                   enginetest::sineBlock(hz, amplitude, rate, b)};
        dsp::SignalBuffer out[2];
        engine.process(out, in, 0);
        if (b < settle)
            continue;
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            const double t = double(b * dsp::kBlockSize + n) / rate;
            const double phase = 2.0 * std::numbers::pi * hz * t;
            // Multiplying by this and summing picks out one frequency. The sums are not scaled: a
            // sine of amplitude 0.5 over 4800 samples and whole periods gives an input sum of
            // magnitude 0.5 · 4800 / 2 = 1200. Fundamental over input is the complex gain, in
            // which the scale cancels. Only the first channel is measured.
            const std::complex<double> e = std::polar(1.0, -phase);
            r.fundamental += double(out[0][n]) * e;
            r.second += double(out[0][n]) * std::polar(1.0, -2.0 * phase);
            r.input += double(in[0][n]) * e;
            ++r.samples;
        }
    }
    return r;
}

std::vector<float> impulseResponse(EffectEngine& engine, int32_t inChannel, int32_t outChannel,
                                   int32_t samples, float amplitude)
{
    std::vector<float> response;
    // Rounded up to whole blocks and cut back at the end: with blocks of 16, 100 samples take 7
    // blocks, and 12 of the 112 are dropped.
    const int32_t blocks = (samples + dsp::kBlockSize - 1) / dsp::kBlockSize;
    for (int32_t b = 0; b < blocks; ++b) {
        dsp::SignalBuffer in[2], out[2];
        if (b == 0)
            in[inChannel][0] = amplitude;
        engine.process(out, in, 0);
        // Dividing by the amplitude gives the response to a unit impulse, so the amplitude must
        // not be zero.
        for (int n = 0; n < dsp::kBlockSize; ++n)
            response.push_back(out[outChannel][n] / amplitude);
    }
    response.resize(static_cast<size_t>(samples));
    return response;
}

Curve displayCurve(EffectEngine& engine, int32_t points, int32_t kind)
{
    std::vector<float> data(static_cast<size_t>(2 * points), -12345.0f);
    // The first float tells the engine how many points to draw, and the engine then overwrites it
    // with the first frequency. There must be at least one point.
    data[0] = static_cast<float>(points);
    engine.getDisplayData(0, kind, data.data());
    Curve curve;
    for (int32_t i = 0; i < points; ++i) {
        curve.hz.push_back(data[size_t(2 * i)]);
        curve.db.push_back(data[size_t(2 * i + 1)]);
    }
    return curve;
}

std::string num(double v)
{
    // to_chars writes the shortest text that reads back as the same double, whatever the locale.
    // That is at most 24 characters, without a closing zero, hence the end pointer below.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string nums(const std::vector<double>& values)
{
    std::string text;
    for (double v : values) {
        if (!text.empty())
            text += ' ';
        text += num(v);
    }
    return text;
}

std::string nums(const std::vector<float>& values)
{
    // Widening is exact, so 0.1f is written as 0.10000000149011612 and the script gets the very
    // value the engine produced.
    return nums(std::vector<double>(values.begin(), values.end()));
}

const std::vector<double>& Reference::at(const std::string& key) const
{
    // A missing key gives an empty list. It is static so that the returned reference stays valid
    // after the call.
    static const std::vector<double> none;
    const auto found = values.find(key);
    return found == values.end() ? none : found->second;
}

Reference runReference(const std::string& requests)
{
    Reference reference;
    const auto probe = testsupport::runCommand(std::string(testsupport::kPython) +
                                               " -c 'import numpy, scipy.signal' 2>/dev/null");
    if (probe.exitCode != 0) {
        // Set only when Python or its modules are missing. A script that fails sets the error
        // alone, so a caller can tell the two apart.
        reference.unavailable = true;
        reference.error = "/usr/bin/python3 with numpy and scipy is not available";
        return reference;
    }
    testsupport::TempDir dir;
    const std::string requestFile = dir.file("requests.txt");
    testsupport::writeFile(requestFile, requests);
    const std::string script = std::string(MAROVIA_TEST_DATA_DIR) + "/eq_reference.py";
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                                testsupport::shellQuote(script) + " " +
                                                testsupport::shellQuote(requestFile));
    if (result.exitCode != 0) {
        reference.error = "eq_reference.py failed with exit code " + std::to_string(result.exitCode);
        return reference;
    }
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key, word;
        words >> key;
        std::vector<double> numbers;
        while (words >> word) {
            double v = 0.0;
            std::from_chars(word.data(), word.data() + word.size(), v);
            numbers.push_back(v);
        }
        // The first word of a line is the key and the rest its numbers. A repeated key replaces
        // the earlier answer.
        reference.values[key] = numbers;
    }
    return reference;
}

std::string fftRequest(const std::string& key, const std::vector<float>& h,
                       const std::vector<int32_t>& bins)
{
    // Both lists are preceded by their length. Key k, bins 1 and 4 and samples 1 and 0 give "fft k
    // 2 1 4 2 1 0".
    std::string text = "fft " + key + " " + std::to_string(bins.size());
    for (int32_t k : bins)
        text += " " + std::to_string(k);
    text += " " + std::to_string(h.size()) + " " + nums(h) + "\n";
    return text;
}

bool levelsAgree(double measuredDb, double expectedDb, double toleranceDb)
{
    if (std::fabs(measuredDb - expectedDb) <= toleranceDb)
        return true;
    // Deep in a notch a tiny error is many dB, so a small linear difference also counts as
    // agreement: −60 against −80 dB is 0.001 against 0.0001 and passes. Near 0 dB this allows only
    // about 0.013 dB.
    return std::fabs(std::pow(10.0, measuredDb / 20.0) - std::pow(10.0, expectedDb / 20.0)) <= 1.5e-3;
}

std::vector<int32_t> logBins(int32_t size, float rate, int32_t count)
{
    std::vector<int32_t> bins;
    for (int32_t i = 0; i < count; ++i) {
        const double top = std::min(20000.0, 0.49 * rate);
        // Even steps in pitch from 20 Hz to the top, which needs a count of at least 2. At 32000
        // Hz the top is 15680 Hz, below half the rate.
        const double hz = 20.0 * std::pow(top / 20.0, double(i) / double(count - 1));
        const auto k = static_cast<int32_t>(std::lround(hz * size / rate));
        // Low frequencies can round to the same bin. Repeats are dropped, so the bins rise
        // strictly and may be fewer than count.
        if (bins.empty() || k > bins.back())
            bins.push_back(k);
    }
    return bins;
}

}  // namespace eqtest
