/*
 * Renders a synthetic drum kit in which a cell, meaning one pad, layer and take, is a decaying
 * sine whose pitch follows from the cell's number. renderCell adds the layer's level and the
 * microphone's bleed, and identifyCell searches the same pitches to trace audio back to its cell.
 * makeTestKit writes the sounds with their statistics and, if asked, an archive, pictures and a
 * packed container; installAddOnLibrary puts configuration texts and registry values around such a
 * kit. One KitSpec drives it all, so audio must be identified with the spec it was rendered from.
 */
#include "tools/testkit/TestKit.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "foundation/BufferedFile.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/FileSystem.h"
#include "tools/testkit/KitGraphics.h"
#include "tools/librarytool/LibraryTool.h"
#include "foundation/Registry.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SoundArchive.h"
#include "sampledata/SoundStats.h"

namespace testkit {

namespace {

// The file is closed before the write's result is looked at, so a short write does not leave it
// open, and a failed close counts as a failure.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    BufferedFile* file = fileOpen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool ok = fileWrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fileClose(file) == 0 && ok;
}

// Numbers the cells pad by pad, then by layer and take, allowing for layers with different take
// counts. With two layers of 3 and 2 takes a pad has 5 cells, so pad 1, layer 1, take 0 is 5 + 3 +
// 0 = 8.
int cellIndex(const KitSpec& spec, int pad, int layer, int take)
{
    int perPad = 0, before = 0;
    for (int l = 0; l < spec.layers; ++l) {
        if (l < layer)
            before += takesOf(spec, l);
        perPad += takesOf(spec, l);
    }
    return pad * perPad + before + take;
}

}  // namespace

// takesPerLayer may be shorter than the number of layers; the layers past its end use the common
// count.
int takesOf(const KitSpec& spec, int layer)
{
    if (layer >= 0 && size_t(layer) < spec.takesPerLayer.size())
        return spec.takesPerLayer[size_t(layer)];
    return spec.takes;
}

// Six steps make an octave: cell 0 is 220 Hz, cell 6 is 440 Hz and cell 8 about 554 Hz.
double cellFrequency(const KitSpec& spec, int pad, int layer, int take)
{
    // A whole tone apart, so that every cell stands clear of its neighbours.
    return 220.0 * std::pow(2.0, cellIndex(spec, pad, layer, take) / 6.0);
}

// Rises evenly to 0.9 at the top layer; four layers give 0.375, 0.55, 0.725 and 0.9. The lower
// bound of 1 avoids a division by zero.
float layerAmplitude(const KitSpec& spec, int layer)
{
    return 0.2f + 0.7f * float(layer + 1) / float(std::max(1, spec.layers));
}

// A microphone with the same name as the pad is its close one and takes the full level; micDelay
// uses the same match to give it no delay.
float micGain(const KitSpec& spec, int pad, int mic)
{
    return spec.mics[size_t(mic)].name == spec.pads[size_t(pad)] ? 1.0f : spec.mics[size_t(mic)].bleedGain;
}

uint32_t micDelay(const KitSpec& spec, int pad, int mic)
{
    return spec.mics[size_t(mic)].name == spec.pads[size_t(pad)] ? 0 : spec.mics[size_t(mic)].bleedDelay;
}

// With own folders only, a pad is left out of the microphones named after other pads. Those named
// after no pad, such as an overhead, hold every pad.
bool micHoldsPad(const KitSpec& spec, int pad, int mic)
{
    if (!spec.ownFoldersOnly)
        return true;
    const std::string& name = spec.mics[size_t(mic)].name;
    if (name == spec.pads[size_t(pad)])
        return true;
    return std::find(spec.pads.begin(), spec.pads.end(), name) == spec.pads.end();
}

