// Small synthetic drum kits whose audio tells which cell played: every
// (pad, velocity layer, take) sounds its own tone, a whole tone from the
// others, louder from layer to layer; each microphone hears it at its own
// gain and delay (the close microphone of a pad at gain 1 without delay,
// the others as bleed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct MicSpec
{
    std::string name;         // also the sample folder name
    float bleedGain = 0.5f;   // gain of pads whose close microphone it is not
    uint32_t bleedDelay = 0;  // frames of delay for those pads
};

struct KitSpec
{
    std::vector<std::string> pads{"Kick", "Snare"};   // sample-name patterns; a microphone
                                                      // named like a pad is its close microphone
    int layers = 3;                                   // letters 'A', 'B', … (softest first)
    int takes = 2;
    std::vector<int> takesPerLayer;                   // per layer (softest first); empty: `takes` each
    std::vector<MicSpec> mics{{"Kick", 0.3f, 12}, {"Snare", 0.3f, 20}, {"OH", 0.5f, 60}, {"Room", 0.25f, 400}};
    uint32_t rate = 44100;
    uint32_t frames = 4410;            // per sample
    int bits = 24;                     // of the WAV files (16 or 24)
    bool packedWaves = false;          // ".bwpw" files instead of ".wav"
    int packing = 2;                   // of packed waves
    bool soundArchive = false;         // also "Sounds/kit.bwbw" with every sample
    bool container = false;            // also the whole kit packed into "<folder>.bwfs"
    std::string productFolder = "Sounds";
    // As a recorded library keeps them: a pad's samples lie only under its
    // own (close) microphone and under the microphones that are no pad's
    // own (overheads, room: its bleed), not under other drums' close
    // microphones. False: every microphone folder holds every pad.
    bool ownFoldersOnly = false;
    // Also "GraphicsV2": the kit picture of the positions named by the pads
    // (see KitGraphics.h).
    bool graphics = false;
};

struct Kit
{
    std::string folder;
    std::string container;   // empty without one
    KitSpec spec;
};

// Four drums (Kick, Snare, Hat, Tom), four layers of three takes, five
// microphones (three close ones, overheads, room), each drum only under its
// own: enough cells that a loader thread is still at work while the first
// notes play. frames: of each sample.
KitSpec loadWhilePlayingKit(uint32_t frames);

// Whether a microphone folder holds the pad's samples (see ownFoldersOnly).
bool micHoldsPad(const KitSpec& spec, int pad, int mic);

// Writes the kit below folder (created): <product>/<mic>/<pad><letter><take>.wav,
// <product>/soundstats, and a "micconf" text with one "mic" block per
// microphone. Throws nothing; false on any write failure.
bool makeTestKit(const std::string& folder, const KitSpec& spec, Kit* kit = nullptr);

// The kit as an unsigned add-on library folder/<identifier> named name: the
// kit, a manifest, a setup of one position per pad (keys 36, 38, …, each pad
// heard on its own microphone, or on every one with everyMic), and the
// settings that point the instrument at folder and admit unsigned libraries.
bool installAddOnLibrary(const std::string& folder, const KitSpec& spec, const std::string& identifier,
                         const std::string& name, bool everyMic = false);

// The takes of a layer.
int takesOf(const KitSpec& spec, int layer);

// What a cell sounds like.
double cellFrequency(const KitSpec& spec, int pad, int layer, int take);   // Hz
float layerAmplitude(const KitSpec& spec, int layer);
float micGain(const KitSpec& spec, int pad, int mic);
uint32_t micDelay(const KitSpec& spec, int pad, int mic);
// The exact samples of a cell on a microphone, as floats before quantising.
std::vector<float> renderCell(const KitSpec& spec, int pad, int layer, int take, int mic);

// The strongest of the kit's cell frequencies in a signal (Goertzel over the
// whole signal): which (pad, layer, take) it holds. False when no cell tone
// stands out (four times the power of the next).
bool identifyCell(const KitSpec& spec, const float* samples, uint32_t frames, int& pad, int& layer, int& take);

}  // namespace testkit
