/*
 * Turns the audio that senders summed into a channel's buffer into its finished block, and keeps
 * the channel's names, settings and latencies. processStages drives the block: partial sums are
 * merged, effects run, sends leave, then come fader, meter and output delay; endBlock afterwards
 * clears the state for the next block. Latencies take a slower path: resetLatency, computeLatency
 * and sizeDelays stage new values, and applyPending puts them in force. Two channels linked as
 * partners form a pair, in which the left one runs the effects and the fader stage for both.
 */
#include "mixer/OutChannel.h"

#include <algorithm>
#include <cstring>

#include "mixer/EffectDSP.h"
#include "foundation/FloatText.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "mixer/TargetVector.h"
#include "mixer/ZeroFloats.h"
#include "foundation/TextStream.h"

namespace {

// The gain factors of channels whose gain pointers point nowhere else.
const RelaxedAtomic<float> kUnityGain {1.0f};
const std::atomic<float> kUnityMasterGain {1.0f};

void zero(float* samples, int frames)
{
    if (samples != nullptr)
        zerofloats::zeroFloats(samples, frames);
}

// Effects that leave a denormal tail: a first sample below 1e-15 in size
// flushes every sample below 1e-10 to 0; answers whether all became 0.
bool flushDenormalTail(float* samples, int frames)
{
    // Squares are compared so that the sign does not matter: 1e-15 squared is 1e-30. A first
    // sample of exactly 0 answers false even if the whole buffer is 0, so false does not mean that
    // signal is left. At least one frame is required.
    const float first = samples[0];
    if (first == 0.0f || first * first >= 1e-30f)
        return false;
    bool allZero = true;
    for (int i = 0; i < frames; ++i)
    {
        if (samples[i] * samples[i] < 1e-20f)
            samples[i] = 0.0f;
        else
            allZero = false;
    }
    return allZero;
}

}  // namespace

OutChannel::OutChannel(std::atomic<int>* soloCounter)
    : soloCounter(soloCounter), gainA(&kUnityMasterGain), gainB(&kUnityGain)
{
}

// volumeAtLoad starts from the other channel's current fader: a source loaded at 1.0 and now at
// 0.5 gives a copy with 0.5 in both. Partner links, effects, sources and the user name are not
// taken over.
OutChannel::OutChannel(const OutChannel& other)
    : ConfigFileReader(),
      FloatBuffer(),
      phaseSign(other.phaseSign),
      pan(other.pan),
      volume(other.volume),
      volumeAtLoad(other.volume),
      volumeDefault(other.volumeDefault),
      balance(other.balance),
      soloCounter(other.soloCounter),
      gainA(other.gainA),
      gainB(other.gainB),
      name(other.name),
      mixName(other.mixName)
{
    // A mix name equal to the name is kept as none, as setMixName does, so that getMixName follows
    // a later change of name.
    if (mixName && *mixName == name)
        mixName.reset();
}

OutChannel::~OutChannel() = default;

void OutChannel::release()
{
    FloatBuffer::release();
}

void OutChannel::allocate(int frames)
{
    // Cleared before the buffer is replaced: otherwise the next endBlock would put samples of the
    // new buffer into the history as if they had been processed.
    framesDone = 0;
    FloatBuffer::allocate(frames);
    scratch.allocate(frames);
    scratchUsed = 0;
    for (EffectBag& slot : effectSlots)
        slot.setBlockSize(frames);
}

void OutChannel::endBlock(int frames)
{
    frames = std::min(frames, size);
    // finishOutput of an output sets framesDone to 0 after writing the history itself; this write
    // serves channels that reach the block end with processed samples still counted.
    if (framesDone != 0 && data != nullptr)
    {
        // The newest samples are kept: with 512 frames done and a history of 100, samples 412 to
        // 511 are written. This has to happen before the buffer is zeroed below.
        const int n = std::min(framesDone, postHistory.size);
        postHistory.write(n, data + framesDone - n);
        framesDone = 0;
    }
    scratchUsed = 0;
    blockState_ = BlockState::kIdle;
    if (hasSignal)
    {
        zero(data, frames);
        hasSignal = 0;
    }
}