std::vector<float> renderCell(const KitSpec& spec, int pad, int layer, int take, int mic)
{
    std::vector<float> out(spec.frames, 0.0f);
    const double f = cellFrequency(spec, pad, layer, take);
    const double amplitude = layerAmplitude(spec, layer) * micGain(spec, pad, mic);
    const uint32_t delay = micDelay(spec, pad, mic);
    const double attack = spec.rate * 0.002;        // 2 ms rise
    const double decay = spec.frames / 3.0;         // time constant (frames)
    // Frames before the bleed delay stay silent, and a delay as long as the sound leaves it all
    // silent. Time counts from the delayed onset, so bleed has the same shape as the close sound,
    // only later and scaled.
    for (uint32_t i = delay; i < spec.frames; ++i) {
        const double t = double(i - delay);
        const double envelope = std::min(1.0, t / attack) * std::exp(-t / decay);
        out[i] = float(amplitude * envelope * std::sin(2.0 * M_PI * f * t / spec.rate));
    }
    return out;
}

// Sums the samples against a cosine and a sine of each cell's pitch, so the phase, and with it a
// bleed delay, does not matter. The best power must exceed four times the runner-up, which is
// twice the amplitude: 9 against 2 is accepted, 9 against 3 is not. Silence gives false and leaves
// the outputs alone, but an unclear result has already written its best guess to them.
bool identifyCell(const KitSpec& spec, const float* samples, uint32_t frames, int& pad, int& layer, int& take)
{
    double best = 0.0, second = 0.0;
    for (int p = 0; p < int(spec.pads.size()); ++p)
        for (int l = 0; l < spec.layers; ++l)
            for (int t = 0; t < takesOf(spec, l); ++t) {
                const double w = 2.0 * M_PI * cellFrequency(spec, p, l, t) / spec.rate;
                double c = 0.0, s = 0.0;
                for (uint32_t i = 0; i < frames; ++i) {
                    c += samples[i] * std::cos(w * i);
                    s += samples[i] * std::sin(w * i);
                }
                const double power = c * c + s * s;
                if (power > best) {
                    second = best;
                    best = power;
                    pad = p, layer = l, take = t;
                } else {
                    second = std::max(second, power);
                }
            }
    return best > 0.0 && best > 4.0 * second;
}

bool makeTestKit(const std::string& folder, const KitSpec& spec, Kit* kit)
{
    std::error_code ec;
    const std::string product = folder + "/" + spec.productFolder;
    for (const MicSpec& mic : spec.mics)
        std::filesystem::create_directories(product + "/" + mic.name, ec);
    if (ec)
        return false;
    const int micCount = int(spec.mics.size());
    SoundStatsSet stats(micCount);
    std::vector<SoundArchive::Entry> entries;
    bool ok = true;
    for (int p = 0; p < int(spec.pads.size()); ++p)
        for (int l = 0; l < spec.layers; ++l)
            for (int t = 0; t < takesOf(spec, l); ++t) {
                // Names count layers in letters and takes from 1, so layer 1, take 0 of "Snare" is
                // stored as "SnareB1".
                const char letter = char('A' + l);
                SoundStatsHit* hit = stats.add(spec.pads[size_t(p)], t + 1, letter);
                for (int m = 0; m < micCount; ++m) {
                    if (!micHoldsPad(spec, p, m))
                        continue;
                    const auto samples = renderCell(spec, p, l, t, m);
                    FarrayRef sample(Farray::create(spec.frames));
                    std::copy(samples.begin(), samples.end(), sample->data());
                    sample->sampleRate = float(spec.rate);
                    const std::string stem = product + "/" + spec.mics[size_t(m)].name + "/" + spec.pads[size_t(p)] +
                                             letter + std::to_string(t + 1);
                    // Statistics of the stored (quantised) sample.
                    const auto packed = encodePackedWave(*sample, nullptr, spec.bits, spec.packing);
                    // The packed bytes are read back, so the statistics see the rounding to
                    // spec.bits. If that fails, this sample is skipped and the rest of the kit is
                    // still written, but the result is false.
                    FarrayRef stored(loadSampleData(packed, stem, nullptr, 0, 0));
                    if (!stored) {
                        ok = false;
                        continue;
                    }
                    hit->storeSample(m, *stored, -1);
                    if (spec.packedWaves)
                        ok &= writeBytes(stem + ".bwpw", packed);
                    else
                        ok &= writeSampleWaveFile((stem + ".wav").c_str(), spec.bits, sample.get(), nullptr, nullptr);
                    if (spec.soundArchive)
                        entries.push_back({spec.pads[size_t(p)], letter, t + 1, m, packed});
                }
            }
    // Has to wait until the loops have added every hit. The non-short-circuit &= here and below
    // runs each step even after an earlier one failed.
    ok &= writeBytes(product + "/soundstats", stats.write());
    if (spec.soundArchive)
        ok &= writeBytes(product + "/kit.bwbw", SoundArchive::build(float(spec.rate), micCount, stats, entries));

    std::string micconf = "miccount " + std::to_string(micCount) + "\nsamplerate " + std::to_string(spec.rate) + "\n";
    for (const MicSpec& mic : spec.mics)
        micconf += "mic {\nname \"" + mic.name + "\"\n}\n";
    ok &= writeBytes(folder + "/micconf", std::vector<uint8_t>(micconf.begin(), micconf.end()));

    if (spec.graphics)
        ok &= writeKitGraphics(folder, spec.pads);

    std::string container;
    // Packing comes last because it takes in the folder as it stands, with micconf and pictures.
    // The container lies beside the folder, not in it, so it does not become part of its own
    // contents.
    if (spec.container) {
        container = folder + ".bwfs";
        ok &= librarytool::packFolder(folder, container, {});
    }
    if (kit != nullptr)
        *kit = Kit{folder, container, spec};
    return ok;
}

