// The tree's data: item payloads, reference-counted items with raw parent
// pointers, the look of the rows, and the interface of a data provider.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CBaseObject.h"
#include "gui/widgets/LabelStyle.h"
#include "foundation/StringList.h"

namespace VSTGUI {
class CBitmap;
struct CPoint;
}
class GFSRefCounted;

class TreeData
{
public:
    virtual ~TreeData() = default;
};

// A disk item's full path: the root folder, then each level joined with "/".
class StringData : public TreeData
{
public:
    explicit StringData(std::string text) : text(std::move(text)) {}
    std::string text;
};

// A node of the virtual file system with the objects that keep it valid.
class GFileSystemData : public TreeData
{
public:
    GFileSystemData() = default;
    ~GFileSystemData() override;
    GFileSystemData(const GFileSystemData&) = delete;
    GFileSystemData& operator=(const GFileSystemData&) = delete;

    std::string texts[4];
    GFSRefCounted* object = nullptr;        // one reference, released here
    GFSRefCounted* fileSystem = nullptr;    // released through its own operation
    std::unique_ptr<uint8_t[]> buffer;
};

class TreeCtrlTextScheme;

class TreeDataItem : public VSTGUI::CBaseObject
{
public:
    TreeDataItem() = default;
    ~TreeDataItem() override;
    TreeDataItem(const TreeDataItem&) = delete;
    TreeDataItem& operator=(const TreeDataItem&) = delete;

    void setData(TreeData* newData);
    // A reference on the item and on each ancestor.
    void retainChain();
    // Releases the ancestors from the root down, then the item.
    void releaseChain();
    // The labels from this item up to the root level (this item's first).
    StringList getLabelChain() const;
    // The path of a disk item (its StringData), empty otherwise.
    std::string path() const;

    std::string label;
    TreeDataItem* parent = nullptr;
    TreeData* data = nullptr;
    bool leaf = false;
    bool ownsData = false;
    bool checkable = false;
    bool inert = false;
    bool ticked = true;
    VSTGUI::CBitmap* darkIcon = nullptr;
    VSTGUI::CBitmap* lightIcon = nullptr;
    TreeCtrlTextScheme* scheme = nullptr;
    int32_t level = 0;
    int32_t index = 0;
    bool inverted = false;
};

// The look of a tree's rows.
class TreeCtrlTextScheme
{
public:
    TreeCtrlTextScheme() = default;
    TreeCtrlTextScheme(const TreeCtrlTextScheme& other);
    TreeCtrlTextScheme& operator=(const TreeCtrlTextScheme& other);
    virtual ~TreeCtrlTextScheme();

    // The editor's look: Tahoma 11, ink (195, 195, 195), selection (227, 123, 47),
    // indent 13, pitch 18, folders only.
    static TreeCtrlTextScheme editorScheme();
    void setImages(VSTGUI::CBitmap* row, VSTGUI::CBitmap* selectedRow, VSTGUI::CBitmap* rootRow,
                   VSTGUI::CBitmap* selectedRootRow);

    LabelStyle style;
    VSTGUI::CColor secondColour = VSTGUI::MakeCColor(255, 255, 255, 255);
    VSTGUI::CColor selectionColour = VSTGUI::MakeCColor(227, 123, 47, 255);
    VSTGUI::CBitmap* rowImage = nullptr;            // one reference each
    VSTGUI::CBitmap* selectedRowImage = nullptr;
    VSTGUI::CBitmap* rootRowImage = nullptr;
    VSTGUI::CBitmap* selectedRootRowImage = nullptr;
    int32_t indent = 13;            // pixels per level
    int32_t labelGapTop = 5;        // pixels between icon and text at level 0
    int32_t labelGap = 2;           // pixels below level 0
    int32_t labelTopOffset = 0;     // pixels
    int32_t pitch = 18;             // pixels from row to row
    int32_t rowGap = 1;             // pixels between rows
    // Extensions of listed files; none: every file. Empty: no file.
    std::optional<std::vector<std::string>> extensions;
    bool useSelectedTextColour = true;
    VSTGUI::CColor selectedTextColour = VSTGUI::MakeCColor(25, 23, 21, 255);

private:
    void releaseImages();
};

class DataProvider
{
public:
    virtual ~DataProvider() = default;
    // New vectors; the caller receives one reference on each item.
    virtual std::vector<TreeDataItem*> getChildren(TreeDataItem* item) = 0;
    virtual std::vector<TreeDataItem*> getRootItems(int32_t rootKind) = 0;
    virtual bool reservedHookA() { return false; }
    virtual bool dragMoved(const VSTGUI::CPoint& /*where*/, TreeDataItem* /*item*/) { return false; }
    virtual void selectionChanged(TreeDataItem* /*item*/, bool /*notify*/) {}
    virtual bool itemActivated(TreeDataItem* /*item*/) { return false; }
    virtual bool contextRequested(TreeDataItem* /*item*/, const VSTGUI::CPoint& /*where*/) { return true; }
    virtual void itemAddedToSelection(TreeDataItem* /*item*/) {}
    virtual void selectionCleared() {}
    virtual void dragEnded(const VSTGUI::CPoint& /*where*/, TreeDataItem* /*item*/) {}
    virtual void itemTargeted(TreeDataItem* /*item*/, int32_t /*value*/, const StringList& /*names*/) {}
    virtual void itemDropped(TreeDataItem* /*item*/, const std::string& /*text*/, const StringList& /*names*/,
                             int32_t /*first*/, int32_t /*second*/, int32_t /*extra*/)
    {
    }
    virtual void checkChanged(TreeDataItem* /*item*/) {}
    virtual void setInverted(bool /*flag*/) {}
    virtual void setTextColour(const VSTGUI::CColor& /*colour*/) {}
    virtual TreeCtrlTextScheme* getPathBarScheme() { return nullptr; }
    virtual TreeCtrlTextScheme* getScheme() { return nullptr; }
    virtual bool reservedHookB() { return false; }
    virtual bool renameItem(TreeDataItem* /*item*/, const std::string& /*newName*/) { return false; }
    virtual void rebaseItemPath(TreeDataItem* /*source*/, TreeDataItem* /*descendant*/) {}
};
