/*
 * Turns the mixer's engine blocks into host blocks. render cuts a long host block into pieces;
 * renderPiece works out how many engine frames a piece needs, has runEngineBlock make them, and
 * fills the host's buffers by resampling, through a small carry, or by a plain copy. Ratio,
 * latency and block buffers depend on each other, so setResamplersRate renews them together. A
 * routing change made while the engine runs is prepared in the mixer and stays pending until the
 * audio thread takes it over or processing is suspended.
 */
#include "plugin/G2Plug.h"

#include "sampler/Beat.h"
#include "foundation/Log.h"
#include "mixer/MicChannelSet.h"
#include "sampledata/SampleClock.h"
#include "sampler/VoicePart.h"
#include "platform/vst2/VstStrings.h"
#include "mixer/ZeroFloats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

G2Plug::G2Plug(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : Gorvik(audioMaster, numPrograms, numParams),
      voicePartPool(sizeof(VoicePart), kVoicePartsAtStart, kVoicePartRefill),
      beatPool(sizeof(Beat), kVoicesAtStart, kVoiceRefill),
      mixer(nullptr)
{
    setListener(this);
    hostIsAbleton = std::strcmp(hostVendor, "Ableton") == 0 ? 1 : 0;
    hostIsCakewalk = std::strcmp(hostVendor, "Twelve Tone Systems") == 0
                             || std::strncmp(hostProduct, "Cakewalk", 8) == 0
                             || std::strncmp(hostVendor, "Cakewalk", 8) == 0
                             || std::strncmp(hostProduct, "SONAR", 5) == 0
                         ? 1
                         : 0;
}

G2Plug::~G2Plug()
{
    // The loader's pass calls into this object: it must be over first.
    raiseHold();
    waitUntilEnded();
}

void G2Plug::loaderPass(Loader*)
{
}

// --- rates and buffers ------------------------------------------------------------

void G2Plug::setSampleRate(float rate)
{
    // The base stores the rate first, because setResamplersRate reads it back from sampleRate when
    // it is given 0. Without a master microphone set there is no library rate to compare with, and
    // the ratio stays as it was.
    Gorvik::setSampleRate(rate);
    if (masterSet())
        setResamplersRate(0.0f);
}

void G2Plug::setResamplersRate(float rate)
{
    const MicChannelSet* channels = mixer.getMasterMicSet();
    if (!channels)
        return;
    const double hostRate = rate > 0.0f ? double(rate) : double(sampleRate);
    const double libraryRate = channels->effectHost.clock().sampleRate();
    logDebug("SetResamplersRate %g %g %g %g\n", 0.0, hostRate, double(channels->effectHost.sampleRate()), libraryRate);
    // Host frames per library frame: 48000 over 44100 gives about 1.088, and equal rates give
    // exactly 1.0, which turns resampling off. A rate of zero or less on either side also falls
    // back to 1.0.
    const double ratio = hostRate > 0.0 && libraryRate > 0.0 ? hostRate / libraryRate : 1.0;
    for (BlockResampler& resampler : resamplers) {
        resampler.setRatio(ratio);
        resampler.reset();
    }
    // The carried frames belong to the old rate, so they are dropped. updateLatency and
    // allocBlockBuffers both read the ratio and have to come after it is set.
    carryCount = 0;
    engineRestarted();
    updateLatency();
    allocBlockBuffers(blockSize);
}

void G2Plug::setBlockSize(int32_t size)
{
    Gorvik::setBlockSize(size);
    allocBlockBuffers(size);
}

void G2Plug::allocBlockBuffers(int32_t frames)
{
    const MicChannelSet* channels = mixer.getMasterMicSet();
    if (!channels)
        return;
    logDebug("AllocBLockBuffers %d NrOuts%d %p\n", frames, outputCount(), static_cast<void*>(masterSet()));
    if (frames < 0)
        frames = blockSize;
    const double hostRate = sampleRate > 0.0f ? double(sampleRate) : 44100.0;
    // 512 host frames at 48000 with a 44100 library give 470.4, rounded to 470, and 16 more make
    // 486. The extra 16 leave room for the aligned mode, which renders up to 15 frames more than
    // the host asked for.
    int32_t length = int32_t(double(frames) * double(channels->effectHost.clock().sampleRate()) / hostRate + 0.5) + kAlignFrames;
    // A resampled block asks for as many library frames as the resampler's
    // phase makes it need, rounded up to its groups: more than the plain
    // ratio gives.
    if (resamplers[0].ratio() != 1.0 && frames > 0)
        length = std::max(length, int32_t(resamplers[0].maxInputFramesFor(uint32_t(frames))));
    logDebug("A2llocBLockBuffers %d\n", length);
    mixer.allocateBuffers(length);
    mixer.clearAll(length);
    allocatedFrames_ = length;
}

void G2Plug::resetResamplers()
{
    for (BlockResampler& resampler : resamplers)
        resampler.reset();
    if (resamplers[0].ratio() != 1.0)
        engineRestarted();
}

void G2Plug::resetTransportState()
{
    Gorvik::resetTransportState();
    resetResamplers();
    carryCount = 0;
    engineRestarted();
}

void G2Plug::beginEvents()
{
    Gorvik::beginEvents();
    voicePartPool.beginEvents();
    beatPool.beginEvents();
}

void G2Plug::refillPools()
{
    voicePartPool.refill();
    beatPool.refill();
}

// --- output pins ---------------------------------------------------------------------

bool G2Plug::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    if (!properties || index < 0 || index >= outputCount())
        return false;
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    properties->arrangementType = kSpeakerArrStereo;
    logDebug("OutProp %d\n", index);
    // These hosts get the same label for both pins of a pair: index 5 becomes 4 and reads "3"
    // after the prefix. Other hosts see "3R" for index 5.
    if (hostIsAbleton || hostIsCakewalk)
        index &= ~1;
    char label[64];
    std::snprintf(label, sizeof label, "%s%d%s", outputNamePrefix(), index / 2 + 1, (index & 1) ? "R" : "");
    vstStrncpy(properties->label, label, sizeof(properties->label) - 1);
    vstStrncpy(properties->shortLabel, label, sizeof(properties->shortLabel) - 1);
    logDebug("OutProp %d %s\n", index, properties->label);
    return true;
}

