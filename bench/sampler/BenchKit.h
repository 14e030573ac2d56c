// A test kit loaded into a bare Sampler for the voice engine's benchmarks:
// the kit's folder, its setup (one position per pad) and every pad loaded,
// with the mic buffers allocated for blocks of up to maxBlock frames.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "sampler/BlockPool.h"
#include "sampler/Beat.h"
#include "foundation/ConfigFile.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "mixer/MicChannelSet.h"
#include "sampler/Pad.h"
#include "sampler/Sampler.h"
#include "tools/testkit/TestKit.h"
#include "sampler/VoicePart.h"

namespace benchkit {

// A scratch folder, removed with everything in it at destruction.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "samplerbench.XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            path_ = made;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

class BenchKit
{
public:
    // micLines(pad) gives the pad's usemic / closemic lines.
    BenchKit(const testkit::KitSpec& spec, const std::function<std::string(const std::string&)>& micLines,
             int maxBlock)
    {
        testkit::makeTestKit(dir.file("kit"), spec, &kit);
        MicSet& set = sampler.micSet();
        set.setVoicePools(&parts, &voices);
        InstrumentSetup& setup = sampler.kitSetup();
        setup.libraryFolder = kit.folder;
        setup.products = {LibraryProduct{"Bench", "Sounds", {}}};
        std::string uber = "padconfig \"pads\"\n", pads;
        for (size_t i = 0; i < spec.pads.size(); ++i) {
            const std::string& p = spec.pads[i];
            uber += "position \"" + p + "\" {\n drum \"" + p + "\" {\n  pad \"Hit\" \"" + p + "\"\n }\n}\n";
            pads += "pad {\n name \"" + p + "\"\n filename \"" + p + "\"\n key " + std::to_string(36 + i) + "\n"
                    + micLines(p) + "}\n";
        }
        writeText(kit.folder + "/uberconfig", uber);
        writeText(kit.folder + "/pads", pads);
        setup.readSetup();
        setup.readMicConf();
        for (size_t i = 0; i < setup.micConf().mics.size(); ++i)
            sampler.micChannels().readMicDefinition(int(i), setup.micConf().mics[i].block, "micconf");
        sampler.micChannels().numberMics();
        for (int i = 0; i < set.createdMicCount(); ++i)
            MicAdapter::micOf(set.mic(i))->allocate(maxBlock);
        setup.openPadConfig(0, sampler.pads());
        sampler.connectAndDeduce();
        sampler.setKeyMap(sampler.pads().liveKeyMap());
        sampler.pads().cache = 0;
        sampler.pads().initLoad();
        sampler.pads().loadAll(true);
    }

    // Voice parts queued on every mic of the set.
    int queuedParts()
    {
        int count = 0;
        MicSet& set = sampler.micSet();
        for (int i = 0; i < set.createdMicCount(); ++i)
            for (const QueuedVoicePart* p = MicAdapter::micOf(set.mic(i))->voices; p != nullptr; p = p->nextOnMic)
                ++count;
        return count;
    }

    BlockPool parts{sizeof(VoicePart), 20000, 1000};
    BlockPool voices{sizeof(Beat), 8000, 400};
    Sampler sampler;
    ScratchFolder dir;
    testkit::Kit kit;
};

}  // namespace benchkit
