// marovia-peerrender: plays a MIDI file through Marovia.so (the test host,
// offline) with the first sound library of a folder and prints what a
// comparison of instruments needs: CPU seconds spent loading the kit and
// rendering, the frames rendered and the process's peak memory, as
// "key value" lines. The audio is thrown away (or written with --out).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/vst2/VstOpcodes.h"
#include "tools/play/PlayGroove.h"
#include "tools/testhost/LockCounter.h"
#include "tools/testhost/TestHost.h"
#include "tools/testhost/WavWriter.h"

namespace {

const char* const kUsage =
    "usage: marovia-peerrender --library FOLDER [--plugin Marovia.so] [--rate HZ] [--block N]\n"
    "                          [--tail SECONDS] [--out FILE.wav] [--beside GROOVE.mid|none] [--empty-chains]\n"
    "                          [GROOVE.mid]\n"
    "       marovia-peerrender --library FOLDER --first-sound INSTANCES [--rate HZ] [--block N]\n"
    "  without a groove only the kit is loaded (one block is rendered); --first-sound opens\n"
    "  that many instances in real time and times their first kick; --beside plays a second\n"
    "  groove on a second instance in the same process, a block of it after each block of\n"
    "  the first, and its time is not counted (none: it plays nothing); --empty-chains puts an\n"
    "  effect chain with no engine in the first slot of every microphone channel\n";

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

long peakKibibytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The resident memory of the process now, in KiB: anonymous (heap) and
// file-backed (code, libraries, mapped samples), from /proc/self/status.
std::pair<long, long> residentKibibytes()
{
    long anon = 0, file = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), f) != nullptr) {
            std::sscanf(line, "RssAnon: %ld", &anon);
            std::sscanf(line, "RssFile: %ld", &file);
        }
        std::fclose(f);
    }
    return {anon, file};
}

