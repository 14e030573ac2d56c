/*
 * Mixes a channel's signal into the one target its route names and, through its sends, into the
 * buses, each tapped before the effects, after them or after the fader. Latency is planned first:
 * computeLatency raises the targets' base latencies, sizeDelays sizes histories from them and
 * applyDelays puts those in force. During a block, mixBlock runs the stages, and each tap is read
 * late enough to line up with its target. In a stereo pair the left channel does the summing for
 * both. Route and send switches can be posted as pending values, which planning already uses and
 * applyPending installs.
 */
#include "mixer/AuxChannel.h"

#include <algorithm>

#include "mixer/GainLaws.h"
#include "foundation/ReaderContext.h"
#include "mixer/TargetVector.h"
#include "foundation/TextStream.h"

namespace {

// Adds gain × input into left (and, for a stereo target, pans it).
void addPanned(float gain, const PanLaw& law, const float* input, float* left, float* right, int frames)
{
    if (right != nullptr)
    {
        panAdd(gain, law, input, left, right, frames);
        return;
    }
    // Only the mono path takes this shortcut; with a right buffer, panAdd receives a gain of zero
    // like any other.
    if (gain == 0.0f)
        return;
    for (int i = 0; i < frames; ++i)
        left[i] += input[i] * gain;
}

void addInto(float* target, const float* source, int frames)
{
    for (int i = 0; i < frames; ++i)
        target[i] += source[i];
}

// Routes that resolve through other buses: deeper than any real chain of the
// 32 buses, so a loop in a text that was never ordered cannot recurse forever.
constexpr int kMaxRouteDepth = 40;

int resolveOutputAt(const AuxChannel& channel, int* direct, int depth);

}  // namespace

AuxChannel::AuxChannel(std::atomic<int>* soloCounter, TargetVector* targets, std::atomic<int>* soloOutCounter,
                       int* muteBlocksFlag)
    : OutChannel(soloCounter), targets(targets), soloOutCounter(soloOutCounter), muteBlocksFlag(muteBlocksFlag)
{
    soloSaved = 0;
}

// The target list, the counter and the mute flag are shared by pointer, so they must outlive the
// copy as well as the original.
AuxChannel::AuxChannel(const AuxChannel& other)
    : ConfigFileReader(),
      OutChannel(other),
      targets(other.targets),
      soloOutCounter(other.soloOutCounter),
      muteBlocksFlag(other.muteBlocksFlag)
{
}

OutChannel* AuxChannel::routeTarget() const
{
    return targets != nullptr && route >= 0 ? targets->target(route) : nullptr;
}

// The position inside the bank picks the bus, so send 0 and send kBankSize feed the same first bus
// pair.
OutChannel* AuxChannel::sendTarget(int i) const
{
    return targets != nullptr ? targets->target(targets->firstBusPair() + i % kBankSize) : nullptr;
}

// Latency planning and target registration ask here, so they already work for a route that
// applyPending has yet to install. The audio path reads route itself through routeTarget.
int AuxChannel::effectiveRoute() const
{
    const int pending = pendingRoute.load(std::memory_order_relaxed);
    return pending != kNoPendingRoute ? pending : route;
}

// Having a right partner makes this the left half of a pair, hence pan 0; the right half gets 1
// and a mono channel sits at 0.5.
float AuxChannel::defaultSendPan() const
{
    if (rightPartner != nullptr)
        return 0.0f;
    if (leftPartner != nullptr)
        return 1.0f;
    return 0.5f;
}

void AuxChannel::resetLatency()
{
    OutChannel::resetLatency();
    // A minimum above the maximum marks an empty range; sizeDelays tests for exactly that.
    sendMin = kNoLatencyYet;
    sendMax = 0;
}

