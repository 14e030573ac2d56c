// Filter designs, responses and the four-lane cascades against scipy.signal
// (bilinear, freqz, sosfilt), run through /usr/bin/python3 at test time.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SimdFilter4.h"
#include "tests/support/TestSupport.h"

namespace {

using dsp::Biquad;
using dsp::BiquadCoefficients;
using dsp::OnePoleFilter;

// Writes the shortest decimal that reads back as the same double. A float argument widens exactly
// first, so 0.1f goes out as 0.10000000149011612 and the script works with the float we really
// used. That form needs at most 24 characters, so 32 are enough.
std::string number(double v)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

// Takes whatever is left in the stream, so the caller must read the key off first. from_chars
// ignores the locale, as to_chars does in number().
std::vector<double> parseNumbers(std::istringstream& in)
{
    std::vector<double> values;
    std::string token;
    while (in >> token) {
        double v = 0.0;
        std::from_chars(token.data(), token.data() + token.size(), v);
        values.push_back(v);
    }
    return values;
}

// One design request. The key names it in the request file and in the script's answer, while ours
// keeps the rounded float coefficients that both the design check and the response check start
// from.
struct DesignCase
{
    std::string key;
    std::string kind;
    float rate;
    std::vector<float> params;
    BiquadCoefficients ours;
    bool firstOrder = false;
};

// Runs one design of ours; first-order kinds start with "op_".
BiquadCoefficients designOurs(const std::string& kind, float rate, const std::vector<float>& p,
                              float freq, float* magnitude)
{
    // rfind with start position 0 can match at the very front and nowhere else, which makes it a
    // prefix test.
    if (kind.rfind("op_", 0) == 0) {
        OnePoleFilter f;
        f.sampleRate = rate;
        // The parameters are indexed without a length check, so each list in designCases() must
        // hold as many values as its kind reads here, in the setter's order.
        if (kind == "op_analog") f.setFromAnalog(p[0], p[1], p[2], p[3]);
        else if (kind == "op_lowpass") f.setLowPass(p[0]);
        else if (kind == "op_highpass") f.setHighPass(p[0]);
        else if (kind == "op_matched") f.setFromAnalogMatched(p[0], p[1], p[2], p[3]);
        else if (kind == "op_lowpassmatched") f.setLowPassMatched(p[0]);
        else if (kind == "op_highshelf") f.setHighShelf(p[0], p[1]);
        else if (kind == "op_lowshelf") f.setLowShelf(p[0], p[1]);
        else if (kind == "op_tilt") f.setTilt(p[0], p[1]);
        else ADD_FAILURE() << kind;
        if (magnitude != nullptr)
            *magnitude = f.magnitudeAt(freq);
        // A first-order section is a biquad with b2 = a2 = 0, so both orders can be compared as
        // the same five numbers b0, b1, b2, a1, a2.
        return {f.b0, f.b1, 0.0f, f.a1, 0.0f};
    }
    // The rate has to be in place before the setter runs, since the same corner in Hz gives other
    // coefficients at 96000 than at 44100.
    Biquad b;
    b.sampleRate = rate;
    if (kind == "analog") b.setFromAnalog(p[0], p[1], p[2], p[3], p[4], p[5]);
    else if (kind == "lowpass") b.setLowPass(p[0], p[1]);
    else if (kind == "highpass") b.setHighPass(p[0], p[1]);
    else if (kind == "bandpass") b.setBandPass(p[0], p[1]);
    else if (kind == "notch") b.setNotch(p[0], p[1]);
    else if (kind == "bandpasscorners") b.setBandPassFromCorners(p[0], p[1]);
    else if (kind == "peak") b.setPeak(p[0], p[1], p[2]);
    else if (kind == "peaksimple") b.setPeakSimple(p[0], p[1], p[2]);
    else if (kind == "lowshelf") b.setLowShelf(p[0], p[1], p[2], p[3]);
    else if (kind == "highshelf") b.setHighShelf(p[0], p[1], p[2], p[3]);
    else if (kind == "tilt") b.setTilt(p[0], p[1], p[2], p[3]);
    else if (kind == "dualshelf") b.setDualShelf(p[0], p[1], p[2], p[3]);
    else if (kind == "pair_analog") b.setFromFirstOrderAnalogPair(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    else if (kind == "pair_matched") b.setFromFirstOrderPair(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    else if (kind == "factored") b.setFromAnalogFactored(p[0], p[1], p[2], p[3], p[4], p[5]);
    else ADD_FAILURE() << kind;
    // The response is taken from the live section, which still knows its sample rate; the returned
    // coefficients do not carry it.
    if (magnitude != nullptr)
        *magnitude = b.magnitudeAt(freq);
    return b.coefficients();
}

// Builds 47 designs for each pair of rate and corner frequency, 2 x 3 pairs, so 282 cases in a
// fixed order. Each is designed once here and kept for the requests and the coefficient test.
std::vector<DesignCase> designCases()
{
    std::vector<DesignCase> cases;
    // The key ends in the current list size, so equal kinds stay apart: the first two low-passes
    // become lowpass#0 and lowpass#1. It must stay free of spaces, because requests and answers
    // are split at them.
    auto add = [&](const std::string& kind, float rate, std::vector<float> params) {
        DesignCase c{kind + "#" + std::to_string(cases.size()), kind, rate, std::move(params), {}};
        c.firstOrder = kind.rfind("op_", 0) == 0;
        // Reads the parameters from c, because params was moved into it two lines up and no longer
        // holds them.
        c.ours = designOurs(c.kind, rate, c.params, 0.0f, nullptr);
        cases.push_back(std::move(c));
    };
    for (float rate : {44100.0f, 96000.0f}) {
        for (float f : {30.0f, 1000.0f, 15000.0f}) {
            // The analog designs take their polynomials in rad/s, highest power of s first, so a 1
            // kHz corner enters as w = 6283.19 and its constant term as w squared.
            const float w = 6.2831855f * f;
            const float w2 = w * w;
            add("lowpass", rate, {f, 0.5f});
            add("lowpass", rate, {f, 1.4142135f});
            add("highpass", rate, {f, 0.5f});
            add("highpass", rate, {f, 1.4142135f});
            add("bandpass", rate, {f, 0.3f});
            add("bandpass", rate, {f, 1.4142135f});
            add("notch", rate, {f, 0.3f});
            add("notch", rate, {f, 2.0f});
            add("bandpasscorners", rate, {0.5f * f, f});
            add("peak", rate, {6.0f, f, 0.707f});
            add("peak", rate, {-6.0f, f, 0.707f});
            add("peak", rate, {12.0f, f, 3.0f});
            add("peak", rate, {-15.0f, f, 0.5f});
            add("peaksimple", rate, {6.0f, f, 1.0f});
            add("peaksimple", rate, {-6.0f, f, 1.0f});
            for (const char* shelf : {"lowshelf", "highshelf"}) {
                add(shelf, rate, {12.0f, f, 0.7f, 1.1f});
                add(shelf, rate, {-12.0f, f, 0.7f, 1.1f});
                add(shelf, rate, {3.0f, f, 0.5f, 0.5f});
            }
            add("tilt", rate, {6.0f, f, 0.7f, 0.7f});
            add("tilt", rate, {-6.0f, f, 0.9f, 0.6f});
            // Frequency and linear gain of the low shelf, then of the high one. The four gain
            // pairs cover opposite directions both ways, a common boost and a common cut. With f =
            // 15000 the upper corner is 45000 Hz, above Nyquist at 44100 but below it at 96000.
            add("dualshelf", rate, {f, 2.0f, 3.0f * f, 0.5f});
            add("dualshelf", rate, {f, 0.5f, 3.0f * f, 2.0f});
            add("dualshelf", rate, {f, 1.5f, 3.0f * f, 1.5f});
            add("dualshelf", rate, {f, 0.7f, 3.0f * f, 0.7f});
            add("analog", rate, {1.0f, 0.3f * w, w2, 1.0f, 0.7f * w, w2});
            // Both pair kinds get the same eight numbers, so a difference between their results
            // comes from the transform and not from the shape asked for.
            add("pair_analog", rate, {1.0f, w, 1.0f, 2.0f * w, 0.5f, w, 1.0f, 0.3f * w});
            add("pair_matched", rate, {1.0f, w, 1.0f, 2.0f * w, 0.5f, w, 1.0f, 0.3f * w});
            // The numerator factors into (s + 2w)(s + 3w) and the denominator into (s + 0.5w)(s +
            // 2w). In the next case both discriminants are negative, 0.01 - 4 and 0.25 - 4 in
            // units of w squared, so no real factors exist.
            add("factored", rate, {1.0f, 5.0f * w, 6.0f * w2, 1.0f, 2.5f * w, w2});  // real roots
            add("factored", rate, {1.0f, 0.1f * w, w2, 1.0f, 0.5f * w, w2});         // complex
            add("factored", rate, {0.0f, w, w2, 1.0f, 3.0f * w, w2});                // no s²
            add("op_analog", rate, {0.5f, w, 1.0f, 0.25f * w});
            add("op_lowpass", rate, {f});
            add("op_highpass", rate, {f});
            // The four values a, b, c, d mean (a s + b)/(c s + d). With 0.5, w, 1, w the zero lies
            // at 2w and the pole at w; with 2, w, 1, w the zero moves down to 0.5w.
            add("op_matched", rate, {0.0f, w, 1.0f, w});    // low-pass shape
            add("op_matched", rate, {0.5f, w, 1.0f, w});    // pole below the zero
            add("op_matched", rate, {2.0f, w, 1.0f, w});    // pole above the zero
            add("op_matched", rate, {1.0f, 0.0f, 1.0f, w}); // zero at DC
            add("op_lowpassmatched", rate, {f});
            add("op_highshelf", rate, {f, 2.0f});
            add("op_highshelf", rate, {f, 0.5f});
            add("op_lowshelf", rate, {f, 2.0f});
            add("op_lowshelf", rate, {f, 0.5f});
            add("op_tilt", rate, {f, 4.0f});
            add("op_tilt", rate, {f, 0.25f});
        }
    }
    return cases;
}

// The position in this array is part of the answer's key, as in lowpass#0@2 for 1000 Hz, so setup
// and test must walk the same array. The highest entry stays below 22050 Hz, the lower of the two
// Nyquist limits.
const float kMagnitudeFreqs[] = {20.0f, 100.0f, 1000.0f, 5000.0f, 15000.0f, 20000.0f};

struct CascadeRun
{
    std::string key;
    std::vector<float> input;
    std::vector<float> output;  // ours
};

// A noise burst with an impulse in front, filled from a local copy of the
// noise generator.
std::vector<float> cascadeInput()
{
    // The length must be a multiple of 16, the block size the cascades are fed with: 1024 samples
    // make 64 blocks. The fixed seed lets separate calls return the same signal, on which the text
    // file and our own run both depend.
    std::vector<float> x(1024);
    uint32_t state = 12345;
    for (float& v : x) {
        state = dsp::lcgStep(state);
        v = 0.5f * dsp::lcgSample(state);
    }
    // Set after the loop, which would otherwise overwrite the impulse with noise.
    x[0] = 1.0f;
    return x;
}

// Python runs once for the whole suite: setup writes the requests, runs the script and files its
// answers by key. The tests then look up their keys and compare, so a new kind of check needs both
// a request line here and the same key in its test.
class FilterScipyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string python = testsupport::kPython;
        // Only the exit code matters. On failure setup returns before anything is created, and
        // SetUp() turns the stored reason into a skip of each test.
        if (testsupport::runCommand(python + " -c 'import scipy.signal' 2>/dev/null").exitCode != 0) {
            skipReason = "/usr/bin/python3 lacks scipy (install python3-scipy)";
            return;
        }
        dir = new testsupport::TempDir;
        cases = designCases();
        std::ostringstream requests;
        for (const DesignCase& c : cases) {
            requests << "design " << c.key << ' ' << number(c.rate) << ' ' << c.kind;
            for (float p : c.params)
                requests << ' ' << number(p);
            requests << '\n';
            for (size_t i = 0; i < std::size(kMagnitudeFreqs); ++i) {
                const BiquadCoefficients& o = c.ours;
                // Sends our rounded coefficients, not the design parameters. The reference
                // response thus belongs to exactly the section we evaluate, and an error in the
                // design itself shows up in the coefficient test instead.
                requests << "mag " << c.key << "@" << i << ' ' << number(c.rate) << ' ' << number(o.b0)
                         << ' ' << number(o.b1) << ' ' << number(o.b2) << ' ' << number(o.a1) << ' '
                         << number(o.a2) << ' ' << number(kMagnitudeFreqs[i]) << '\n';
            }
        }
        // cascadeRuns() must come first, because it fills the section map that cascadeFileText()
        // reads inside the loop.
        for (const CascadeRun& run : cascadeRuns()) {
            const std::string path = dir->file(run.key + ".txt");
            testsupport::writeFile(path, cascadeFileText(run.key));
            requests << "sos " << run.key << ' ' << path << '\n';
        }
        testsupport::writeFile(dir->file("requests.txt"), requests.str());
        const std::string script = testsupport::sourceDir() + "/tests/effects/dsp/data/filter_reference.py";
        const testsupport::CommandResult result = testsupport::runCommand(
            python + ' ' + testsupport::shellQuote(script) + ' ' + testsupport::shellQuote(dir->file("requests.txt")));
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::istringstream lines(result.output);
        std::string line;
        // Each answer line is a key followed by its numbers: five for a design, one for a
        // magnitude, one per input sample for a cascade.
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string key;
            in >> key;
            reference[key] = parseNumbers(in);
        }
    }

