/*
 * Keeps the links between members, their groups and the kit's list of members, and supplies
 * neutral answers for members that override little. A member enters the list on construction and
 * leaves its groups and the list on destruction. Hits go out through notifyGroups(), while
 * askGroupPeers() gathers answers from the query() of the members in its groups. The distribution
 * methods all reach their target through triggeredDistribution().
 */
#include "sampler/Member.h"

#include <cstring>

#include "sampler/Group.h"
#include "sampler/TransmuteGroup.h"

#include "foundation/ReaderContext.h"

Member* GroupsKnowledge::findMember(const std::string& name) const
{
    for (auto* node = members.head(); node != nullptr; node = node->next)
        if (const char* n = node->value->name(); n != nullptr && name == n)
            return node->value;
    return nullptr;
}

void GroupsKnowledge::removeMember(Member* member)
{
    // Removal works on the node behind a given one, so the walk carries the predecessor along;
    // null stands for the list's front.
    decltype(members)::Node* before = nullptr;
    for (auto* node = members.head(); node != nullptr; before = node, node = node->next)
        if (node->value == member) {
            members.removeAfter(before);
            return;
        }
}

Member::Member(GroupsKnowledge* k) : knowledge(k)
{
    if (knowledge != nullptr)
        knowledge->addMember(this);
}

Member::~Member()
{
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        node->value->removeMember(this);
    if (knowledge != nullptr)
        knowledge->removeMember(this);
}

// 0 neither changes the sum in askGroupPeers() nor stops its walk, so a member without an answer
// stays neutral.
int Member::query(int, double*)
{
    return 0;
}

void Member::receive(Member*, const TransferInfo*, float)
{
}

Member* Member::forward(bool)
{
    return nullptr;
}

void Member::ramp(int, float, float)
{
}

int Member::currentVelocity()
{
    return 0;
}

int Member::readEntry(ReaderContext& ctx)
{
    ctx.restartEntry();
    return 0;
}

void Member::notifyGroups(int velocity)
{
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        if (node->value->active)
            node->value->onHit(this, velocity);
}

double Member::askGroupPeers(int kind, double* inout, bool excludeSelf)
{
    // The asking member is in its own groups too; the flag lets its query() recognise the round
    // and answer 0, as Pad::query does.
    if (excludeSelf)
        askingPeers = 1;
    double sum = 0.0;
    for (auto* node = groups.head(); node != nullptr; node = node->next) {
        sum = 0.0;
        if (node->value->valueKind != kind)
            continue;
        for (auto* m = node->value->members.head(); m != nullptr; m = m->next)
            sum += m->value->query(kind, inout);
        // A peer that answers -1 has put its result into inout; a negative sum ends the walk so
        // that no later group overwrites it.
        if (sum < 0.0)
            break;
    }
    if (excludeSelf)
        askingPeers = 0;
    return sum;
}

void Member::markGroupsUsed()
{
    if (groupsMarked)
        return;
    // Set before the walk, so a call that came back to this member meanwhile would return at once.
    groupsMarked = 1;
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        node->value->markUsed();
}

Group* Member::findGroupOfKind(const char* kindName, const Group* exclude) const
{
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        if (node->value != exclude && std::strcmp(node->value->kindName(), kindName) == 0)
            return node->value;
    return nullptr;
}

DistributionGroup* Member::triggeredDistribution() const
{
    // The cast is unchecked: it holds as long as DistributionTriggerGroup alone answers to this
    // keyword.
    auto* trigger = static_cast<DistributionTriggerGroup*>(findGroupOfKind("DISTRIBUTIONTRIGGER", nullptr));
    return trigger != nullptr ? trigger->distribution : nullptr;
}

Member* Member::distributionSelection(int* selected, int* count) const
{
    DistributionGroup* distribution = triggeredDistribution();
    if (distribution == nullptr)
        return nullptr;
    if (selected != nullptr)
        *selected = distribution->selected;
    if (count != nullptr)
        *count = distribution->memberCount;
    return distribution->memberAt(distribution->selected);
}

void Member::distributionControllerChanged(int value)
{
    if (DistributionGroup* distribution = triggeredDistribution())
        distribution->controllerChanged(value);
}
