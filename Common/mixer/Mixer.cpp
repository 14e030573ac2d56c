/*
 * Owns the output and bus channels, refers to mic sets, and takes each audio block through mics
 * and buses in a sorted order and then through the outputs. A routing change runs rebuildRouting,
 * which fills the source lists, then buildOrder or prepareOrder, which sort the channels and size
 * their latency delays. handOver_ passes a prepared order or new delays to process(), which takes
 * them between blocks. process() and endBlock() share a wake flag, a list of processed channels
 * and a plan that leaves out idle ones. The rest finds channels and reads or writes their state as
 * text.
 */
#include "mixer/Mixer.h"

#include <algorithm>
#include <thread>

#include "mixer/EffectDSP.h"
#include "mixer/GainLaws.h"
#include "foundation/Log.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

constexpr int kOutputPairs = Mixer::kOutputs / 2;
constexpr int kHighestOutputPair = kOutputPairs - 1;

std::string channelName(const char* kind, int k)
{
    // "Out 1/2", "Out 2R", "Out 3/4", …
    if (k % 2 == 0)
        return formatString("%s %d/%d", kind, k + 1, k + 2);
    return formatString("%s %dR", kind, k + 1);
}

}  // namespace

Mixer::Mixer(MicChannelSet* master)
{
    for (int k = 0; k < kOutputs; ++k)
    {
        auto* out = new OutChannel(&outputSoloCount);
        out->name = channelName("Out", k);
        // Outputs hold pointers to the mixer's own gains, so a change there reaches all of them
        // without being copied.
        out->gainA = &masterGain;
        out->gainB = &outputGain;
        out->channelIndex = static_cast<uint16_t>(kFirstOutputChannel + k);
        out->setBlockEndWake(&blockEndWake_);
        outputs[k] = out;
        // Even channels are the left side of a pair. The link is made at the odd one, when both
        // exist.
        if (k % 2 == 1)
            outputs[k - 1]->setPartner(out);
    }
    for (int k = 0; k < kBuses; ++k)
    {
        auto* bus = new AuxChannel(&busSoloCount, this, &soloOutCount, &muteBlocks);
        bus->name = channelName("Bus", k);
        bus->channelIndex = static_cast<uint16_t>(kFirstBusChannel + k);
        bus->setBlockEndWake(&blockEndWake_);
        buses[k] = bus;
        if (k % 2 == 1)
            buses[k - 1]->setPartner(bus);
    }
    // Runs as a second pass, so that each reset meets a full set of paired buses.
    for (int k = 0; k < kBuses; ++k)
        buses[k]->resetDefaults();
    activeOrder_.reserve(kFirstOutputChannel);
    if (master != nullptr)
        addMicSet(master);
}

Mixer::~Mixer()
{
    // Mic sets are only referred to, so they are not deleted here.
    for (OutChannel* out : outputs)
        delete out;
    for (AuxChannel* bus : buses)
        delete bus;
}

template <typename F>
void Mixer::forEachMic(F&& f) const
{
    for (MicChannelSet* set : micSets_)
        for (Mic* mic : set->mics())
            f(*mic);
}

template <typename F>
void Mixer::forEachChannel(F&& f) const
{
    // Mics of all sets come first, then buses, then outputs.
    forEachMic([&](Mic& mic) { f(static_cast<OutChannel&>(mic)); });
    for (AuxChannel* bus : buses)
        f(static_cast<OutChannel&>(*bus));
    for (OutChannel* out : outputs)
        f(*out);
}

bool Mixer::sortsAndSizes(const Mic& mic)
{
    // Mics of other kinds take no part in target registration, sorting or delay sizing, though
    // preSendsAndBleed and endBlock still run for them.
    return mic.kind == Mic::kNormal || (mic.kind & Mic::kPreview) != 0;
}

OutChannel* Mixer::target(int pair)
{
    // Pairs count through the outputs and then the buses, and the left channel stands for the
    // pair: pair 1 is outputs[2], pair kOutputPairs is buses[0] and the one after it buses[2].
    // Numbers outside both ranges give null.
    if (pair >= 0 && pair < kOutputPairs)
        return outputs[2 * pair];
    if (pair >= kOutputPairs && pair < kOutputPairs + kBuses / 2)
        return buses[2 * (pair - kOutputPairs)];
    return nullptr;
}

int Mixer::firstBusPair()
{
    return outputChannelCount / 2;
}

std::unique_ptr<SourceIterator> Mixer::newSourceIterator()
{
    return std::make_unique<MixerSourceIterator>(masterChannels_, std::span<AuxChannel* const>(buses));
}

OutChannel* Mixer::findSource(std::string_view name)
{
    // Mics are searched before buses, so a mic wins when both have the name. Outputs are not
    // sources and are not searched.
    for (MicChannelSet* set : micSets_)
        if (Mic* mic = set->findMic(name))
            return mic;
    for (AuxChannel* bus : buses)
        if (bus->getName() == name)
            return bus;
    return nullptr;
}

