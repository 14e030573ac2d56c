// A sampler with a synthetic test kit loaded the way the instrument loads a
// library: setup, microphone configuration (mixer channels), pad
// configuration, connected pads, every sample loaded. Blocks render into the
// microphone channels, whose direct and bleed signals are kept per mic.
#pragma once

#include <string>
#include <vector>

#include "sampler/Beat.h"
#include "sampler/BlockPool.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "mixer/MicChannelSet.h"
#include "sampler/Pad.h"
#include "sampler/Sampler.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "sampler/VoicePart.h"

namespace samplertest {

// A kit text for every pad of the kit description: one position with one drum and one
// articulation named like the pad.
std::string setupTextFor(const testkit::KitSpec& spec);

// A pad block for each pad of the kit description: its pattern, the key 36 + index, its
// own mic as close mic, every mic used, plus `extra` lines.
std::string padConfigFor(const testkit::KitSpec& spec, const std::string& extra = {});

class KitRig
{
public:
    static constexpr int kBlock = 512;

    KitRig(const testkit::KitSpec& spec, const std::string& padConfig, std::string setup = {});

    // The pools outlive the sampler's pads.
    BlockPool partPool{sizeof(VoicePart), 4000, 500};
    BlockPool voicePool{sizeof(Beat), 800, 100};
    Sampler sampler;
    testsupport::TempDir dir;
    testkit::Kit kit;

    Pad* pad(const std::string& name) { return sampler.pads().findPadByName(name); }
    Mic* mic(int index) { return MicAdapter::micOf(sampler.micSet().mic(index)); }
    int micCount() const { return sampler.micSet().createdMicCount(); }

    // Renders frames (in blocks of at most kBlock) and appends every mic's
    // direct and bleed signal.
    void render(int frames);
    // A MIDI event at a frame offset of the next render.
    void midi(int status, int data1, int data2, int offset = 0);
    void clear();

    std::vector<std::vector<float>> direct, bleed;
};

// Peak of |x| over [from, to).
float peakOf(const std::vector<float>& signal, size_t from = 0, size_t to = SIZE_MAX);
// Energy (sum of squares) over [from, to).
double energyOf(const std::vector<float>& signal, size_t from = 0, size_t to = SIZE_MAX);
// First frame whose |x| exceeds the threshold, or -1.
long firstAbove(const std::vector<float>& signal, float threshold);

}  // namespace samplertest