// --- routing -------------------------------------------------------------------------

int32_t G2Plug::rebuildRouting()
{
    mixer.rebuildRouting();
    if (mixer.buildOrder())
        return 1;
    resetResamplers();
    return 0;
}

int32_t G2Plug::rebuildWhenInactive()
{
    if (isActive())
        return 0;
    rebuildRouting();
    return 1;
}

int32_t G2Plug::rebuildRoutingSafely()
{
    mixer.rebuildRouting();
    if (isActive()) {
        if (mixer.prepareOrder())
            return 1;
        // The audio thread can take the prepared order over by itself, which needs no suspension.
        // It gets up to two waits for that before processing is held.
        for (int attempt = 0; attempt < 2 && mixer.orderPending(); ++attempt)
            waitForAudioBlock();
        if (mixer.orderPending()) {
            // suspendProcessing raises the depth even when it answers false, so both ways out call
            // resumeProcessing.
            if (!suspendProcessing()) {
                // Still inside its block: the order stays pending and the
                // audio thread puts it in force at its next block.
                resumeProcessing();
                return 0;
            }
            // With the audio thread out of the engine the order can be put in force from here.
            // resetResamplers sets all resamplers back together, so no position is left to copy
            // and routingChanged is cleared.
            mixer.commitOrder();
            resetResamplers();
            mixer.routingChanged = 0;
            resumeProcessing();
        }
    } else if (mixer.buildOrder()) {
        return 1;
    }
    for (int j = 0; j < kOutputs; ++j)
        if (mixer.output(j) && !mixer.output(j)->isActive())
            resamplers[size_t(j)].reset();
    return 0;
}

// --- loader ----------------------------------------------------------------------------

void G2Plug::close()
{
    Gorvik::close();
    stopLoader();
}

bool G2Plug::stopLoader()
{
    logDebug("STOPLOADER\n");
    raiseHold();
    // Taken once, because both endAbandonLoads and the answer refer to how things stood on entry.
    // abandonLoads may be called twice in one stop, so an override has to bear the repeat.
    const bool wasRunning = running();
    if (wasRunning)
        abandonLoads();
    if (running())
        abandonLoads();
    waitUntilEnded();
    if (wasRunning)
        endAbandonLoads();
    lowerHold();
    return wasRunning;
}

// --- the audio block -------------------------------------------------------------------

void G2Plug::preRender(float**, float**, int32_t)
{
}

void G2Plug::renderEngine(int32_t, bool, double, int32_t)
{
}

void G2Plug::runEngineBlock(int32_t frames, bool noEvents, double ratio, int32_t hostFrames)
{
    mixer.endBlock(frames);
    renderEngine(frames, noEvents, ratio, hostFrames);
    mixer.process(frames);
}

