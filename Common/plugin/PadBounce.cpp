#include "plugin/PadBounce.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

#include "plugin/BounceHost.h"
#include "plugin/BounceOutBox.h"
#include "plugin/BounceState.h"
#include "sampledata/Farray.h"
#include "sampledata/MicChannel.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "sampledata/SampleLibrary.h"
#include "mixer/Mixer.h"
#include "sampler/Pad.h"
#include "sampledata/SampleFile.h"
#include "foundation/StringUtil.h"

namespace {

constexpr int kPairs = Mixer::kOutputs / 2;
// Below this an output counts as silent and leaves no file.
constexpr float kSilencePeak = 2.9802322e-8f;   // 2^-25
constexpr int32_t kResamplerTail = 16;           // frames added when resampling

// A folder for the bounce: created when missing; remembered when this run
// made it, so that it can go again when it stays empty.
bool ensureFolder(const std::string& path, std::vector<std::string>& made)
{
    if (isDirectory(path))
        return true;
    if (makeDirectory(path, 0775) != 0 && !isDirectory(path))
        return false;
    made.push_back(path);
    return true;
}

// Removes a folder when it is empty (rmdir never takes anything else).
void removeIfEmpty(const std::string& path)
{
    std::string native;
    if (toNativePath(path, native))
        ::rmdir(native.c_str());
}

}  // namespace

std::string bounceLayerName(const std::string& name, char letter, int32_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.2d", int(number));
    std::string text = name;
    text += letter;
    text += digits;
    return text;
}

float BouncePad(BounceHost& instrument, const std::string& folder, Pad& pad, int32_t bits, int32_t options)
{
    logDebug("BouncePad\n");
    BounceState& state = instrument.bounce();
    if (options & BounceState::kExportSamples) {
        exportPadSamples(instrument, folder, pad);
        return 0.0f;
    }
    const int32_t blockFrames = std::max<int32_t>(instrument.hostBlockSize(), 1);
    // Output buffers, made once for every layer of the pad.
    std::vector<std::vector<float>> buffers(static_cast<size_t>(Mixer::kOutputs));
    std::array<float*, Mixer::kOutputs> outputs{};
    instrument.resetForRender();
    instrument.renderOffline(outputs.data(), 16);

    pad.enableAllLayers();
    pad.loadEnabledLayers();

    Mixer& mixer = instrument.bounceMixer();
    const double ratio = instrument.engineRatio();
    const uint32_t fileRate = uint32_t(double(instrument.hostSampleRate()) + 0.5);
    float resultPeak = 0.0f;
    const int32_t layers = pad.rowCount();
    for (int32_t i = 0; i < layers && !state.cancel.load(std::memory_order_acquire); ++i) {
        instrument.editorProgress(float(i + 1) / float(layers));
        logDebug("BouncePad %s\n", pad.padName.c_str());
        const LayerLabel label = pad.layerLabel(i);
        // The longest sample of the layer on the microphones in use, in
        // library frames.
        int32_t len = 0;
        const MatrixStorage& matrix = pad.matrix();
        for (int32_t m = 0; m < pad.micCount() && m < matrix.micCount; ++m)
            if (pad.micUsed(m))
                if (const Farray* sample = matrix.cell(i, m).loadedSample())
                    len = std::max(len, int32_t(sample->frames()));
        logDebug("Len %d\n", int(len));
        if (len == 0)
            continue;
        // The mixer's latency counts frames of the engine, which runs at the
        // library's rate; the files count host frames.
        const int32_t latency = std::max(mixer.maxOutputLatency, 0);
        const int32_t resampled = int32_t(double(len) * ratio + 0.5);
        int32_t out = len;
        int32_t skip = latency;
        if (resampled != len) {
            out = resampled + kResamplerTail;
            skip = int32_t(double(latency) * ratio);
        }
        // The files are declared out + skip frames long: after the out
        // frames from the onset on, skip frames of silence.
        const int32_t total = out + skip;

        std::array<std::unique_ptr<BounceOutBox>, kPairs> boxes;
        std::vector<std::string> madeFolders;
        outputs.fill(nullptr);
        int opened = 0;
        for (int o = 0; o < kPairs; ++o) {
            boxes[size_t(o)] = std::make_unique<BounceOutBox>();
            OutChannel* channel = mixer.output(2 * o);
            if (channel == nullptr || !channel->hasSources)
                continue;
            const std::string channelName = makeSafeFileName(channel->bounceFileName(true));
            logDebug("BounceMixer open output %d %s\n", o, channelName.c_str());
            for (int k = 2 * o; k <= 2 * o + 1; ++k)
                if (buffers[size_t(k)].empty())
                    buffers[size_t(k)].assign(size_t(blockFrames), 0.0f);
            std::string path = folder + "/" + channelName;
            bool foldersMade = ensureFolder(path, madeFolders);
            if (foldersMade && !(options & BounceState::kNoPadFolder)) {
                path += "/" + makeSafeFileName(label.name);
                foldersMade = ensureFolder(path, madeFolders);
            }
            path += "/" + makeSafeFileName(bounceLayerName(label.name, label.letter, label.number));
            const OutChannel* partner = channel->rightPartner ? channel->rightPartner : mixer.output(2 * o + 1);
            const bool stereo = partner != nullptr && partner->pan != channel->pan;
            if (!foldersMade)
                logError("Bounce: cannot create the folder for %s\n", path.c_str());
            if (foldersMade
                && boxes[size_t(o)]->open(path, bits, uint32_t(total), stereo, state.splitStereo, fileRate)) {
                outputs[size_t(2 * o)] = buffers[size_t(2 * o)].data();
                outputs[size_t(2 * o + 1)] = buffers[size_t(2 * o + 1)].data();
                ++opened;
            } else {
                ++state.errorCount;
            }
        }

        if (opened > 0 && pad.playLayer(i, -1, 1.0f, 0)) {
            // The first skip frames are the mixer's latency: they are rendered
            // and dropped, so each file holds out frames from the onset on.
            int32_t remaining = total;
            while (remaining > 0) {
                const int32_t n = std::min(blockFrames, remaining);
                instrument.renderOffline(outputs.data(), n);
                if (skip < n)
                    for (int o = 0; o < kPairs; ++o)
                        if (outputs[size_t(2 * o)] != nullptr)
                            boxes[size_t(o)]->write(uint32_t(n - skip), outputs[size_t(2 * o)] + skip,
                                                    outputs[size_t(2 * o + 1)] + skip);
                skip = std::max(skip - n, 0);
                remaining -= n;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));   // yields between blocks
            }
        }

        float layerPeak = 0.0f;
        for (auto& box : boxes)
            layerPeak = std::max(layerPeak, box->peak());
        resultPeak = std::max(resultPeak, layerPeak);
        for (auto& box : boxes) {
            const bool hadWriter = box->hasWriter();
            box->close();
            if (!hadWriter || box->peak() < kSilencePeak)
                box->discard();
        }
        // Folders this layer made and left empty go again (rmdir only takes
        // an empty folder), deepest first.
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
            removeIfEmpty(*it);

        pad.releaseQueuedVoices();
        // Resamplers and the carry of 16-frame aligned rendering start afresh
        // (the carry would begin the next file with this layer's last
        // frames), and this layer's effect tails stay out of the next files.
        instrument.resetForRender();
    }
    logDebug("END BouncePad\n");
    return resultPeak;
}

