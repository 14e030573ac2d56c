// Effect-chain presets as a host hands them back in a project: XML text of
// any format version (older ones are upgraded), parsed, built into a chain,
// played for a block, saved and read back.
//
// Beyond crashes this target checks that reading a text of up to 64 KB takes
// at most 100 ms of CPU time whatever it holds, that every preset that was
// read saves into a text that reads again into the same text, and that each
// block the chain plays is sound (finite samples of sane size).
//
// With MAROVIA_FUZZ_SEEDS set to a folder, the program writes presets of its
// own there (the seed corpus: every effect type of the table, crossfaders,
// channel settings) and ends.
#include "tests/fuzz/FuzzSupport.h"

#include "effects/chain/Core.h"
#include "effects/chain/EffectCoreEntry.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/chain/ParamAddress.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "effects/chain/Xfader.h"
#include "effects/runtime/XmlImport.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr double kParseLimitMs = 100.0;
constexpr size_t kBoundedInputBytes = 64 * 1024;
constexpr int32_t kFrames = 64;

Core* sharedCore = nullptr;

// One block of clicks through the chain: what it plays must be sound.
void playOneBlock()
{
    static std::array<std::array<float, kFrames>, 2> audio{};
    for (auto& channel : audio)
        for (int32_t i = 0; i < kFrames; ++i)
            channel[size_t(i)] = (i % 16 == 0) ? 0.5f : 0.0f;
    float* channels[2] = {audio[0].data(), audio[1].data()};
    effectCoreProcess(sharedCore, channels, 2, 2, kFrames, 0);
    for (const auto& channel : audio)
        fuzzsupport::requireSaneSamples(channel.data(), channel.size(), "the chain played a block");
}

void writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    auto save = [&](const std::string& name, const Preset& preset) {
        std::ofstream(folder + "/" + name) << createPresetXml(preset)->toString().toStdString();
    };
    // Every effect type, eight to a preset (two slots of each channel).
    const auto keys = effectTypeKeys();
    for (size_t first = 0; first < keys.size(); first += 8) {
        Preset preset;
        for (size_t k = first; k < keys.size() && k < first + 8; ++k)
            preset.replaceEffect(int((k - first) % 4), int((k - first) / 4), keys[k].key);
        save("types-" + std::to_string(first / 8), preset);
    }
    Preset mixed;
    mixed.replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    mixed.setParameterValue(ParamAddress::slot(0, 0, "threshold"), -12.5);
    mixed.setParameterNormalized(ParamAddress::channel(1, "volume"), 0.125);
    mixed.insertXfader(-1, Xfader::kFader);
    mixed.setXfaderValue(0, 0.3f);
    save("compressor-crossfader", mixed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    sharedCore = effectCoreCreate(44100.0f);
    if (const char* seeds = std::getenv("MAROVIA_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const double start = fuzzsupport::threadCpuMilliseconds();
    std::unique_ptr<juce::XmlElement> root = qz::parseXmlBytes(bytes, "fuzz input");
    if (size <= kBoundedInputBytes)
        fuzzsupport::requireWithin(start, kParseLimitMs, "reading the preset XML", size);
    if (root == nullptr)
        return 0;
    std::unique_ptr<Preset> preset = loadPresetFromXml(*root, false, juce::File());
    if (preset == nullptr)
        return 0;

    const std::string saved = createPresetXml(*preset)->toString().toStdString();
    sharedCore->installPreset(std::move(preset));
    playOneBlock();

    // What the chain writes, the host hands back later: it must read again
    // (through the entry the instrument uses, which takes a terminated text).
    std::string text = saved;
    fuzzsupport::require(effectCoreDispatch(sharedCore, kCoreLoadPresetText, 0, 0.0f, text.data()) > 0.5f,
                         "a saved preset does not read back");
    const std::string again =
        sharedCore->withPreset([](Preset& p) { return createPresetXml(p)->toString().toStdString(); });
    fuzzsupport::requireSameText(saved, again, "a saved preset reads back into another text");
    playOneBlock();
    // An empty chain at the end of every input: the engines go now, their
    // worker threads joined. Otherwise libFuzzer's leak check, which runs
    // between inputs, may stop a worker halfway through installing a filter
    // it has just built, and take what only its registers hold for lost (the
    // matching EQ's design; a replay of such an input frees everything).
    sharedCore->installPreset(std::make_unique<Preset>());
    playOneBlock();
    return 0;
}
