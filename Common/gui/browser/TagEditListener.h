// What the tag edit views hand to their owner: every change of tags, tag
// groups and attribute values (genres and the sounds database's kinds), and
// the end of an edit. The owner changes the database and refills the views.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TagInfo;
struct TagGroupInfo;

class TagEditListener
{
public:
    virtual ~TagEditListener() = default;
    virtual void onAssignGroupTags(const std::vector<TagGroupInfo>& groups) = 0;
    virtual void onUnassignGroupTags(const std::vector<TagGroupInfo>& groups) = 0;
    virtual void onNewTag(const std::string& groupId, const std::string& name) = 0;
    virtual void onNewTagGroup(const std::string& name) = 0;
    virtual void onDeleteTag(const TagInfo& tag) = 0;
    virtual void onDeleteTagGroup(const std::string& groupId) = 0;
    virtual void onRenameTag(const std::string& groupId, const TagInfo& tag, const std::string& name) = 0;
    virtual void onRenameTagGroup(const std::string& groupId, const std::string& name) = 0;
    virtual void onEndTagEdit(bool apply) = 0;
    virtual void onRenameAttribute(int32_t kind, int64_t id, const std::string& name) = 0;
    virtual void onRemoveAttribute(int32_t kind, int64_t id) = 0;
    virtual void onNewAttribute(int32_t kind) = 0;
};
