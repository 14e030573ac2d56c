// marovia-engine-run: one effect engine over a WAV file or a test signal.
#include <cstdio>
#include <string>

#include "tools/enginerun/EngineRunner.h"

int main(int argc, char** argv)
{
    enginerun::RunOptions options;
    std::string error;
    if (!enginerun::parseArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), enginerun::usage().c_str());
        return 2;
    }
    const enginerun::RunResult result = enginerun::runEngine(options);
    if (!result.ok) {
        std::fprintf(stderr, "marovia-engine-run: %s\n", result.error.c_str());
        return 1;
    }
    const size_t frames = result.output.empty() ? 0 : result.output[0].size();
    std::printf("effect %d: %zu frames, %zu channels, latency %d samples\n", options.effectId, frames,
                result.output.size(), result.latency);
    return 0;
}