    static void TearDownTestSuite()
    {
        // After a skipped setup dir is still null, and deleting null does nothing.
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }

    // The cascade runs: sections (lane 0 first) and our output for the input.
    static std::map<std::string, std::vector<BiquadCoefficients>>& cascadeSections()
    {
        static std::map<std::string, std::vector<BiquadCoefficients>> sections;
        return sections;
    }

    static std::vector<CascadeRun> cascadeRuns()
    {
        std::vector<CascadeRun> runs;
        auto& sections = cascadeSections();
        // Second-order lanes at two rates.
        for (float rate : {44100.0f, 96000.0f}) {
            Biquad peak, shelf, highPass, notch;
            for (Biquad* b : {&peak, &shelf, &highPass, &notch})
                b->sampleRate = rate;
            peak.setPeak(9.0f, 1000.0f, 1.0f);
            shelf.setLowShelf(-6.0f, 100.0f, 0.7f, 0.7f);
            highPass.setHighPass(30.0f, 1.4142135f);
            notch.setNotch(5000.0f, 0.5f);
            const std::string key = "biquads" + std::to_string(int(rate));
            sections[key] = {peak.coefficients(), shelf.coefficients(), highPass.coefficients(),
                             notch.coefficients()};
            CascadeRun run{key, cascadeInput(), {}};
            // Declared inside the loop so that each rate starts with an empty history; the leading
            // zeros checked later depend on that.
            dsp::SimdBiquadCascade cascade;
            for (int lane = 0; lane < 4; ++lane)
                cascade.setSection(lane, sections[key][lane]);
            run.output = run.input;
            // Filters in place, 16 samples per call, with the state carried from block to block,
            // so the 64 calls act as one continuous run.
            for (size_t at = 0; at < run.output.size(); at += 16)
                cascade.processBlock(run.output.data() + at);
            runs.push_back(std::move(run));
        }
        // First-order lanes.
        {
            OnePoleFilter low, high, shelf, tilt;
            low.setLowPass(8000.0f);
            high.setHighPass(50.0f);
            shelf.setHighShelf(3000.0f, 0.5f);
            tilt.setTilt(700.0f, 3.0f);
            const std::string key = "firstorder";
            dsp::SimdFilter4 filter;
            int lane = 0;
            for (const OnePoleFilter* f : {&low, &high, &shelf, &tilt}) {
                // Stored in biquad form with zero second-order terms, so the file writer treats
                // this run like the others. The order of the list sets the lanes: low is lane 0,
                // tilt lane 3.
                sections[key].push_back({f->b0, f->b1, 0.0f, f->a1, 0.0f});
                filter.setSection(lane++, f->coefficients());
            }
            CascadeRun run{key, cascadeInput(), {}};
            run.output = run.input;
            for (size_t at = 0; at < run.output.size(); at += 16)
                filter.processBlock(run.output.data() + at);
            runs.push_back(std::move(run));
        }
        return runs;
    }

