// Test helper: a mixer with one mic set of named mics, blocks fed straight
// into the mic channels (as the sampler renders them), outputs recorded and
// written to WAV files that sox measures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mixer/MV2DSPProvider.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "tests/support/TestSupport.h"
#include "sampledata/WaveFileWriter.h"
#include "mixer/ZorizOzaEffectDSP.h"

namespace mixertest {

inline constexpr double kPi = 3.14159265358979323846;

// A stand-in effect preset of the given latency (samples) and gain.
inline std::string standInPreset(int latency, float gain = 1.0f)
{
    return "<preset format_version=\"1\" latency=\"" + std::to_string(latency) + "\" gain=\"" +
           std::to_string(gain) + "\"/>";
}

class MixerRig
{
public:
    explicit MixerRig(int micCount, int blockFrames = 64) : frames(blockFrames)
    {
        mics.effectHost.dspProvider = &provider;
        for (int i = 0; i < micCount; ++i)
            mics.createMic("Mic " + std::to_string(i + 1));
        set.markOwnMics();
        mics.numberMics();
        mixer.addMicSet(&mics);
        mixer.allocateBuffers(blockFrames);
        mixer.setup();
    }

    Mic& mic(int i) { return *mics.mic(i); }
    AuxChannel& bus(int k) { return *mixer.bus(k); }
    OutChannel& out(int k) { return *mixer.output(k); }

    // Puts a stand-in effect into a slot of a channel.
    void addEffect(OutChannel& channel, int slot, int latency, float gain = 1.0f)
    {
        EffectBag& bag = channel.effectSlots[slot];
        if (bag.host == nullptr)
            bag.host = &mics.effectHost;
        bag.setEffect(kEffectChainType);
        ASSERT_NE(bag.effect, nullptr);
        const std::string preset = standInPreset(latency, gain);
        ASSERT_TRUE(bag.effect->setChunk(reinterpret_cast<const uint8_t*>(preset.data()), int(preset.size())));
    }

    // Routing changed while processing is held off.
    void reroute()
    {
        mixer.rebuildRouting();
        ASSERT_EQ(mixer.buildOrder(), nullptr);
    }

    // One block: each mic with an input gets it as its direct signal.
    void runBlock(const std::map<int, std::vector<float>>& inputs, int n = -1)
    {
        if (n < 0)
            n = frames;
        mixer.endBlock(n);
        for (const auto& [index, samples] : inputs)
            std::copy_n(samples.begin(), std::min<size_t>(samples.size(), size_t(n)), mic(index).data);
        mixer.process(n);
    }

    // Runs blocks of a signal given per mic as a function of the frame,
    // recording the outputs listed.
    void run(int totalFrames, const std::map<int, std::function<float(int)>>& signals, std::vector<int> record = {0, 1})
    {
        for (int k : record)
            recorded[k].reserve(recorded[k].size() + size_t(totalFrames));
        for (int start = 0; start < totalFrames; start += frames)
        {
            const int n = std::min(frames, totalFrames - start);
            std::map<int, std::vector<float>> inputs;
            for (const auto& [index, f] : signals)
            {
                std::vector<float>& block = inputs[index];
                for (int i = 0; i < n; ++i)
                    block.push_back(f(start + i));
            }
            runBlock(inputs, n);
            for (int k : record)
                recorded[k].insert(recorded[k].end(), out(k).data, out(k).data + n);
        }
    }

    // The recorded outputs left and right as a stereo float WAV.
    std::string writeWav(const std::string& name, int left, int right)
    {
        const std::string path = dir.file(name);
        const std::vector<float>& l = recorded[left];
        const std::vector<float>& r = recorded[right];
        WaveFileWriter writer(path.c_str(), 32, uint32_t(l.size()), true, 44100, -1, -1, -1);
        EXPECT_NE(writer.file, nullptr);
        writer.writeFrames(uint32_t(l.size()), l.data(), r.data());
        EXPECT_TRUE(writer.close());
        return path;
    }

    testsupport::TempDir dir;
    MV2DSPProvider provider;
    MicSet set;
    MicChannelSet mics {set};
    Mixer mixer;
    int frames;
    std::map<int, std::vector<float>> recorded;
};

// sox's own reading of a WAV: one row per frame, one value per channel.
inline std::vector<std::vector<double>> soxSamples(const std::string& path)
{
    const auto result = testsupport::runCommand("sox " + testsupport::shellQuote(path) + " -t dat -");
    std::vector<std::vector<double>> rows;
    size_t pos = 0;
    const std::string& text = result.output;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        std::vector<double> values;
        size_t at = 0;
        while (at < line.size())
        {
            while (at < line.size() && line[at] == ' ')
                ++at;
            size_t stop = line.find(' ', at);
            if (stop == std::string::npos)
                stop = line.size();
            if (stop > at)
                values.push_back(std::strtod(line.substr(at, stop - at).c_str(), nullptr));
            at = stop;
        }
        if (values.size() > 1)
            rows.emplace_back(values.begin() + 1, values.end());   // the time column goes
    }
    return rows;
}

// One figure of "sox … stat" for one channel ("Mean    amplitude", "RMS     amplitude" …).
inline double soxStat(const std::string& path, int channel, const std::string& field)
{
    const auto result = testsupport::runCommand("sox " + testsupport::shellQuote(path) + " -n remix " +
                                                std::to_string(channel) + " stat 2>&1");
    const size_t at = result.output.find(field);
    if (at == std::string::npos)
        return std::nan("");
    const size_t colon = result.output.find(':', at);
    return std::stod(result.output.substr(colon + 1));
}

inline bool haveSox()
{
    return testsupport::haveProgram("sox");
}

}  // namespace mixertest
