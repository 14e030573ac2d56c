/*
 * Makes the other members of a group hand over to the member that was hit or selected by a value.
 * A hit runs through transmuteHit and a value through selectByValue and transmuteOthers; both end
 * in receive on the members concerned. DistributionGroup adds a controller value that selects a
 * member and a trigger that plays it, fed by the hits of two companion groups. The companions and
 * their distribution point at each other, and each clears the other's pointer when destroyed.
 */
#include "sampler/TransmuteGroup.h"

#include <algorithm>
#include <cmath>

#include "foundation/ReaderContext.h"
#include "kit/SettingBounds.h"

// --- TRANSMUTE ---------------------------------------------------------------------------------

TransmuteGroup::TransmuteGroup(GroupsKnowledge* k) : MemberGroup(k)
{
    transfer.kind = TransferInfo::kLevel;
    transfer.windowStart = -1.0f;
}

void TransmuteGroup::transmuteHit(Member* source, int velocity)
{
    // The selection is updated and passed up even when no hand-over follows.
    selected = int8_t(indexOfMember(source));
    passUp(indexToValue(selected));
    if (transmuteMode == kNoHandOver || source == nullptr)
        return;
    // Works on a copy, so that the loss added for this velocity does not pile up in transfer from
    // hit to hit.
    TransferInfo info = transfer;
    if (velloss != 0.0f)
        info.loss = std::clamp(float(velocity) / 127.0f * velloss + info.loss, 0.0f, 1.0f);
    Member* target = source->forward(true);
    if (target == nullptr)
        return;
    // Both the member hit and the one it forwards to are left out, since they are the receiving
    // side.
    for (auto* node = members.head(); node != nullptr; node = node->next)
        if (node->value != source && node->value != target)
            node->value->receive(target, &info, crossfade);
}

void TransmuteGroup::onHit(Member* source, int velocity)
{
    if (active)
        transmuteHit(source, velocity);
}

void TransmuteGroup::selectByValue(int value)
{
    const int next = valueToIndex(value);
    if (next == selected)
        return;
    Direction direction = kAll;
    if (skipfrontal)
        direction = next > selected ? kUp : kDown;
    // Set before mayTransmute, because an override may play the selected member from there.
    selected = int8_t(next);
    if (mayTransmute() && transmuteMode != kNoHandOver)
        transmuteOthers(memberAt(next), transfer, crossfade, direction);
}

void TransmuteGroup::transmuteOthers(Member* target, const TransferInfo& info, float crossfadeSeconds,
                                     Direction direction)
{
    if (!active || target == nullptr)
        return;
    Member* forwarded = target->forward(true);
    if (forwarded == nullptr)
        return;
    // Stays true until the list reaches target or forwarded, whichever comes first. With five
    // members and member 3 as the target of both, kUp reaches members 0 to 2, kDown only member 4,
    // and kAll all four others.
    bool before = true;
    for (auto* node = members.head(); node != nullptr; node = node->next) {
        Member* m = node->value;
        if (m == target || m == forwarded) {
            before = false;
            continue;
        }
        if (direction == kAll || (direction == kUp && before) || (direction == kDown && !before))
            m->receive(forwarded, &info, crossfadeSeconds);
    }
}

// Answers 1 for a keyword handled here; any other keyword is left to the common entries, whose
// answer is returned. The keywords for the kind overwrite one another, so the last one read
// counts, while the flag keywords add up.
int TransmuteGroup::readEntry(ReaderContext& ctx)
{
    const std::string& keyword = ctx.keyword();
    if (keyword == "skipfrontal") {
        skipfrontal = true;
    } else if (keyword == "velloss") {
        velloss = ctx.nextFloatWithin(-settingbounds::kMaxFactor, settingbounds::kMaxFactor, velloss);
    } else if (keyword == "crossfade") {
        crossfade = ctx.nextFloatWithin(0.0f, settingbounds::kMaxSeconds, crossfade);
    } else if (keyword == "loss") {
        // Below -2 the older encoding (magnitude and fraction carry flags).
        const double x = ctx.nextDoubleWithin(-4.0, settingbounds::kMaxFactor, 0.0);
        if (x <= -2.0) {
            // The older encoding: the hand-over by time index, its matching
            // options in the fraction and the magnitude.
            transfer.loss = 0.0f;
            transfer.kind = TransferInfo::kTimeIndex;
            // For -3.6 the fraction is -0.6 and the value lies below -3, so both options are set;
            // -2.2 sets neither, and -3.2 sets only the phase match.
            const bool atStart = x - std::trunc(x) < -0.5;
            const bool phase = x <= -3.0;
            // Both match flags are cleared first, so this line overrules match keywords read
            // before it; the other flags are kept.
            transfer.flags = uint8_t((transfer.flags & ~(TransferInfo::kMatchAtStart | TransferInfo::kMatchPhase))
                                     | (atStart ? TransferInfo::kMatchAtStart : 0)
                                     | (phase ? TransferInfo::kMatchPhase : 0));
        } else {
            transfer.loss = float(x);
        }
    } else if (keyword == "time") {
        transfer.kind = TransferInfo::kTime;
    } else if (keyword == "timeix") {
        transfer.kind = TransferInfo::kTimeIndex;
    } else if (keyword == "level") {
        transfer.kind = TransferInfo::kLevel;
    } else if (keyword == "matchatstart") {
        transfer.flags |= TransferInfo::kMatchAtStart;
    } else if (keyword == "matchphase") {
        transfer.flags |= TransferInfo::kMatchPhase;
    } else if (keyword == "volvel") {
        transfer.flags |= TransferInfo::kVolumeVelocity;
    } else {
        return readCommonEntry(ctx, " unknown TransmuteGroup entry '%s'\n");
    }
    return 1;
}