// Serves two passes. With a latency it raises the targets' base latencies; with latency 0 it
// changes no target and only widens min and max by what the targets hold. Latencies only ever rise
// here: a target at 64 given 100 goes to 100, and a later 80 leaves it there.
void AuxChannel::pushLatency(int latency, int* min, int* max, int bank, int mode)
{
    if (isRightPartner())
        return;
    for (int i = 0; i < kBankSize; ++i)
    {
        const AuxSend& send = sends[bank * kBankSize + i];
        if (!send.switchedOn() || send.mode != mode)
            continue;
        OutChannel* target = sendTarget(i);
        if (target == nullptr)
            break;
        if (latency != 0)
        {
            target->baseLatency = std::max(target->baseLatency, latency);
            if (target->rightPartner != nullptr)
                target->rightPartner->baseLatency = std::max(target->rightPartner->baseLatency, latency);
        }
        if (min != nullptr)
            *min = std::min(*min, target->baseLatency);
        if (max != nullptr)
            *max = std::max(*max, target->baseLatency);
    }
}

// Pre-effects sends carry only the latency that arrived at the channel, so they are pushed before
// the channel's own total is worked out. Since a target starts its own run from the baseLatency
// raised here, a channel has to be computed before the targets it feeds.
int AuxChannel::computeLatency()
{
    if (!isRightPartner() && baseLatency != 0)
        pushLatency(baseLatency, nullptr, nullptr, 0, AuxSend::kPre);
    OutChannel::computeLatency();
    if (!isRightPartner() && totalLatency != 0)
    {
        pushLatency(totalLatency, nullptr, nullptr, 0, AuxSend::kPost);
        pushLatency(totalLatency, nullptr, nullptr, 0, AuxSend::kPostFader);
        const int pair = effectiveRoute();
        if (OutChannel* target = targets != nullptr && pair >= 0 ? targets->target(pair) : nullptr)
        {
            target->baseLatency = std::max(target->baseLatency, totalLatency);
            if (target->rightPartner != nullptr)
                target->rightPartner->baseLatency = std::max(target->rightPartner->baseLatency, totalLatency);
        }
    }
    return totalLatency;
}

void AuxChannel::sizeDelays()
{
    // A right partner copies the range its left partner found, because pushLatency does nothing
    // for it. The left one must therefore be sized first.
    if (auto* left = static_cast<AuxChannel*>(leftPartner))
    {
        sendMin = left->sendMin;
        sendMax = left->sendMax;
    }
    else
        pushLatency(0, &sendMin, &sendMax, 0, AuxSend::kPre);
    // The history must reach back to the latest target. With a base latency of 32 and targets at
    // 64 and 160, it holds 160 - 32 = 128 samples. An empty range, or targets no later than this
    // channel, needs none.
    stagedPre.allocate(sendMax < sendMin ? 0 : std::max(0, sendMax - baseLatency));

    // The range for the later taps covers both kinds of later send and the route target, and it
    // has to be complete before the base class sizes its history.
    if (leftPartner == nullptr)
    {
        pushLatency(0, &gatheredMin, &gatheredMax, 0, AuxSend::kPost);
        pushLatency(0, &gatheredMin, &gatheredMax, 0, AuxSend::kPostFader);
        const int pair = effectiveRoute();
        if (OutChannel* target = targets != nullptr && pair >= 0 ? targets->target(pair) : nullptr)
        {
            gatheredMin = std::min(gatheredMin, target->baseLatency);
            gatheredMax = std::max(gatheredMax, target->baseLatency);
        }
    }
    // The post-fader history (OutChannel) and the post-effects history take
    // the same size.
    OutChannel::sizeDelays();
    stagedPostFx.allocate(stagedHistory.size);
}

void AuxChannel::applyDelays()
{
    if (!delaysStaged())
        return;
    OutChannel::applyDelays();
    preHistory.takeOver(stagedPre);
    postFxHistory.takeOver(stagedPostFx);
}

void AuxChannel::clearHistories()
{
    OutChannel::clearHistories();
    preHistory.clear();
    postFxHistory.clear();
}

// resolveOutputAt casts a target that answers false here to AuxChannel, so a class that is not an
// AuxChannel must answer true.
bool AuxChannel::isOutput() const
{
    return false;
}

void AuxChannel::applyPending()
{
    // Taking and clearing in one atomic step means a route posted at the same moment is either
    // taken now or kept for the next call, never lost.
    const int pending = pendingRoute.exchange(kNoPendingRoute, std::memory_order_relaxed);
    if (pending != kNoPendingRoute)
        route = pending;
    for (AuxSend& send : sends)
        send.applyPending();
    // Must come after the loop: a send may just have been switched, and the masks made by
    // pickSends would then be out of date.
    sendsChanged();
    OutChannel::applyPending();
}

