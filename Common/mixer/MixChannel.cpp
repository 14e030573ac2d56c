#include "mixer/MixChannel.h"

#include <algorithm>
#include <cstring>

#include "foundation/FloatText.h"
#include "mixer/GainLaws.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

MixChannel::MixChannel(int* soloCounter, TargetVector* targets, int* soloOutCounter, int* muteBlocksFlag)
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
}

void MixChannel::endBlock(int frames)
{
    bleed.endBlock(frames);
    hasSignal = 1;
    AuxChannel::endBlock(frames);
}

void MixChannel::silence(int frames)
{
    bleed.endBlock(frames);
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

OutChannel* MixChannel::plainBlock(int frames)
{
    if (rightPartner != nullptr || leftPartner != nullptr || scratchUsed != 0 || frames > size || isSilenced())
        return nullptr;
    if (preHistory.size != 0 || postFxHistory.size != 0 || postHistory.size != 0 || bleedHistory.size != 0)
        return nullptr;
    if (!sendsPicked_)
        pickSends();
    for (const auto& bank : pickedSends_)
        for (uint16_t picked : bank)
            if (picked != 0)
                return nullptr;
    if (!effectsDisabled)
        for (EffectBag& slot : effectSlots)
            if (slot.effectInForce() != nullptr && slot.active)
                return nullptr;
    OutChannel* target = routeTarget();
    if (target == nullptr || target->baseLatencyInForce > totalLatencyInForce)
        return nullptr;
    if (soloOutCounter != nullptr && *soloOutCounter != 0)
        return nullptr;
    return target;
}

void MixChannel::mixInBleed(int frames)
{
    // Locals the compiler knows apart from the members, so the loop runs
    // four samples at a time (each sample's product and sum as before).
    float* __restrict direct = data;
    const float* __restrict leak = bleed.data;
    const float level = leakVol;
    for (int i = 0; i < frames; ++i)
        direct[i] += leak[i] * level;
}

void MixChannel::process(int frames)
{
    OutChannel* target = plainTarget_;
    plainTarget_ = nullptr;
    // The pre-fader step found the block plain; a mute, solo or solo-out
    // switched since then takes the full steps.
    if (target == nullptr || frames > size || isSilenced() || (soloOutCounter != nullptr && *soloOutCounter != 0))
    {
        AuxChannel::process(frames);
        return;
    }
    processPlain(*target, frames);
}

void MixChannel::processPlain(OutChannel& target, int frames)
{
    const float gain = faderGain();
    blockState_ = BlockState::kFaded;
    framesDone = frames;
    // Most blocks: the fader stands still and the target is stereo.
    if (gain == rampLeft && gain != 0.0f && rmsMeter.window > 0 && target.rightPartner != nullptr)
    {
        fadeMeterIntoStereo(target, gain, frames);
        return;
    }
    rampGain(gain, data, frames, &rampLeft);
    rmsMeter.update(data, frames);
    addIntoTarget(target, data, nullptr, frames);
}

void MixChannel::preSendsAndBleed(int frames)
{
    plainTarget_ = nullptr;
    if (data == nullptr || bleed.data == nullptr)
        return;
    frames = std::min(frames, size);
    if (OutChannel* target = plainBlock(frames))
    {
        // No send reads the signals and no history keeps them.
        if (noBleed == 0 && leakVol != 0.0f)
            mixInBleed(frames);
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
