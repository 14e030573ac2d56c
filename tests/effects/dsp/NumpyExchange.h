// Exchange of sample arrays with the numpy/scipy reference script of the
// FFT, convolution and pitch tests: raw little-endian files in a scratch
// folder, one command line per computation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace numpyref {

// True when /usr/bin/python3 has numpy and scipy.signal.
bool haveNumpy();

class Exchange
{
public:
    // A path in the scratch folder.
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Writes float32 samples to a scratch file and answers its path.
    std::string put(const std::string& name, const std::vector<float>& samples) const;
    // float64 values the script wrote.
    std::vector<double> get(const std::string& name) const;
    // Runs data/frequency_reference.py over the command lines (paths are
    // scratch file names); an empty answer means success, else the script's
    // output.
    std::string run(const std::string& commands) const;

private:
    testsupport::TempDir dir_;
};

// Deterministic white noise in [−1, 1).
std::vector<float> noise(size_t count, uint32_t seed);

}  // namespace numpyref