void AuxChannel::registerTargets()
{
    // A right partner never sums into a target itself: its left partner
    // carries the pair.
    if (isRightPartner() || targets == nullptr)
        return;
    const int pair = effectiveRoute();
    if (OutChannel* target = pair >= 0 ? targets->target(pair) : nullptr)
        target->addSource(this);
    registerSends();
}

// Both banks are walked, so one bus can be given this channel more than once, for instance by send
// 0 and send kBankSize, or by a send and the route.
void AuxChannel::registerSends()
{
    for (int i = 0; i < kSends; ++i)
    {
        if (!sends[i].switchedOn())
            continue;
        OutChannel* target = sendTarget(i);
        if (target == nullptr)
            break;
        target->addSource(this);
    }
}

// Pairing pans the left sends hard left and the right ones hard right, and parting returns both to
// the centre. A send with keepPan set keeps its own pan either way.
void AuxChannel::setPartner(OutChannel* right)
{
    if (right != nullptr)
    {
        OutChannel::setPartner(right);
        auto* r = static_cast<AuxChannel*>(right);
        for (int i = 0; i < kSends; ++i)
        {
            if (sends[i].keepPan == 0)
                sends[i].pan = 0.0f;
            if (r->sends[i].keepPan == 0)
                r->sends[i].pan = 1.0f;
        }
        return;
    }
    // Fetched before the base class drops the link, since the former partner's sends need
    // recentring too.
    auto* old = rightAux();
    OutChannel::setPartner(nullptr);
    for (int i = 0; i < kSends; ++i)
    {
        if (sends[i].keepPan == 0)
            sends[i].pan = 0.5f;
        if (old != nullptr && old->sends[i].keepPan == 0)
            old->sends[i].pan = 0.5f;
    }
}

void AuxChannel::recordHistory(CircularFloatBuffer AuxChannel::*history, int frames)
{
    // Only the newest samples that fit are kept: with 256 frames and a history of 100, samples 156
    // to 255 are written. A history of size 0 takes nothing.
    const int n = std::min(frames, (this->*history).size);
    (this->*history).write(n, data + frames - n);
    if (AuxChannel* right = rightAux())
    {
        const int m = std::min(frames, (right->*history).size);
        (right->*history).write(m, right->data + frames - m);
    }
}

// The sends go first, so that the history they may read still ends with the previous block. The
// left channel then records for both halves of the pair.
void AuxChannel::postSends(int frames)
{
    sendToBuses(frames, 0, AuxSend::kPost);
    if (!isRightPartner())
        recordHistory(&AuxChannel::postFxHistory, frames);
}

void AuxChannel::preSends(int frames)
{
    sendToBuses(frames, 0, AuxSend::kPre);
}

void AuxChannel::postFaderSends(int frames)
{
    sendToBuses(frames, 0, AuxSend::kPostFader);
}

const float* AuxChannel::delayedTap(int mode, int targetBaseLatency, int frames, const float* signal,
                                    const CircularFloatBuffer& history)
{
    // A pre-effects tap is as late as the channel's input, the other taps as late as its full
    // total. For a target at 256 and a total of 96, the signal is read 160 samples back; a target
    // that is not later gets the live block.
    const int own = mode == AuxSend::kPre ? baseLatencyInForce : totalLatencyInForce;
    const int delay = targetBaseLatency - own;
    if (delay <= 0)
        return signal;
    return delayedView(delay, frames, signal, history);
}

const float* AuxChannel::signalBuffer(int)
{
    return data;
}

const float* AuxChannel::sendSource(int mode, int targetBaseLatency, int frames, int bank)
{
    const CircularFloatBuffer& history =
        mode == AuxSend::kPre ? preHistory : mode == AuxSend::kPost ? postFxHistory : postHistory;
    return delayedTap(mode, targetBaseLatency, frames, signalBuffer(bank), history);
}

bool AuxChannel::isBus() const
{
    return true;
}

