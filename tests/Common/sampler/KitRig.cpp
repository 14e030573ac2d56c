/*
 * Builds a working sampler from generated text and files, then drives it block by block so tests
 * can compare what each microphone received. The two text functions produce the setup and pad
 * configuration, and the constructor writes both into a temporary kit folder and loads them in
 * dependency order: setup, microphones, pads, samples. After that, midi() passes events to the
 * sampler and render() appends its output to the per-mic vectors, which clear() empties between
 * hits. The free functions at the end measure those recorded signals.
 */
#include "tests/Common/sampler/KitRig.h"

#include <cmath>
#include <gtest/gtest.h>

#include "mixer/MicAdapter.h"

namespace samplertest {

std::string setupTextFor(const testkit::KitSpec& spec)
{
    // The padconfig name must match the file "pads" that the KitRig constructor writes into the
    // kit folder.
    std::string text = "name \"Test Kit\"\npadconfig \"pads\"\n";
    for (const std::string& pad : spec.pads)
        text += "position \"" + pad + "\" {\n  drum \"" + pad + " 1\" {\n    pad \"Hit\" \"" + pad + "\"\n  }\n}\n";
    return text;
}

std::string padConfigFor(const testkit::KitSpec& spec, const std::string& extra)
{
    std::string text;
    for (size_t i = 0; i < spec.pads.size(); ++i) {
        const std::string& pad = spec.pads[i];
        // The extra text goes inside every pad's block, directly before the closing brace, so it
        // has to end with a newline. With pads Kick and snare the keys become 36 and 37.
        text += "pad {\n name \"" + pad + "\"\n filename \"" + pad + "\"\n key " + std::to_string(36 + i) +
                "\n usemic ALL\n closemic \"" + pad + "\" OH Room\n" + extra + "}\n";
    }
    return text;
}

KitRig::KitRig(const testkit::KitSpec& spec, const std::string& padConfig, std::string setup)
{
    // ASSERT_ macros cannot be used in a constructor, so a failed step is reported and the
    // remaining steps still run.
    EXPECT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
    if (setup.empty())
        setup = setupTextFor(spec);
    testsupport::writeFile(kit.folder + "/uberconfig", setup);
    testsupport::writeFile(kit.folder + "/pads", padConfig);

    MicSet& set = sampler.micSet();
    set.setVoicePools(&partPool, &voicePool);
    set.setSampleRate(int(spec.rate));
    InstrumentSetup& kitSetup = sampler.kitSetup();
    kitSetup.libraryFolder = kit.folder;
    kitSetup.products = {LibraryProduct{"Test", spec.productFolder, {}}};
    EXPECT_TRUE(kitSetup.readSetup());
    EXPECT_NE(kitSetup.readMicConf(), 0);
    MicChannelSet& channels = sampler.micChannels();
    // The index in the microphone configuration becomes the mic index, which is also the index
    // into direct and bleed.
    for (size_t i = 0; i < kitSetup.micConf().mics.size(); ++i)
        channels.readMicDefinition(int(i), kitSetup.micConf().mics[i].block, "micconf");
    channels.numberMics();
    // Buffers hold kBlock frames, the largest block that render() asks for.
    for (int i = 0; i < micCount(); ++i)
        mic(i)->allocate(kBlock);
    EXPECT_TRUE(kitSetup.openPadConfig(0, sampler.pads()));
    sampler.connectAndDeduce();
    sampler.setKeyMap(sampler.pads().liveKeyMap());
    sampler.pads().cache = 0;   // every sample loaded, as a selected library
    sampler.pads().initLoad();
    sampler.pads().loadAll(true);
    // Sized only now, when the number of mics is known; render() indexes both vectors by mic
    // without growing them.
    direct.resize(size_t(micCount()));
    bleed.resize(size_t(micCount()));
}

void KitRig::midi(int status, int data1, int data2, int offset)
{
    sampler.processMidiEvent(status, data1, data2, offset, 1.0f, false);
}

void KitRig::render(int frames)
{
    while (frames > 0) {
        // 600 frames run as blocks of 512 and 88. Only n frames are copied from each mic, although
        // endBlock() is given the full kBlock.
        const int n = std::min(frames, kBlock);
        for (int i = 0; i < micCount(); ++i)
            mic(i)->endBlock(kBlock);
        sampler.runBlock(n, false, 1.0, n);
        sampler.hostFramesPassed(n, n);
        for (int i = 0; i < micCount(); ++i) {
            direct[size_t(i)].insert(direct[size_t(i)].end(), mic(i)->data, mic(i)->data + n);
            bleed[size_t(i)].insert(bleed[size_t(i)].end(), mic(i)->bleed.data, mic(i)->bleed.data + n);
        }
        frames -= n;
    }
}

void KitRig::clear()
{
    // Only the inner vectors are emptied. The outer ones keep one entry per mic, which the next
    // render() needs.
    for (auto& d : direct)
        d.clear();
    for (auto& b : bleed)
        b.clear();
}

float peakOf(const std::vector<float>& signal, size_t from, size_t to)
{
    float peak = 0.0f;
    // The end is clamped to the signal, so the default SIZE_MAX means up to the last frame. A
    // range that starts at or past the end is empty and yields 0.
    for (size_t i = from; i < std::min(to, signal.size()); ++i)
        peak = std::max(peak, std::fabs(signal[i]));
    return peak;
}

double energyOf(const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < std::min(to, signal.size()); ++i)
        sum += double(signal[i]) * signal[i];
    return sum;
}

long firstAbove(const std::vector<float>& signal, float threshold)
{
    // The comparison is strict: a sample exactly at the threshold does not count.
    for (size_t i = 0; i < signal.size(); ++i)
        if (std::fabs(signal[i]) > threshold)
            return long(i);
    return -1;
}

}  // namespace samplertest