OutChannel* Mixer::findByDisplayName(std::string_view text)
{
    for (MicChannelSet* set : micSets_)
        if (Mic* mic = set->findMicByDisplayName(text))
            return mic;
    for (AuxChannel* bus : buses)
        if (bus->getDisplayName() == text)
            return bus;
    // "B: Reverb" finds the bus displayed as "Reverb". This comes last, so a channel whose display
    // name really starts with "B: " is preferred.
    if (text.starts_with("B: "))
        return findBus(text.substr(3));
    return nullptr;
}

Mic* Mixer::findMic(std::string_view text)
{
    if (masterChannels_ == nullptr)
        return nullptr;
    // The display name has priority over the mix name, and only the master set is searched.
    if (Mic* mic = masterChannels_->findMicByDisplayName(text))
        return mic;
    return masterChannels_->findMicByMixName(text);
}

Mic* Mixer::findMicByMixName(std::string_view text)
{
    return masterChannels_ != nullptr ? masterChannels_->findMicByMixName(text) : nullptr;
}

OutChannel* Mixer::findBus(std::string_view text)
{
    for (AuxChannel* bus : buses)
        if (bus->getDisplayName() == text)
            return bus;
    return nullptr;
}

OutChannel* Mixer::findOutput(std::string_view text)
{
    for (OutChannel* out : outputs)
        if (out->getDisplayName() == text)
            return out;
    return nullptr;
}

OutChannel* Mixer::getAnyChannel(int index, OutChannel** partner)
{
    OutChannel* channel = nullptr;
    if (index >= 0 && index < kFirstBusChannel)
        channel = masterChannels_ != nullptr ? masterChannels_->mic(index) : nullptr;
    else if (index >= kFirstBusChannel && index < kFirstBusChannel + kBuses)
        channel = buses[index - kFirstBusChannel];
    else if (index >= kFirstOutputChannel && index < kFirstOutputChannel + kOutputs)
        channel = outputs[index - kFirstOutputChannel];
    // A caller that asks for the partner walks by pairs: a right channel then gives null, so no
    // pair is met twice. Without partner the same index returns the right channel itself.
    if (partner != nullptr)
    {
        *partner = nullptr;
        if (channel != nullptr && channel->isRightPartner())
            return nullptr;
        if (channel != nullptr)
            *partner = channel->rightPartner;
    }
    return channel;
}

OutChannel* Mixer::getChannel(int index, OutChannel** partner)
{
    if (index >= kFirstOutputChannel)
    {
        if (partner != nullptr)
            *partner = nullptr;
        return nullptr;
    }
    return getAnyChannel(index, partner);
}

int Mixer::channelIndex(const OutChannel* channel) const
{
    for (int k = 0; k < kOutputs; ++k)
        if (outputs[k] == channel)
            return kFirstOutputChannel + k;
    // Outputs are compared by address and mics answer with their stored index; a null or unknown
    // channel ends at -1.
    if (const auto* mic = dynamic_cast<const Mic*>(channel))
        return mic->micIndex;
    for (int k = 0; k < kBuses; ++k)
        if (buses[k] == channel)
            return kFirstBusChannel + k;
    return -1;
}

void Mixer::setup()
{
    // The steps here build on each other: the refreshed mic lists give the indexes, the indexes
    // give the slot keys, and routing must be rebuilt before the order is sorted from it.
    for (MicChannelSet* set : micSets_)
        set->refresh();
    if (masterChannels_ != nullptr)
    {
        const auto mics = masterChannels_->mics();
        for (int i = 0; i < static_cast<int>(mics.size()); ++i)
        {
            mics[i]->micIndex = i;
            mics[i]->channelIndex = static_cast<uint16_t>(i);
            // The key has the slot in the upper bits and the channel index in the lower 16: slot 2
            // of mic 5 gives 2 * 65536 + 5 = 131077. It has to be renewed whenever indexes change.
            for (int slot = 0; slot < OutChannel::kEffectSlots; ++slot)
                mics[i]->effectSlots[slot].key = slot << 16 | i;
        }
    }
    for (int k = 0; k < kOutputs; ++k)
    {
        outputs[k]->channelIndex = static_cast<uint16_t>(kFirstOutputChannel + k);
        for (int slot = 0; slot < OutChannel::kEffectSlots; ++slot)
            outputs[k]->effectSlots[slot].key = slot << 16 | (kFirstOutputChannel + k);
    }
    for (int k = 0; k < kBuses; ++k)
    {
        buses[k]->channelIndex = static_cast<uint16_t>(kFirstBusChannel + k);
        for (int slot = 0; slot < OutChannel::kEffectSlots; ++slot)
            buses[k]->effectSlots[slot].key = slot << 16 | (kFirstBusChannel + k);
    }

    forEachMic([&](Mic& mic) {
        mic.targets = this;
        // Preview mics get no solo counter and no mute flag from the mixer.
        if (mic.kind != Mic::kPreview)
        {
            mic.soloOutCounter = &soloOutCount;
            mic.muteBlocksFlag = &muteBlocks;
        }
        if (mic.defaultRoute > kHighestOutputPair)
        {
            logError("Mic '%s' has a default route to %d but there are only %d outputs.\n", mic.getName().c_str(),
                     mic.defaultRoute, kOutputPairs);
            // A route past the last output pair is moved to that pair, so it does not run on into
            // the bus pairs that target() counts from there.
            mic.defaultRoute = kHighestOutputPair;
        }
    });

    // Outputs and buses start fresh; the mics keep what their definitions set.
    ChannelMask outputsAndBuses;
    for (int i = kFirstBusChannel; i < ChannelMask::kChannels; ++i)
        outputsAndBuses.set(i);
    resetChannels(&outputsAndBuses);
    rebuildRouting();
    buildOrder();
}

