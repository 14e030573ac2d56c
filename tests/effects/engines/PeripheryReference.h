// The numpy/scipy reference of the periphery drive, reverb, chorus and
// stereo engine tests, and the requests they send it.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "effects/dsp/FilterCoefficients.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace enginetest {

inline std::string peripheryScript()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/periphery_reference.py";
}

inline bool havePeriphery()
{
    return testsupport::havePythonModules("numpy scipy.signal");
}

inline std::string numbers(const std::vector<double>& values)
{
    std::string s;
    for (double v : values)
        s += " " + testsupport::referenceNumber(v);
    return s;
}

// "<kind> <key> [rate] n c0.. m d0.. f..": an analog function (ascending
// powers) for the "analog" and "bilinear" requests.
inline std::string functionRequest(const std::string& kind, const std::string& key, double rate,
                                   const std::vector<double>& num, const std::vector<double>& den,
                                   const std::vector<double>& freqs)
{
    std::string s = kind + " " + key;
    if (kind == "bilinear")
        s += " " + testsupport::referenceNumber(rate);
    s += " " + std::to_string(num.size()) + numbers(num) + " " + std::to_string(den.size()) + numbers(den);
    return s + numbers(freqs) + "\n";
}

// "sos <key> rate count (b0 b1 b2 a1 a2)... f..".
inline std::string sosRequest(const std::string& key, double rate,
                              std::initializer_list<dsp::BiquadCoefficients> sections,
                              const std::vector<double>& freqs)
{
    std::string s = "sos " + key + " " + testsupport::referenceNumber(rate) + " " + std::to_string(sections.size());
    for (const dsp::BiquadCoefficients& c : sections)
        s += numbers({c.b0, c.b1, c.b2, c.a1, c.a2});
    return s + numbers(freqs) + "\n";
}

// Frequencies from 20 Hz to 20 kHz, `count` per decade.
inline std::vector<double> audioBand(int perDecade = 8)
{
    std::vector<double> f;
    for (double x = 20.0; x <= 20000.0; x *= std::pow(10.0, 1.0 / perDecade))
        f.push_back(x);
    return f;
}

}  // namespace enginetest
