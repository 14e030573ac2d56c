#include "mixer/MixChannel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/FloatText.h"
#include "mixer/GainLaws.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "mixer/ZeroFloats.h"

MixChannel::MixChannel(std::atomic<int>* soloCounter, TargetVector* targets, std::atomic<int>* soloOutCounter,
                       int* muteBlocksFlag)
    : AuxChannel(soloCounter, targets, soloOutCounter, muteBlocksFlag)
{
    soloSaved = 1;
    alwaysProcessed_ = 1;
    route = 0;
    for (AuxSend& send : sends)
        send.mode = send.defaultMode = AuxSend::kPre;
}

MixChannel::MixChannel(const MixChannel& other) : ConfigFileReader(), AuxChannel(other)
{
    soloSaved = 1;
    alwaysProcessed_ = 1;
    route = 0;
    for (AuxSend& send : sends)
        send.mode = send.defaultMode = AuxSend::kPre;
}

void MixChannel::allocate(int frames)
{
    AuxChannel::allocate(frames);
    bleed.allocate(frames);
    bleedCleared_ = 0;
}

void MixChannel::endBlock(int frames)
{
    // A short plain block's pass read each bleed sample once and left it at
    // 0: what it covered needs no clear.
    const bool clearBleed = bleedCleared_ < std::min(frames, bleed.size);
    bleedCleared_ = 0;
    if (postHistory.size == 0 && bleed.size == size && frames > 0)
    {
        // No post history to keep (most mics): the channel's block end is
        // its state reset and its buffers cleared, here.
        framesDone = 0;
        scratchUsed = 0;
        blockState_ = BlockState::kIdle;
        hasSignal = 0;
        const int n = std::min(frames, size);
        if (data != nullptr)
            zerofloats::zeroFloats(data, n);
        if (clearBleed && bleed.data != nullptr)
            zerofloats::zeroFloats(bleed.data, n);
        return;
    }
    if (clearBleed)
        bleed.endBlock(frames);
    hasSignal = 1;
    AuxChannel::endBlock(frames);
}

void MixChannel::silence(int frames)
{
    bleed.endBlock(frames);
    bleedCleared_ = 0;
    AuxChannel::silence(frames);
}

void MixChannel::clearHistories()
{
    AuxChannel::clearHistories();
    bleedHistory.clear();
}

int MixChannel::computeLatency()
{
    pushLatency(baseLatency, nullptr, nullptr, 1, AuxSend::kPre);
    return AuxChannel::computeLatency();
}

void MixChannel::sizeDelays()
{
    if (!isRightPartner())
        pushLatency(0, &sendMin, &sendMax, 1, AuxSend::kPre);
    AuxChannel::sizeDelays();
    stagedBleed.allocate(sendMax < sendMin ? 0 : std::max(0, sendMax - baseLatency));
}

void MixChannel::applyDelays()
{
    if (!delaysStaged())
        return;
    AuxChannel::applyDelays();
    bleedHistory.takeOver(stagedBleed);
}

void MixChannel::softReset()
{
    AuxChannel::softReset();
    xtraFade = offsetTime = 0.0f;
    offsetTimeOn = 1;
    leakVol = 1.0f;
}

void MixChannel::resetDefaults()
{
    AuxChannel::resetDefaults();
    noBleed = 0;
    leakVol = 1.0f;
    xtraFade = 0.0f;
    offsetTime = 0.0f;
    offsetTimeOn = 1;
    if (!(loadFlags & kLoadKeepRoute))
        route = 0;
}

void MixChannel::writeSettings(TextStream& out) const
{
    AuxChannel::writeSettings(out);
    out << "nobleed " << int(noBleed != 0) << "\nxtrafade ";
    writeFloat(out, xtraFade);
    out << "\nleakvol ";
    writeFloat(out, leakVol);
    out << '\n';
    if (offsetTime > 0.0f)
    {
        out << "offsettime ";
        writeFloat(out, offsetTime);
        out << '\n';
    }
    if (!offsetTimeOn)
        out << "offsettimeoff\n";
}

const float* MixChannel::sendSource(int mode, int targetBaseLatency, int frames, int bank)
{
    if (bank == 1)
        return delayedTap(AuxSend::kPre, targetBaseLatency, frames, bleed.data, bleedHistory);
    return AuxChannel::sendSource(mode, targetBaseLatency, frames, bank);
}

void MixChannel::copySend(int index, const AuxChannel& other, int otherIndex)
{
    AuxChannel::copySend(index, other, otherIndex);
    // The bleed send of the same bus pair goes along.
    if (index < kBankSize && otherIndex < kBankSize && !other.isBus())
        AuxChannel::copySend(index + kBankSize, other, otherIndex + kBankSize);
}

const float* MixChannel::signalBuffer(int bank)
{
    return bank == 1 ? bleed.data : data;
}