void Mixer::allocateBuffers(int frames)
{
    logDebug("Mixer alloc buffers %d\n", frames);
    // This is the upper limit for process() and endBlock(), which cut longer requests down to it.
    blockSize = frames;
    for (FloatBuffer& buffer : workBuffers)
        buffer.allocate(frames);
    forEachChannel([&](OutChannel& channel) { channel.allocate(frames); });
}

void Mixer::clearAll(int frames)
{
    forEachChannel([&](OutChannel& channel) { channel.silence(frames); });
}

void Mixer::endBlock(int frames)
{
    frames = std::min(frames, blockSize);
    // Buses and outputs are plain channels: their block end does nothing
    // when they were neither processed nor written.
    if (blockEndWake_.load(std::memory_order_relaxed) != 0)
    {
        // What woke may have changed sources too (a reset).
        blockEndWake_.store(0, std::memory_order_relaxed);
        planStale_.store(true, std::memory_order_relaxed);
        for (OutChannel* out : outputs)
            if (!out->blockEndIdle())
                out->endBlock(frames);
        for (AuxChannel* bus : buses)
            if (!bus->blockEndIdle())
                bus->endBlock(frames);
    }
    else
    {
        // Without a wake, only the channels process() noted can have anything to end, so the full
        // walk over buses and outputs is saved.
        for (int i = 0; i < processedCount_; ++i)
            if (OutChannel* channel = processed_[size_t(i)]; !channel->blockEndIdle())
                channel->endBlock(frames);
    }
    // process() reads an empty list as the sign that the previous block was ended.
    processedCount_ = 0;
    forEachMic([&](Mic& mic) { mic.endBlock(frames); });
}

void Mixer::process(int frames)
{
    // A pending order or new delays are taken here, between blocks. The
    // compare-exchange tells the staging thread that the audio thread is
    // taking them, so it never touches the staged buffers meanwhile.
    uint8_t state = handOver_.load(std::memory_order_acquire);
    // If the staging thread withdraws its work between the load and the exchange, the exchange
    // fails and this block runs with the order already in force.
    if ((state == kOrderPending || state == kDelaysPending) &&
        handOver_.compare_exchange_strong(state, kTaking, std::memory_order_acq_rel))
    {
        if (state == kOrderPending)
        {
            // Swapping neither allocates nor frees on the audio thread; the old order stays in
            // pendingOrder_ until the next staging replaces it.
            activeOrder_.swap(pendingOrder_);
            putInForce();
        }
        else
        {
            applyStagedDelays();
            previousMaxOutputLatency = maxOutputLatency;
        }
        handOver_.store(kNothingPending, std::memory_order_release);
    }

    frames = std::min(frames, blockSize);
    if (frames <= 0)
        return;
    // Runs for all mics before the first channel of the order is processed.
    for (MicChannelSet* set : micSets_)
        for (Mic* mic : set->mics())
            mic->preSendsAndBleed(frames);
    auto processed = [this](OutChannel* channel) {
        if (!channel->endsWhenProcessed())
            return;
        // When the list is full, the wake makes endBlock() walk every bus and output, so none is
        // missed.
        if (processedCount_ < int(processed_.size()))
            processed_[size_t(processedCount_++)] = channel;
        else
            blockEndWake_.store(1, std::memory_order_relaxed);
    };
    auto ask = [&](OutChannel* channel) {
        if (!channel->idleBlock())
        {
            channel->process(frames);
            processed(channel);
        }
    };
    // Every output this mixer processed since the last block end was ended.
    const bool ended = processedCount_ == 0;
    // True only for a plan made in an earlier block that still fits the order. Comparing address
    // and size notices an order that was swapped or shortened; a plan made just below still leaves
    // this false, so all outputs are asked once.
    const bool planned = !(planStale_.load(std::memory_order_relaxed) || planOrder_ != activeOrder_.data() ||
                           planOrderSize_ != activeOrder_.size());
    if (!planned)
        makePlan();
    // A bus left out of the plan gets signal only by a claim, which raises
    // the wake: from there on every channel of the order is asked.
    size_t from = 0;
    // The loop ends as soon as a channel raises the wake. If the plan holds places 0, 3 and 7 and
    // the wake comes at 3, from is 4 and the loop below asks every place from 4 on, including
    // those the plan left out.
    if (planUsable_)
        for (int p = 0; p < planCount_ && blockEndWake_.load(std::memory_order_relaxed) == 0; ++p)
        {
            const uint16_t entry = plan_[size_t(p)];
            const size_t at = entry & ~kPlannedAlways;
            // The flag shares the entry with the position; a channel that carries it is processed
            // without asking whether it is idle.
            if (entry & kPlannedAlways)
                activeOrder_[at]->process(frames);
            else
                ask(activeOrder_[at]);
            from = at + 1;
        }
    if (!planUsable_ || blockEndWake_.load(std::memory_order_relaxed) != 0)
        for (size_t at = from; at < activeOrder_.size(); ++at)
            ask(activeOrder_[at]);
    // An output outside the plan gets sources only by a new order or a
    // reset, and signal only by a claim (both wake or make the plan stale);
    // its block end left it idle. Else every output is asked, as the plan
    // may not know the block's sources yet.
    if (planned && ended && blockEndWake_.load(std::memory_order_relaxed) == 0)
    {
        for (int p = 0; p < plannedOutputCount_; ++p)
        {
            OutChannel* out = outputs[plannedOutputs_[size_t(p)]];
            out->process(frames);
            processed(out);
        }
        // One bit per output channel: outputs 0 and 1 active give 3.
        activeOutputs_ = plannedActive_;
        ++outputBlocks_;
        return;
    }
    uint32_t active = 0;
    for (int k = 0; k < kOutputs; ++k)
    {
        OutChannel* out = outputs[size_t(k)];
        // Active: never idle. Else as idleBlock asks.
        if (out->isActive())
            active |= uint32_t(1) << k;
        else if (!out->hasSignal && out->framesDone == 0)
            continue;
        out->process(frames);
        processed(out);
    }
    activeOutputs_ = active;
    ++outputBlocks_;
}

