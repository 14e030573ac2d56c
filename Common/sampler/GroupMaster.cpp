#include "sampler/GroupMaster.h"

#include <cstdio>

#include "sampler/Bundle.h"
#include "sampler/ChokeGroups.h"
#include "foundation/Log.h"
#include "foundation/ReaderContext.h"
#include "sampler/TransmuteGroup.h"

GroupMaster::~GroupMaster()
{
    deleteGroups();
}

Group* GroupMaster::findGroup(const std::string& name) const
{
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        if (node->value->groupName == name)
            return node->value;
    return nullptr;
}

int GroupMaster::readGroupEntry(ReaderContext& ctx)
{
    const size_t start = ctx.cursor();
    const std::string name = ctx.nextText();
    // A group's name shadows a kind keyword of the same spelling.
    if (Group* group = findGroup(name)) {
        if (!ctx.atLineEnd() && ctx.nextText().starts_with("{"))
            group->readBlock(ctx);
        return 1;
    }
    ctx.setCursor(start);
    readEntry(ctx);
    return 1;
}

int GroupMaster::readEntry(ReaderContext& ctx)
{
    const std::string kind = ctx.nextText();
    Group* group = nullptr;
    if (kind == "MUTE")
        group = new MuteGroup(this);
    else if (kind == "BEAT")
        group = new BeatGroup(this);
    else if (kind == "TRANSMUTE")
        group = new TransmuteGroup(this);
    else if (kind == "BUNDLE")
        group = new Bundle(this);
    else if (kind == "COLLECTOR")
        group = new CollectorBundle(this);
    else if (kind == "RECEIVER")
        group = new ReceiverBundle(this);
    else if (kind == "KEEPER")
        group = new KeeperBundle(this);
    else if (kind == "RELEASER")
        group = new ReleaserBundle(this);
    else if (kind == "SENDER")
        group = new SenderBundle(this);
    else if (kind == "MAP")
        group = new MapSender(this);
    else if (kind == "DISTRIBUTION")
        group = new DistributionGroup(this);
    else if (kind == "CONTROL")
        group = new ControlGroup(this);
    if (group == nullptr) {
        // Companions exist only beside their distribution group.
        if (kind != "DISTRIBUTIONTRIGGER" && kind != "DISTRIBUTIONCTRL")
            reportError(ctx, " unknown Group type '%s'\n", kind.c_str());
        if (ctx.opensBlock())
            ctx.skipBlock();
        return 1;
    }
    addGroup(group, ctx);
    if (auto* distribution = dynamic_cast<DistributionGroup*>(group)) {
        char name[64];
        const char* base = distribution->groupName.c_str();
        auto* ctrl = new DistributionCtrlGroup(this, distribution);
        std::snprintf(name, sizeof name, "%.19s%s", base, "Ctrl");
        ctrl->groupName = name;
        groups.add(ctrl);
        auto* trig = new DistributionTriggerGroup(this, distribution);
        std::snprintf(name, sizeof name, "%.19s%s", base, "Trig");
        trig->groupName = name;
        groups.add(trig);
    }
    return 1;
}

void GroupMaster::addGroup(Group* group, ReaderContext& ctx)
{
    if (!ctx.atLineEnd()) {
        const std::string& next = ctx.nextText();
        if (next.starts_with("{"))
            ctx.backUp();
        else
            group->groupName = next;
    }
    logDebug("group %s\n", group->groupName.c_str());
    groups.add(group);
    if (!ctx.atLineEnd() && ctx.nextText().starts_with("{"))
        group->readBlock(ctx);
}

namespace {

// The "groups" section of the engine state: "group" lines only.
class GroupPresetReader : public ConfigFileReader
{
public:
    explicit GroupPresetReader(GroupMaster& master) : master_(master) {}
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "group")
            return master_.readGroupEntry(ctx);
        if (ctx.opensBlock())
            ctx.skipBlock();
        return 1;
    }

private:
    GroupMaster& master_;
};

}  // namespace

int GroupMaster::readPresetSettings(ReaderContext& ctx)
{
    GroupPresetReader reader(*this);
    return reader.readBlock(ctx);
}

void GroupMaster::prune()
{
    Mslist<Group*>::Node* before = nullptr;
    auto* node = groups.head();
    while (node != nullptr) {
        Group* group = node->value;
        if (group->isUsed()) {
            logDebug("Unpruned group %s\n", group->groupName.c_str());
            before = node;
            node = node->next;
            continue;
        }
        node = node->next;
        groups.removeAfter(before);
        delete group;
    }
}

void GroupMaster::deleteGroups()
{
    // Unlinked one by one: a group that goes leaves the lists of the groups
    // still there, which stay valid until their own turn.
    while (groups.head() != nullptr) {
        Group* group = groups.head()->value;
        groups.removeAfter(nullptr);
        delete group;
    }
}
