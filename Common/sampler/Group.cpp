#include "sampler/Group.h"

#include "foundation/ReaderContext.h"

Group::Group(GroupsKnowledge* k) : knowledge(k)
{
}

Group::~Group()
{
    // Every member forgets the group (as often as it was linked).
    for (auto* node = members.head(); node != nullptr; node = node->next) {
        Mslist<Group*>& list = node->value->groups;
        Mslist<Group*>::Node* before = nullptr;
        for (auto* g = list.head(); g != nullptr; before = g, g = g->next)
            if (g->value == this) {
                list.removeAfter(before);
                break;
            }
    }
}

void Group::removeMember(Member* member)
{
    decltype(members)::Node* before = nullptr;
    auto* node = members.head();
    while (node != nullptr) {
        if (node->value == member) {
            node = node->next;
            members.removeAfter(before);
            --memberCount;
        } else {
            before = node;
            node = node->next;
        }
    }
}

void Group::linkMember(Member* member)
{
    members.add(member);
    ++memberCount;
    member->groups.add(this);
}

int Group::indexOfMember(const Member* member) const
{
    int i = 0;
    for (auto* node = members.head(); node != nullptr; node = node->next, ++i)
        if (node->value == member)
            return i;
    return memberCount;
}

Member* Group::memberAt(int index) const
{
    if (index < 0)
        return nullptr;
    auto* node = members.head();
    for (; node != nullptr && index > 0; node = node->next)
        --index;
    return node != nullptr ? node->value : nullptr;
}

int Group::valueToIndex(int value) const
{
    return memberCount * value / 128;
}

int Group::indexToValue(int index) const
{
    return memberCount > 0 ? (index * 128 + memberCount - 1) / memberCount : 0;
}

bool Group::wouldCycle(const Member* member) const
{
    // Hits pass up from a member to its groups; a cycle exists when this group
    // already reaches member going up. The walk is bounded by the groups read.
    const Member* self = asMember();
    if (self == nullptr)
        return false;
    if (self == member)
        return true;
    for (auto* node = self->groups.head(); node != nullptr; node = node->next)
        if (node->value->wouldCycle(member))
            return true;
    return false;
}

int Group::readEntry(ReaderContext& ctx)
{
    const std::string& keyword = ctx.keyword();
    if (keyword == "member") {
        const std::string name = ctx.nextText();
        Member* member = knowledge != nullptr ? knowledge->findMember(name) : nullptr;
        if (member == nullptr) {
            reportError(ctx, "No such Member '%s'\n", name.c_str());
            return 0;
        }
        if (member == asMember()) {
            reportError(ctx, "Group trying to join itself '%s'\n", name.c_str());
            return 0;
        }
        if (wouldCycle(member)) {
            reportError(ctx, " membership cycle: '%s' cannot join '%s'\n", name.c_str(), groupName.c_str());
            return 0;
        }
        if (memberCount >= kMaxMembers) {
            reportError(ctx, " too many members in group '%s' (at most %d), '%s' dropped\n", groupName.c_str(),
                        kMaxMembers, name.c_str());
            return 0;
        }
        linkMember(member);
        return 1;
    }
    if (keyword == "valuekind") {
        valueKind = ctx.nextInt();
        return 1;
    }
    if (keyword == "inactive") {
        active = false;
        return 1;
    }
    reportError(ctx, " unknown Group entry '%s'\n", keyword.c_str());
    return 0;
}

int Group::readCommonEntry(ReaderContext& ctx, const char* unknownMessage, bool stopAtRejected)
{
    ctx.restartEntry();
    if (Group::readEntry(ctx) != 0)
        return 1;
    reportError(ctx, unknownMessage, ctx.keyword().c_str());
    if (ctx.opensBlock())
        ctx.skipBlock();
    return stopAtRejected ? 0 : 1;
}

// --- MemberGroup ------------------------------------------------------------------------------

MemberGroup::MemberGroup(GroupsKnowledge* k) : Group(k), Member(k)
{
}

MemberGroup::~MemberGroup() = default;

void MemberGroup::markUsed()
{
    used = 1;
    markGroupsUsed();
}

bool MemberGroup::isUsed() const
{
    if (used)
        return true;
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        if (node->value->isUsed())
            return true;
    return false;
}

void MemberGroup::passUp(int velocity)
{
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        if (node->value->active)
            node->value->onHit(this, velocity);
}

int MemberGroup::query(int kind, double* inout)
{
    if (kind != valueKind)
        return 0;
    int sum = 0;
    for (auto* node = members.head(); node != nullptr; node = node->next)
        sum += node->value->query(kind, inout);
    return sum;
}

void MemberGroup::play(int velocity, HitInfo* hit, float start)
{
    if (!active)
        return;
    const int v = playVelocity(velocity);
    for (auto* node = members.head(); node != nullptr; node = node->next)
        node->value->play(v, hit, start);
}

void MemberGroup::stop(float fadeSeconds, int)
{
    if (!active)
        return;
    for (auto* node = members.head(); node != nullptr; node = node->next)
        node->value->stop(fadeSeconds, 0);
}

void MemberGroup::receive(Member* into, const TransferInfo* info, float crossfadeSeconds)
{
    if (!active || into == nullptr)
        return;
    Member* target = into->forward(true);
    if (target == nullptr)
        return;
    for (auto* node = members.head(); node != nullptr; node = node->next)
        if (node->value != into && node->value != target)
            node->value->receive(target, info, crossfadeSeconds);
}

Member* MemberGroup::forward(bool flag)
{
    for (auto* node = members.head(); node != nullptr; node = node->next)
        if (Member* found = node->value->forward(flag))
            return found;
    return nullptr;
}

void MemberGroup::ramp(int kind, float timeSeconds, float value)
{
    if (!active)
        return;
    for (auto* node = members.head(); node != nullptr; node = node->next)
        node->value->ramp(kind, timeSeconds, value);
}