// --- DISTRIBUTION --------------------------------------------------------------------------------

DistributionGroup::DistributionGroup(GroupsKnowledge* k) : TransmuteGroup(k)
{
    // Hits and values only move the selection until the configuration names a hand-over mode.
    transmuteMode = kNoHandOver;
    skipfrontal = true;
}

DistributionGroup::~DistributionGroup()
{
    // Either companion may outlive the distribution; with its pointer cleared it ignores further
    // hits.
    if (ctrl != nullptr)
        ctrl->distribution = nullptr;
    if (trig != nullptr)
        trig->distribution = nullptr;
}

void DistributionGroup::onHit(Member* source, int v)
{
    // While trigger runs, busy is set, so a hit that its play sends back here neither moves the
    // selection nor starts a second hand-over.
    if (!active || busy || transmuteMode == kStartAction)
        return;
    transmuteHit(source, v);
}

// In kTransition the newly selected member is played first, at 127, and the others hand over to it
// afterwards. With kStartAction the answer is false, so the selection changes without a hand-over.
bool DistributionGroup::mayTransmute()
{
    if (transitionMode == kTransition)
        trigger(127);
    return transmuteMode != kStartAction;
}

void DistributionGroup::selectByValue(int value)
{
    const int next = valueToIndex(value);
    // Unlike in the base, an unchanged index is passed over only while the controller is followed.
    // Otherwise it is selected again with direction kAll, so that all other members hand over to
    // it.
    if (next == selected && followController)
        return;
    Direction direction = kAll;
    if (skipfrontal)
        direction = next > selected ? kUp : next < selected ? kDown : kAll;
    selected = int8_t(next);
    // mayTransmute must stay the first operand: it may trigger the new member, and that has to
    // happen with kNoHandOver too.
    if (mayTransmute() && transmuteMode != kNoHandOver)
        transmuteOthers(memberAt(next), transfer, crossfade, direction);
}

void DistributionGroup::controllerChanged(int value)
{
    // Once a controller value is known, only a move whose index goes the same way as the value
    // selects anew. If a hit has selected member 3 and the controller rises from 40 to 60, which
    // is index 2, the value is only remembered.
    if (skipfrontal && lastController >= 0) {
        const int next = valueToIndex(value);
        if (value == lastController || next == selected || (value > lastController && next <= selected)
            || (value < lastController && next >= selected)) {
            lastController = int8_t(value);
            return;
        }
    }
    // Zero is remembered as the position but leaves the selection alone, so the next value is
    // compared with 0.
    if (ignore0 && value == 0) {
        lastController = 0;
        return;
    }
    selectByValue(value);
    lastController = int8_t(value);
}

void DistributionGroup::trigger(int v)
{
    if (busy)
        return;
    busy = true;
    // In kSplit the strength of the trigger itself serves as the controller value. With v = 0 the
    // selection stays and the member is still told to play, at 0.
    if (transitionMode == kSplit) {
        if (v > 0)
            controllerChanged(v);
    } else if (transitionMode == kNoTransition) {
        // A hit may have selected another member since the controller last moved; the controller's
        // position takes effect again before anything is played.
        if (v > 0 && valueToIndex(lastController) != selected) {
            selectByValue(lastController);
            passUp(lastController);
        }
    }
    const float start = (start2 || transmuteMode == kStartAction) ? -2.0f : -1.0f;
    // A fixed velocity replaces only strengths above 0: with velocity 100, a trigger of 30 plays
    // at 100 while a trigger of 0 stays 0. At -1 the trigger's own strength is used.
    const int played = (velocity >= 0 && v > 0) ? velocity : v;
    if (Member* m = memberAt(selected))
        m->play(played, nullptr, start);
    // Every path since busy was set must arrive here; a return in between would leave the group
    // deaf to hits and triggers.
    busy = false;
}

