// The instrument's state chunk as a host hands back a saved project: set
// through effSetChunk on an instrument playing a small kit, read back through
// effGetChunk, set and read again, then one block of notes. Beyond crashes: a
// state the instrument wrote, set again, writes the same text (nothing of the
// user's setup changes or goes by a save and a reopen), and the notes played
// after it come out sound on every output (finite samples of sane size).
//
// Hostile numbers: an input whose first line is "# hostile numbers" (a
// comment to the reader) has its numbers replaced before it is set: each
// number of the text (outside double quotes) is, as a generator seeded by the
// input's bytes draws, kept or replaced by one of 1e39, -1e39, nan, inf,
// -inf, 1e-45, 3e7 and integers beyond int, so that every numeric field meets
// every such value whatever the mutations did to the rest.
//
// With MAROVIA_FUZZ_SEEDS set to a folder, the program writes the states it
// makes itself there (the seed corpus) and ends.
#include "tests/fuzz/FuzzSupport.h"

#include "platform/vst2/AudioEffect.h"
#include "effects/chain/EffectCoreEntry.h"
#include "effects/chain/ParamAddress.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "foundation/RawConfigFile.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "foundation/TextStream.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

testhost::TestHost* host = nullptr;
testhost::RenderPlan notes;
testhost::RenderResult rendered;

AEffect* instrumentEntry(audioMasterCallback callback)
{
    AudioEffect* effect = createInstrument(callback);
    return effect ? effect->getAeffect() : nullptr;
}

// An unsigned library of three short pads, admitted by the settings.
void installKit(const std::string& folder)
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare", "Tom"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"Tom", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 441;
    fuzzsupport::require(testkit::installAddOnLibrary(folder, spec, "MVX2_FuzzKit", "Fuzz Kit", true),
                         "the fuzz kit could not be made");
}

constexpr std::string_view kHostileMark = "# hostile numbers\n";

// The end of a number's text starting at `at` ("-", digits, a fraction, an
// exponent), or `at` when none starts there.
size_t numberEnd(const std::string& text, size_t at)
{
    size_t p = at;
    if (p < text.size() && text[p] == '-')
        ++p;
    const size_t digits = p;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
        ++p;
    if (p == digits)
        return at;
    if (p < text.size() && text[p] == '.')
        for (++p; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]));)
            ++p;
    if (p + 1 < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        size_t e = p + 1;
        if (text[e] == '-' || text[e] == '+')
            ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
            for (p = e; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]));)
                ++p;
        }
    }
    return p;
}

// The text with its numbers kept or replaced by hostile ones (see above).
std::string withHostileNumbers(const std::string& text)
{
    static constexpr std::string_view kHostile[] = {"1e39", "-1e39", "nan",         "inf",         "-inf",
                                                    "1e-45", "3e7", "99999999999", "-99999999999", "2147483648"};
    std::minstd_rand draw(uint32_t(std::hash<std::string>{}(text)));
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    bool quoted = false;
    bool wordStart = true;   // a number is one that starts a word or follows a separator
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"')
            quoted = !quoted;
        const size_t end = quoted || !wordStart ? at : numberEnd(text, at);
        if (end > at) {
            const uint32_t pick = draw();
            if (pick % 2 == 0)
                out.append(text, at, end - at);
            else
                out.append(kHostile[(pick / 2) % std::size(kHostile)]);
            at = end;
            wordStart = false;
            continue;
        }
        out.push_back(c);
        wordStart = !std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_';
        ++at;
    }
    return out;
}

// Every output of the block the notes were played in.
void requireSoundOutputs()
{
    for (const std::vector<float>& output : rendered.outputs)
        fuzzsupport::requireSaneSamples(output.data(), output.size(), "the notes after the state");
}

std::string getChunk()
{
    void* data = nullptr;
    const intptr_t size = host->dispatch(effGetChunk, 0, 0, &data);
    return size > 0 && data != nullptr ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

void setChunk(std::string bytes)
{
    host->dispatch(effSetChunk, 0, intptr_t(bytes.size()), bytes.empty() ? nullptr : bytes.data());
}

// A compressor chain in an effect slot (type 6), as the mixer keeps it: the
// chain's preset as a data block.
std::string compressorSlot()
{
    Preset chain;
    chain.replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    chain.setParameterValue(ParamAddress::slot(0, 0, "threshold"), -20.0);
    const std::string xml = createPresetXml(chain)->toString().toStdString();
    std::string text = "effect 0 {\neffect 6\nactive 1\n";
    TextStream out(text);
    RawConfigFile::writeChunk(out, reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    out << "}\n";
    return text;
}

void writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::string text = getChunk();
    auto save = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    };
    save("default-state", text);
    save("hostile-default-state", std::string(kHostileMark) + text);
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    replace("humanize 2", "humanize 0");
    replace("mastervol 1\n", "mastervol 0.5\n");
    replace("reverse 0", "reverse 1");
    const size_t overheads = text.find("\"OH\" {\n");
    if (overheads != std::string::npos)
        text.insert(overheads + 7, "volume 0.3\n" + compressorSlot());
    setChunk(text);
    save("changed-state", getChunk());
    save("hostile-changed-state", std::string(kHostileMark) + getChunk());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    // The effect chains' shared resources go with the last chain and come
    // again with the next: one chain kept for the whole run keeps them.
    effectCoreCreate(44100.0f);
    installKit(fuzzsupport::scratchFolder() + "/libraries");
    testhost::HostOptions options;
    options.offline = true;   // the kit loads before the first block
    options.blockSize = 256;
    host = new testhost::TestHost(options);
    fuzzsupport::require(host->loadEntry(&instrumentEntry) && host->start(), "the instrument did not start");
    notes.frames = 256;
    notes.blockSizes = {128, 64, 64};
    for (int key : {36, 38, 40})
        notes.midi.push_back({int64_t(key - 30), {0x90, uint8_t(key), 100}});
    if (const char* seeds = std::getenv("MAROVIA_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.starts_with(kHostileMark))
        input = withHostileNumbers(input);
    setChunk(input);
    std::string saved = getChunk();
    if (saved.empty()) {
        host->render(notes, rendered);
        requireSoundOutputs();
        return 0;
    }
    // The host saves the text, the user reopens the project: the same text.
    saved.pop_back();   // the terminating 0 the instrument adds
    setChunk(saved + '\0');
    std::string again = getChunk();
    if (!again.empty())
        again.pop_back();
    fuzzsupport::requireSameText(saved, again, "a state the instrument wrote reads back into another text");
    // After the reopen, not between: a block brings the host's tempo, which a
    // state following the host writes as it stands and ignores when read.
    host->render(notes, rendered);
    requireSoundOutputs();
    return 0;
}
