// fake-aax-host: loads an AAX bundle built on our AAX stand-in, prints what it
// describes, renders one instance with scripted blocks, MIDI, transport and
// parameters, writes its outputs to a WAV file, and saves or restores its
// state chunk.
#include "tools/testhost/BlockScript.h"
#include "tools/fake-aax-host/FakeAaxHost.h"
#include "foundation/Log.h"
#include "tools/fake-aax-host/Soak.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testsignal/ScriptText.h"
#include "tools/testhost/WavWriter.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Goes to stdout for --help and to stderr after a usage error. The defaults in brackets are plain
// text, so a new starting value in main, such as another blockScript than "1024", needs the same
// change here.
const char* const kUsage =
    "usage: fake-aax-host BUNDLE [options]\n"
    "  BUNDLE is a bundle folder, its library, or a bundle's name (\"Marovia\") looked for in\n"
    "  $MAROVIA_AAX_PATH, ~/.local/lib/aax, <prefix>/lib/aax and the build's aax-plugins folder\n"
    "  --list                print the bundles found in those folders, then stop\n"
    "  --describe            print the effects and the package the bundle describes, then stop\n"
    "  --effect ID           the effect to create (the first one added)\n"
    "  --rate HZ             the host's sample rate (44100)\n"
    "  --no-rate             the host gives the instance no sample rate\n"
    "  --blocks SIZES        frames per render call, repeated: \"100,64*3,1024\" (1024)\n"
    "  --frames N            length in frames (or --seconds S; 1 second)\n"
    "  --seconds S\n"
    "  --midi EVENTS         \"frame:hex bytes; ...\", e.g. \"0:90 24 64; 22050:80 24 00\"\n"
    "  --transport CHANGES   \"frame:command,...; ...\" with play, stop, tempo=BPM, sig=N/D,\n"
    "                        pos=QUARTERS, loop=A-B, noloop, notime, time\n"
    "  --param ID=VALUE      a normalized parameter value before the render (repeatable)\n"
    "  --settle S            wait S seconds before the render (instruments that load in the background)\n"
    "  --load-chunk FILE     restore the 'vstc' chunk from FILE before the render\n"
    "  --save-chunk FILE     save the 'vstc' chunk to FILE after the render\n"
    "  --out FILE.wav        write every output channel as 32-bit float WAV\n"
    "  --strict-alloc        exit 3 when a render call allocates after the first\n"
    "  --editor MS           show the instance's editor in a window of ours for MS milliseconds\n"
    "                        before the render (needs an X display): Draw on expose, TimerWakeup\n"
    "                        every 30 ms, the window following the editor's size requests\n"
    "  --screenshot FILE     with --editor: the window as PNG at the end\n"
    "  --soak S              instead of the render: --instances instances render S seconds on a\n"
    "                        render thread while this thread opens and closes their editors,\n"
    "                        moves parameters and saves and restores chunks; exit 3 on a\n"
    "                        render call that allocated or a restored chunk that differed\n"
    "  --instances N         instances of the soak (4)\n"
    "  --no-editors          the soak opens no editors (no X display needed)\n"
    "  --quiet               print nothing but errors\n";

// Saving and restoring pass this same ID. The chunk file holds the bare chunk bytes without it, so
// a file written by --save-chunk can go straight back in through --load-chunk.
constexpr AAX_CTypeID kChunkID = aaxFourCC("vstc");