void AuxChannel::sumSends(int frames, int bank, int mode)
{
    if (isRightPartner() || targets == nullptr)
        return;
    // The sends of this mode first, in one pass: most channels have none.
    uint32_t wanted = 0;
    // Two banks and three modes have ready-made masks; any other combination is collected by
    // scanning the bank.
    if (bank >= 0 && bank < 2 && mode >= 0 && mode <= AuxSend::kPostFader)
    {
        if (!sendsPicked_)
            pickSends();
        wanted = pickedSends_[bank][mode];
    }
    else
        for (int i = 0; i < kBankSize; ++i)
        {
            const AuxSend& send = sends[bank * kBankSize + i];
            wanted |= uint32_t(send.active != 0 && send.mode == mode) << i;
        }
    if (wanted == 0)
        return;
    AuxChannel* right = rightAux();
    uint16_t done = 0;
    bool busy = true;
    // A target that cannot be claimed is passed over so the others can be served meanwhile, then
    // tried again on the next round. If sends 0, 1 and 3 are wanted and bus 1 is taken, the first
    // round does 0 and 3 and the second only 1; the done bits keep a send from being added twice.
    while (busy)
    {
        busy = false;
        for (int i = 0; i < kBankSize; ++i)
        {
            const int index = bank * kBankSize + i;
            const AuxSend& send = sends[index];
            if (!(wanted >> i & 1u) || (done >> i & 1u))
                continue;
            OutChannel* target = sendTarget(i);
            if (target == nullptr)
                break;
            const OutChannel::Claim claim = target->claimBuffer(frames, target->rightPartner != nullptr);
            if (!claim)
            {
                busy = true;
                continue;
            }
            done |= static_cast<uint16_t>(1u << i);
            // The left send's switch, mode and block decide for the pair; the right send adds its
            // own volume and pan. A blocked send still claims and releases its bus.
            if (!send.blocked && send.volume != 0.0f)
            {
                const int targetBase = target->baseLatencyInForce;
                float gain = send.volume;
                if (right != nullptr)
                    gain *= leftBalanceFactor();
                PanLaw& law = sends[index].panLaw;
                // After the fader the channel's own pan applies; the earlier taps use the pan of
                // the send.
                law.set(mode == AuxSend::kPostFader ? pan.load() : send.pan);
                addPanned(gain, law, sendSource(mode, targetBase, frames, bank), claim.left, claim.right, frames);
                if (right != nullptr)
                {
                    AuxSend& rightSend = right->sends[index];
                    rightSend.panLaw.set(mode == AuxSend::kPostFader ? right->pan.load() : rightSend.pan);
                    addPanned(rightSend.volume * rightBalanceFactor(), rightSend.panLaw,
                              right->sendSource(mode, targetBase, frames, bank), claim.left, claim.right, frames);
                }
            }
            // Each successful claim has to be given back, including when nothing was added, or
            // other channels would go on finding the bus taken.
            target->releaseClaim(claim);
        }
    }
}

// Sorts the active sends into one mask per bank and mode, so that sumSends need not scan them each
// block. Send kBankSize + 3 in mode kPost sets bit 3 of picked[1][kPost]. This relies on there
// being at most two banks of at most 16 sends.
void AuxChannel::pickSends()
{
    uint16_t picked[2][3] = {};
    for (int i = 0; i < kSends; ++i)
    {
        const AuxSend& send = sends[i];
        if (send.active != 0 && send.mode <= AuxSend::kPostFader)
            picked[i / kBankSize][send.mode] |= static_cast<uint16_t>(1u << (i % kBankSize));
    }
    std::copy(&picked[0][0], &picked[0][0] + 6, &pickedSends_[0][0]);
    anySendPicked_ = std::any_of(&picked[0][0], &picked[0][0] + 6, [](uint16_t bits) { return bits != 0; });
    sendsPicked_ = true;
}

void AuxChannel::sumIntoRoute(int frames)
{
    OutChannel* target = routeTarget();
    if (target == nullptr || isSilenced())
        return;
    // While any channel is soloed out, one that feeds an output directly is heard only if its own
    // soloOut or solo is set. Channels feeding a bus still pass.
    const bool soloOutRules = soloOutCounter != nullptr && soloOutCounter->load(std::memory_order_relaxed) != 0;
    if (target->isOutput() && soloOutRules && !soloOut && !solo)
        return;

    AuxChannel* right = rightAux();
    const float* left = data;
    const float* rightSignal = right != nullptr ? right->data : nullptr;
    const int delay = target->baseLatencyInForce - totalLatencyInForce;
    if (delay > 0)
    {
        left = delayedView(delay, frames, data, postHistory);
        if (right != nullptr)
            rightSignal = right->delayedView(delay, frames, right->data, right->postHistory);
    }

    addIntoTarget(*target, left, rightSignal, frames);
}

