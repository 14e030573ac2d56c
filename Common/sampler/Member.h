// Membership in voice groups: what a group may ask of its members (pads and
// the groups that can themselves be members), and the bookkeeping of which
// groups a member is in. The groups themselves (Group.h and the kinds) react
// to hits; a member without groups answers as a plain member.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ConfigFileReader.h"
#include "foundation/Mslist.h"

class DistributionGroup;
class Group;
class HitInfo;
class Member;
struct TransferInfo;

// Every member made for the loaded kit (member lines name members from it).
class GroupsKnowledge
{
public:
    GroupsKnowledge() = default;
    GroupsKnowledge(const GroupsKnowledge&) = delete;
    GroupsKnowledge& operator=(const GroupsKnowledge&) = delete;

    // The first member (newest first) with exactly this name, or null.
    Member* findMember(const std::string& name) const;
    void addMember(Member* member) { members.add(member); }
    void removeMember(Member* member);

    Mslist<Member*> members;
};

class Member : public virtual ConfigFileReader
{
public:
    static constexpr int kPadKind = 101;

    explicit Member(GroupsKnowledge* knowledge);
    ~Member() override;
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    // Slot order of the group engine.
    virtual int query(int kind, double* inout);
    virtual const char* name() const = 0;
    virtual void play(int velocity, HitInfo* hit, float start) = 0;
    virtual void stop(float fadeSeconds, int closeMicsOnly) = 0;
    virtual void receive(Member* into, const TransferInfo* info, float crossfadeSeconds);
    virtual Member* forward(bool flag);
    virtual void ramp(int kind, float timeSeconds, float value);
    virtual int currentVelocity();
    virtual int kind() { return 0; }

    // Rejects every line (the member's owner offers lines to it last).
    int readEntry(ReaderContext& ctx) override;

    // Tells each group of the member of a hit (newest group first).
    void notifyGroups(int velocity);
    // Asks the peers in the member's groups of value kind `kind`; the sum of
    // the last group examined (a negative sum stops the walk).
    double askGroupPeers(int kind, double* inout, bool excludeSelf);
    // Marks the member's groups used, once.
    void markGroupsUsed();
    // The first group of the member whose kind keyword is kindName, other
    // than exclude; none when there is no such group.
    Group* findGroupOfKind(const char* kindName, const Group* exclude) const;
    // The member's first hi-hat trigger group's distribution: its member at
    // the selected index (selected and count get the index and the number
    // of members); none without such a group.
    Member* distributionSelection(int* selected, int* count) const;
    // The member's first hi-hat trigger group's distribution takes a
    // controller value (nothing without such a group). Audio thread.
    void distributionControllerChanged(int value);
    bool groupsMarkedUsed() const { return groupsMarked != 0; }
    bool askingGroupPeers() const { return askingPeers != 0; }
    GroupsKnowledge* groupsKnowledge() const { return knowledge; }

    Mslist<Group*> groups;
    uint16_t groupsMarked = 0;
    uint16_t askingPeers = 0;

protected:
    GroupsKnowledge* knowledge;

private:
    // The distribution of the member's first hi-hat trigger group; none
    // without such a group or when the group has no distribution.
    DistributionGroup* triggeredDistribution() const;
};
