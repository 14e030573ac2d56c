// The song's audio export: a thread of its own renders the song on the song
// track and the tail after it into two mono buffers while the host's
// processing is suspended, in blocks of 2048 frames, and stops early at the
// first silent block of the tail.
#include "plugin/SongTrackPlug.h"

#include "platform/vst2/AEffect.h"
#include "plugin/ExportAudioThread.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/Log.h"
#include "plugin/Mrv2Editor.h"
#include "mixer/OutChannel.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

int ExportAudioThread::run()
{
    return instrument_.runExport() ? 1 : 0;
}

bool SongTrackPlug::startExport()
{
    if (exportRunning()) {
        logError("An audio export is running already\n");
        return false;
    }
    endExport();
    exportStopRequested.store(0, std::memory_order_release);
    progress.store(0.0f, std::memory_order_release);
    exportResult.store(0, std::memory_order_release);
    // Busy before the thread runs: a short export could otherwise end before
    // the flag is set and leave it set for good.
    exportBusy.store(1, std::memory_order_release);
    exportThread = std::make_unique<ExportAudioThread>(*this);
    exportThread->setName("Audio export");
    if (!exportThread->start()) {
        logError("The audio export thread could not be started\n");
        exportThread.reset();
        exportBusy.store(0, std::memory_order_release);
        return false;
    }
    return true;
}