    // Sections in the order a sample meets them (lane 3 first), then the input.
    static std::string cascadeFileText(const std::string& key)
    {
        const auto& sections = cascadeSections()[key];
        std::string text;
        for (int lane = 3; lane >= 0; --lane) {
            const BiquadCoefficients& s = sections[lane];
            for (float v : {s.b0, s.b1, s.b2, s.a1, s.a2})
                text += number(v) + ' ';
        }
        text += '\n';
        // Generates the input anew rather than receiving it, which works because cascadeInput() is
        // deterministic. The file ends up with 20 coefficients on its first line and 1024 samples
        // on its second.
        for (float v : cascadeInput())
            text += number(v) + ' ';
        text += '\n';
        return text;
    }

    static inline std::string skipReason;
    static inline testsupport::TempDir* dir = nullptr;
    static inline std::vector<DesignCase> cases;
    static inline std::map<std::string, std::vector<double>> reference;
};

TEST_F(FilterScipyTest, CoefficientsOfEveryDesignMatchTheBilinearTransform)
{
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (const DesignCase& c : cases) {
        // find() instead of [], so that a key without an answer fails by name rather than
        // inserting an empty entry.
        const auto found = reference.find(c.key);
        ASSERT_NE(found, reference.end()) << c.key;
        const std::vector<double>& want = found->second;
        ASSERT_EQ(want.size(), 5u) << c.key;
        const float ours[] = {c.ours.b0, c.ours.b1, c.ours.b2, c.ours.a1, c.ours.a2};
        const char* names[] = {"b0", "b1", "b2", "a1", "a2"};
        for (int i = 0; i < 5; ++i) {
            // Stored as floats from a double design: within float rounding.
            const double tolerance = 2.5e-7 * std::fabs(want[i]) + 1e-10;
            // The tolerance scales with the coefficient, about 5e-7 for a value near 2. The added
            // 1e-10 takes over where the expected value is zero, as for b2 and a2 of first-order
            // designs.
            EXPECT_NEAR(ours[i], want[i], tolerance) << c.key << " fs " << c.rate << " " << names[i];
        }
    }
}

