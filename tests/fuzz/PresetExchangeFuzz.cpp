// The effects framework's presets from outside: the first byte chooses what
// the rest is.
//   even  a preset or bank exchange document (".sxp", ".sxb"), read from a
//         file with the bounded reader and imported into a bank;
//   odd   a preset's content as a host or an older database holds it (a
//         wrapped state, "VC2!" and its text, or anything else).
// Then the bank is exported, its states inline and as Base64, as the panel's
// export does, and emptied again. Beyond crashes: no input takes more than
// 200 ms of CPU time, and every export of the bank succeeds.
//
// With MAROVIA_FUZZ_SEEDS set to a folder, the program writes exchange
// documents and wrapped states of its own there (the seed corpus) and ends.
#include "tests/fuzz/FuzzSupport.h"

#include "effects/runtime/PresetManager.h"
#include "effects/runtime/XmlBinary.h"
#include "effects/runtime/XmlImport.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr double kInputLimitMs = 200.0;
constexpr const char* kProduct = "Product";

qz::PresetManager* manager = nullptr;

juce::MemoryBlock wrapped(const juce::String& xml)
{
    juce::MemoryBlock block;
    const auto element = juce::parseXML(xml);
    if (element != nullptr)
        qz::copyXmlToBinary(*element, block);
    return block;
}

void exportBank()
{
    for (const bool inlineXml : {true, false}) {
        std::unique_ptr<juce::XmlElement> bank(manager->createBankXml(0, inlineXml));
        fuzzsupport::require(bank != nullptr, "the bank does not export");
        // The exported text is what a user's file holds.
        (void)bank->toString();
    }
}

void writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    manager->setPresetContent(0, 0, wrapped("<state version=\"3\"><param id=\"gain\" value=\"-6.5\"/>"
                                             "<text>a &amp; b</text></state>"),
                              false);
    manager->renamePreset(0, 0, "Inline", false);
    manager->setPresetContent(0, 1, juce::MemoryBlock("raw bytes", 9), false);
    manager->renamePreset(0, 1, "Raw", false);
    auto save = [&](const std::string& name, char mode, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << mode << bytes;
    };
    for (const bool inlineXml : {true, false}) {
        std::unique_ptr<juce::XmlElement> bank(manager->createBankXml(0, inlineXml));
        std::unique_ptr<juce::XmlElement> preset(manager->createPresetXml(0, 0, inlineXml));
        save(std::string("bank-") + (inlineXml ? "inline" : "base64"), '\0', bank->toString().toStdString());
        save(std::string("preset-") + (inlineXml ? "inline" : "base64"), '\0', preset->toString().toStdString());
    }
    const juce::MemoryBlock state = wrapped("<state a=\"1\"><b/></state>");
    save("wrapped-state", '\1', std::string(static_cast<const char*>(state.getData()), state.getSize()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    const juce::File file(juce::String(fuzzsupport::scratchFolder() + "/presets.db"));
    fuzzsupport::require(qz::PresetManager::createDatabase(file), "the preset database could not be made");
    manager = new qz::PresetManager(kProduct, 8, file);
    fuzzsupport::require(manager->open(true, false) && manager->insertBank(0, "Bank", "", false),
                         "the preset database could not be opened");
    if (const char* seeds = std::getenv("MAROVIA_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const double start = fuzzsupport::threadCpuMilliseconds();
    if (data[0] % 2 == 0) {
        const std::string path = fuzzsupport::writeScratchFile("exchange.sxp", rest);
        if (auto document = qz::readXmlFileBounded(juce::File(juce::String(path)))) {
            if (document->hasTagName("bank"))
                manager->replaceBankFromXml(0, *document, "exchange.sxp", false);
            else
                manager->insertPresetFromXml(true, 0, 2, *document, "exchange.sxp", false);
        }
    } else {
        // Straight to the wrapped-state reader, and as a stored preset's content.
        (void)qz::getXmlFromBinary(rest.data(), rest.size());
        manager->setPresetContent(0, 3, juce::MemoryBlock(rest.data(), rest.size()), false);
    }
    exportBank();
    fuzzsupport::requireWithin(start, kInputLimitMs, "importing and exporting presets", size);
    manager->emptyBank(0, false);
    return 0;
}