void OutChannel::silence(int frames)
{
    hasSignal = 1;   // so the block below zeroes the buffer
    // The qualified call runs this class's block end even when a derived class overrides endBlock.
    OutChannel::endBlock(frames);
}

void OutChannel::resetLatency()
{
    // A minimum far above the maximum of 0 marks that nothing was gathered; sizeDelays recognises
    // the state by gatheredMax being below gatheredMin.
    gatheredMin = kNoLatencyYet;
    baseLatency = gatheredMax = 0;
    effectsLatency = 0;
    // Also the total, so a mixer without compensation stages no delay from a
    // value left over by an earlier computation.
    totalLatency = 0;
}

int OutChannel::computeLatency()
{
    // A pair's effects run on the left channel, so the right one takes over its latency. The left
    // partner therefore has to be computed first.
    if (leftPartner != nullptr)
        effectsLatency = leftPartner->effectsLatency;
    else if (effectsDisabled)
        effectsLatency = 0;
    else
    {
        int sum = 0;
        for (EffectBag& slot : effectSlots)
        {
            // A slot's input is late by the base latency plus the slots before it. With a base of
            // 100 and slots of 64, 0, 32, 0 and 0, the staged values are 100, 164, 164, 196 and
            // 196, and the total is 196.
            slot.stagedInputLatency = baseLatency + sum;
            sum += slot.latency();
        }
        effectsLatency = sum;
    }
    totalLatency = baseLatency + effectsLatency;
    return totalLatency;
}

void OutChannel::sizeDelays()
{
    // Both sides of a pair are measured against the same gathered range, so the left partner's
    // range must be complete by now.
    if (leftPartner != nullptr)
    {
        gatheredMin = leftPartner->gatheredMin;
        gatheredMax = leftPartner->gatheredMax;
    }
    // The delay fills the gap to the latest gathered latency: 300 gathered against a total of 196
    // gives 104 samples. A channel that is itself the latest gets 0, never a negative size.
    const int delay = gatheredMax < gatheredMin ? 0 : std::max(0, gatheredMax - totalLatency);
    stagedHistory.allocate(delay);
    stagedHasSources_ = sources.empty() ? 0 : 1;
    delaysStaged_ = true;
}

void OutChannel::applyDelays()
{
    // The flag is tested here but not cleared; applyPending clears it after this call.
    if (!delaysStaged_)
        return;
    // computeLatency stages no input latencies for the slots of a right partner, so there are none
    // to take over.
    if (leftPartner == nullptr)
        for (EffectBag& slot : effectSlots)
            slot.inputLatency = slot.stagedInputLatency;
    postHistory.takeOver(stagedHistory);
    baseLatencyInForce = baseLatency;
    totalLatencyInForce = totalLatency;
}

void OutChannel::clearHistories()
{
    postHistory.clear();
}

bool OutChannel::isOutput() const
{
    return true;
}

void OutChannel::rename(std::string_view prefix, int number)
{
    // Puts the prefix in front and the number behind, where 0 means no number: prefix "A", text
    // "bc" and number 2 give "Abc2".
    auto rebuilt = [&](std::string_view text) {
        std::string result(prefix);
        result += text;
        if (number != 0)
            result += std::to_string(number);
        return result;
    };
    if (userName)
        userName = rebuilt(*userName);
    if (mixName)
        mixName = rebuilt(*mixName);
    name = rebuilt(name);
    // Compared once all names are rebuilt, because getMixName may fall back to the name. A user
    // name that says nothing new is dropped, as in setUserName.
    if (userName && *userName == getMixName())
        userName.reset();
}

const std::string& OutChannel::getName() const
{
    return name;
}

const std::string& OutChannel::getMixName() const
{
    return mixName ? *mixName : name;
}

const std::string& OutChannel::getDisplayName() const
{
    // The fallback runs from user name to mix name to name, so a channel without the optional
    // names still shows one.
    return userName ? *userName : getMixName();
}

