// Helpers for the analog design tests: requests to the independent reference
// script data/analog_reference.py (numpy, scipy.signal) and response
// measurements of our sections.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace analogtest {

struct Reference
{
    bool unavailable = false;
    testsupport::ReferenceAnswers answers;
    const std::vector<double>& at(const std::string& key) const { return answers.at(key); }
};

inline Reference runReference(const std::string& requests)
{
    Reference r;
    if (!testsupport::havePythonModules("numpy scipy.signal")) {
        r.unavailable = true;
        r.answers.error = "/usr/bin/python3 with numpy and scipy is not available";
        return r;
    }
    r.answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/dsp/data/analog_reference.py", requests);
    return r;
}

// "count c0 c1 …"
inline std::string poly(const std::vector<double>& ascending)
{
    std::string text = std::to_string(ascending.size());
    for (double c : ascending)
        text += ' ' + testsupport::referenceNumber(c);
    return text;
}

// A biquad's digital polynomials in the reference's form (a0 = 1, feedback
// subtracted).
inline std::string digitalOf(const dsp::Biquad& b)
{
    return poly({b.b0, b.b1, b.b2}) + ' ' + poly({1.0, -double(b.a1), -double(b.a2)});
}

// Logarithmically spaced frequencies from lo to hi Hz.
inline std::vector<double> logFrequencies(double lo, double hi, int count)
{
    std::vector<double> f;
    for (int i = 0; i < count; ++i)
        f.push_back(lo * std::pow(hi / lo, double(i) / (count - 1)));
    return f;
}

// |H| in dB of a cascade of biquads and first-order sections at hz, computed
// in double from their float coefficients.
inline double sectionDb(const std::vector<const dsp::Biquad*>& biquads,
                        const std::vector<const dsp::OnePoleFilter*>& firstOrders, double hz,
                        double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    std::complex<double> h = 1.0;
    for (const dsp::Biquad* b : biquads)
        h *= (double(b->b0) + double(b->b1) * z1 + double(b->b2) * z1 * z1)
             / (1.0 - double(b->a1) * z1 - double(b->a2) * z1 * z1);
    for (const dsp::OnePoleFilter* f : firstOrders)
        h *= (double(f->b0) + double(f->b1) * z1) / (1.0 - double(f->a1) * z1);
    return 20.0 * std::log10(std::max(std::abs(h), 1e-20));
}

}  // namespace analogtest

// Skips the test when the reference cannot run here, fails it when the script
// itself failed.
#define ANALOG_REQUIRE_REFERENCE(ref)                          \
    do {                                                       \
        if ((ref).unavailable)                                 \
            GTEST_SKIP() << (ref).answers.error;               \
        ASSERT_TRUE((ref).answers.ok()) << (ref).answers.error; \
    } while (0)