// Returns the exit code 2, so that main can report a bad command line and leave in one statement.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "fake-aax-host: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// For errors that come after the command line was accepted: exit code 1, and no usage text to bury
// the message.
int failure(const std::string& message)
{
    std::fprintf(stderr, "fake-aax-host: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Reads the whole command line before it touches a bundle, then loads, describes, and either soaks
// or renders one instance. Exit codes: 0 for success, 1 when a step failed, 2 for a bad command
// line, 3 when the run finished but a check on allocations or chunks did not hold.
int main(int argc, char** argv)
{
    setConsoleMode(true);
    fakeaax::HostOptions options;
    fakeaax::RenderPlan plan;
    // The block script stays text until the options are read, so the default takes the same way
    // through the parser as a script given by the user.
    std::string bundle, effectID, outPath, loadChunk, saveChunk, blockScript = "1024", error;
    std::vector<testhost::ScheduledEvent> midi;
    std::vector<std::pair<std::string, double>> parameters;
    // -1 means that --frames was not given. It can't be 0, because 0 is a length the user may ask
    // for; editorMs and soakSeconds use a negative start for the same reason.
    int64_t frames = -1;
    double seconds = 1.0;
    double settle = 0.0;
    bool describeOnly = false, strictAlloc = false, quiet = false, listOnly = false;
    int64_t editorMs = -1;
    std::string screenshot;
    double soakSeconds = -1.0;
    fakeaax::SoakOptions soak;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string text;
        // Takes the next argument into text and moves i past it, so the loop does not read it
        // again as an option. The value is not inspected: one that starts with "--" is taken as it
        // stands.
        auto value = [&]() {
            if (i + 1 >= argc)
                return false;
            text = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--describe") {
            describeOnly = true;
        } else if (arg == "--list") {
            listOnly = true;
        } else if (arg == "--no-editors") {
            soak.editors = false;
        } else if (arg == "--no-rate") {
            options.sampleRateKnown = false;
        } else if (arg == "--strict-alloc") {
            strictAlloc = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg.rfind("--", 0) == 0) {
            // Options without a value have to be matched above, since this branch takes the next
            // argument before it looks at the name. An unknown option at the end of the line is
            // therefore reported as needing a value. An argument with a single dash, other than
            // -h, does not come here and counts as the bundle.
            if (!value())
                return usageError(arg + " needs a value");
            if (arg == "--effect") {
                effectID = text;
            } else if (arg == "--rate") {
                // The range is written as a negated "inside" test so that NaN, which fails both
                // comparisons, is refused too. The other options that take a decimal number with
                // limits do the same.
                if (!testhost::parseNumber(text, options.sampleRate) || !(options.sampleRate >= 1000.0
                                                                          && options.sampleRate <= 1536000.0))
                    return usageError("--rate: '" + text + "' is not a sample rate");
            } else if (arg == "--blocks") {
                blockScript = text;
            } else if (arg == "--frames") {
                if (!testhost::parseInteger(text, frames) || frames < 0)
                    return usageError("--frames: '" + text + "' is not a frame count");
            } else if (arg == "--seconds") {
                if (!testhost::parseNumber(text, seconds) || !(seconds >= 0.0 && seconds <= 3600.0))
                    return usageError("--seconds: '" + text + "' is not a length");
            } else if (arg == "--settle") {
                if (!testhost::parseNumber(text, settle) || !(settle >= 0.0 && settle <= 600.0))
                    return usageError("--settle: '" + text + "' is not a time");
            } else if (arg == "--midi") {
                if (!testhost::parseMidiScript(text, midi, error))
                    return usageError(error);
            } else if (arg == "--transport") {
                if (!testhost::parseTransportScript(text, plan.transport, error))
                    return usageError(error);
            } else if (arg == "--param") {
                // Splits at the first '=': "gain=0.5" gives the ID "gain" and the number 0.5.
                // Neither the ID nor the range of the number is checked here; the pairs wait in
                // command line order until there is an instance that can accept or refuse them.
                const size_t equals = text.find('=');
                double number = 0.0;
                if (equals == std::string::npos || !testhost::parseNumber(text.substr(equals + 1), number))
                    return usageError("--param: '" + text + "' is not ID=VALUE");
                parameters.emplace_back(text.substr(0, equals), number);
            } else if (arg == "--editor") {
                // The upper limit is one hour, which also keeps the later cast to int from losing
                // anything.
                if (!testhost::parseInteger(text, editorMs) || editorMs < 0 || editorMs > 3600000)
                    return usageError("--editor: '" + text + "' is not a time in milliseconds");
            } else if (arg == "--screenshot") {
                screenshot = text;
            } else if (arg == "--soak") {
                if (!testhost::parseNumber(text, soakSeconds) || !(soakSeconds >= 0.0 && soakSeconds <= 3600.0))
                    return usageError("--soak: '" + text + "' is not a length");
            } else if (arg == "--instances") {
                int64_t count = 0;
                // Checked as a 64-bit number first, so a huge count is refused here and not cut
                // down by the cast below.
                if (!testhost::parseInteger(text, count) || count < 1 || count > 64)
                    return usageError("--instances: '" + text + "' is not a count from 1 to 64");
                soak.instances = static_cast<int>(count);
            } else if (arg == "--load-chunk") {
                loadChunk = text;
            } else if (arg == "--save-chunk") {
                saveChunk = text;
            } else if (arg == "--out") {
                outPath = text;
            } else {
                return usageError("unknown option " + arg);
            }
        } else if (bundle.empty()) {
            bundle = arg;
        } else {
            return usageError("more than one bundle given");
        }
    }
    // Comes before the check for a bundle, because --list works without one.
    if (listOnly) {
        for (const std::string& found : fakeaax::FakeAaxHost::installedBundles())
            std::printf("%s\n", found.c_str());
        return 0;
    }
    if (bundle.empty())
        return usageError("no bundle given");
    // A time of 0 counts as given, so --editor 0 with --screenshot is accepted.
    if (!screenshot.empty() && editorMs < 0)
        return usageError("--screenshot needs --editor");
    if (!testhost::parseBlockScript(blockScript, plan.blockSizes, error))
        return usageError(error);
    // Raises the instance's largest block to the largest one in the script and never lowers it:
    // with "100,64*3,1024" it ends up at 1024 or more. This has to happen before the options go to
    // the host.
    for (int32_t size : plan.blockSizes)
        options.instance.maxFrames = std::max(options.instance.maxFrames, size);
    // --frames wins over --seconds in whichever order they were given. The product waits until
    // here because --rate may follow --seconds; 0.5 seconds at 44100 Hz make 22050 frames, and
    // rounding absorbs small floating-point errors.
    plan.frames = frames >= 0 ? frames : static_cast<int64_t>(std::llround(seconds * options.sampleRate));

    fakeaax::FakeAaxHost host(options);
    if (!host.load(bundle))
        return failure(host.error());
    // A failed description does not end the run at once, so that whatever was described up to
    // then, and the assertions, can still be printed. The result decides the exit code with
    // --describe; otherwise the run goes on as long as there is an effect.
    const AAX_Result described = host.describe();
    const auto effects = host.collection().effects();
    // --describe prints even together with --quiet, since the printout is its purpose.
    if (!quiet || describeOnly) {
        for (const fakeaax::EffectDescription* effect : effects)
            std::fputs(fakeaax::describeEffect(*effect).c_str(), stdout);
        std::fputs(fakeaax::describePackage(host.collection().package()).c_str(), stdout);
        std::printf("description result %d\n", static_cast<int>(described));
        for (const std::string& text : host.assertions().texts())
            std::printf("assertion \"%s\"\n", text.c_str());
    }
    if (describeOnly)
        return described == AAX_SUCCESS ? 0 : 1;
    if (effects.empty())
        return failure("the bundle describes no effect");
    // front() relies on the check for an empty list just above.
    if (effectID.empty())
        effectID = effects.front()->identifier;

    // The soak takes the place of everything below and returns from this block. The MIDI,
    // transport, parameter, editor, chunk and WAV options have no effect on this path.
    if (soakSeconds >= 0.0) {
        soak.seconds = soakSeconds;
        // The soak renders with one block size, the first of the script. If that is 0 it falls
        // back to 1024, so "0,64" would give 1024 and not 64.
        soak.blockSize = plan.blockSizes.front() > 0 ? plan.blockSizes.front() : 1024;
        // Seconds to whole milliseconds, cut off and not rounded: 0.5 becomes 500. The limit of
        // 600 seconds on --settle keeps the result within an int.
        soak.settleMs = static_cast<int>(settle * 1000.0);
        const fakeaax::SoakReport report = fakeaax::runSoak(host, effectID, soak);
        // Printed before the result is judged, so the counts reached so far are visible even when
        // the soak stopped early. The casts to long long match %lld on platforms where int64_t is
        // another type.
        if (!quiet)
            std::printf("soak: %lld render calls of %d instances, %lld frames each, peak %g\n"
                        "  render calls after the first that allocated: %lld (allocations %lld, frees %lld)\n"
                        "  editors opened %lld (failed %lld), draws %lld, timer wakeups %lld\n"
                        "  parameter moves %lld (refused %lld)\n"
                        "  chunks saved %lld, restored %lld, refused %lld, differing after restore %lld\n",
                        static_cast<long long>(report.renderCalls), soak.instances,
                        static_cast<long long>(report.frames), report.peak,
                        static_cast<long long>(report.allocatingCalls),
                        static_cast<long long>(report.allocations.allocations),
                        static_cast<long long>(report.allocations.frees), static_cast<long long>(report.editorOpens),
                        static_cast<long long>(report.editorFailures), static_cast<long long>(report.draws),
                        static_cast<long long>(report.timerWakeups), static_cast<long long>(report.parameterMoves),
                        static_cast<long long>(report.parameterFailures), static_cast<long long>(report.chunksSaved),
                        static_cast<long long>(report.chunksRestored), static_cast<long long>(report.chunkFailures),
                        static_cast<long long>(report.chunkMismatches));
        if (!report.ok)
            return failure("the soak stopped: " + report.error);
        // Editors that did not open are reported, but they leave the exit code alone. Neither do
        // refused parameter moves count against the run.
        if (report.editorFailures > 0)
            std::fprintf(stderr, "fake-aax-host: %lld editors did not open: %s\n",
                         static_cast<long long>(report.editorFailures), report.error.c_str());
        // A refused chunk weighs as much as one that differs after restoring: both end in 3, as
        // does a render call that allocated.
        return report.allocatingCalls > 0 || report.chunkMismatches > 0 || report.chunkFailures > 0 ? 3 : 0;
    }

    fakeaax::FakeInstance* instance = host.createInstance(effectID);
    if (!instance)
        return failure(host.error());
    // An instance can exist although its initialisation failed, so this is asked separately from
    // the null check above.
    if (instance->initResult() != AAX_SUCCESS)
        return failure("the instance failed to initialise (" + std::to_string(instance->initResult()) + ")");
    // The chunk goes in before the parameters, so that a --param value is applied on top of the
    // restored state and not overwritten by it.
    if (!loadChunk.empty()) {
        std::ifstream in(loadChunk, std::ios::binary);
        const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened leaves the stream failed without end-of-file, which is
        // what this catches. Reading through the buffer iterators does not change the stream's
        // state, so a normal read still finds it good. An empty file passes as an empty chunk, for
        // the instance to judge.
        if (!in.good() && !in.eof())
            return failure("cannot read " + loadChunk);
        if (const AAX_Result result = instance->restoreChunk(data, kChunkID); result != AAX_SUCCESS)
            return failure("the chunk was refused (" + std::to_string(result) + ")");
    }
    // The first refused value ends the run, so a render does not go ahead with only some of the
    // settings asked for.
    for (const auto& [id, number] : parameters)
        if (const AAX_Result result = instance->setParameter(id.c_str(), number); result != AAX_SUCCESS)
            return failure("parameter " + id + " was refused (" + std::to_string(result) + ")");
    // Waits after the chunk and the parameters, so that loading they set off in the background
    // gets this time as well.
    if (settle > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    if (editorMs >= 0) {
        fakeaax::FakeEditor* editor = instance->openEditor({}, error);
        if (!editor)
            return failure("no editor: " + error);
        editor->run(static_cast<int>(editorMs));
        // The window may be absent, in which case its size is printed as 0x0.
        if (!quiet)
            std::printf("editor %gx%g, window %dx%d, draws %lld, timer wakeups %lld\n",
                        static_cast<double>(editor->viewSize().horz), static_cast<double>(editor->viewSize().vert),
                        editor->window() ? editor->window()->width() : 0,
                        editor->window() ? editor->window()->height() : 0, static_cast<long long>(editor->draws()),
                        static_cast<long long>(editor->timerWakeups()));
        // Has to come before closeEditor, while the editor and its window are still there to be
        // captured.
        if (!screenshot.empty() && !editor->screenshot(screenshot, error))
            return failure(error);
        instance->closeEditor();
    }
    // The events must be with the instance before render, which is handed the plan but no MIDI.
    instance->schedule(midi);
    if (!host.render({instance}, plan))
        return failure(host.error());

    // Leaves out the first render call, whose allocations are tolerated. Taken outside the
    // printing block because --strict-alloc needs the count even with --quiet.
    const testhost::AllocationCounts later = host.allocationsFrom(1);
    if (!quiet) {
        float peak = 0.0f;
        // Stays -1 when all the output is silent, and is printed that way.
        int64_t firstSound = -1;
        for (const auto& channel : instance->rendered())
            for (size_t i = 0; i < channel.size(); ++i)
                if (std::fabs(channel[i]) > 0.0f) {
                    // The channels are scanned one after another, so the earliest frame has to be
                    // kept by comparison: sound from frame 500 in the first channel and from 300
                    // in the second gives 300. There is no threshold; the smallest non-zero sample
                    // counts as sound.
                    peak = std::max(peak, std::fabs(channel[i]));
                    if (firstSound < 0 || static_cast<int64_t>(i) < firstSound)
                        firstSound = static_cast<int64_t>(i);
                }
        std::printf("rendered %lld frames in %zu calls at %g Hz into %d channels\n",
                    static_cast<long long>(plan.frames), host.calls().size(), options.sampleRate,
                    instance->outputChannels());
        std::printf("allocations in the render procedure after the first call: %lld (frees %lld)\n",
                    static_cast<long long>(later.allocations), static_cast<long long>(later.frees));
        // An instance without an output node is reported as 0 events.
        std::printf("MIDI posted to the output node: %zu\n",
                    instance->outputNode() ? instance->outputNode()->posted().size() : size_t(0));
        std::printf("peak %g, first sound at frame %lld\n", static_cast<double>(peak),
                    static_cast<long long>(firstSound));
    }
    // Saved after the render, so the chunk holds the state that the parameters, the MIDI and the
    // editor session left behind, not the one the run began with.
    if (!saveChunk.empty()) {
        std::vector<char> data;
        if (const AAX_Result result = instance->saveChunk(data, kChunkID); result != AAX_SUCCESS)
            return failure("no chunk (" + std::to_string(result) + ")");
        std::ofstream out(saveChunk, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out)
            return failure("cannot write " + saveChunk);
    }
    if (!outPath.empty() && !testhost::writeWavFile(outPath, instance->rendered(), options.sampleRate, error))
        return failure(error);
    // Judged last, so that the chunk and the WAV file are already written when the run ends with 3
    // and can be used to look into the allocation.
    if (strictAlloc && later.allocations > 0) {
        std::fprintf(stderr, "fake-aax-host: the render procedure allocated %lld times after the first call\n",
                     static_cast<long long>(later.allocations));
        return 3;
    }
    return 0;
}