void Mixer::makePlan()
{
    // Cleared before the channels are looked at, so a change that arrives meanwhile marks the plan
    // stale again.
    planStale_.store(false, std::memory_order_relaxed);
    planOrder_ = activeOrder_.data();
    planOrderSize_ = activeOrder_.size();
    planCount_ = 0;
    plannedOutputCount_ = 0;
    plannedActive_ = 0;
    for (int k = 0; k < kOutputs; ++k)
        if (outputs[size_t(k)]->isActive())
        {
            plannedOutputs_[size_t(plannedOutputCount_++)] = uint8_t(k);
            plannedActive_ |= uint32_t(1) << k;
        }
    // The active outputs above are recorded even when the order is too long for the plan;
    // process() then asks the whole order instead.
    planUsable_ = activeOrder_.size() <= size_t(kPlanned);
    if (!planUsable_)
        return;
    // Channels for which this is false can be left out, as they have no sources and are not always
    // active.
    auto asked = [](const OutChannel* channel) {
        return !channel->endsWhenProcessed() || channel->hasSources || channel->alwaysActive();
    };
    for (size_t at = 0; at < activeOrder_.size(); ++at)
    {
        const OutChannel* channel = activeOrder_[at];
        // A left partner's fader stage gives its right partner signal.
        // Mic channels are never idle, and their block ends are the mixer's.
        const bool always = channel->alwaysActive() && !channel->endsWhenProcessed();
        if (asked(channel) || (channel->leftPartner != nullptr && asked(channel->leftPartner)))
            plan_[size_t(planCount_++)] = uint16_t(at | (always ? kPlannedAlways : 0));
    }
}

void Mixer::reset()
{
    // Clears what has built up in the sound (histories, ramps, effect tails) and leaves settings
    // and routing alone.
    forEachChannel([](OutChannel& channel) {
        channel.framesDone = 0;
        channel.clearHistories();
        channel.rampLeft = channel.rampRight = kNoRamp;
        for (EffectBag& slot : channel.effectSlots)
            if (slot.effect)
                slot.effect->reset();
    });
}

void Mixer::rebuildRouting()
{
    // All source lists are rebuilt before the first registration, because registering a channel
    // adds it to the lists of its targets.
    forEachChannel([](OutChannel& channel) { channel.rebuildSources(); });
    forEachMic([](Mic& mic) {
        if (sortsAndSizes(mic))
            mic.registerTargets();
    });
    for (AuxChannel* bus : buses)
        bus->registerTargets();
    // The right channel of an active output pair is never skipped.
    for (int p = 0; p < kOutputPairs; ++p)
    {
        OutChannel* left = outputs[2 * p];
        if (left->sources.empty())
            continue;
        OutChannel* right = outputs[2 * p + 1];
        right->addSource(left);
    }
}

// Fills order depth first, starting from each mic and then each bus. A routing loop makes
// visitOrder return a channel of it; the sort then stops and order is incomplete, so callers must
// discard it. Outputs are not in the order, since process() handles them after it.
OutChannel* Mixer::sortOrder(std::vector<OutChannel*>& order)
{
    order.clear();
    order.reserve(kFirstOutputChannel);
    forEachMic([](Mic& mic) { mic.clearOrderMarks(); });
    for (AuxChannel* bus : buses)
        bus->clearOrderMarks();
    for (MicChannelSet* set : micSets_)
        for (Mic* mic : set->mics())
            if (sortsAndSizes(*mic))
                if (OutChannel* loop = mic->visitOrder(order))
                    return loop;
    for (AuxChannel* bus : buses)
        if (OutChannel* loop = bus->visitOrder(order))
            return loop;
    return nullptr;
}

