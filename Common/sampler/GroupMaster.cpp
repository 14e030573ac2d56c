#include "GroupMaster.h"

#include "Log.h"
#include "ReaderContext.h"

GroupMaster::~GroupMaster()
{
    deleteGroups();
}

int GroupMaster::readGroupEntry(ReaderContext& ctx)
{
    const std::string name = ctx.nextText();
    reportError(ctx, " voice group '%s' not built\n", name.c_str());
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

void GroupMaster::prune()
{
    decltype(groups)::Node* before = nullptr;
    auto* node = groups.head();
    while (node != nullptr) {
        Group* group = node->value;
        if (group->isUsed()) {
            logDebug("Unpruned group %s\n", group->kindName());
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
    for (auto* node = groups.head(); node != nullptr; node = node->next)
        delete node->value;
    groups.clear();
}
