// Voice groups that hand sounding voices over between their members:
// TRANSMUTE (a hit on one member turns the others' ringing into it) and
// DISTRIBUTION, the hi-hat: a controller (the pedal, through the Ctrl
// companion) selects one member (an openness step), the ringing sound follows
// the selection, and a hit on the Trig companion's members plays the member
// selected.
#pragma once

#include <cstdint>

#include "sampler/Bundle.h"
#include "sampler/HitInfo.h"

class DistributionCtrlGroup;
class DistributionTriggerGroup;

class TransmuteGroup : public MemberGroup
{
public:
    enum Mode : uint8_t
    {
        kNoHandOver = 0,
        kTransmute = 1,
        kStartAction = 2,
    };
    enum Direction
    {
        kAll,
        kUp,     // only the members before the new one
        kDown,   // only the members after it
    };

    explicit TransmuteGroup(GroupsKnowledge* knowledge);

    void onHit(Member* source, int velocity) override;
    const char* kindName() const override { return "TRANSMUTE"; }
    int readEntry(ReaderContext& ctx) override;
    virtual bool mayTransmute() { return true; }
    // Selects the member of a controller value; the other members' voices go
    // over to it.
    virtual void selectByValue(int value);
    // Hands the voices of the members on the direction's side over to
    // target's forwarded member.
    void transmuteOthers(Member* target, const TransferInfo& info, float crossfadeSeconds, Direction direction);

    // --- Member: a play selects; stop reaches the members; no hand-over,
    // forwarding or ramps through the group, and no value kinds.
    int query(int, double*) override { return 0; }
    void play(int velocity, HitInfo*, float) override { selectByValue(velocity); }
    void receive(Member*, const TransferInfo*, float) override {}
    Member* forward(bool) override { return nullptr; }
    void ramp(int, float, float) override {}

    // Transfer settings, loss, kind, flags, time shift and window as the
    // hand-over takes them.
    TransferInfo transfer;
    float crossfade = 0.003f;   // seconds
    float velloss = 0.0f;
    int8_t selected = 0;
    uint8_t transmuteMode = kTransmute;
    bool skipfrontal = false;

protected:
    // The hand-over of a hit (TRANSMUTE and DISTRIBUTION alike).
    void transmuteHit(Member* source, int velocity);
};

class DistributionGroup : public TransmuteGroup
{
public:
    enum Transition : uint8_t
    {
        kNoTransition = 0,
        kTransition = 1,   // a new selection sounds at once
        kSplit = 3,        // a trigger's velocity selects the member
    };

    explicit DistributionGroup(GroupsKnowledge* knowledge);
    ~DistributionGroup() override;

    void onHit(Member* source, int velocity) override;
    const char* kindName() const override { return "DISTRIBUTION"; }
    int readEntry(ReaderContext& ctx) override;
    bool mayTransmute() override;
    void selectByValue(int value) override;
    // The pedal moved: the selection follows unless the move stays inside
    // the selected member's zone or goes against it (skipfrontal).
    void controllerChanged(int value);
    // Plays the selected member (a hit on a Trig member).
    void trigger(int velocity);

    DistributionCtrlGroup* ctrl = nullptr;
    DistributionTriggerGroup* trig = nullptr;
    uint8_t transitionMode = kNoTransition;
    int8_t velocity = -1;
    bool ignore0 = false;
    bool followController = true;
    int8_t lastController = -1;
    bool busy = false;
    bool start2 = false;
};

// The pedal's side of a hi-hat: its members' hits are controller values.
class DistributionCtrlGroup : public Group
{
public:
    DistributionCtrlGroup(GroupsKnowledge* knowledge, DistributionGroup* owner);
    ~DistributionCtrlGroup() override;

    void onHit(Member* source, int velocity) override;
    const char* kindName() const override { return "DISTRIBUTIONCTRL"; }
    // The common entries only; a rejected line ends the block.
    int readEntry(ReaderContext& ctx) override;
    void markUsed() override;
    bool isUsed() const override;

    DistributionGroup* distribution;
};

// The stick's side of a hi-hat: a hit on its members plays the selected
// member of the distribution. As a member of other groups it is a SENDER.
class DistributionTriggerGroup : public SenderBundle
{
public:
    DistributionTriggerGroup(GroupsKnowledge* knowledge, DistributionGroup* owner);
    ~DistributionTriggerGroup() override;

    void onHit(Member* source, int velocity) override;
    const char* kindName() const override { return "DISTRIBUTIONTRIGGER"; }
    // A parent's play triggers too.
    void play(int velocity, HitInfo*, float) override { onHit(nullptr, velocity); }
    void markUsed() override;
    bool isUsed() const override;

    DistributionGroup* distribution;
};
