// The voice groups of a kit's pad holder: the knowledge list of every member
// (pads and member-capable groups, which "member" lines name) and the groups
// read from "group" entries of the pad configuration, newest first. It
// creates and reopens groups, reads the engine state's "groups" section,
// prunes the groups no used pad reaches and deletes them all when the kit
// goes.
#pragma once

#include <string>

#include "foundation/ConfigFileReader.h"
#include "sampler/Member.h"

class Group;

class GroupMaster : public ConfigFileReader, public GroupsKnowledge
{
public:
    GroupMaster() = default;
    ~GroupMaster() override;

    // A "group" entry of the pad configuration, the cursor after "group":
    // the next token names a group to reopen ("group hh {"), else it is a
    // kind keyword that creates one ("group MUTE hh {"). Errors are reported
    // and the entry dropped; answers 1 (the configuration reads on).
    int readGroupEntry(ReaderContext& ctx);
    // The kind keyword at the cursor: creates a group of that kind.
    int readEntry(ReaderContext& ctx) override;
    // Names a new group with the next token, logs it, puts it first and
    // reads its block when the line opens one.
    void addGroup(Group* group, ReaderContext& ctx);
    // The engine state's "groups" block: "group" lines as in the pad
    // configuration; other lines are passed over.
    int readPresetSettings(ReaderContext& ctx);
    // The newest group with exactly this name.
    Group* findGroup(const std::string& name) const;
    // Keeps the groups in use (logging "Unpruned group %s\n"), deletes the rest.
    void prune();
    void deleteGroups();
    // The groups, newest first.
    Mslist<Group*> groups;
};
