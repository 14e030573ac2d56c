// The voice groups of a kit's pad holder: the knowledge list of every member
// and the groups read from "group" entries of the pad configuration. The
// group kinds and their reactions are the voice-group engine's; this holder
// keeps what the pads and the pad holder need of it.
#pragma once

#include <memory>

#include "ConfigFileReader.h"
#include "Member.h"

class GroupMaster : public ConfigFileReader, public GroupsKnowledge
{
public:
    GroupMaster() = default;
    ~GroupMaster() override;

    // A "group" entry of the pad configuration. The group kinds are built by
    // the voice-group engine; until then an entry is reported and its block
    // skipped, and the rest of the configuration reads on.
    int readGroupEntry(ReaderContext& ctx);
    // Keeps the groups in use (logging "Unpruned group %s\n"), deletes the rest.
    void prune();
    void deleteGroups();
    // The groups, newest first.
    Mslist<Group*> groups;
};
