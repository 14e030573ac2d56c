// Runs one effect engine, created by its effect id, over a WAV file or a
// generated signal and hands back (or writes) what came out: the engines'
// workbench for listening, measuring and testing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace enginerun {

// A parameter as given on the command line: a row index or a row name (the
// first row of that name), and a plain value (or a position 0..1 when
// normalized), applied before the 16-sample block that holds `frame`.
struct ParameterSetting
{
    int64_t frame = 0;
    std::string row;
    double value = 0.0;
    bool normalized = false;
};

struct RunOptions
{
    int32_t effectId = -1;
    double sampleRate = 44100.0;  // Hz
    int32_t inputChannels = 2;    // 1 or 2
    int32_t outputChannels = 2;   // 1 or 2
    double tempo = 120.0;         // beats per minute
    std::string inputPath;        // a WAV file; empty: the generated source
    std::string source = "impulse";  // testhost::InputSignal text
    int64_t frames = 44100;       // length of a generated source
    double tailSeconds = 0.0;     // silence appended after a WAV input
    int32_t hostBlock = 16;       // samples per call of the engine adapter
    std::vector<ParameterSetting> parameters;
    std::string impulsePath;      // a WAV file loaded as the engine's impulse response; empty: none
    std::string outputPath;       // empty: nothing written
};

struct RunResult
{
    bool ok = false;
    std::string error;
    int32_t latency = 0;                   // samples, as the engine reports it after the settings
    std::vector<std::vector<float>> input;   // per input channel
    std::vector<std::vector<float>> output;  // per output channel
};

// Reads the command line (argv[0] is skipped). False with a message on a
// wrong argument.
bool parseArguments(int argc, const char* const* argv, RunOptions& options, std::string& error);
// The usage text.
std::string usage();

// Registers the engines, creates the engine, sets it up as a rack does, runs
// the whole input through it and writes the output as 32-bit float WAV when
// outputPath is set.
RunResult runEngine(const RunOptions& options);

}  // namespace enginerun