void AuxChannel::addIntoTarget(OutChannel& target, const float* left, const float* rightSignal, int frames)
{
    const bool stereoTarget = target.rightPartner != nullptr;
    // With a single target there is no other work to turn to, so this uses the waiting claim
    // instead of the retry loop of sumSends.
    const OutChannel::Claim claim = target.claimWaiting(frames, stereoTarget);
    if (rightSignal != nullptr && claim.right != nullptr)
    {
        addInto(claim.left, left, frames);
        addInto(claim.right, rightSignal, frames);
    }
    else if (claim.right != nullptr)
    {
        panLaw_.set(pan);   // a mono fader applies no pan: it is applied here
        panAdd(1.0f, panLaw_, left, claim.left, claim.right, frames);
    }
    else
    {
        // A mono target receives both halves of a pair at full level, without any scaling.
        addInto(claim.left, left, frames);
        if (rightSignal != nullptr)
            addInto(claim.left, rightSignal, frames);
    }
    target.releaseClaim(claim);
}

void AuxChannel::process(int frames)
{
    // Cleared even when the block is skipped, so no count from the previous block lingers.
    framesDone = 0;
    if (hasSignal || hasSources || alwaysActive())
        mixBlock(frames);
}

void AuxChannel::mixBlock(int frames)
{
    // Both halves are merged before any send runs, because the left channel's sends also read the
    // right channel's data.
    mergeScratch(frames);
    if (rightPartner != nullptr)
        rightPartner->mergeScratch(frames);
    // A silenced channel normally still feeds its pre-effects sends; only a set mute flag stops
    // them too.
    if (!(muteBlocksFlag != nullptr && *muteBlocksFlag && isSilenced()))
        preSends(frames);
    // Mic channels record their pre-effects history in their pre-fader step,
    // where their pre-fader sends read it.
    if (!isRightPartner() && isBus() && data != nullptr)
        recordHistory(&AuxChannel::preHistory, std::min(frames, size));

    // The right partner stops here because the left one sums the pair, as does a channel whose
    // stages report no faded signal.
    const bool faded = processStages(frames, false);
    if (isRightPartner() || !faded)
        return;
    sumIntoRoute(frames);
    if (!isSilenced())
        postFaderSends(frames);
}

void AuxChannel::finishOutput(int) {}

void AuxChannel::resetDefaults()
{
    OutChannel::resetDefaults();
    sendsChanged();
    // Goes through the setter so that the shared counter drops if this channel was counted.
    setSoloOut(false);
    if (!(loadFlags & kLoadKeepRoute))
        route = kNoRoute;
    if (!(loadFlags & kLoadKeepSends))
    {
        const float sendPan = defaultSendPan();
        for (AuxSend& send : sends)
        {
            send.mode = send.defaultMode;
            send.volume = 1.0f;
            send.active = 0;
            send.blocked = 0;
            // A switch still waiting is discarded, otherwise the next applyPending could turn the
            // send on again after the reset.
            send.pendingActive.store(AuxSend::kNoPendingSwitch, std::memory_order_relaxed);
            send.pan = sendPan;
        }
    }
}

void AuxChannel::setRoute(int value)
{
    route = value == kRouteFirstPair ? 0 : value == kRouteDefault ? defaultRoute : value;
}

// The special values are translated when the route is posted, so a later change of defaultRoute
// does not affect it.
void AuxChannel::setPendingRoute(int value)
{
    pendingRoute.store(value == kRouteFirstPair ? 0 : value == kRouteDefault ? defaultRoute : value,
                       std::memory_order_relaxed);
}

void AuxChannel::setSoloOut(bool on)
{
    const uint8_t state = on ? 1 : 0;
    // The exchange lets only a real change reach the counter: switching on twice adds 1 once, and
    // one switch off takes it back.
    if (soloOut.exchange(state) == state)
        return;
    if (soloOutCounter != nullptr)
        soloOutCounter->fetch_add(state ? 1 : -1, std::memory_order_relaxed);
}

