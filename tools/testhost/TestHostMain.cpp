// marovia-testhost: renders a VST2 plug-in headless with scripted blocks, MIDI
// and transport, writes its outputs to a WAV file and reports the heap
// allocations made inside processReplacing; on request it opens the plug-in's
// editor in a window first and takes a screenshot of it, or keeps the editor
// open while it renders on another thread. In realtime mode the
// blocks are paced by the clock while other threads change parameters and
// save the state, as in a host playing live.
#include "platform/vst2/AudioEffect.h"
#include "tools/testhost/BlockScript.h"
#include "tools/testhost/ControlThreads.h"
#include "foundation/Log.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testhost/RhythmCommands.h"
#include "tools/testsignal/ScriptText.h"
#include "tools/testhost/TestHost.h"
#include "tools/testhost/Transport.h"
#include "platform/vst2/VstOpcodes.h"
#include "tools/testhost/WavWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <time.h>

namespace {

// Turns the command line into host options, a render plan and control-thread settings, then takes
// one plug-in through load, start, optional state and editor, render, stop and unload. Options are
// checked before the library is loaded; only an unreadable state file is a usage error found
// later. The control threads run just around the render and are stopped before the plug-in is
// switched off. The report is printed while the effect still exists, and the WAV file is written
// after it is gone. Past the rhythm commands the exit code is 0 for success, 1 for a failed step,
// 2 for wrong usage and 3 for a strict-allocation failure.
const char* const kUsage =
    "usage: marovia-testhost PLUGIN.so [options]\n"
    "  --out FILE.wav        write every output as 32-bit float WAV\n"
    "  --rate HZ             sample rate (44100)\n"
    "  --blocks SIZES        block sizes in frames, repeated: \"100,64*3,1024\" (512)\n"
    "  --block-size N        largest block announced to the plug-in (the largest of --blocks)\n"
    "  --frames N            length in frames (or --seconds S; 1 second)\n"
    "  --seconds S\n"
    "  --midi EVENTS         \"frame:hex bytes; ...\", e.g. \"0:90 3c 64; 22050:80 3c 00\"\n"
    "  --param CHANGES       host automation, \"frame:index=value; ...\" (normalized values),\n"
    "                        set before the first block at or after the frame\n"
    "  --transport CHANGES   \"frame:command,...; ...\" with play, stop, rec, norec, tempo=BPM,\n"
    "                        sig=N/D, pos=QUARTERS, loop=A-B, noloop, notime, time\n"
    "  --input SIGNAL        silence | sine=HZ[:PEAK] | impulse[=FRAME][:PEAK]\n"
    "  --vendor TEXT         host vendor string (Marovia)\n"
    "  --product TEXT        host product string (marovia-testhost)\n"
    "  --host-version N      answer to audioMasterVersion (2400)\n"
    "  --supply-idle         answer supplyIdle and call effIdle after each block\n"
    "  --offline             answer the offline process level (a plug-in may load first)\n"
    "  --strict-alloc        exit 3 when processReplacing allocates after the first block\n"
    "  --state FILE          hand the file to the plug-in as its state (effSetChunk) before anything else\n"
    "  --editor              open the plug-in's editor in a window (X display), idle it, close it\n"
    "  --editor-ms MS        how long the editor stays open (500)\n"
    "  --screenshot FILE     with --editor: the editor window as PNG before it closes\n"
    "  --live-editor         keep the editor open while the blocks render: idled every 20 ms on this\n"
    "                        thread, the blocks on a thread of their own, as a host's GUI and audio\n"
    "                        threads (X display)\n"
    "  --keep-loaded         leave the plug-in's library mapped after unloading it\n"
    "  --realtime            pace the blocks by the clock, as an audio device does\n"
    "  --parameter-storm US  another thread sets (and reads) every parameter in turn, one each US microseconds\n"
    "  --save-every MS       another thread saves the state (effGetChunk) every MS milliseconds\n"
    "  --quiet               print nothing but errors\n"
    "developer commands of the rhythm engine (no plug-in):\n"
    "  marovia-testhost --correct-timing IN.mid OUT.mid [--strength S] [--note N] [--instrument I]\n"
    "  marovia-testhost --track-beats ENVELOPE --fps R --tempos BPM[,BPM...]\n";

// Answers the exit code, so that main can write "return usageError(...)" at every check. The text
// goes to stderr, which keeps stdout for the report.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "marovia-testhost: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Spells an id from its highest byte to its lowest: 0x41420043 gives "AB?C", since the zero byte
// is not printable. The result is four characters for any id, so it can be printed as it is.
std::string fourCharacters(int32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
        // Bytes from 0x7F up become '?' whether char is signed or not: as signed values 0x80 and
        // above are negative and fail the first test, as unsigned ones they fail the second.
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    // A negative code means the arguments hold no rhythm command and the plug-in path goes on;
    // zero or more is that command's exit code.
    if (const int code = runRhythmCommand(argc, argv); code >= 0)
        return code;
    testhost::HostOptions options;
    testhost::RenderPlan plan;
    std::string pluginPath, outPath, error;
    // -1 stands for "not given", because 0 is a length --frames accepts.
    int64_t frames = -1;
    double seconds = 1.0;
    // 0 stands for "not given"; the parser below accepts nothing under 1.
    int64_t announcedBlock = 0;
    bool strictAlloc = false;
    bool quiet = false;
    bool editor = false;
    bool liveEditor = false;
    int64_t editorMs = 500;
    std::string screenshotPath;
    std::string statePath;
    // Kept as text and parsed after the loop, so the default takes the same way as a script from
    // the command line.
    std::string blockScript = "512";
    testhost::ControlOptions control;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value, so the loop does not read it again as an argument. Whatever
        // follows is taken, even a text with dashes: "--out --quiet" names a file "--quiet".
        // Answers false, with i unmoved, at the end of the line.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--strict-alloc") {
            strictAlloc = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--supply-idle") {
            options.supplyIdle = true;
        } else if (arg == "--offline") {
            options.offline = true;
        } else if (arg == "--editor") {
            editor = true;
        } else if (arg == "--live-editor") {
            liveEditor = true;
        } else if (arg == "--keep-loaded") {
            options.keepLoaded = true;
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg.rfind("--", 0) == 0) {
            // Every option from here on takes a value, which is fetched before the name is
            // compared. Options without one must therefore be matched above this branch.
            if (!value(text))
                return usageError(arg + " needs a value");
            int64_t number = 0;
            if (arg == "--out") {
                outPath = text;
            } else if (arg == "--rate") {
                // The range is written as a negated "inside" test so that a NaN, which fails every
                // comparison, would be refused too. --seconds is checked the same way.
                if (!testhost::parseNumber(text, options.sampleRate)
                    || !(options.sampleRate >= AudioEffect::kMinSampleRate
                         && options.sampleRate <= AudioEffect::kMaxSampleRate))
                    return usageError("--rate: '" + text + "' is not a sample rate");
            } else if (arg == "--state") {
                statePath = text;
            } else if (arg == "--editor-ms") {
                // The upper bound is one hour, which also keeps the later cast to int for
                // runEditor without loss.
                if (!testhost::parseInteger(text, editorMs) || editorMs < 0 || editorMs > 3600000)
                    return usageError("--editor-ms: '" + text + "' is not a duration");
            } else if (arg == "--parameter-storm") {
                // Zero is refused because the report takes an interval above 0 as the sign that
                // the thread was asked for. The upper bound keeps the cast to int32_t exact.
                if (!testhost::parseInteger(text, number) || number < 1 || number > 1000000)
                    return usageError("--parameter-storm: '" + text + "' is not an interval in microseconds");
                control.parameterIntervalUs = static_cast<int32_t>(number);
            } else if (arg == "--save-every") {
                if (!testhost::parseInteger(text, number) || number < 1 || number > 3600000)
                    return usageError("--save-every: '" + text + "' is not an interval in milliseconds");
                control.saveIntervalMs = static_cast<int32_t>(number);
            } else if (arg == "--screenshot") {
                screenshotPath = text;
            } else if (arg == "--blocks") {
                blockScript = text;
            } else if (arg == "--block-size") {
                if (!testhost::parseInteger(text, announcedBlock) || announcedBlock < 1
                    || announcedBlock > AudioEffect::kMaxBlockSize)
                    return usageError("--block-size: '" + text + "' is not a block size");
            } else if (arg == "--frames") {
                if (!testhost::parseInteger(text, frames) || frames < 0)
                    return usageError("--frames: '" + text + "' is not a frame count");
            } else if (arg == "--seconds") {
                if (!testhost::parseNumber(text, seconds) || !(seconds >= 0.0 && seconds <= 3600.0))
                    return usageError("--seconds: '" + text + "' is not a length");
            } else if (arg == "--midi") {
                if (!testhost::parseMidiScript(text, plan.midi, error))
                    return usageError(error);
            } else if (arg == "--transport") {
                if (!testhost::parseTransportScript(text, plan.transport, error))
                    return usageError(error);
            } else if (arg == "--param") {
                if (!testhost::parseParameterScript(text, plan.parameters, error))
                    return usageError(error);
            } else if (arg == "--input") {
                if (!plan.input.parse(text, error))
                    return usageError(error);
            } else if (arg == "--vendor") {
                options.vendor = text;
            } else if (arg == "--product") {
                options.product = text;
            } else if (arg == "--host-version") {
                if (!testhost::parseInteger(text, number))
                    return usageError("--host-version: '" + text + "' is not a number");
                options.version = static_cast<intptr_t>(number);
            } else {
                return usageError("unknown option " + arg);
            }
        } else if (pluginPath.empty()) {
            // The first argument without a leading "--" is the plug-in, wherever it stands among
            // the options.
            pluginPath = arg;
        } else {
            return usageError("more than one plug-in given");
        }
    }
    if (pluginPath.empty())
        return usageError("no plug-in given");
    // Checked after the loop, since the two options may come in either order. --live-editor does
    // not count here: the picture is taken in the --editor step alone.
    if (!screenshotPath.empty() && !editor)
        return usageError("--screenshot needs --editor");
    if (!testhost::parseBlockScript(blockScript, plan.blockSizes, error))
        return usageError(error);
    // Dereferencing the iterator needs at least one size in the list.
    const int32_t largest = *std::max_element(plan.blockSizes.begin(), plan.blockSizes.end());
    // Without --block-size the largest scripted block is announced: "100,64*3,1024" gives 1024.
    // With --block-size 2048 the plug-in is told 2048 though no block is that long, and with 512
    // the same script is refused, as the plug-in would get more frames than it was told to expect.
    options.blockSize = announcedBlock > 0 ? static_cast<int32_t>(announcedBlock) : largest;
    if (largest > options.blockSize)
        return usageError("--blocks holds a block larger than --block-size");
    // --frames wins over --seconds in any order. The length is worked out only now because --rate
    // may come after --seconds; half a second at 44100 Hz gives 22050 frames.
    plan.frames = frames >= 0 ? frames : static_cast<int64_t>(std::llround(seconds * options.sampleRate));

    // The host takes its options by value, so they must be complete here; later changes to this
    // variable would not reach it.
    testhost::TestHost host(options);
    if (!host.load(pluginPath) || !host.start())
        return 1;
    // Valid until host.unload(), in which the plug-in deletes itself. Everything that reads the
    // effect has to come before that call.
    AEffect* effect = host.effect();
    using Clock = std::chrono::steady_clock;
    auto millisecondsSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    // The CPU time of every thread of the process, and the page faults that
    // read from the disk: a close far longer than its CPU time waited (for a
    // thread, a lock, the X server, or the disk for code or data paged out).
    auto processCpuMilliseconds = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    };
    // The count runs from the start of the process and covers all its threads, so callers take the
    // difference of two readings.
    auto pageFaultsFromDisk = [] {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<long long>(usage.ru_majflt);
    };
    // The plug-in is already switched on at this point, as start() has run, but it has not
    // rendered a block yet.
    if (!statePath.empty()) {
        std::ifstream in(statePath, std::ios::binary);
        std::string state((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failed open leaves neither good() nor eof() true. An empty file passes and reaches the
        // plug-in as zero bytes with a null pointer.
        if (!in.good() && !in.eof())
            return usageError("--state: '" + statePath + "' cannot be read");
        const auto start = Clock::now();
        // Index 0 hands the chunk over as the whole bank, not as a single program. The size
        // travels in value and the data in ptr.
        effect->dispatcher(effect, effSetChunk, 0, static_cast<intptr_t>(state.size()),
                           state.empty() ? nullptr : state.data(), 0.0f);
        if (!quiet)
            std::printf("state of %zu bytes set in %.0f ms\n", state.size(), millisecondsSince(start));
    }
    if (editor) {
        if (!host.openEditor())
            return 1;
        host.runEditor(static_cast<int>(editorMs));
        if (!quiet)
            std::printf("editor: %d x %d in window 0x%lx\n", host.editorWindow()->width(),
                        host.editorWindow()->height(), host.editorWindow()->xid());
        // Has to come before closeEditor, while the window still has its content.
        if (!screenshotPath.empty() && !host.screenshotEditor(screenshotPath))
            return 1;
        // The three readings are taken right before the close, so the time the editor spent open
        // is not in the figures.
        const auto start = Clock::now();
        const double startCpu = processCpuMilliseconds();
        const long long startFaults = pageFaultsFromDisk();
        host.closeEditor();
        if (!quiet)
            std::printf("editor closed in %.0f ms (CPU %.0f ms, %lld page faults from disk)\n",
                        millisecondsSince(start), processCpuMilliseconds() - startCpu,
                        pageFaultsFromDisk() - startFaults);
    }
    // Asked before the control threads start and kept as strings, so the report needs no further
    // text queries.
    const std::string name = host.queryText(effGetEffectName);
    const std::string vendor = host.queryText(effGetVendorString);
    testhost::RenderResult result;
    testhost::ControlThreads controlThreads;
    // From here until stop() other threads may call into the effect, so each way out of the render
    // below has to stop them before the plug-in is switched off or unloaded.
    controlThreads.start(effect, control);
    bool rendered = false;
    if (liveEditor) {
        if (!host.openEditor()) {
            controlThreads.stop();
            return 1;
        }
        std::atomic<bool> finished{false};
        // The rendering thread becomes the one that drives the plug-in, and this thread stays the
        // GUI thread. Until the join, rendered and result belong to the audio thread and must not
        // be read here.
        std::thread audio([&] {
            rendered = host.render(plan, result);
            finished.store(true, std::memory_order_release);
        });
        // Each pass idles the editor for about one tick and then looks at the flag, so the loop
        // ends shortly after the render. The flag is set after a failed render as well, so a
        // failure does not keep the loop going.
        while (!finished.load(std::memory_order_acquire))
            host.runEditor(testhost::TestHost::kEditorIdleMs);
        // The join makes rendered and result readable here, and it ensures no block is being
        // processed while the editor closes.
        audio.join();
        host.closeEditor();
    } else {
        rendered = host.render(plan, result);
    }
    // Stands before the check of rendered, so the threads end after a failed render too, and
    // before host.stop() switches the plug-in off under them.
    controlThreads.stop();
    if (!rendered)
        return 1;
    host.stop();
    // Read after the threads have stopped, so the numbers are final.
    const testhost::ControlCounts controlled = controlThreads.counts();

    // A render of zero frames may have no blocks, and then the counts stay zero. The first block
    // is kept apart because --strict-alloc judges only those after it.
    const testhost::AllocationCounts first = result.blocks.empty() ? testhost::AllocationCounts{} : result.blocks[0].process;
    const testhost::AllocationCounts later = result.processAllocations(1);
    if (!quiet) {
        std::printf("plug-in: '%s' by '%s', id '%s', entry %s, %d inputs, %d outputs, flags 0x%x\n", name.c_str(),
                    vendor.c_str(), fourCharacters(effect->uniqueID).c_str(),
                    host.loadedThroughLegacyEntry() ? "main" : "VSTPluginMain", effect->numInputs,
                    effect->numOutputs, static_cast<unsigned>(effect->flags));
        std::printf("rendered %lld frames in %zu blocks at %g Hz\n", static_cast<long long>(plan.frames),
                    result.blocks.size(), options.sampleRate);
        std::printf("allocations in processReplacing: first block %lld (frees %lld), later blocks %lld (frees %lld)\n",
                    static_cast<long long>(first.allocations), static_cast<long long>(first.frees),
                    static_cast<long long>(later.allocations), static_cast<long long>(later.frees));
        std::printf("allocations in processEvents: %lld\n",
                    static_cast<long long>(result.eventAllocations().allocations));
        // Counts the events kept, which HostOptions::maxPluginEvents limits, not necessarily all
        // that were sent.
        std::printf("events from the plug-in: %zu\n", result.pluginEvents.size());
        float peak = 0.0f;
        // Stays -1 when every output is silent.
        int64_t firstSound = -1;
        // Finds the earliest non-zero sample over all channels, however quiet: if one starts at
        // frame 300 and another at 120, the answer is 120. A NaN sample changes neither the peak
        // nor the first frame, as its comparisons are false.
        for (const auto& channel : result.outputs) {
            for (size_t i = 0; i < channel.size(); ++i) {
                const float magnitude = std::fabs(channel[i]);
                if (magnitude > 0.0f && (firstSound < 0 || static_cast<int64_t>(i) < firstSound))
                    firstSound = static_cast<int64_t>(i);
                peak = std::max(peak, magnitude);
            }
        }
        std::printf("peak %g, first sound at frame %lld\n", static_cast<double>(peak), static_cast<long long>(firstSound));
        if (options.realtime)
            std::printf("late blocks: %d of %zu\n", result.lateBlocks(), result.blocks.size());
        if (control.parameterIntervalUs > 0 || control.saveIntervalMs > 0)
            std::printf("from other threads: %lld parameter changes, %lld state saves (last %lld bytes)\n",
                        static_cast<long long>(controlled.parameterChanges),
                        static_cast<long long>(controlled.stateSaves),
                        static_cast<long long>(controlled.lastChunkBytes));
        // Overruns are only reported; they do not change the exit code.
        if (result.overruns() > 0)
            std::printf("the plug-in wrote past the block in %d blocks\n", result.overruns());
    }
    const auto closing = Clock::now();
    const double closingCpu = processCpuMilliseconds();
    const long long closingFaults = pageFaultsFromDisk();
    // The effect pointer is dead after this line. What follows uses only result and the counts,
    // which are the host's own.
    host.unload();
    if (!quiet)
        std::printf("plug-in closed in %.0f ms (CPU %.0f ms, %lld page faults from disk)\n",
                    millisecondsSince(closing), processCpuMilliseconds() - closingCpu,
                    pageFaultsFromDisk() - closingFaults);

    // Written before the strict check, so the rendered sound is there to examine even when the
    // program exits with 3.
    if (!outPath.empty() && !testhost::writeWavFile(outPath, result.outputs, options.sampleRate, error)) {
        std::fprintf(stderr, "marovia-testhost: %s\n", error.c_str());
        return 1;
    }
    // Looks at allocations inside processReplacing alone; frees and the allocations in
    // processEvents do not count. It applies with --quiet as well.
    if (strictAlloc && later.allocations > 0) {
        std::fprintf(stderr, "marovia-testhost: processReplacing allocated %lld times after the first block\n",
                     static_cast<long long>(later.allocations));
        return 3;
    }
    return 0;
}
