// marovia-play [groove.mid] [out.wav]: renders a drum groove through the
// instrument (Marovia.so, in the headless test host) with the default kit to
// a stereo WAV file. On first run the default kit is built into the user's
// data folder. The command keeps its own settings, so the user's are not
// changed.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/vst2/AudioEffect.h"
#include "tools/defaultkit/DefaultKit.h"
#include "tools/play/PlayGroove.h"
#include "tools/testhost/TestHost.h"
#include "tools/testhost/WavWriter.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr double kTailSeconds = 2.0;
constexpr int64_t kChunkFrames = 44100;   // one progress step

int fail(const std::string& message)
{
    std::fprintf(stderr, "marovia-play: %s\n", message.c_str());
    return 1;
}

void progress(double fraction)
{
    const int width = 40;
    const int filled = int(fraction * width + 0.5);
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), ' ').c_str(), int(fraction * 100.0 + 0.5));
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string groovePath = play::kDefaultGroove, outPath = "groove.wav", pluginPath = MAROVIA_PLUGIN_PATH;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin" && i + 1 < argc)
            pluginPath = argv[++i];
        else if (arg == "-h" || arg == "--help") {
            std::printf("usage: marovia-play [--plugin Marovia.so] [groove.mid] [out.wav]\n");
            return 0;
        } else if (positional == 0 && !arg.empty() && arg[0] != '-') {
            groovePath = arg;
            ++positional;
        } else if (positional == 1 && !arg.empty() && arg[0] != '-') {
            outPath = arg;
            ++positional;
        } else {
            return fail("usage: marovia-play [--plugin Marovia.so] [groove.mid] [out.wav]");
        }
    }

    const std::string folder = play::dataFolder();
    if (folder.empty())
        return fail("no data folder: set HOME or XDG_DATA_HOME");
    std::error_code ec;
    std::string error;
    if (!std::filesystem::exists(std::filesystem::path(folder) / defaultkit::kLibraryId / "library.manifest", ec)) {
        std::fprintf(stderr, "Building the default kit into %s/%s ...\n", folder.c_str(), defaultkit::kLibraryId);
        std::filesystem::create_directories(folder, ec);
        if (!defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, folder, &error))
            return fail(error);
    }
    if (!play::writePlaySettings(folder + "/PlaySettings", folder, &error))
        return fail(error);

    play::Groove groove;
    if (!play::readGroove(groovePath, kRate, groove, &error))
        return fail(error);

    testhost::HostOptions options;
    options.sampleRate = kRate;
    options.blockSize = kBlock;
    options.offline = true;   // the instrument loads the kit before the first block
    testhost::TestHost host(options);
    if (!host.load(pluginPath) || !host.start())
        return fail(host.error());

    const int64_t total = groove.lastFrame + int64_t(kTailSeconds * kRate);
    std::vector<std::vector<float>> stereo(2);
    stereo[0].reserve(size_t(total));
    stereo[1].reserve(size_t(total));
    size_t next = 0;
    for (int64_t start = 0; start < total; start += kChunkFrames) {
        const testhost::RenderPlan plan = play::chunkPlan(groove, next, start, std::min(kChunkFrames, total - start), kBlock);
        testhost::RenderResult result;
        if (!host.render(plan, result) || result.outputs.size() < 2)
            return fail("render failed: " + host.error());
        stereo[0].insert(stereo[0].end(), result.outputs[0].begin(), result.outputs[0].end());
        stereo[1].insert(stereo[1].end(), result.outputs[1].begin(), result.outputs[1].end());
        progress(double(start + plan.frames) / double(total));
    }
    std::fprintf(stderr, "\n");
    host.stop();
    host.unload();

    if (!testhost::writeWavFile(outPath, stereo, kRate, error))
        return fail(error);
    float peak = 0.0f;
    for (const auto& channel : stereo)
        for (float x : channel)
            peak = std::max(peak, std::fabs(x));
    std::printf("%s: %.3f s (%lld frames, stereo, %g Hz), peak %.2f dBFS\n", outPath.c_str(), double(total) / kRate,
                static_cast<long long>(total), kRate, peak > 0.0f ? 20.0 * std::log10(double(peak)) : -999.0);
    return 0;
}
