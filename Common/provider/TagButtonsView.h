// What the tag model asks of a view of tag-group labels in columns, and the
// listener through which the labels report tags switched on or off. The
// tag-buttons container of the browser implements the view.
#pragma once

#include <string>
#include <vector>

struct TagInfo;
struct TagGroupInfo;

class TagListener
{
public:
    virtual ~TagListener() = default;
    virtual void addSelectedTag(const std::string& groupId, const TagInfo& tag) = 0;
    virtual void removeSelectedTag(const std::string& groupId, const TagInfo& tag) = 0;
    virtual void addSelectedTagName(const std::string& name) = 0;
    virtual void removeSelectedTagName(const std::string& name) = 0;
};

class TagButtonsView
{
public:
    virtual ~TagButtonsView() = default;
    virtual int getColumnCount() const = 0;
    // Indexes outside the columns are ignored.
    virtual void clearColumn(int column) = 0;
    virtual void addGroupLabel(int column, const TagGroupInfo& group) = 0;
    virtual void relayoutColumn(int column) = 0;
    // False when no label shows the group.
    virtual bool selectTagInGroup(const std::string& groupId, const std::string& tagId) = 0;
    virtual void renameTagInGroup(const std::string& groupId, const std::string& tagId, const std::string& name) = 0;
    virtual void hideAllLabels() = 0;
    // When the group's label exists and is hidden: it shows only these tags
    // and becomes visible.
    virtual void showGroupTags(const std::string& groupId, const std::vector<TagInfo>& tags) = 0;
    virtual void setTagListener(TagListener* listener) = 0;
};