// Withdraws whatever is pending, so that the audio thread cannot take the staged buffers while
// they are rewritten, and returns what it was. The caller must either stage something new or store
// the returned state again.
uint8_t Mixer::beginStaging()
{
    for (;;)
    {
        uint8_t state = handOver_.load(std::memory_order_acquire);
        if (state == kNothingPending)
            return kNothingPending;
        // Someone is swapping the staged data in right now; that section is short, so waiting for
        // it is enough.
        if (state == kTaking)
        {
            std::this_thread::yield();
            continue;
        }
        if (handOver_.compare_exchange_strong(state, kNothingPending, std::memory_order_acq_rel))
            return state;
    }
}

// Sorts and puts the result in force at once. It changes activeOrder_ without going through
// handOver_, so process() must not run meanwhile; prepareOrder is the way while audio is running.
// Returns null, or a channel of the loop that prevented the sort.
OutChannel* Mixer::buildOrder()
{
    collectReplacedEffects();
    const uint8_t pending = beginStaging();
    std::vector<OutChannel*> order;
    if (OutChannel* loop = sortOrder(order))
    {
        // The order in force stays; so does anything that was pending.
        if (pending != kNothingPending)
            handOver_.store(pending, std::memory_order_release);
        return loop;
    }
    // Sizes the delays as staged values on the channels; putInForce applies them together with the
    // order they were computed for.
    computeLatencies(order);
    activeOrder_.swap(order);
    putInForce();
    return nullptr;
}

OutChannel* Mixer::prepareOrder()
{
    collectReplacedEffects();
    const uint8_t pending = beginStaging();
    std::vector<OutChannel*> order;
    if (OutChannel* loop = sortOrder(order))
    {
        if (pending != kNothingPending)
            handOver_.store(pending, std::memory_order_release);
        return loop;
    }
    // From here on only staged data changes; the old order keeps playing until process() or
    // commitOrder takes the new one.
    computeLatencies(order);
    pendingOrder_.swap(order);
    handOver_.store(kOrderPending, std::memory_order_release);
    return nullptr;
}

void Mixer::commitOrder()
{
    uint8_t state = kOrderPending;
    // Does nothing unless an order is pending, so it is harmless when the audio thread took it
    // first. Delays pending on their own are left for process().
    if (handOver_.compare_exchange_strong(state, kTaking, std::memory_order_acq_rel))
    {
        activeOrder_.swap(pendingOrder_);
        putInForce();
        handOver_.store(kNothingPending, std::memory_order_release);
    }
}

int Mixer::collectReplacedEffects()
{
    int deleted = 0;
    forEachChannel([&deleted](OutChannel& channel) {
        // Effects that were replaced are deleted here, on the staging side, so that the audio
        // thread does not have to free them.
        for (EffectBag& slot : channel.effectSlots)
            deleted += int(slot.effect.collect());
    });
    return deleted;
}

void Mixer::setEffectTempo(double bpm)
{
    forEachChannel([bpm](OutChannel& channel) {
        // Right partners are passed over, as they also are when latencies are followed.
        if (channel.leftPartner != nullptr || channel.effectsDisabled)
            return;
        for (EffectBag& slot : channel.effectSlots)
            if (slot.effect)
                slot.effect->setTempo(bpm);
    });
}

void Mixer::effectLatencyChanged()
{
    const uint8_t pending = beginStaging();
    if (pending == kOrderPending)
    {
        // The pending order is sized again and stays pending.
        computeLatencies(pendingOrder_);
        handOver_.store(kOrderPending, std::memory_order_release);
        return;
    }
    // No order is waiting, so the delays are sized for the one in force and handed over alone.
    // Delays that were pending before are replaced by these.
    computeLatencies(activeOrder_);
    handOver_.store(kDelaysPending, std::memory_order_release);
}

bool Mixer::followEffectLatencies()
{
    // With compensation off there is nothing to follow, and a waiting order has to be taken first;
    // a later call sees any difference that remains.
    if (!latcomp || orderPending())
        return false;
    auto moved = [](OutChannel& channel) {
        if (channel.leftPartner != nullptr || channel.effectsDisabled)
            return false;
        int sum = 0;
        for (EffectBag& slot : channel.effectSlots)
            sum += slot.latency();
        // Slots that report 64 and 128 now sum to 192; if 64 was recorded when the delays were
        // last sized, they have to be sized again.
        return sum != channel.effectsLatency;
    };
    bool changed = false;
    for (OutChannel* channel : activeOrder_)
        changed = moved(*channel) || changed;
    for (OutChannel* out : outputs)
        changed = moved(*out) || changed;
    if (changed)
        effectLatencyChanged();
    return changed;
}

bool Mixer::orderPending() const
{
    const uint8_t state = handOver_.load(std::memory_order_acquire);
    // An order being taken is not in force yet, so kTaking still counts as pending.
    return state == kOrderPending || state == kTaking;
}

bool Mixer::latencyDirty() const
{
    return handOver_.load(std::memory_order_acquire) == kDelaysPending;
}