void SongTrackPlug::endExport()
{
    while (exportRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (exportThread) {
        exportThread->requestStop();
        exportThread->join();
        exportThread.reset();
    }
    left.reset();
    right.reset();
}

void SongTrackPlug::startSongPlayback()
{
    songTrack->setPlaying(true);
    if (Mrv2Editor* view = mrvEditor())
        view->refreshTransport();
}

void SongTrackPlug::stopSongPlayback()
{
    songTrack->setPlaying(false);
    if (Mrv2Editor* view = mrvEditor())
        view->refreshTransport();
}

bool SongTrackPlug::songEndReached(double progressValue)
{
    return progressValue >= 1.0;
}

const SampleView* SongTrackPlug::exportLeft() const
{
    return left.get();
}

const SampleView* SongTrackPlug::exportRight() const
{
    return right.get();
}

namespace {

// The last frames fall linearly to silence: gain 1, 1 - 1/n, ... over n frames.
void fadeOut(Farray& buffer, int32_t frames)
{
    const int32_t length = int32_t(buffer.frames());
    const int32_t n = std::min(frames, length);
    float* data = buffer.data();
    for (int32_t i = 0; i < n; ++i)
        data[length - n + i] *= 1.0f - float(i) / float(n);
}

// A copy of the first frames of a buffer (the export stopped early).
FarrayRef cutTo(const Farray& buffer, int32_t frames)
{
    FarrayRef cut(Farray::create(uint32_t(std::max(frames, 0))));
    if (!cut)
        return cut;
    std::memcpy(cut->data(), buffer.data(), size_t(cut->frames()) * sizeof(float));
    cut->sampleRate = buffer.sampleRate;
    return cut;
}

}  // namespace

bool SongTrackPlug::runExport()
{
    auto stopAsked = [this] {
        return exportStopRequested.load(std::memory_order_acquire) != 0
               || (exportThread && exportThread->stopRequested());
    };
    auto finish = [this](bool result) {
        exportResult.store(result ? 1 : 0, std::memory_order_release);
        exportBusy.store(0, std::memory_order_release);
        return result;
    };

    if (hostIsStandalone)
        hostVendorSpecific(vstFourCC("brwk"), vstFourCC("stop"), nullptr, 0.0f);
    const float rate = getSampleRate() > 0.0f ? getSampleRate() : 44100.0f;
    const int32_t tail = int32_t(rate) * int32_t(kExportTailSeconds);
    stopSongPlayback();
    playerStop();

    // Processing is suspended before the engine is touched: the all-sound-off
    // goes into the sampler's queue and the mixer is reset while the audio
    // thread is outside.
    bool suspendedHere = false;
    if (!exportPrepared) {
        if (!suspendProcessing()) {
            logError("Audio export: the audio thread did not leave its block; nothing exported\n");
            resumeProcessing();
            return finish(false);
        }
        suspendedHere = true;
        savedSampleRate = getSampleRate();
        savedBlockSize = blockSize;
        savedTempo = songTempo();
        exportPrepared = 1;
    }
    processMidiEvent(0xB0, 120, 0, 0, 1.0f, false);
    getMixer().reset();
    // The export starts from silence: nothing the host's blocks left in the
    // resamplers or the aligned carry, and events fall on their frames.
    setResamplersRate(0.0f);
    waitForAudioBlock();

    const bool loopWasOn = songTrack->isLoopActive();
    songTrack->setLoopActive(false);
    songTrack->setPlayHeadPosition(0.0);
    auto restore = [&] {
        if (exportPrepared && suspendedHere) {
            exportPrepared = 0;
            if (getSampleRate() != savedSampleRate)
                setSampleRate(savedSampleRate);
            if (blockSize != savedBlockSize)
                setBlockSize(savedBlockSize);
            resumeProcessing();
        }
        if (loopWasOn)
            songTrack->setLoopActive(true);
    };

    const double beats = songTrack->getTrackEnd();
    if (!(beats > 0.0)) {
        logDebug("Audio export: the song has no length\n");
        restore();
        return finish(false);
    }
    const int32_t songLength = beatsToSamples(beats, songTempo());
    const int32_t total = songLength + tail;
    exportSongFrames = songLength;
    exportTotalFrames = total;

    songSequencer->startPosition.store(0.0, std::memory_order_relaxed);
    songSequencer->restart.store(1, std::memory_order_release);
    songSequencer->renderMode.store(1, std::memory_order_release);
    songSequencer->exportRunning.store(1, std::memory_order_release);
    startSongPlayback();
    allocBlockBuffers(kExportBlockFrames);

    // The buffers carry the rate they are rendered at (the host's).
    left.reset(Farray::create(uint32_t(total)));
    right.reset(Farray::create(uint32_t(total)));
    if (!left || !right) {
        logError("Audio export: no memory for %d frames\n", total);
        left.reset();
        right.reset();
    } else {
        left->sampleRate = rate;
        right->sampleRate = rate;
    }

    std::array<float*, kOutputs> outputs{};
    bool silence = false;
    int32_t position = 0;
    int32_t endPosition = total;
    const double songFrames = songLength > 0 ? double(songLength) : 1.0;
    auto renderAt = [&](int32_t at, int32_t frames) {
        outputs[0] = left->data() + at;
        outputs[1] = right->data() + at;
        exportBlock(nullptr, outputs.data(), frames);
    };
    if (left && right) {
        // Every event sounds the sampler core's latency after its frame: those
        // first frames are rendered and dropped, so the song starts at frame 0.
        if (const int32_t latency = hostLatency(); latency > 0) {
            std::vector<float> dropped(size_t(latency) * 2, 0.0f);
            outputs[0] = dropped.data();
            outputs[1] = dropped.data() + latency;
            exportBlock(nullptr, outputs.data(), latency);
        }
        while (!stopAsked() && total - position > kExportBlockFrames) {
            renderAt(position, kExportBlockFrames);
            const int32_t started = position;
            position += kExportBlockFrames;
            const float share = float(double(started) / songFrames);
            progress.store(share, std::memory_order_release);
            if (total - position <= tail) {
                if (songEndReached(share))
                    stopSongPlayback();
                const OutChannel* l = getMixer().output(0);
                const OutChannel* r = getMixer().output(1);
                if (l && r && l->rmsMeter.level() < kExportSilence && r->rmsMeter.level() < kExportSilence) {
                    silence = true;
                    endPosition = position;
                    break;
                }
            }
        }
        if (!silence && !stopAsked()) {
            const int32_t remaining = total - position;
            getMixer().endBlock(allocatedFrames());
            position = total - remaining;
            renderAt(position, remaining);
            progress.store(float(double(position) / songFrames), std::memory_order_release);
        }
    }

    songSequencer->exportRunning.store(0, std::memory_order_release);
    songSequencer->renderMode.store(0, std::memory_order_release);
    stopSongPlayback();
    waitForAudioBlock();
    setResamplersRate(0.0f);
    restore();

    if (left && right) {
        if (silence) {
            left = cutTo(*left, endPosition);
            right = cutTo(*right, endPosition);
        }
        const int32_t fade = int32_t(kExportFadeSeconds * double(rate));
        if (left && right) {
            fadeOut(*left, fade);
            fadeOut(*right, fade);
        }
    }
    return finish(left && right);
}