void OutChannel::applyPending()
{
    if (!delaysStaged_)
        return;
    hasSources = stagedHasSources_;
    applyDelays();
    // Cleared last, since applyDelays returns at once when nothing is staged.
    delaysStaged_ = false;
}

void OutChannel::registerTargets() {}

void OutChannel::setPartner(OutChannel* right)
{
    if (right != nullptr)
    {
        // Both directions of the link are set together. The pair starts panned hard left and hard
        // right, and the left channel's slots alone switch to stereo because they process both
        // signals.
        right->leftPartner = this;
        rightPartner = right;
        for (EffectBag& slot : effectSlots)
            slot.stereo = 1;
        pan = 0.0f;
        right->pan = 1.0f;
        return;
    }
    if (rightPartner != nullptr)
    {
        // The right channel's link back is cleared while it can still be reached. Both pans stay
        // where they are.
        rightPartner->leftPartner = nullptr;
        rightPartner = nullptr;
    }
    for (EffectBag& slot : effectSlots)
        slot.stereo = 0;
}

void OutChannel::postSends(int) {}

void OutChannel::finishOutput(int frames)
{
    const int delay = postHistory.size;
    if (delay > 0 && scratch.data != nullptr)
    {
        // The old samples have to be read before the history takes new ones. With a delay of 100
        // and 256 frames, the scratch gets 100 samples from the history and then data 0 to 155;
        // the history takes data 156 to 255, and the swap makes the scratch the main buffer.
        delayedView(delay, frames, data, postHistory);
        const int n = std::min(delay, frames);
        postHistory.write(n, data + frames - n);
        swapStorage(scratch);
    }
    // Tells endBlock that the history is already written; it would otherwise store the delayed
    // samples on top of the undelayed ones.
    framesDone = 0;
}

void OutChannel::softReset()
{
    // Only effects, phase, user name and preset name are reset here; fader, pan, mute and solo
    // keep their values, unlike in resetDefaults.
    if (!(loadFlags & kLoadKeepEffects))
        for (EffectBag& slot : effectSlots)
            slot.setEffect(0);
    phaseSign = 1.0f;
    if (!(loadFlags & kLoadKeepUserName))
        userName.reset();
    presetName.clear();
}

void OutChannel::resetDefaults()
{
    // Goes through setSolo first so that the shared solo counter drops with the flag. Writing the
    // flag alone would leave the channel counted, and the rest of its domain silenced.
    setSolo(false);
    phaseSign = 1.0f;
    pan = 0.5f;
    volume = volumeAtLoad = volumeDefault = 1.0f;
    balance = -1.0f;
    mute = 0;
    solo = 0;
    if (rightPartner != nullptr)
        pan = 0.0f;
    if (leftPartner != nullptr)
        pan = 1.0f;
    // Claims a signal so that the next block end zeroes whatever the buffer holds. The wake below
    // is needed because a mixer may end just the channels it processed.
    hasSignal = 1;
    hasSources = 0;
    wakeBlockEnd();
    visible = 1;
    effectsDisabled = 0;
    // The channel index stays: the mixer gave it and nothing else restores it.
    if (!(loadFlags & kLoadKeepEffects))
        for (EffectBag& slot : effectSlots)
            slot.setEffect(0);
    if (!(loadFlags & kLoadKeepUserName))
        userName.reset();
    rampLeft = rampRight = kNoRamp;
    gatheredMin = kNoLatencyYet;
    gatheredMax = baseLatency = effectsLatency = totalLatency = framesDone = 0;
    baseLatencyInForce = totalLatencyInForce = 0;
    presetName.clear();
    // Comes after the slots are reset, because the list is built from their sidechains.
    rebuildSources();
    rmsMeter.setLevel(0.0f);
}

void OutChannel::resolveSidechains(TargetVector& targets)
{
    if (leftPartner != nullptr)
        return;
    for (EffectBag& slot : effectSlots)
        slot.resolveSidechain(targets);
}