void Mixer::applyStagedDelays()
{
    // Moves the sizes left by computeLatencies into use, which is why it runs only between blocks
    // or while no audio is processed.
    forEachChannel([](OutChannel& channel) { channel.applyPending(); });
    planStale_.store(true, std::memory_order_relaxed);
}

void Mixer::putInForce()
{
    applyStagedDelays();
    // computeLatencies compares with this value, so the listener is next called when the latency
    // differs from the one now in force.
    previousMaxOutputLatency = maxOutputLatency;
    routingChanged = 1;
}

// Stages new delays for the given order without applying them. With compensation off the totals
// stay as resetLatency left them, but sizeDelays still runs, so that old delays are taken back.
void Mixer::computeLatencies(std::span<OutChannel* const> order)
{
    forEachChannel([](OutChannel& channel) { channel.resetLatency(); });
    maxOutputLatency = 0;
    if (latcomp)
    {
        // Follows the processing order, so a channel's sources have their totals before it adds
        // its own; the outputs come after everything that feeds them.
        for (OutChannel* channel : order)
            channel->computeLatency();
        for (OutChannel* out : outputs)
            out->computeLatency();
        for (int p = 0; p < kOutputPairs; ++p)
            maxOutputLatency = std::max(maxOutputLatency, outputs[2 * p]->totalLatency);
        // Widening each output's range to the longest latency aligns the pairs with each other.
        // With pairs at 100 and 300, the range 100 to 100 becomes 100 to 300, and 300 to 300 stays
        // as it is.
        if (maxOutputLatency != 0)
            for (OutChannel* out : outputs)
            {
                out->gatheredMin = std::min(out->gatheredMin, maxOutputLatency);
                out->gatheredMax = std::max(out->gatheredMax, maxOutputLatency);
            }
    }
    forEachMic([](Mic& mic) {
        if (sortsAndSizes(mic))
            mic.sizeDelays();
    });
    for (AuxChannel* bus : buses)
        bus->sizeDelays();
    for (OutChannel* out : outputs)
        out->sizeDelays();
    for (int p = 0; p < kOutputPairs; ++p)
        if (outputs[2 * p]->totalLatency != 0)
            logDebug("Output %d/%d Latency %d\n", 2 * p + 1, 2 * p + 2, outputs[2 * p]->totalLatency);
    if (latencyListener != nullptr && previousMaxOutputLatency != maxOutputLatency)
        latencyListener->latencyChanged();
}

void Mixer::setLoadFlags(uint8_t flags)
{
    // Reaches the master set, outputs and buses; mics of other sets keep their flags.
    loadFlags = flags;
    if (masterChannels_ != nullptr)
        masterChannels_->setLoadFlags(flags);
    for (OutChannel* out : outputs)
        out->loadFlags = flags;
    for (AuxChannel* bus : buses)
        bus->loadFlags = flags;
}

void Mixer::resetChannels(const ChannelMask* mask)
{
    // No mask means all channels, while an empty mask resets none.
    auto inMask = [&](int index) { return mask == nullptr || mask->test(index); };
    if (masterChannels_ != nullptr)
        for (Mic* mic : masterChannels_->mics())
            if (inMask(mic->micIndex))
                mic->resetDefaults();
    // Effects in buses and outputs work with the master set's host, and with none when there is no
    // master set.
    const EffectHost* host = masterChannels_ != nullptr ? &masterChannels_->effectHost : nullptr;
    for (int k = 0; k < kBuses; ++k)
        if (inMask(kFirstBusChannel + k))
        {
            buses[k]->resetDefaults();
            for (EffectBag& slot : buses[k]->effectSlots)
                slot.host = host;
        }
    for (int k = 0; k < kOutputs; ++k)
        if (inMask(kFirstOutputChannel + k))
        {
            outputs[k]->resetDefaults();
            for (EffectBag& slot : outputs[k]->effectSlots)
                slot.host = host;
        }
}

void Mixer::resolveSidechains()
{
    forEachChannel([&](OutChannel& channel) { channel.resolveSidechains(*this); });
}

const char* Mixer::kindName() const
{
    return "All Mixer";
}

bool Mixer::holdsMixes() const
{
    return true;
}

bool Mixer::readState(RawConfigFile& source)
{
    ReaderContext ctx(source);
    const int result = readBlock(ctx);
    // Done once the whole text is read, since a sidechain may refer to a channel that comes later.
    // readBlock does not do it itself.
    resolveSidechains();
    return result != 0;
}

