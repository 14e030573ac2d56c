// marovia-bounce: the test host's bounce command. Builds the instrument in
// this program (Marovia.so keeps its three entry points and nothing else),
// hosts it like marovia-testhost does until its kit is loaded, then bounces
// a named pad (or the pad entries of a kit position, or the whole kit) of
// that kit into a folder: one WAV file per mixer output and velocity layer.
#include "platform/vst2/AudioEffect.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "kit/PosHolder.h"
#include "tools/testsignal/ScriptText.h"
#include "tools/testhost/TestHost.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/BounceHost.h"
#include "plugin/BounceState.h"
#include "plugin/OfflineBounce.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kUsage =
    "usage: marovia-bounce [options] (PAD | --position NAME | --all) FOLDER\n"
    "  --bits N              8, 16, 24 (integer PCM) or 32 (float); 24\n"
    "  --split               a stereo output as two mono files (.L.wav, .R.wav)\n"
    "  --flat                no folder per pad below each output's folder\n"
    "  --export              write the pad's edited samples instead of rendering\n"
    "  --rate HZ             host sample rate (44100)\n"
    "  --block-size N        host block size in frames (512)\n"
    "  --quiet               print nothing but errors\n";

// Answers 2 for a wrong command line, which lets a calling script tell it from the 1 of a bounce
// that failed.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "marovia-bounce: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Adapts createInstrument to the entry point form that loadEntry takes, passing a failed creation
// on as null.
AEffect* instrumentEntry(audioMasterCallback host)
{
    AudioEffect* effect = createInstrument(host);
    return effect ? effect->getAeffect() : nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    testhost::HostOptions options;
    options.blockSize = 512;
    // Offline: the instrument loads its kit before the first block.
    options.offline = true;
    int32_t bits = 24, flags = 0;
    bool split = false, quiet = false, all = false;
    std::string positionName;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i, captured by reference, onto the option's value, so the loop does not read that
        // value again as a word. When the option is the last argument, the test fails before i
        // moves.
        auto number = [&](int64_t& out) { return i + 1 < argc && testhost::parseInteger(argv[++i], out); };
        int64_t n = 0;
        double rate = 0.0;
        if (arg == "--bits") {
            if (!number(n) || (n != 8 && n != 16 && n != 24 && n != 32))
                return usageError("--bits takes 8, 16, 24 or 32");
            bits = int32_t(n);
        } else if (arg == "--split") {
            split = true;
        } else if (arg == "--flat") {
            flags |= BounceState::kNoPadFolder;
        } else if (arg == "--export") {
            flags |= BounceState::kExportSamples;
        } else if (arg == "--rate") {
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
            if (i + 1 >= argc || !testhost::parseNumber(argv[++i], rate) || !(rate >= 1000.0 && rate <= 1536000.0))
                return usageError("--rate takes a rate in Hz");
            options.sampleRate = rate;
        } else if (arg == "--block-size") {
            if (!number(n) || n < 16 || n > 65536)
                return usageError("--block-size takes 16 to 65536 frames");
            options.blockSize = int32_t(n);
        } else if (arg == "--position") {
            if (i + 1 >= argc)
                return usageError("--position takes a name");
            positionName = argv[++i];
        } else if (arg == "--all") {
            all = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg.starts_with("--")) {
            return usageError("unknown option " + arg);
        } else {
            words.push_back(arg);
        }
    }
    // With --all or --position the folder is the only plain word; otherwise the pad's name comes
    // before it. "Kick out" needs two words, "--all out" one. An empty position name counts as
    // none given.
    const size_t wanted = (all || !positionName.empty()) ? 1 : 2;
    if (words.size() != wanted || (all && !positionName.empty()))
        return usageError("name one pad, --position or --all, and a folder");
    const std::string folder = words.back();
    const std::string padName = wanted == 2 ? words.front() : std::string();

    // Done before the instrument is built, so a folder that cannot be created fails without
    // loading a kit.
    if (makeDirectories(folder, 0, 1) != 0) {
        std::fprintf(stderr, "marovia-bounce: cannot create the folder %s\n", folder.c_str());
        return 1;
    }

    testhost::TestHost host(options);
    if (!host.loadEntry(&instrumentEntry) || !host.start()) {
        std::fprintf(stderr, "marovia-bounce: %s\n", host.error().c_str());
        return 1;
    }
    // One block puts the selected library's kit in force and loads it.
    testhost::RenderPlan plan;
    // The plan is as long as its single block size, which makes the render exactly one block.
    plan.frames = options.blockSize;
    plan.blockSizes = {options.blockSize};
    testhost::RenderResult result;
    if (!host.render(plan, result)) {
        std::fprintf(stderr, "marovia-bounce: %s\n", host.error().c_str());
        return 1;
    }
    // The static_cast gets back the AudioEffect that the AEffect carries; the dynamic_cast then
    // looks for its BounceHost side and gives null for an effect that has none.
    auto* instrument = dynamic_cast<BounceHost*>(static_cast<AudioEffect*>(host.effect()->object));
    if (instrument == nullptr) {
        std::fprintf(stderr, "marovia-bounce: the effect is not the instrument\n");
        return 1;
    }
    // With --all neither branch below runs, so startBounceSelection gets two null pointers and an
    // empty pad name. A name that is not in the kit ends the run here, before any bounce starts.
    Pad* pad = nullptr;
    Position* position = nullptr;
    if (!padName.empty()) {
        pad = instrument->findBouncePad(padName);
        if (pad == nullptr) {
            std::fprintf(stderr, "marovia-bounce: the kit has no pad \"%s\"\n", padName.c_str());
            return 1;
        }
    } else if (!positionName.empty()) {
        const PosHolder& positions = instrument->bouncePositions();
        // Stops at the first position with the name, so a later duplicate is not reached; null
        // entries are skipped.
        for (size_t i = 0; i < positions.size() && position == nullptr; ++i)
            if (Position* p = positions.at(int(i)); p != nullptr && p->name == positionName)
                position = p;
        if (position == nullptr) {
            std::fprintf(stderr, "marovia-bounce: the kit has no position \"%s\"\n", positionName.c_str());
            return 1;
        }
    }

    // The run belongs on a thread of its own, never the one that renders for
    // the host; the host renders nothing meanwhile.
    BounceState& state = instrument->bounce();
    OfflineBounce bounce(*instrument, state);
    // Set before the selection starts and the thread runs, so that both see the choice.
    state.splitStereo = split;
    bounce.startBounceSelection(folder, bits, flags, position, pad, padName);
    std::thread run([&bounce] { bounce.runBounce(); });
    // Waiting here keeps this thread from rendering through the host during the bounce. The join
    // also makes what the run wrote to state visible to the reads that follow.
    run.join();
    // state is a reference obtained from the instrument, so the results are copied out before
    // resumeAfterBounce and before the host unloads the effect.
    const float peak = state.resultPeak;
    const int32_t errors = state.errorCount;
    bounce.resumeAfterBounce();
    host.stop();
    host.unload();
    // Tested only after the host is shut down, so that a failed bounce goes through the same
    // teardown as a good one. The summary line is not printed in that case.
    if (errors != 0) {
        std::fprintf(stderr, "marovia-bounce: %d output file(s) could not be created\n", int(errors));
        return 1;
    }
    if (!quiet)
        std::printf("bounced into %s, peak %.6f\n", folder.c_str(), double(peak));
    return 0;
}