int32_t exportPadSamples(BounceHost& instrument, const std::string& folder, Pad& pad)
{
    (void)instrument;
    const int32_t layers = pad.rowCount();
    if (layers == 0 || (pad.soundSource != nullptr && pad.soundSource != &pad))
        return 0;
    const std::string& pattern = pad.hasPattern() ? pad.samplePattern() : pad.padName;
    if (pad.library().findInSoundBunches(pattern) == nullptr)
        return 0;
    const int32_t m = pad.masterMic();
    const MicChannel* mic = m >= 0 ? pad.micChannel(m) : nullptr;
    if (mic == nullptr)
        return 0;
    const std::string micName = makeSafeFileName(mic->getName());
    const std::string micFolder = folder + "/" + micName;
    makeDirectory(micFolder, 0775);
    const bool linkedStereo = (pad.micFlags(m) & PadBack::kStereoFirst) != 0;
    int32_t written = 0;
    MatrixStorage& matrix = pad.matrix();
    for (int32_t i = 0; i < layers; ++i) {
        MatrixCell& cell = matrix.cell(i, m);
        Farray* sample = cell.loadedSample();
        if (sample == nullptr)
            continue;
        const int32_t last = int32_t(sample->frames()) - 1;
        auto loopEndOf = [last](int32_t end) { return end >= last ? -1 : end; };
        if (cell.start == sample->loopStart && loopEndOf(cell.end) == loopEndOf(sample->loopEnd))
            continue;
        Farray* right = nullptr;
        if (linkedStereo && m + 1 < matrix.micCount)
            right = matrix.cell(i, m + 1).loadedSample();
        for (Farray* s : {sample, right})
            if (s != nullptr) {
                s->loopStart = cell.start;
                s->loopEnd = cell.end;
            }
        const LayerLabel label = pad.layerLabel(i);
        const std::string path =
            micFolder + "/" + makeSafeFileName(bounceLayerName(label.name, label.letter, label.number) + ".wav");
        // A mapped cache's 16-bit view stands for float frames: those go out as floats.
        const bool ok =
            sample->isPacked() && !sample->packed().isView()
                ? writePackedSampleFile(path.c_str(), sample->packed().bits(), sample->packed().mode(), sample, right)
                : writeSampleWaveFile(path.c_str(), 32, sample, right, nullptr);
        if (ok)
            ++written;
        else
            logError("Bounce: cannot write %s\n", path.c_str());
    }
    return written;
}