bool MixChannel::isBus() const
{
    return false;
}

void MixChannel::preSends(int) {}

namespace {

// target += source × gain. Pointers the compiler knows apart, so the loop
// runs four samples at a time (each sample's product and sum as one at a
// time would give).
inline void addTimes(float* __restrict target, const float* __restrict source, float gain, int frames)
{
    for (int i = 0; i < frames; ++i)
        target[i] += source[i] * gain;
}

// The bleed mixed in (when Leak: x = data + leak × leakLevel, rounded as
// when it is stored), the flat fader, the meter's sums of squares (chunk by
// chunk, eight partial sums, as RmsMeter::update adds them) and the pan into
// left and right, each sample once: the same products and sums as the bleed
// mix, rampGain, the meter's update and a panned sum into a stereo target.
// Whole: the block is one chunk of whole groups of eight (most blocks); the
// bleed it mixes in is then left at 0 (in a short block the stores cost less
// than a clear of its own).
template <bool Leak, bool Whole>
void fadeMeterPan(float* __restrict data, float* __restrict leak, float leakLevel, float gain, int frames,
                  RmsMeter& meter, float gainLeft, float gainRight, float* __restrict left, float* __restrict right)
{
    float level = meter.level();
    for (int done = 0; done < frames;)
    {
        const int d = Whole ? frames : std::min(RmsMeter::kChunk, frames - done);
        float partial[8] = {};
        float* chunk = data + done;
        float* bleed = Leak ? leak + done : nullptr;
        float* l = left + done;
        float* r = right + done;
        int i = 0;
        for (; i + 8 <= d; i += 8)
            for (int k = 0; k < 8; ++k)
            {
                float x = chunk[i + k];
                if constexpr (Leak)
                {
                    x += bleed[i + k] * leakLevel;
                    if constexpr (Whole)
                        bleed[i + k] = 0.0f;
                }
                const float y = x * gain;
                chunk[i + k] = y;
                partial[k] += y * y;
                l[i + k] += y * gainLeft;
                r[i + k] += y * gainRight;
            }
        // A whole chunk starts its sum at the first partial: 0 + p is p for
        // every sum of squares (never -0).
        float sum = Whole ? partial[0] : 0.0f;
        for (; !Whole && i < d; ++i)
        {
            float x = chunk[i];
            if constexpr (Leak)
                x += bleed[i] * leakLevel;
            const float y = x * gain;
            chunk[i] = y;
            sum += y * y;
            l[i] += y * gainLeft;
            r[i] += y * gainRight;
        }
        for (int k = Whole ? 1 : 0; k < 8; ++k)
            sum += partial[k];
        level = meter.folded(level, d, sum);
        done += d;
    }
    meter.setLevel(level);
}

}  // namespace

OutChannel* MixChannel::findRouteTarget()
{
    routeSeen_ = route;
    targetsSeen_ = targets;
    routeTargetSeen_ = routeTarget();
    return routeTargetSeen_;
}

inline OutChannel* MixChannel::plainBlock(int frames)
{
    // What a plain channel never has, in one test: a partner, a scratch in
    // use, a history.
    const uintptr_t partners = reinterpret_cast<uintptr_t>(rightPartner) | reinterpret_cast<uintptr_t>(leftPartner);
    const int kept = scratchUsed | preHistory.size | postFxHistory.size | postHistory.size | bleedHistory.size;
    if (partners != 0 || kept != 0 || frames > size)
        return nullptr;
    if (!sendsPicked_)
        pickSends();
    if (anySendPicked_ || isSilenced()
        || (soloOutCounter != nullptr && soloOutCounter->load(std::memory_order_relaxed) != 0))
        return nullptr;
    // Most channels have no effect: once a look through the slots found none
    // in force, they need no look until some slot publishes a new effect.
    const uint32_t published = EffectBag::publications();
    if (!effectsDisabled && !(slotsEmpty_ && published == slotsSeenAt_))
    {
        bool empty = true;
#pragma GCC unroll 5
        for (EffectBag& slot : effectSlots)
            if (slot.effectInForce() != nullptr)
            {
                if (slot.active)
                {
                    slotsEmpty_ = false;
                    return nullptr;
                }
                empty = false;
            }
        slotsEmpty_ = empty;
        slotsSeenAt_ = published;
    }
    OutChannel* target = route == routeSeen_ && targets == targetsSeen_ ? routeTargetSeen_ : findRouteTarget();
    if (target == nullptr || target->baseLatencyInForce > totalLatencyInForce)
        return nullptr;
    return target;
}

void MixChannel::mixInBleed(int frames)
{
    addTimes(data, bleed.data, leakVol, frames);
}

