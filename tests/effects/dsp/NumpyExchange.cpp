/*
 * Passes sample arrays to a Python script and back through raw, headerless files in one scratch
 * folder. A test writes float32 inputs with put, names them in the commands given to run, and
 * reads float64 results with get once run has answered with an empty string.
 */
#include "tests/effects/dsp/NumpyExchange.h"

#include <cstring>

#include "tests/support/PythonReference.h"

namespace numpyref {

bool haveNumpy()
{
    static const bool have = testsupport::havePythonModules("numpy scipy.signal");
    return have;
}

std::string Exchange::put(const std::string& name, const std::vector<float>& samples) const
{
    std::vector<uint8_t> bytes(samples.size() * sizeof(float));
    if (!bytes.empty())
        std::memcpy(bytes.data(), samples.data(), bytes.size());
    const std::string path = dir_.file(name);
    testsupport::writeBytes(path, bytes);
    return path;
}

std::vector<double> Exchange::get(const std::string& name) const
{
    const std::vector<uint8_t> bytes = testsupport::readBytes(dir_.file(name));
    // Whole doubles only: 20 bytes give 2 values and the last 4 are dropped, so the copy is sized
    // by the values.
    std::vector<double> values(bytes.size() / sizeof(double));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

std::string Exchange::run(const std::string& commands) const
{
    const std::string list = dir_.file("commands.txt");
    testsupport::writeFile(list, commands);
    const std::string script = std::string(MAROVIA_TEST_DATA_DIR) + "/frequency_reference.py";
    const testsupport::CommandResult result =
        testsupport::runCommand(std::string(testsupport::kPython) + ' ' + testsupport::shellQuote(script)
                                + ' ' + testsupport::shellQuote(dir_.path()) + ' '
                                + testsupport::shellQuote(list) + " 2>&1");
    return result.exitCode == 0 ? std::string() : "reference script failed: " + result.output;
}

std::vector<float> noise(size_t count, uint32_t seed)
{
    std::vector<float> x(count);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the wrapping state, centred on zero, fit a float exactly. Seed 0
        // steps to 1013904223, giving 3960563 - 8388608 = -4428045, a sample near -0.528.
        v = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
    return x;
}

}  // namespace numpyref
