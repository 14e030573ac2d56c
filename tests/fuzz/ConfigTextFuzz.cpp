// Configuration texts as libraries, users and hosts bring them. The first
// byte chooses the reader, the rest is the text:
//   0  the text syntax itself: every line's tokens, nested blocks, SET, IF,
//      TEMPLATE and USE, and "chunk" entries with their data blocks (the
//      dialect of the state chunk)
//   1  a library manifest
//   2  a library's setup: "uberconfig", "micconf" and "pads" (the text split
//      at lines "%%"), read as the instrument reads a library, the pads into
//      a pad holder and as pad records. Beyond crashes: every setting of
//      every pad read is a finite number within its setting's bounds.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "kit/InstrumentSetup.h"
#include "kit/LibraryManifest.h"
#include "sampledata/MicSet.h"
#include "kit/PadConfigRecords.h"
#include "sampler/Pad.h"
#include "sampler/PadHolder.h"
#include "sampler/PadSettingTable.h"
#include "foundation/ReaderContext.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Reads every token of every line, every chunk's data, every nested block.
class EverythingReader : public ConfigFileReader
{
public:
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "chunk") {
            if (const auto block = ctx.readChunk())
                checksum += double(block->size());
            return 1;
        }
        while (!ctx.atLineEnd()) {
            const size_t at = ctx.cursor();
            checksum += ctx.nextText().size();
            ctx.setCursor(at);
            checksum += double(ctx.nextInt());
            ctx.setCursor(at);
            checksum += ctx.nextFloat();
        }
        if (ctx.opensBlock() && ++depth < 64) {
            readBlock(ctx);
            --depth;
        } else if (ctx.opensBlock()) {
            ctx.skipBlock();
        }
        return 1;
    }
    double checksum = 0.0;
    int depth = 0;
};

void readSyntax(std::string_view text)
{
    ConfigFile file(text, "fuzz text");
    EverythingReader reader;
    reader.readText(file);
}

void readManifest(std::string_view text)
{
    LibraryManifest manifest;
    parseLibraryManifest(text, "fuzz manifest", manifest);
}

// What a pad plays with comes from these: none may be NaN, an infinity or
// beyond its setting's bounds, whatever the text said.
void requireSettingsWithinBounds(const PadHolder& holder)
{
    for (const auto* node = holder.padList().head(); node != nullptr; node = node->next)
        for (const PadSetting& setting : padSettings()) {
            if (setting.form == PadSetting::kPadLink)
                continue;
            const float value = setting.valueOf(*node->value);
            fuzzsupport::require(value >= setting.minimum && value <= setting.maximum,
                                 "a pad setting read outside its bounds");
        }
}

void readSetup(std::string_view text)
{
    std::array<std::string, 3> parts;
    size_t part = 0, start = 0;
    while (part < parts.size()) {
        const size_t cut = text.find("\n%%\n", start);
        parts[part++] = std::string(text.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos)
            break;
        start = cut + 4;
    }
    const std::string folder = fuzzsupport::scratchFolder() + "/library";
    std::filesystem::create_directories(folder);
    fuzzsupport::writeScratchFile("library/uberconfig", parts[0]);
    fuzzsupport::writeScratchFile("library/micconf", parts[1]);
    fuzzsupport::writeScratchFile("library/pads", parts[2]);

    InstrumentSetup setup;
    setup.libraryFolder = folder;
    setup.configLocation = folder;
    setup.soundLocation = folder;
    setup.readSetup();
    setup.readMicConf();
    PadHolder holder(setup.micSet(), nullptr);
    PadConfigRecords records;
    if (setup.padConfigCount() > 0) {
        setup.openPadConfig(0, holder);
        setup.openPadConfig(0, records);
        setup.checkPadNames(records);
    } else {
        ConfigFile pads(parts[2], "fuzz pads");
        holder.readText(pads);
    }
    requireSettingsWithinBounds(holder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        readSyntax(text);
        break;
    case 1:
        readManifest(text);
        break;
    default:
        readSetup(text);
        break;
    }
    return 0;
}
