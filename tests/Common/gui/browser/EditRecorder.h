// A TagEditListener that writes every call it gets as a line of text.
#pragma once

#include <string>
#include <vector>

#include "database/TagGroupInfo.h"
#include "database/TagInfo.h"
#include "gui/browser/TagEditListener.h"

namespace browsertest {

// Each override appends one string to calls in the order the edits arrive, so a test can compare a
// whole session with a list of lines. Arguments are joined with single spaces and not quoted, so a
// name with a space in it reads like two fields.
class RecordingEditListener : public TagEditListener
{
public:
    void onAssignGroupTags(const std::vector<TagGroupInfo>&) override { calls.push_back("assign"); }
    void onUnassignGroupTags(const std::vector<TagGroupInfo>&) override { calls.push_back("unassign"); }
    void onNewTag(const std::string& g, const std::string& n) override { calls.push_back("newTag " + g + " " + n); }
    void onNewTagGroup(const std::string& n) override { calls.push_back("newGroup " + n); }
    void onDeleteTag(const TagInfo& t) override { calls.push_back("deleteTag " + t.id); }
    void onDeleteTagGroup(const std::string& g) override { calls.push_back("deleteGroup " + g); }
    // The line holds the group, the tag's id, its old name and then the new one: group "Type", id
    // "7", "Beat" to "Groove" gives "renameTag Type 7 Beat Groove".
    void onRenameTag(const std::string& g, const TagInfo& t, const std::string& n) override
    {
        calls.push_back("renameTag " + g + " " + t.id + " " + t.name + " " + n);
    }
    void onRenameTagGroup(const std::string& g, const std::string& n) override
    {
        calls.push_back("renameGroup " + g + " " + n);
    }
    void onEndTagEdit(bool apply) override { calls.push_back(apply ? "ok" : "cancel"); }
    void onRenameAttribute(int32_t kind, int64_t id, const std::string& name) override
    {
        calls.push_back("rename " + std::to_string(kind) + " " + std::to_string(id) + " " + name);
    }
    void onRemoveAttribute(int32_t kind, int64_t id) override
    {
        calls.push_back("remove " + std::to_string(kind) + " " + std::to_string(id));
    }
    void onNewAttribute(int32_t kind) override { calls.push_back("new " + std::to_string(kind)); }
    // Grows for the life of the recorder; a test that wants a fresh start clears it itself.
    std::vector<std::string> calls;
};

}  // namespace browsertest