int DistributionGroup::readEntry(ReaderContext& ctx)
{
    const std::string& keyword = ctx.keyword();
    if (keyword == "transmute")
        transmuteMode = kTransmute;
    else if (keyword == "startaction")
        transmuteMode = kStartAction;
    else if (keyword == "transition")
        transitionMode = kTransition;
    else if (keyword == "split")
        transitionMode = kSplit;
    else if (keyword == "ignore0")
        ignore0 = true;
    else if (keyword == "velocity")
        velocity = int8_t(ctx.nextIntWithin(-1, 127));
    else if (keyword == "start2")
        start2 = true;
    else if (keyword == "blockctrltm")
        followController = false;
    else
        return TransmuteGroup::readEntry(ctx);
    return 1;
}

// --- the companions -----------------------------------------------------------------------------

DistributionCtrlGroup::DistributionCtrlGroup(GroupsKnowledge* k, DistributionGroup* owner)
    : Group(k), distribution(owner)
{
    // Registers itself with its owner. Without an owner the group still reads its configuration,
    // but hits do nothing.
    if (owner != nullptr)
        owner->ctrl = this;
}

DistributionCtrlGroup::~DistributionCtrlGroup()
{
    if (distribution != nullptr)
        distribution->ctrl = nullptr;
}

void DistributionCtrlGroup::onHit(Member*, int velocity)
{
    if (!active || distribution == nullptr)
        return;
    // The velocity of the hit is the controller's value here.
    if (distribution->followController) {
        distribution->controllerChanged(velocity);
    } else {
        // The pedal's position is kept for the next trigger; nothing sounds.
        distribution->selected = int8_t(distribution->valueToIndex(velocity));
        // Kept in step with selected, so that a kNoTransition trigger finds no difference and
        // plays the member without a hand-over.
        distribution->lastController = int8_t(velocity);
    }
}

namespace {

// Reads the rest of a block without a word (after a rejected line).
class BlockSkipper : public ConfigFileReader
{
public:
    int readEntry(ReaderContext& ctx) override
    {
        // A nested block is passed over as a whole, so that its closing brace is not taken for the
        // end of the block being skipped.
        if (ctx.opensBlock())
            ctx.skipBlock();
        return 1;
    }
};

}  // namespace

int DistributionCtrlGroup::readEntry(ReaderContext& ctx)
{
    // Accepted lines answer 1. After a rejected one the answer is 0, with the rest of the block
    // already consumed.
    if (Group::readEntry(ctx) != 0)
        return 1;
    // The block ends at a rejected line; its remaining lines are passed over
    // to the closing brace, so that the pad configuration around it reads on.
    if (ctx.opensBlock())
        ctx.skipBlock();
    BlockSkipper skipper;
    skipper.readBlock(ctx);
    return 0;
}

void DistributionCtrlGroup::markUsed()
{
    // Use is passed on to the distribution, because this group makes no sound itself and acts only
    // through it.
    used = 1;
    if (distribution != nullptr)
        distribution->markUsed();
}

bool DistributionCtrlGroup::isUsed() const
{
    // Counts as used as soon as either side is, whichever was marked.
    return used != 0 || (distribution != nullptr && distribution->isUsed());
}

DistributionTriggerGroup::DistributionTriggerGroup(GroupsKnowledge* k, DistributionGroup* owner)
    : SenderBundle(k), distribution(owner)
{
    if (owner != nullptr)
        owner->trig = this;
}

DistributionTriggerGroup::~DistributionTriggerGroup()
{
    if (distribution != nullptr)
        distribution->trig = nullptr;
}

void DistributionTriggerGroup::onHit(Member*, int velocity)
{
    // A velocity of 0 is passed on too; trigger itself decides what it means in each mode.
    if (active && distribution != nullptr)
        distribution->trigger(velocity);
}

void DistributionTriggerGroup::markUsed()
{
    // The bundle's own marking comes in addition to the distribution's, since this group is also a
    // sender.
    SenderBundle::markUsed();
    if (distribution != nullptr)
        distribution->markUsed();
}

bool DistributionTriggerGroup::isUsed() const
{
    return SenderBundle::isUsed() || (distribution != nullptr && distribution->isUsed());
}