void G2Plug::render(float** inputs, float** outputs, int32_t frames)
{
    preRender(inputs, outputs, frames);
    if (frames <= 0 || !outputs)
        return;
    // A host block longer than the block size it announced is rendered in
    // pieces that fit the block buffers.
    const int32_t piece = blockSize > 0 ? blockSize : frames;
    if (frames <= piece) {
        renderPiece(outputs, frames);
        return;
    }
    float* shifted[kOutputs] = {};
    const int32_t count = std::min<int32_t>(outputCount(), cEffect.numOutputs);
    // With an announced size of 512, a block of 1200 frames is rendered as 512, 512 and 176. A
    // null output stays null in each piece.
    for (int32_t done = 0; done < frames; done += piece) {
        const int32_t n = std::min(piece, frames - done);
        for (int32_t j = 0; j < count && j < kOutputs; ++j)
            shifted[j] = outputs[j] ? outputs[j] + done : nullptr;
        renderPiece(shifted, n);
    }
}

void G2Plug::renderPiece(float** outputs, int32_t n)
{
    const int32_t count = std::min<int32_t>(std::min<int32_t>(outputCount(), cEffect.numOutputs), kOutputs);
    if (allocatedFrames_ <= 0) {
        // No microphone set yet: nothing to render into.
        clearOutputs(outputs, n, count);
        lastEngineFrames_ = 0;
        return;
    }
    const bool isResampling = resamplers[0].ratio() != 1.0;
    const int32_t carried = carryCount;
    int32_t reference = 0;
    int32_t m = n;
    int32_t newCarry = 0;
    if (isResampling) {
        // The first active output among the even ones supplies the frame count for the whole
        // piece. All outputs share one engine block, so their resamplers must want the same number
        // of frames.
        for (int32_t i = 0; i < count; i += 2) {
            if (mixer.output(i) && mixer.output(i)->isActive()) {
                reference = i;
                break;
            }
        }
        m = int32_t(resamplers[size_t(reference)].inputFramesFor(uint32_t(n)));
    } else if (alignedBlocks) {
        // With nothing carried, 100 host frames need 112 engine frames and leave 12 over. The next
        // 100 then need 88, rounded up to 96, and leave 8. If 12 are carried and the host asks for
        // 5, no engine block runs and 7 remain. The carry thus stays between 0 and 15.
        m = n - carried;
        if (m < 0) {
            m = 0;
        } else if (m % kAlignFrames) {
            m += kAlignFrames - m % kAlignFrames;
        }
        newCarry = carried + m - n;
    }
    if (m > allocatedFrames_) {
        // Never write past the block buffers; the resampler reads the missing
        // frames as silence.
        clippedBlocks_.fetch_add(1, std::memory_order_relaxed);
        m = allocatedFrames_;
    }
    lastEngineFrames_ = m;
    // A changed count after the engine block shows that the mixer has read the output activity
    // itself. With m at 0 no block runs, and the activity is read below.
    const uint32_t blocksBefore = mixer.outputBlocks();
    if (m > 0)
        runEngineBlock(m, frontLockDepth.load(std::memory_order_seq_cst) > 0, resamplers[0].ratio(), n);

    // Bit j: output j is active (it has sources or is always processed), as
    // the engine block left the routing: the mixer's block read it, else it
    // is read here.
    const uint32_t all = count >= 32 ? ~uint32_t(0) : (uint32_t(1) << count) - 1;
    uint32_t active = 0;
    if (mixer.outputBlocks() != blocksBefore) {
        active = mixer.activeOutputs() & all;
    } else {
        for (int32_t j = 0; j < count; ++j)
            if (const OutChannel* channel = mixer.output(j); channel && channel->isActive())
                active |= uint32_t(1) << j;
    }

    // An output that has just become active takes over the reference's read position. Otherwise it
    // could want a different number of input frames from the same block.
    if (isResampling && mixer.routingChanged) {
        mixer.routingChanged = 0;
        for (int32_t j = 0; j < count; ++j)
            if (j != reference && (active & (uint32_t(1) << j)))
                resamplers[size_t(j)].copyPosition(resamplers[size_t(reference)]);
    }
    // The reference is resampled even when it is idle, because the next piece may take its frame
    // count from this resampler's position.
    if (isResampling && reference < count && mixer.output(reference))
        active |= uint32_t(1) << reference;

    const int32_t fromCarry = std::min(carried, n);
    const int32_t fresh = n - fromCarry;
    const bool carries = !isResampling && alignedBlocks;
    const uint32_t silent = all & ~active;
    // A channel that wakes up later starts from silence, not from an old
    // carry; a carry cleared once stays clear while its output is idle.
    if (carries)
        for (uint32_t clear = silent & ~silentCarries_; clear != 0; clear &= clear - 1)
            std::memset(carry[std::countr_zero(clear)], 0, sizeof carry[0]);
    if (carries)
        silentCarries_ |= silent;
    // The host's buffers of idle outputs get silence, in output order with
    // the others (a host may hand the same buffer twice).
    const bool reversed = reverseStereo != 0;
    auto silence = [&](uint32_t bits) {
        if (bits != 0)
            zerofloats::zeroBuffers(outputs, bits, reversed ? 1 : 0, count, n);
    };
    uint32_t unsilenced = silent;
    for (uint32_t rest = active; rest != 0; rest &= rest - 1) {
        const int32_t j = std::countr_zero(rest);
        const uint32_t below = (uint32_t(1) << j) - 1;
        // Idle outputs below j are silenced before j is written. With output 2 alone active out of
        // 4, outputs 0 and 1 are cleared first, then 2 is written, and 3 is cleared after the
        // loop.
        silence(unsilenced & below);
        unsilenced &= ~below;
        // Swaps left and right inside a pair: 0 with 1, 2 with 3. With an odd count the last
        // output has no partner and gets no buffer.
        const int32_t target = reversed ? (j ^ 1) : j;
        float* destination = target < count ? outputs[target] : nullptr;
        OutChannel* channel = mixer.output(j);
        const float* source = channel->data;
        if (isResampling) {
            // The two channels of a stereo output share the resampler's
            // read position and coefficients.
            OutChannel* next = j + 1 < count ? mixer.output(j + 1) : nullptr;
            const int32_t nextTarget = reversed ? ((j + 1) ^ 1) : j + 1;
            float* nextDestination = nextTarget < count ? outputs[nextTarget] : nullptr;
            if (destination && next != nullptr && next->isActive() && nextDestination != nullptr) {
                resamplers[size_t(j)].processPair(resamplers[size_t(j + 1)], source, next->data, uint32_t(m),
                                                  destination, nextDestination, uint32_t(n));
                rest &= ~(uint32_t(1) << (j + 1));
            } else if (destination) {
                resamplers[size_t(j)].process(source, uint32_t(m), destination, uint32_t(n));
            }
        } else if (alignedBlocks) {
            silentCarries_ &= ~(uint32_t(1) << j);
            if (destination) {
                if (fromCarry > 0)
                    std::memcpy(destination, carry[j], sizeof(float) * size_t(fromCarry));
                if (fresh > 0)
                    std::memcpy(destination + fromCarry, source, sizeof(float) * size_t(fresh));
            }
            // More was carried than the piece used, so the rest moves to the front: with 12
            // carried and 5 used, places 5 to 11 become 0 to 6. Source and target can overlap,
            // hence memmove.
            if (carried > n)
                std::memmove(carry[j], carry[j] + n, sizeof(float) * size_t(carried - n));
            // The surplus lies right behind the frames just copied: with 96 made and 88 used, the
            // last 8 go into the carry.
            if (newCarry > 0 && m > 0)
                std::memcpy(carry[j], source + fresh, sizeof(float) * size_t(newCarry));
        } else if (destination) {
            std::memcpy(destination, source, sizeof(float) * size_t(n));
        }
    }
    silence(unsilenced);
    if (alignedBlocks && !isResampling)
        carryCount = newCarry;
    pieceRendered(n, m);
}

int32_t G2Plug::engineLatency() const
{
    if (resampling())
        return int32_t(BlockResampler::kGroupFrames + resamplers[0].lookAhead());
    return alignedBlocks ? kAlignFrames - 1 : 0;
}

int32_t G2Plug::hostLatency() const
{
    // The ratio is host frames per engine frame: 24 engine frames at 48000 over 44100 are 26.1,
    // reported as 26.
    return int32_t(std::lround(double(engineLatency()) * rateRatio()));
}

void G2Plug::updateLatency()
{
    const int32_t frames = hostLatency();
    if (frames == cEffect.initialDelay)
        return;
    logDebug("Latency %d host frames\n", frames);
    setInitialDelay(frames);
    // A host that has the effect already is told; before it is opened the
    // host reads the delay with the rest of the effect record.
    if (opened)
        ioChanged();
}