// The kit's sample cache files as this process maps them now, in KiB, from
// /proc/self/smaps: resident, and the proportional share (a page that n
// processes map counts 1/n in each).
std::pair<long, long> cacheKibibytes()
{
    long rss = 0, pss = 0;
    if (FILE* f = std::fopen("/proc/self/smaps", "r")) {
        char line[512];
        bool inCache = false;
        while (std::fgets(line, sizeof(line), f) != nullptr) {
            const std::string text(line);
            long kib = 0;
            if (text.find(".samples\n") != std::string::npos)
                inCache = true;
            else if (!text.empty() && std::isxdigit(static_cast<unsigned char>(text[0])) && text.find('-') < 17)
                inCache = false;
            else if (inCache && std::sscanf(line, "Rss: %ld", &kib) == 1)
                rss += kib;
            else if (inCache && std::sscanf(line, "Pss: %ld", &kib) == 1)
                pss += kib;
        }
        std::fclose(f);
    }
    return {rss, pss};
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "marovia-peerrender: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// The time a user waits for the first sound: `count` instances opened in
// real time (the kit loads on each one's loader thread while the host plays
// on), each played a kick in every block, the blocks paced by the clock.
// Prints the seconds from the first load until the first instance sounds and
// until every one has, and the process's peak memory.
int firstSound(const std::string& pluginPath, double rate, int block, int count)
{
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    std::vector<std::unique_ptr<testhost::TestHost>> hosts;
    for (int i = 0; i < count; ++i) {
        testhost::HostOptions options;
        options.sampleRate = rate;
        options.blockSize = block;
        auto host = std::make_unique<testhost::TestHost>(options);
        if (!host->load(pluginPath) || !host->start())
            return fail(host->error());
        hosts.push_back(std::move(host));
    }
    testhost::RenderPlan plan;
    plan.frames = block;
    plan.blockSizes = {block};
    plan.midi = {{0, {0x99, 36, 127}}};
    std::vector<double> sounded(size_t(count), -1.0);
    const auto blockTime = std::chrono::duration<double>(double(block) / rate);
    auto due = Clock::now();
    int waiting = count;
    while (waiting > 0 && Clock::now() - begin < std::chrono::seconds(60)) {
        for (int i = 0; i < count; ++i) {
            testhost::RenderResult result;
            if (!hosts[size_t(i)]->render(plan, result))
                return fail("render failed: " + hosts[size_t(i)]->error());
            if (sounded[size_t(i)] >= 0.0)
                continue;
            for (const std::vector<float>& channel : result.outputs)
                if (std::any_of(channel.begin(), channel.end(), [](float x) { return std::fabs(x) > 1e-4f; })) {
                    sounded[size_t(i)] = std::chrono::duration<double>(Clock::now() - begin).count();
                    --waiting;
                    break;
                }
        }
        due += std::chrono::duration_cast<Clock::duration>(blockTime);
        std::this_thread::sleep_until(due);
    }
    if (waiting > 0)
        return fail(std::to_string(waiting) + " instances stayed silent for a minute");
    const auto [cacheRss, cachePss] = cacheKibibytes();
    for (auto& host : hosts) {
        host->stop();
        host->unload();
    }
    std::printf("instances %d\nfirst_sound_s %.4f\nall_sound_s %.4f\npeak_kib %ld\ncache_rss_kib %ld\n"
                "cache_pss_kib %ld\n",
                count, *std::min_element(sounded.begin(), sounded.end()),
                *std::max_element(sounded.begin(), sounded.end()), peakKibibytes(), cacheRss, cachePss);
    return 0;
}

// The state the plug-in gives (effGetChunk).
std::string pluginState(testhost::TestHost& host)
{
    AEffect* effect = host.effect();
    void* data = nullptr;
    const intptr_t size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    return size > 0 && data != nullptr ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

// Puts an effect chain with no engine in the first effect slot of every
// channel of the mixer's state (the kit's microphones), as a user who opens a
// chain on each and adds nothing does; answers how many chains the state
// read back holds (0 when it has no mixer).
int putEmptyChains(testhost::TestHost& host)
{
    const std::string state = pluginState(host);
    const size_t mixer = state.find("\nmixer {\n");
    if (mixer == std::string::npos)
        return 0;
    // Each channel is a quoted name opening a block one level inside the
    // mixer's; the chain goes in at its end.
    std::string edited = state.substr(0, mixer + 9);
    int depth = 1, channels = 0;
    size_t at = mixer + 9;
    while (at < state.size() && depth > 0) {
        const size_t end = std::min(state.find('\n', at), state.size());
        const std::string line = state.substr(at, end - at);
        if (line == "}") {
            if (depth == 2) {
                edited += "effect 0 {\neffect 6\nactive 1\n}\n";   // 6: the effect chain's type
                ++channels;
            }
            --depth;
        } else if (!line.empty() && line.back() == '{') {
            ++depth;
        }
        edited += line + "\n";
        at = end + 1;
    }
    if (channels == 0)
        return 0;
    if (at < state.size())
        edited += state.substr(at);
    AEffect* effect = host.effect();
    effect->dispatcher(effect, effSetChunk, 0, intptr_t(edited.size()), edited.data(), 0.0f);
    const std::string now = pluginState(host);
    int chains = 0;
    for (size_t found = now.find("effect 0 {"); found != std::string::npos; found = now.find("effect 0 {", found + 1))
        ++chains;
    return chains;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string library, groovePath, outPath, besidePath, pluginPath = MAROVIA_PLUGIN_PATH;
    double rate = 48000.0, tailSeconds = 2.0;
    int block = 256;
    int instances = 0;
    bool emptyChains = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--library" && hasValue)
            library = argv[++i];
        else if (arg == "--plugin" && hasValue)
            pluginPath = argv[++i];
        else if (arg == "--rate" && hasValue)
            rate = std::atof(argv[++i]);
        else if (arg == "--block" && hasValue)
            block = std::atoi(argv[++i]);
        else if (arg == "--tail" && hasValue)
            tailSeconds = std::atof(argv[++i]);
        else if (arg == "--out" && hasValue)
            outPath = argv[++i];
        else if (arg == "--first-sound" && hasValue)
            instances = std::atoi(argv[++i]);
        else if (arg == "--empty-chains")
            emptyChains = true;
        else if (arg == "--beside" && hasValue)
            besidePath = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && groovePath.empty())
            groovePath = arg;
        else
            return fail("unknown argument '" + arg + "'");
    }
    if (library.empty())
        return fail("--library is required");
    if (!(rate >= 8000.0 && rate <= 384000.0) || block < 1 || block > 65536 || !(tailSeconds >= 0.0))
        return fail("rate, block or tail out of range");

    std::string error;
    const char* home = std::getenv("HOME");
    const std::string settings = std::string(home ? home : "/tmp") + "/peerrender-settings";
    if (!play::writePlaySettings(settings, library, &error))
        return fail(error);
    if (instances > 0)
        return firstSound(pluginPath, rate, block, instances);
    play::Groove groove;
    if (!groovePath.empty() && !play::readGroove(groovePath, rate, groove, &error))
        return fail(error);
    // "none": the second instance is there but plays nothing.
    play::Groove besideGroove;
    if (!besidePath.empty() && besidePath != "none" && !play::readGroove(besidePath, rate, besideGroove, &error))
        return fail(error);

    const double before = cpuSeconds();
    testhost::HostOptions options;
    options.sampleRate = rate;
    options.blockSize = block;
    options.offline = true;   // the kit is loaded before the first block
    options.timeProcessing = true;
    testhost::TestHost host(options);
    if (!host.load(pluginPath) || !host.start())
        return fail(host.error());
    testhost::RenderPlan first;
    first.frames = block;
    first.blockSizes = {block};
    testhost::RenderResult result;
    if (!host.render(first, result))
        return fail("render failed: " + host.error());
    int chains = 0;
    if (emptyChains) {
        chains = putEmptyChains(host);
        if (chains == 0)
            return fail("--empty-chains: the plug-in holds no chain on any channel");
        // The chains come into force from the next block on.
        if (!host.render(first, result))
            return fail("render failed: " + host.error());
    }
    // The second instance, loaded as the first was; its own groove, its own
    // time.
    std::unique_ptr<testhost::TestHost> beside;
    if (!besidePath.empty()) {
        testhost::HostOptions besideOptions = options;
        besideOptions.timeProcessing = false;
        beside = std::make_unique<testhost::TestHost>(besideOptions);
        if (!beside->load(pluginPath) || !beside->start() || !beside->render(first, result))
            return fail(beside->error());
    }
    const double loaded = cpuSeconds();
    const auto [anonLoaded, fileLoaded] = residentKibibytes();
    const auto [cacheLoaded, cacheShare] = cacheKibibytes();

    // Rendered a second at a time so that the outputs kept stay small; a
    // block at a time beside a second instance, as a host plays two.
    const int64_t total = groovePath.empty() ? 0 : groove.lastFrame + int64_t(tailSeconds * rate);
    const int64_t chunk = beside ? block : std::max<int64_t>(block, int64_t(rate) / block * block);
    size_t besideNext = 0;
    testhost::RenderResult besideResult;
    std::vector<std::vector<float>> stereo(outPath.empty() ? 0 : 2);
    size_t next = 0;
    int64_t rendered = 0;
    double inPlugin = 0.0;   // CPU seconds inside the plug-in's processing calls
    int64_t allocations = 0; // heap allocations and frees inside them (the audio thread's rule: none)
    int64_t locks = 0;       // mutex locks taken in the renders, the host's own included (the same rule)
    for (int64_t start = 0; start < total; start += chunk) {
        const testhost::RenderPlan plan = play::chunkPlan(groove, next, start, std::min(chunk, total - start), block);
        testhost::LockScope counting;
        const bool played = host.render(plan, result);
        locks += counting.stop();
        if (!played || result.outputs.size() < 2)
            return fail("render failed: " + host.error());
        for (size_t c = 0; c < stereo.size(); ++c)
            stereo[c].insert(stereo[c].end(), result.outputs[c].begin(), result.outputs[c].end());
        rendered += plan.frames;
        inPlugin += result.processSeconds;
        const testhost::AllocationCounts counts = result.processAllocations();
        allocations += counts.allocations + counts.frees;
        if (beside) {
            const testhost::RenderPlan besidePlan = play::chunkPlan(besideGroove, besideNext, start, plan.frames, block);
            if (!beside->render(besidePlan, besideResult))
                return fail("render failed: " + beside->error());
        }
    }
    const double done = cpuSeconds();
    if (beside) {
        beside->stop();
        beside->unload();
    }
    host.stop();
    host.unload();
    if (!outPath.empty() && !testhost::writeWavFile(outPath, stereo, rate, error))
        return fail(error);
    std::printf("load_cpu_s %.4f\nrender_cpu_s %.4f\nprocess_s %.4f\nframes %lld\nevents %zu\npeak_kib %ld\n"
                "process_allocations %lld\nloaded_anon_kib %ld\nloaded_file_kib %ld\nloaded_cache_kib %ld\n"
                "loaded_cache_pss_kib %ld\nchains %d\nprocess_locks %lld\n",
                loaded - before, done - loaded, inPlugin, static_cast<long long>(rendered), groove.events.size(),
                peakKibibytes(), static_cast<long long>(allocations), anonLoaded, fileLoaded, cacheLoaded, cacheShare, chains, static_cast<long long>(locks));
    return 0;
}