// With takesPerLayer empty this makes 4 * 4 * 3 = 48 hits. "Hat" has no microphone of its own and
// is held by "OH" and "Room" only; the other pads have three each, so 11 sounds per layer and
// take, or 132 in all.
KitSpec loadWhilePlayingKit(uint32_t frames)
{
    KitSpec spec;
    spec.pads = {"Kick", "Snare", "Hat", "Tom"};
    spec.layers = 4;
    spec.takes = 3;
    spec.mics = {{"Kick", 0.3f, 12}, {"Snare", 0.3f, 20}, {"Tom", 0.3f, 8}, {"OH", 0.5f, 60}, {"Room", 0.25f, 400}};
    spec.frames = frames;
    spec.ownFoldersOnly = true;
    return spec;
}

// The kit goes into a subfolder named after the identifier. If it cannot be made, nothing is
// written to the registry; a failed text further down does not hold the registry writes back.
bool installAddOnLibrary(const std::string& folder, const KitSpec& spec, const std::string& identifier,
                         const std::string& name, bool everyMic)
{
    const std::string library = folder + "/" + identifier;
    if (!makeTestKit(library, spec))
        return false;
    const auto writeText = [](const std::string& path, const std::string& text) {
        return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    };
    bool ok = writeText(library + "/library.manifest", "id \"" + identifier + "\"\nname \"" + name +
                                                           "\"\nproduct \"Test\" \"Sounds\" 1 1 0 0 0 0 0 0\n");
    std::string setup = "name \"" + name + "\"\npadconfig \"pads\"\n", pads;
    for (size_t i = 0; i < spec.pads.size(); ++i) {
        const std::string& pad = spec.pads[i];
        setup += "position \"" + pad + "\" {\n drum \"" + pad + "\" {\n  pad \"Hit\" \"" + pad + "\"\n }\n}\n";
        // Keys go up in twos from 36, so four pads get 36, 38, 40 and 42. Without everyMic a pad
        // uses only the microphone that bears its name, so the spec needs one for each pad.
        pads += "pad {\n name \"" + pad + "\"\n filename \"" + pad + "\"\n key " + std::to_string(36 + 2 * i) +
                "\n usemic " + (everyMic ? std::string("ALL") : "\"" + pad + "\"") + "\n closemic \"" + pad + "\"\n}\n";
    }
    ok &= writeText(library + "/uberconfig", setup);
    ok &= writeText(library + "/pads", pads);
    // HomePath gets the parent folder, not the library's own, so the library is found one level
    // below it.
    ok &= registryWrite(1, "HomePath", folder.c_str(), "SOFTWARE/Brantwick/Grandelle/Marovia");
    ok &= registryWrite(1, "AllowUnsignedLibraries", "1", "SOFTWARE/Brantwick/Marovia2");
    return ok;
}

}  // namespace testkit
