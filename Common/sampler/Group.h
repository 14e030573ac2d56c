// A voice group: pads (and groups that can themselves be members) tied
// together so that a hit on one acts on the others. This is the base every
// group kind shares: its name, members, value kind, the active switch, the
// used mark for pruning, and the entries every kind's block knows ("member",
// "valuekind", "inactive"). The member-capable kinds derive from MemberGroup,
// which makes a group a Member of other groups.
//
// Threads: groups are built and changed while the pad configuration is read
// (the audio thread is held off); hits arrive on the audio thread, which
// walks the short member lists and allocates nothing.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ConfigFileReader.h"
#include "sampler/Member.h"
#include "foundation/Mslist.h"

class Group : public virtual ConfigFileReader
{
public:
    // A group links at most this many members: every hit walks them on the
    // audio thread, and a shared configuration must not make that walk long.
    // Member indexes then fit the signed bytes the selections are kept in.
    static constexpr int kMaxMembers = 127;

    explicit Group(GroupsKnowledge* knowledge);
    ~Group() override;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // A member of the group was hit (velocity) or, for pads with the note-off
    // option, released (its release velocity). Nothing while inactive.
    virtual void onHit(Member* source, int velocity) = 0;
    virtual void markUsed() { used = 1; }
    virtual bool isUsed() const { return used != 0; }
    // The kind keyword of the configuration text ("MUTE", "BUNDLE", ...).
    virtual const char* kindName() const = 0;
    // The group's name (empty when the declaration gave none).
    virtual const char* name() const { return groupName.c_str(); }

    // Unlinks every link of member (a member added twice goes twice).
    void removeMember(Member* member);
    // Links member and group both ways (front of both lists, no duplicate check).
    void linkMember(Member* member);
    // A member's list position (memberCount when absent); the member at a
    // list position (none past the end).
    int indexOfMember(const Member* member) const;
    Member* memberAt(int index) const;
    // Member index of a controller value: memberCount × v / 128; and the
    // value of an index: (i × 128 + memberCount − 1) / memberCount (0 when
    // the group has no members).
    int valueToIndex(int value) const;
    int indexToValue(int index) const;

    // The entries every kind knows; other lines are reported and rejected.
    int readEntry(ReaderContext& ctx) override;
    // Whether the group (transitively through member-capable groups it
    // belongs to) would become a member of member: linking would close a cycle.
    bool wouldCycle(const Member* member) const;
    // The member side of a member-capable group (null for a plain group).
    virtual Member* asMember() { return nullptr; }
    virtual const Member* asMember() const { return nullptr; }

    std::string groupName;
    int used = 0;
    GroupsKnowledge* knowledge;
    Mslist<Member*> members;
    int memberCount = 0;
    int valueKind = -1;
    bool active = true;

protected:
    // Reads the common entries for a kind's reader: a rejected line is
    // reported once more with the kind's message; answers 1 (the block reads
    // on) or, with stopAtRejected, 0.
    int readCommonEntry(ReaderContext& ctx, const char* unknownMessage, bool stopAtRejected = false);
};

// A group that is also a Member of other groups (nesting). Its name as a
// member is its group name; hits that pass up reach the groups it belongs
// to. The Member operations default to what a BUNDLE does with them; the
// kinds switch off what they do not pass on.
class MemberGroup : public Group, public Member
{
public:
    explicit MemberGroup(GroupsKnowledge* knowledge);
    ~MemberGroup() override;

    const char* name() const override { return groupName.c_str(); }
    int readEntry(ReaderContext& ctx) override { return Group::readEntry(ctx); }
    // Marks the group and, once, every group it belongs to.
    void markUsed() override;
    // Used, or a group it belongs to is.
    bool isUsed() const override;
    Member* asMember() override { return this; }
    const Member* asMember() const override { return this; }

    // --- Member ---------------------------------------------------------------------
    // The sum of the members' answers when kind is the group's value kind.
    int query(int kind, double* inout) override;
    void play(int velocity, HitInfo* hit, float start) override;
    void stop(float fadeSeconds, int closeMicsOnly) override;
    void receive(Member* into, const TransferInfo* info, float crossfadeSeconds) override;
    Member* forward(bool flag) override;
    void ramp(int kind, float timeSeconds, float value) override;

protected:
    // Group::onHit with this group as the source on each group it belongs to.
    void passUp(int velocity);
    // The velocity a play passes on: the group's own when set (0 or more).
    virtual int playVelocity(int velocity) const { return velocity; }
};