int Mixer::readBlock(ReaderContext& ctx)
{
    const ChannelMask* mask = channelMask();
    // The options are parsed into separate fields, so that a partial preset cannot change the
    // mixer's own settings.
    latcompParsed = latcompDefault;
    muteBlocksParsed = 0;
    const uint8_t savedFlags = loadFlags;
    const bool partial = partialPresetOption && mask != nullptr;
    if (partial)
        setLoadFlags(loadFlags | kLoadDropChainEffects);
    logDebug("Mixer:ParseFile %p\n", static_cast<const void*>(mask));
    addToExisting = 0;
    touchedMask.clear();

    const int result = ConfigFileReader::readBlock(ctx);

    // Channels the text did not mention go back to defaults. With a mask of mics 0 to 3 and a text
    // that has only mic 1, mics 0, 2 and 3 are reset and the rest keep their state.
    // "addtoexisting" without a mask resets nothing here.
    if (!addToExisting || mask != nullptr)
    {
        ChannelMask untouched;
        for (int i = 0; i < ChannelMask::kChannels; ++i)
            if (!touchedMask.test(i) && (mask == nullptr || mask->test(i)))
                untouched.set(i);
        resetChannels(&untouched);
    }
    if (!addToExisting && mask == nullptr)
    {
        latcomp = latcompParsed;
        muteBlocks = muteBlocksParsed;
    }
    // Restored only after the resets above, so they still run with the partial flags.
    if (partial)
        setLoadFlags(savedFlags);
    return result;
}

int Mixer::readEntry(ReaderContext& ctx)
{
    const ChannelMask* mask = channelMask();
    const std::string key = ctx.keyword();
    if (key == "buss" || key == "output")
    {
        const bool isBus = key == "buss";
        const int n = ctx.nextInt();
        const int bit = (isBus ? kFirstBusChannel : kFirstOutputChannel) + n;
        // The range test comes first, so neither the mask nor the arrays are asked with a number
        // outside 0 to 31.
        if (n < 0 || n > 31 || !ctx.opensBlock() || (mask != nullptr && !mask->test(bit)))
        {
            ctx.skipBlock();
            return 1;
        }
        OutChannel* channel = isBus ? static_cast<OutChannel*>(buses[n]) : outputs[n];
        // The first block for a channel starts from defaults and a repeated one adds to it,
        // whereas a mic below is reset for each of its blocks.
        if (!touchedMask.test(bit))
        {
            touchedMask.set(bit);
            channel->resetDefaults();
        }
        channel->readBlock(ctx);
        return 1;
    }
    if (key == "latcomp")
        latcompParsed = 1;
    else if (key == "muteblocks")
        muteBlocksParsed = 1;
    else if (key == "addtoexisting")
        addToExisting = 1;
    else if (ctx.opensBlock())
    {
        Mic* mic = nullptr;
        bool master = false;
        // The first set that knows the name is used, so sets added earlier have priority.
        for (MicChannelSet* set : micSets_)
            if ((mic = set->findMic(key)) != nullptr)
            {
                master = set == masterChannels_;
                break;
            }
        if (mic == nullptr || (mask != nullptr && !mask->test(mic->micIndex)))
        {
            ctx.skipBlock();
            return 1;
        }
        // The touched bits are indexes in the master set; marking a mic of another set would
        // shield an unrelated channel from the reset.
        if (master)
            touchedMask.set(mic->micIndex);
        mic->resetDefaults();
        mic->readBlock(ctx);
    }
    else
    {
        // The line is reported and skipped; the rest of the text is read.
        reportError(ctx, "Expected row of format 'micname {'\n");
    }
    return 1;
}

void Mixer::writeState(TextStream& out)
{
    if (masterChannels_ == nullptr)
        return;
    const ChannelMask* mask = channelMask();
    const uint8_t savedFlags = loadFlags;
    const bool partial = partialPresetOption && mask != nullptr;
    if (partial)
        setLoadFlags(loadFlags | kLoadDropChainEffects);
    // A partial state says so itself: read back without a mask, it leaves the channels it does not
    // name alone.
    if (mask != nullptr)
        out << "addtoexisting\n";
    if (latcomp)
        out << "latcomp\n";
    if (muteBlocks)
        out << "muteblocks\n";
    masterChannels_->writeMicBlocks(out, mask);
    if (writeAllMicSets)
        for (MicChannelSet* set : micSets_)
            if (set != masterChannels_)
                set->writeMicBlocks(out, mask);
    for (int k = 0; k < kBuses; ++k)
        if (mask == nullptr || mask->test(kFirstBusChannel + k))
        {
            out << "buss " << k << " {\n";
            buses[k]->write(out);
            out << "}\n";
        }
    for (int k = 0; k < kOutputs; ++k)
        if (mask == nullptr || mask->test(kFirstOutputChannel + k))
        {
            out << "output " << k << " {\n";
            outputs[k]->write(out);
            out << "}\n";
        }
    if (partial)
        setLoadFlags(savedFlags);
}

void Mixer::addMicSet(MicChannelSet* set)
{
    if (set == nullptr || std::find(micSets_.begin(), micSets_.end(), set) != micSets_.end())
        return;
    micSets_.push_back(set);
    // The first set added becomes the master, whose mics are the ones that indexes and masks refer
    // to.
    if (masterChannels_ == nullptr)
    {
        masterChannels_ = set;
        masterMicSet = &set->micSet();
    }
    set->refresh();
    set->setTargets(this);
    for (Mic* mic : set->mics())
        if (mic->kind != Mic::kPreview)
        {
            mic->soloOutCounter = &soloOutCount;
            mic->muteBlocksFlag = &muteBlocks;
        }
    // A mixer that already has its buffers must equip and route the new mics now; otherwise
    // allocateBuffers and setup do it later.
    if (blockSize > 0)
    {
        for (Mic* mic : set->mics())
            mic->allocate(blockSize);
        rebuildRouting();
        buildOrder();
    }
}