void MixChannel::process(int frames)
{
    OutChannel* target = plainTarget_;
    plainTarget_ = nullptr;
    if (target == nullptr)
    {
        AuxChannel::process(frames);
        return;
    }
    // A plain block: the bleed is still to be mixed in (at the level the
    // pre-fader step found; 0 for none). That step found the channel neither
    // silenced nor under a solo-out; nothing on this thread changes either
    // since, so the block keeps what it found. A mute, solo or solo-out
    // switched meanwhile by a control thread takes effect at the next block,
    // as one switched just after the pass would.
    const float leakLevel = plainLeak_;
    if (frames > size)
    {
        if (leakLevel != 0.0f)
            addTimes(data, bleed.data, leakLevel, std::min(frames, size));
        AuxChannel::process(frames);
        return;
    }
    const float gain = faderGain();
    blockState_ = BlockState::kFaded;
    framesDone = frames;
    // Most blocks: the fader stands still and the target is stereo. The
    // whole block then runs here, in one pass over the samples.
    if (gain == rampLeft && gain != 0.0f && rmsMeter.window > 0 && target->rightPartner != nullptr)
    {
        const OutChannel::Claim claim = target->claimWaiting(frames, true);
        if (claim.right != nullptr)
        {
            panLaw_.set(pan);   // a mono fader applies no pan: it is applied here
            const bool whole = frames <= RmsMeter::kChunk && frames % 8 == 0;
            const float gl = panLaw_.left;
            const float gr = panLaw_.right;
            if (leakLevel != 0.0f && whole)
            {
                fadeMeterPan<true, true>(data, bleed.data, leakLevel, gain, frames, rmsMeter, gl, gr, claim.left,
                                         claim.right);
                bleedCleared_ = frames;
            }
            else if (leakLevel != 0.0f)
                fadeMeterPan<true, false>(data, bleed.data, leakLevel, gain, frames, rmsMeter, gl, gr, claim.left,
                                          claim.right);
            else if (whole)
                fadeMeterPan<false, true>(data, nullptr, 0.0f, gain, frames, rmsMeter, gl, gr, claim.left,
                                          claim.right);
            else
                fadeMeterPan<false, false>(data, nullptr, 0.0f, gain, frames, rmsMeter, gl, gr, claim.left,
                                           claim.right);
        }
        else
        {
            // A partner without a buffer: the sum goes to the left alone.
            if (leakLevel != 0.0f)
                addTimes(data, bleed.data, leakLevel, frames);
            rampGain(gain, data, frames, &rampLeft);
            rmsMeter.update(data, frames);
            addTimes(claim.left, data, 1.0f, frames);
        }
        target->releaseClaim(claim);
        return;
    }
    if (leakLevel != 0.0f)
        addTimes(data, bleed.data, leakLevel, frames);
    rampGain(gain, data, frames, &rampLeft);
    rmsMeter.update(data, frames);
    addIntoTarget(*target, data, nullptr, frames);
}

void MixChannel::preSendsAndBleed(int frames)
{
    plainTarget_ = nullptr;
    if (data == nullptr || bleed.data == nullptr)
        return;
    frames = std::min(frames, size);
    if (OutChannel* target = plainBlock(frames))
    {
        // No send reads the signals and no history keeps them; nothing reads
        // the direct signal before this channel's own processing (a channel
        // that reads it as a sidechain comes after it in the order), so the
        // bleed is mixed in there, in the same pass as the fader.
        plainLeak_ = noBleed == 0 ? leakVol.load() : 0.0f;
        plainTarget_ = target;
        return;
    }
    const bool silenced = isSilenced();
    if (!silenced)
        sendToBuses(frames, 0, AuxSend::kPre);
    // The pre-effects history holds what the pre-fader sends read: the direct
    // signal, before the bleed is mixed in.
    if (!isRightPartner())
        recordHistory(&AuxChannel::preHistory, frames);
    if (!silenced && noBleed == 0)
    {
        sendToBuses(frames, 1, AuxSend::kPre);
        if (leakVol != 0.0f)
            mixInBleed(frames);
    }
    const int n = std::min(frames, bleedHistory.size);
    bleedHistory.write(n, bleed.data + frames - n);
}

int MixChannel::getNoBleed() const
{
    return noBleed;
}

float MixChannel::getXtraFade() const
{
    return xtraFade;
}

int MixChannel::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "nobleed")
    {
        const int value = ctx.nextInt();
        if (noBleedZeroesLeak)
        {
            if (value != 0)
                leakVol = 0.0f;
        }
        else
            noBleed = value;
    }
    else if (key == "leakvol")
        leakVol = nextFloat(ctx);
    else if (key == "xtrafade")
        xtraFade = nextFloat(ctx);
    else if (key == "offsettime")
        offsetTime = nextFloat(ctx);
    else if (key == "offsettimeoff")
        offsetTimeOn = 0;
    else
        return AuxChannel::readEntry(ctx);
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}