void OutChannel::setSolo(bool on)
{
    // Host automation and the editor may switch it at the same time: the
    // switch that changed it counts, once.
    const uint8_t state = on ? 1 : 0;
    // The exchange hands the old state to one caller: if two threads switch solo on together, one
    // sees 0 and counts it, the other sees 1 and leaves.
    if (solo.exchange(state) == state)
        return;
    // isSilenced asks only whether this count is nonzero, so a missed or doubled step would
    // silence channels for good.
    if (soloCounter != nullptr)
        soloCounter->fetch_add(state ? 1 : -1, std::memory_order_relaxed);
}

OutChannel::Claim OutChannel::claimScratch(int frames, bool wantsRight)
{
    // Taken as the main buffer is, by moving the counter from 0 to 1.
    Claim claim;
    int expected = 0;
    // The plain load avoids a locked instruction when the scratch is plainly taken. Acquire pairs
    // with the release store in releaseClaim, so this sender sees the samples the last holder
    // added.
    if (scratchClaims.load(std::memory_order_relaxed) != 0
        || !scratchClaims.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        return claim;
    OutChannel* right = wantsRight ? rightPartner : nullptr;
    // Only the first claim in a block zeroes the scratch; later ones add to the partial sum
    // already in it. For a pair this channel's counter covers both scratches, while each channel
    // keeps its own scratchUsed.
    if (!scratchUsed)
    {
        zero(scratch.data, std::min(frames, scratch.size));
        scratchUsed = 1;
    }
    if (right != nullptr && !right->scratchUsed)
    {
        zero(right->scratch.data, std::min(frames, right->scratch.size));
        right->scratchUsed = 1;
    }
    claim.left = scratch.data;
    claim.right = right != nullptr ? right->scratch.data : nullptr;
    claim.scratch = true;
    return claim;
}

void OutChannel::addScratch(int frames)
{
    const int n = std::min({frames, size, scratch.size});
    for (int i = 0; i < n; ++i)
        data[i] += scratch.data[i];
    // The sum now lives in the main buffer. With the mark cleared, the next claim zeroes the
    // scratch instead of adding to old samples.
    scratchUsed = 0;
}

const float* OutChannel::delayedView(int delay, int frames, const float* signal, const CircularFloatBuffer& history)
{
    // The answer may be the caller's own pointer, so a caller cannot count on the result lying in
    // the scratch.
    if (delay < 1 || scratch.data == nullptr)
        return signal;
    const int d = std::min(delay, history.size);
    const int fromHistory = std::min(d, frames);
    // Fills the scratch from its start, so signal must not point into it. A delay of 400 with 256
    // frames takes the whole block from the history and nothing from signal.
    history.readBack(-d, fromHistory, scratch.data);
    if (frames > fromHistory)
        std::memcpy(scratch.data + fromHistory, signal, sizeof(float) * static_cast<size_t>(frames - fromHistory));
    return scratch.data;
}

void OutChannel::rebuildSources()
{
    // A right partner's list is rebuilt with its left partner's, which adds
    // the pair's sidechain sources to both.
    if (leftPartner != nullptr)
        return;
    // The lists start empty, so sources that come from anything but sidechains have to be added
    // after this call.
    sources.clear();
    if (rightPartner != nullptr)
        rightPartner->sources.clear();
    for (EffectBag& slot : effectSlots)
    {
        if (slot.sidechain == nullptr)
            continue;
        addSource(slot.sidechain);
        if (slot.sidechain->rightPartner != nullptr)
            addSource(slot.sidechain->rightPartner);
    }
}

void OutChannel::addSource(OutChannel* source)
{
    // A source may arrive through several slots; it is listed once.
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
    // The right partner depends on the same sources, but is not made a source of itself, which
    // visitOrder would report as a loop.
    if (rightPartner != nullptr && rightPartner != source)
        rightPartner->addSource(source);
}

OutChannel* OutChannel::visitOrder(std::vector<OutChannel*>& order)
{
    if (orderDone)
        return nullptr;
    // Reached again while its own sources are being visited: if A needs B and B needs A, visiting
    // A leads through B back to A, which is answered. The marks on that path stay set, so
    // clearOrderMarks has to run before another sort.
    if (orderInProgress)
        return this;
    orderInProgress = 1;
    // A right partner comes after its left one: the left one's fader stage
    // writes the pair.
    if (leftPartner != nullptr && !leftPartner->orderDone && !leftPartner->orderInProgress)
        if (OutChannel* loop = leftPartner->visitOrder(order))
            return loop;
    for (OutChannel* source : sources)
        if (OutChannel* loop = source->visitOrder(order))
            return loop;
    // Appended after its sources, so the order can be processed from front to back.
    order.push_back(this);
    orderDone = 1;
    orderInProgress = 0;
    return nullptr;
}

void OutChannel::setMixName(std::optional<std::string_view> text)
{
    // Text equal to the name is stored as none, which keeps the mix name following the name.
    if (text && *text != name)
        mixName = std::string(*text);
    else
        mixName.reset();
}

void OutChannel::setUserName(std::optional<std::string_view> text)
{
    if (text && *text != getMixName())
        userName = std::string(*text);
    else
        userName.reset();
}

std::string OutChannel::bounceFileName(bool prefixed) const
{
    std::string result;
    if (userName && !userName->empty())
    {
        result = *userName;
        // The prefix is added to user names only, and not twice.
        if (prefixed && !result.starts_with("Out "))
            result.insert(0, "Out ");
    }
    else
        result = name;
    // Replaces single characters and keeps the length: "Out 1.5/6" becomes "Out_1_5+6".
    for (char& c : result)
    {
        switch (c)
        {
        case ' ':
        case '"':
        case '*':
        case '.':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            c = '_';
            break;
        case '/':
            c = '+';
            break;
        default:
            break;
        }
    }
    return result;
}

void OutChannel::silenceBlock(int frames)
{
    // The first sample is a cheap test for leftovers that hasSignal does not report; silence then
    // zeroes the buffer regardless. Either path sets blockState_ back to idle, so callers set
    // kSilenced after this call.
    if (data != nullptr && data[0] != 0.0f)
        silence(frames);
    else
        endBlock(frames);
    rmsMeter.setLevel(0.0f);
}

void OutChannel::runSlots(int frames, uint32_t published)
{
    bool none = true;
    for (EffectBag& slot : effectSlots)
    {
        EffectDSP* effect = slot.effectInForce();
        if (effect != nullptr)
            none = false;
        // An inactive slot is skipped but has already counted as holding an effect, so the slots
        // are still looked at in later blocks and switching it active takes hold.
        if (effect == nullptr || !slot.active)
            continue;
        // Room for the largest case, a pair with a paired sidechain: left, right, then the
        // sidechain's left and right. A single channel with a paired sidechain fills three.
        float* buffers[4];
        int channels = 0;
        buffers[channels++] = data;
        if (rightPartner != nullptr)
            buffers[channels++] = rightPartner->data;
        int sidechains = 0;
        if (OutChannel* source = slot.sidechain)
        {
            // The sidechain's buffer is read as it stands, which is why rebuildSources lists it as
            // a source to be processed earlier.
            buffers[channels + sidechains++] = source->data;
            if (source->rightPartner != nullptr)
                buffers[channels + sidechains++] = source->rightPartner->data;
        }
        effect->process(buffers, channels, channels, frames, sidechains);
        if (effect->flushDenormals)
        {
            // The left signal alone decides about the reset; the right one is just flushed.
            const bool silentLeft = flushDenormalTail(data, frames);
            if (silentLeft && effect->resetWhenSilent)
                effect->reset();
            if (rightPartner != nullptr)
                flushDenormalTail(rightPartner->data, frames);
        }
    }
    noEffectSeen_ = none;
    // Stores the count read before the look began, so an effect published during it makes the
    // counts differ and causes another look.
    effectsSeenAt_ = published;
}

bool OutChannel::processStages(int frames, bool skipWhenIdle)
{
    framesDone = 0;
    // A missing buffer or a block longer than it is refused with framesDone at 0, so endBlock
    // stores nothing.
    if (data == nullptr || frames > size)
        return false;
    if (skipWhenIdle && !hasSignal && !hasSources && !alwaysActive())
        return false;
    if (isSilenced())
    {
        silenceBlock(frames);
        blockState_ = BlockState::kSilenced;
        return false;
    }
    // Effects see just the main buffers, so partial sums must be in them first. The right partner
    // is merged here too, because this channel's effects and fader read its buffer before its own
    // turn comes.
    mergeScratch(frames);
    if (rightPartner != nullptr)
        rightPartner->mergeScratch(frames);
    runEffects(frames);
    postSends(frames);
    // Asked again because control threads can switch mute or solo while effects and sends run.
    if (isSilenced())
    {
        silenceBlock(frames);
        blockState_ = BlockState::kSilenced;
        return false;
    }

    if (leftPartner != nullptr)
    {
        // The left partner's fader stage wrote this channel. When the left one
        // was silenced this buffer still holds the pair's unprocessed input,
        // which must not leave as if it were the mix.
        if (leftPartner->blockState_ == BlockState::kSilenced)
        {
            silenceBlock(frames);
            blockState_ = BlockState::kSilenced;
            return false;
        }
        // These samples were already faded and metered in the left partner's turn; what remains is
        // the output delay.
        framesDone = frames;
        finishOutput(frames);
        return true;
    }

    const float gain = faderGain();
    if (OutChannel* right = rightPartner)
    {
        // The processed signals move to the scratches; the main buffers take
        // the panned, balanced sum of both.
        swapStorage(scratch);
        // After the swaps the main buffers hold old scratch samples, and the signals to be panned
        // are in the scratches.
        right->swapStorage(right->scratch);
        panLaw_.set(pan);
        right->panLaw_.set(right->pan);
        // Balance lowers one side only: 0.75 gives the left signal 0.5 and the right 1, while a
        // negative balance leaves both at 1.
        panMonoToStereo(leftBalanceFactor() * gain, panLaw_, scratch.data, data, right->data, frames, false,
                        &rampLeft, &rampRight);
        panMonoToStereo(rightBalanceFactor() * right->faderGain(), right->panLaw_, right->scratch.data, data,
                        right->data, frames, true, &right->rampLeft, &right->rampRight);
        // Panning can put sound into a side that had none. Without the mark the right channel
        // could be skipped as idle and its block end would not zero the buffer.
        hasSignal = right->hasSignal = 1;
        right->rmsMeter.update(right->data, frames);
    }
    else
        rampGain(gain, data, frames, &rampLeft);
    // The meter reads the block before finishOutput delays it.
    rmsMeter.update(data, frames);
    blockState_ = BlockState::kFaded;
    framesDone = frames;
    finishOutput(frames);
    return true;
}

void OutChannel::process(int frames)
{
    processStages(frames, true);
}

void OutChannel::readEffectEntry(ReaderContext& ctx)
{
    const int n = ctx.nextInt();
    if ((loadFlags & kLoadKeepEffects) || leftPartner != nullptr || n < 0 || n >= kEffectSlots || !ctx.opensBlock())
    {
        // A refused entry still has its block consumed, so reading goes on at the next entry.
        ctx.skipBlock();
        return;
    }
    EffectBag& slot = effectSlots[n];
    slot.linked = 0;
    slot.readBlock(ctx);
    // The type is known only once the block has been read, so the effect is dropped afterwards.
    if ((loadFlags & kLoadDropChainEffects) && slot.effectType == kEffectChainType)
        slot.setEffect(0);
}

void OutChannel::readSidechainEntry(ReaderContext& ctx)
{
    const int n = ctx.nextInt();
    // Both values are read before the entry can be refused, so that neither is left over as the
    // next keyword.
    const std::string source = ctx.nextText();
    if ((loadFlags & kLoadKeepEffects) || leftPartner != nullptr || n < 0 || n >= kEffectSlots)
        return;
    // Only the name is kept, so the entry does not depend on the source channel having been read
    // already; resolveSidechains is a separate step.
    effectSlots[n].sidechainName = source;
}

int OutChannel::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    // A missing or unusable pan falls back by role: 0 on a left partner, 1 on a right one and 0.5
    // on a single channel, as in resetDefaults.
    if (key == "pan")
        pan = ctx.nextFloatWithin(0.0f, 1.0f, rightPartner != nullptr ? 0.0f : leftPartner != nullptr ? 1.0f : 0.5f);
    else if (key == "volume")
        volume = volumeAtLoad = volumeDefault = ctx.nextFloatWithin(0.0f, kMaxTextGain, 1.0f);
    else if (key == "solo")
        setSolo(ctx.nextInt() != 0);
    else if (key == "mute")
        mute = ctx.nextInt() != 0 ? 1 : 0;
    else if (key == "phasereverse")
        phaseSign = ctx.nextInt() != 0 ? -1.0f : 1.0f;
    else if (key == "hidden")
        visible = 0;
    else if (key == "visible")
        visible = ctx.nextInt() != 0 ? 1 : 0;
    else if (key == "disable_effects")
        effectsDisabled = 1;
    else if (key == "effect")
    {
        readEffectEntry(ctx);
        // Returns early because readEffectEntry has dealt with its block; the common skip below
        // could swallow the one that follows.
        return 1;
    }
    else if (key == "sidechain")
        readSidechainEntry(ctx);
    else if (key == "username")
    {
        const std::string text = ctx.nextText();
        if (!(loadFlags & kLoadKeepUserName))
        {
            // An empty text removes the user name. setUserName would store it as an empty name
            // whenever the mix name is not empty.
            if (text.empty())
                userName.reset();
            else
                setUserName(text);
        }
    }
    else if (key == "presetname")
        presetName = ctx.nextText();
    else
        reportError(ctx, " unknown mixer channel entry '%s'\n", key.c_str());
    // Skips a block after an entry that takes none, unknown ones included, so that its contents
    // are not read as channel entries.
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

void OutChannel::writeSettings(TextStream& out) const
{
    out << "pan ";
    writeFloat(out, pan);
    out << "\nvolume ";
    writeFloat(out, volume);
    out << "\nphasereverse " << int(phaseSign < 0.0f) << '\n';
    if (!presetName.empty())
        out << "presetname \"" << escapeQuotes(presetName) << "\"\n";
    // Ends the whole method, so settings unrelated to effects have to be written above this point.
    if (loadFlags & kLoadKeepEffects)
        return;
    for (int i = 0; i < kEffectSlots; ++i)
    {
        const EffectBag& slot = effectSlots[i];
        if (!slot.effect)
            continue;
        if ((loadFlags & kLoadDropChainEffects) && slot.effectType == kEffectChainType)
            continue;
        out << "effect " << i << " {\n";
        slot.write(out);
        out << "}\n";
    }
}

void OutChannel::write(TextStream& out) const
{
    writeSettings(out);
    // The line is written even when solo is not to be saved, as 0, so reading it back clears a
    // solo.
    out << "solo " << int(soloSaved && solo) << '\n';
    out << "mute " << int(mute != 0) << '\n';
    if (leftPartner == nullptr && !(loadFlags & kLoadKeepEffects))
        for (int i = 0; i < kEffectSlots; ++i)
        {
            const EffectBag& slot = effectSlots[i];
            // Uses getName rather than the display name, so a user name given to the source does
            // not change the reference.
            if (slot.effect && slot.sidechain != nullptr)
                out << "sidechain " << i << " \"" << escapeQuotes(slot.sidechain->getName()) << "\"\n";
        }
    if (userName && !(loadFlags & kLoadKeepUserName))
        out << "username \"" << escapeQuotes(*userName) << "\"\n";
    // Written only when hidden: without the line, reading leaves visible as it was, which is 1
    // after resetDefaults.
    if (!visible)
        out << "hidden\n";
    if (effectsDisabled)
        out << "disable_effects\n";
}