void AuxChannel::copySend(int index, const AuxChannel& other, int otherIndex)
{
    if (index < 0 || index >= kSends || otherIndex < 0 || otherIndex >= kSends)
        return;
    sends[index] = other.sends[otherIndex];
    sendsChanged();
    if (AuxChannel* right = rightAux())
    {
        right->sendsChanged();
        if (const auto* otherRight = static_cast<const AuxChannel*>(other.rightPartner))
            right->sends[index] = otherRight->sends[otherIndex];
        else
        {
            // A mono source has no right half, so the right channel gets the same settings
            // switched off.
            right->sends[index] = sends[index];
            right->sends[index].active = 0;
        }
    }
}

namespace {

// Follows the route first, through as many buses as it takes, and turns to the sends only if that
// finds no output. The direct flag stays 1 along a pure route chain, such as channel to bus to
// output, and becomes 0 once a send is involved. Too deep a chain ends in -1.
int resolveOutputAt(const AuxChannel& channel, int* direct, int depth)
{
    int ignored = 0;
    int& isDirect = direct != nullptr ? *direct : ignored;
    if (depth > kMaxRouteDepth || channel.targets == nullptr)
    {
        isDirect = 0;
        return -1;
    }
    const int pair = channel.route;
    if (OutChannel* target = pair >= 0 ? channel.targets->target(pair) : nullptr)
    {
        if (target->isOutput())
        {
            isDirect = 1;
            return pair;
        }
        const int result = resolveOutputAt(static_cast<const AuxChannel&>(*target), direct, depth + 1);
        if (result >= 0)
            return result;
    }
    isDirect = 0;
    for (int i = 0; i < AuxChannel::kSends; ++i)
    {
        const AuxSend& send = channel.sends[i];
        if (!send.active || send.blocked)
            continue;
        OutChannel* bus =
            channel.targets->target(channel.targets->firstBusPair() + i % AuxChannel::kBankSize);
        if (bus == nullptr)
            continue;
        // The first usable send decides, even when its bus leads nowhere; later sends are not
        // tried. Passing null keeps the bus from setting the caller's flag back to 1.
        return resolveOutputAt(static_cast<const AuxChannel&>(*bus), nullptr, depth + 1);
    }
    return -1;
}

}  // namespace

int AuxChannel::resolveOutput(int* direct) const
{
    return resolveOutputAt(*this, direct, 0);
}

int AuxChannel::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "track")
    {
        // The number is read before the flag is tested, so the reader moves past it even when the
        // route is kept.
        const int value = ctx.nextInt();
        if (!(loadFlags & kLoadKeepRoute))
            route = defaultRoute = value;
    }
    else if (key == "route")
    {
        const int value = ctx.nextInt();
        if (!(loadFlags & kLoadKeepRoute))
            route = value;
    }
    else if (key == "send")
    {
        const int n = ctx.nextInt();
        // A send number out of range, or a load that keeps the sends, passes over the block
        // instead of reading it.
        if ((loadFlags & kLoadKeepSends) || n < 0 || n >= kSends || !ctx.opensBlock())
            ctx.skipBlock();
        else
            sends[n].readBlock(ctx);
        sendsChanged();
        // Returns at once because the send's block is already dealt with; the one-line keys go on
        // to the check that skips a block after them.
        return 1;
    }
    else if (key == "soloout")
        setSoloOut(ctx.nextInt() != 0);
    else
        return OutChannel::readEntry(ctx);
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

void AuxChannel::write(TextStream& out) const
{
    OutChannel::write(out);
    if (!(loadFlags & kLoadKeepRoute))
        out << "route " << route << '\n';
    if (loadFlags & kLoadKeepSends)
        return;
    const float sendPan = defaultSendPan();
    for (int i = 0; i < kSends; ++i)
    {
        const AuxSend& send = sends[i];
        // Sends at their defaults are left out. The default pan depends on the pairing: 0.5 is
        // omitted for a mono channel but written for the left half of a pair, where the default is
        // 0.
        if (send.active || send.pan != sendPan || send.volume != 1.0f || send.visible)
            send.write(out, i);
    }
}