// Removes every pointer the mixer and its channels hold to mics about to go, so it must run while
// they still exist. It edits activeOrder_ directly, so process() must not run meanwhile, and
// callers rebuild routing and order afterwards.
void Mixer::forgetChannels(std::span<Mic* const> gone)
{
    if (gone.empty())
        return;
    auto isGone = [&](const OutChannel* channel) {
        return std::find(gone.begin(), gone.end(), channel) != gone.end();
    };
    forEachChannel([&](OutChannel& channel) {
        for (EffectBag& slot : channel.effectSlots)
            if (isGone(slot.sidechain))
                slot.sidechain = nullptr;
        std::erase_if(channel.sources, isGone);
    });
    beginStaging();   // a pending order may hold them
    std::erase_if(activeOrder_, isGone);
    planStale_.store(true, std::memory_order_relaxed);
    // After a swap this holds the order that was in force before, which may also contain the mics.
    pendingOrder_.clear();
}

void Mixer::removeMicSet(MicChannelSet* set)
{
    const auto it = std::find(micSets_.begin(), micSets_.end(), set);
    if (it == micSets_.end())
        return;
    // Copied, so the list of mics does not depend on the set during the removal.
    std::vector<Mic*> gone(set->mics().begin(), set->mics().end());
    forgetChannels(gone);
    micSets_.erase(it);
    if (masterChannels_ == set)
    {
        // The set added earliest among those left takes over as master.
        masterChannels_ = micSets_.empty() ? nullptr : micSets_.front();
        masterMicSet = masterChannels_ != nullptr ? &masterChannels_->micSet() : nullptr;
    }
    rebuildRouting();
    buildOrder();
}

OutChannel* Mixer::micsChanged()
{
    if (masterChannels_ != nullptr)
    {
        masterChannels_->refresh();
        const auto mics = masterChannels_->mics();
        // Only mics past getMicCount() are extras that may be new: with a count of 8 and 10 mics,
        // that is 8 and 9. They get the counters and a buffer of the current block size before
        // routing can reach them.
        for (size_t i = static_cast<size_t>(std::max(0, masterChannels_->getMicCount())); i < mics.size(); ++i)
        {
            Mic* mic = mics[i];
            if (mic->kind != Mic::kPreview)
            {
                mic->soloOutCounter = &soloOutCount;
                mic->muteBlocksFlag = &muteBlocks;
            }
            if (blockSize > 0 && mic->size != blockSize)
                mic->allocate(blockSize);
        }
    }
    rebuildRouting();
    return buildOrder();
}

int Mixer::addExtraMic(const MicChannelSet& from, int fromIndex, std::string_view name)
{
    if (masterChannels_ == nullptr)
        return -1;
    const int index = masterChannels_->addExtraMic(from, fromIndex, name);
    if (index >= 0)
        micsChanged();
    return index;
}

int Mixer::removeExtraMic(int index)
{
    if (masterChannels_ == nullptr)
        return 0;
    const std::vector<Mic*> gone = masterChannels_->extraMicsAt(index);
    if (gone.empty())
        return 0;
    // The pointers have to be dropped before the master set removes the mics.
    forgetChannels(gone);
    const int removed = masterChannels_->removeExtraMic(index);
    rebuildRouting();
    buildOrder();
    return removed;
}

int Mixer::addPreviewPair()
{
    if (masterChannels_ == nullptr)
        return -1;
    const int index = masterChannels_->addPreviewPair();
    // A failed add leaves routing and order untouched.
    if (index >= 0)
        micsChanged();
    return index;
}

MixerSourceIterator::MixerSourceIterator(MicChannelSet* micSet, std::span<AuxChannel* const> buses)
    : micSet_(micSet), buses_(buses)
{
    // The iterator works one step ahead: current_ is already the channel that next() will return.
    current_ = advance();
}

OutChannel* MixerSourceIterator::advance()
{
    // A negative busPos_ means the mics are still being walked; without a mic set the walk starts
    // with the buses.
    if (micSet_ != nullptr && busPos_ < 0)
    {
        const auto mics = micSet_->mics();
        while (++micPos_ < static_cast<int>(mics.size()))
        {
            const Mic* mic = mics[static_cast<size_t>(micPos_)];
            if (mic->kind != Mic::kNormal || mic->isRightPartner())
                continue;
            return mics[static_cast<size_t>(micPos_)];
        }
    }
    // Steps of two give one channel per bus pair, matching the mics, where right partners are
    // skipped.
    busPos_ += 2;
    if (busPos_ < static_cast<int>(buses_.size()))
        return buses_[static_cast<size_t>(busPos_)];
    busPos_ = static_cast<int>(buses_.size());
    return nullptr;
}

OutChannel* MixerSourceIterator::next()
{
    OutChannel* result = current_;
    if (current_ != nullptr)
        current_ = advance();
    return result;
}