TEST_F(FilterScipyTest, MagnitudeAtMatchesFreqz)
{
    for (const DesignCase& c : cases) {
        for (size_t i = 0; i < std::size(kMagnitudeFreqs); ++i) {
            const std::string key = c.key + "@" + std::to_string(i);
            const auto found = reference.find(key);
            ASSERT_NE(found, reference.end()) << key;
            float ours = 0.0f;
            // Designs the section again, since a stored case holds coefficients but no response.
            designOurs(c.kind, c.rate, c.params, kMagnitudeFreqs[i], &ours);
            const double want = found->second.at(0);
            // In a notch the expected gain can come close to zero, where the relative part
            // vanishes and the fixed 1e-7 is what remains.
            EXPECT_NEAR(ours, want, 1e-6 * want + 1e-7) << key << " fs " << c.rate;
        }
    }
}

TEST_F(FilterScipyTest, CascadesEqualSosfiltOfTheirSectionsDelayedByThreeSamples)
{
    // Repeats the runs made in setup. Seed and designs are fixed, so the outputs belong to the
    // answers stored under the same keys.
    for (const CascadeRun& run : cascadeRuns()) {
        const auto found = reference.find(run.key);
        ASSERT_NE(found, reference.end()) << run.key;
        const std::vector<double>& want = found->second;
        ASSERT_EQ(want.size(), run.output.size());
        double peak = 0.0;
        // The allowed error is relative to the loudest reference sample: 2e-4 of the peak is about
        // -74 dB, some 6 dB above the rounding noise named below.
        for (double v : want)
            peak = std::max(peak, std::fabs(v));
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(run.output[n], 0.0f) << run.key << " sample " << n;
        // Float sections with poles close to DC (the 30 Hz high-pass, the
        // 100 Hz shelf) carry rounding noise of about -80 dB against the double
        // reference; a lane out of order or a wrong delay is off by the signal.
        for (size_t n = 3; n < run.output.size(); ++n)
            ASSERT_NEAR(run.output[n], want[n - 3], 2e-4 * peak) << run.key << " sample " << n;
    }
}

}  // namespace
