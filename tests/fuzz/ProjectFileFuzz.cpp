// The standalone program's project files (".mrvp") as users open them: read
// by the main window of the program, whose engine takes the metronome's
// settings and whose instrument (the real one, playing a small kit) takes
// the state chunk; written again and read back, then notes played. Beyond
// crashes: no file of up to 64 KB takes more than 2 s of CPU time, a project
// the program wrote reads again and writes the same file, and the notes come
// out sound on every output (finite samples of sane size).
//
// With MAROVIA_FUZZ_SEEDS set to a folder, the program writes projects of
// its own there (the seed corpus) and ends.
#include "tests/fuzz/FuzzSupport.h"

#include "platform/vst2/AudioEffect.h"
#include "effects/chain/EffectCoreEntry.h"
#include "tests/host/FakePortMidi.h"
#include "tests/host/HostFrameSupport.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"
#include "host/solohost.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kInputLimitMs = 2000.0;

testhost::TestHost* host = nullptr;
solohost* engine = nullptr;
ScriptedDialogs* dialogs = nullptr;
FakePortMidi* portMidi = nullptr;
TestFrame* frame = nullptr;
testhost::RenderPlan notes;
testhost::RenderResult rendered;

AEffect* instrumentEntry(audioMasterCallback callback)
{
    AudioEffect* effect = createInstrument(callback);
    return effect ? effect->getAeffect() : nullptr;
}

void installKit(const std::string& folder)
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = 441;
    fuzzsupport::require(testkit::installAddOnLibrary(folder, spec, "MVX2_FuzzKit", "Fuzz Kit", true),
                         "the fuzz kit could not be made");
}

void writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    fuzzsupport::require(frame->writeProject(folder + "/default.mrvp"), "the default project could not be written");
    engine->setTempo(97.5);
    engine->setTimeSigNumerator(7);
    engine->setTimeSigDenominator(8);
    engine->setBeatLength(0.5f);
    engine->setClick1Volume(0.5f);
    fuzzsupport::require(frame->writeProject(folder + "/metronome.mrvp"), "the project could not be written");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    effectCoreCreate(44100.0f);
    installKit(fuzzsupport::scratchFolder() + "/libraries");
    testhost::HostOptions options;
    options.offline = true;
    options.blockSize = 256;
    host = new testhost::TestHost(options);
    fuzzsupport::require(host->loadEntry(&instrumentEntry) && host->start(), "the instrument did not start");
    engine = new solohost(HostIdentity {"Marovia", "", ""});
    dialogs = new ScriptedDialogs;
    portMidi = new FakePortMidi({});
    frame = new TestFrame(engine, *dialogs, MidiInputOptions {portMidi});
    engine->setFrame(frame);
    frame->setEffect(host->effect());
    notes.frames = 256;
    notes.blockSizes = {128, 128};
    for (int key : {36, 38})
        notes.midi.push_back({int64_t(key - 30), {0x90, uint8_t(key), 127}});
    if (const char* seeds = std::getenv("MAROVIA_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const double start = fuzzsupport::threadCpuMilliseconds();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (frame->readProject(in)) {
        const std::string path = fuzzsupport::scratchFolder() + "/again.mrvp";
        fuzzsupport::require(frame->writeProject(path), "a project that was read cannot be written");
        std::ifstream again(path, std::ios::binary);
        fuzzsupport::require(frame->readProject(again), "a project the program wrote does not read again");
        const std::string second = fuzzsupport::scratchFolder() + "/second.mrvp";
        fuzzsupport::require(frame->writeProject(second), "a project that was read again cannot be written");
        auto bytesOf = [](const std::string& file) {
            std::ifstream stream(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(stream), {});
        };
        fuzzsupport::require(bytesOf(second) == bytesOf(path), "a project the program wrote reads back into another file");
    }
    fuzzsupport::requireWithin(start, kInputLimitMs, "reading a project", size);
    host->render(notes, rendered);
    for (const std::vector<float>& output : rendered.outputs)
        fuzzsupport::requireSaneSamples(output.data(), output.size(), "the notes after the project");
    return 0;
}
