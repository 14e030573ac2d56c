// Tree data over folders on disk: the root folders' entries, children
// fetched on demand, events passed on to a listener with the provider's id,
// renames that never replace anything, and unique new folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widgets/tree/TreeData.h"

class BrowserListener
{
public:
    // Event codes.
    static constexpr int32_t kSelectionOrContext = 1;
    static constexpr int32_t kActivation = 2;

    virtual ~BrowserListener() = default;
    virtual bool onItemEvent(int32_t providerId, int32_t code, void* data, int32_t buttons) = 0;
    virtual bool onDragMoved(int32_t /*providerId*/, const VSTGUI::CPoint& /*where*/, DataProvider* /*provider*/)
    {
        return false;
    }
    virtual void onDrop(int32_t /*providerId*/, const std::string& /*targetPath*/, const std::string& /*dropped*/) {}
};

class UserFileSystemListener : public BrowserListener
{
public:
    virtual void onRenamed(const std::string& oldPath, const std::string& newPath) = 0;
};

class FileSystemProvider : public DataProvider
{
public:
    static constexpr const char* kDarkFolderIcon = "icon_folder_black.png";
    static constexpr const char* kLightFolderIcon = "icon_folder_white.png";
    // New folders get at most this many names (the base and 127 numbered ones).
    static constexpr int kUniqueFolderTries = 128;

    FileSystemProvider(std::vector<std::string> roots, BrowserListener* listener, const TreeCtrlTextScheme& scheme,
                       int32_t providerId);
    ~FileSystemProvider() override;

    std::vector<TreeDataItem*> getChildren(TreeDataItem* item) override;
    std::vector<TreeDataItem*> getRootItems(int32_t rootKind) override;
    bool dragMoved(const VSTGUI::CPoint& where, TreeDataItem* item) override;
    void selectionChanged(TreeDataItem* item, bool notify) override;
    bool itemActivated(TreeDataItem* item) override;
    bool contextRequested(TreeDataItem* item, const VSTGUI::CPoint& where) override;
    void itemTargeted(TreeDataItem* item, int32_t value, const StringList& names) override;
    void itemDropped(TreeDataItem* item, const std::string& text, const StringList& names, int32_t first,
                     int32_t second, int32_t extra) override;
    TreeCtrlTextScheme* getScheme() override { return &scheme; }
    bool renameItem(TreeDataItem* item, const std::string& newName) override;
    void rebaseItemPath(TreeDataItem* source, TreeDataItem* descendant) override;

    std::string getCurrentPath() const;
    std::string getCurrentName() const;
    TreeDataItem* getCurrentItem() const { return currentItem; }
    TreeDataItem* getContextItem() const { return contextItem; }
    // The name of the new folder inside the parent item's folder, or empty.
    std::string createUniqueFolder(TreeDataItem* parent, const std::string& base);
    // Deletes the current item's folder with all its content; false without
    // a current item or when the folder lies outside the roots.
    bool deleteCurrentFolder();
    // Deletes a folder tree inside the roots; false outside them.
    bool deletePath(const std::string& path);
    // The cleaned name a rename would give, empty when refused.
    static std::string cleanName(const std::string& name);

protected:
    // True when the path lies strictly inside one of the roots (not a root
    // itself), with no ".." component and no symbolic link on the way.
    bool insideRoots(const std::string& path) const;
    TreeDataItem* makeItem(const std::string& name, const std::string& path, bool folder, int32_t level,
                           int32_t index, TreeDataItem* parent);
    bool passesFilter(const char* name, bool folder) const;
    static void insertSorted(std::vector<TreeDataItem*>& items, TreeDataItem* item);

    std::vector<std::string> roots;
    BrowserListener* listener;
    TreeDataItem* currentItem = nullptr;
    TreeDataItem* contextItem = nullptr;
    TreeCtrlTextScheme scheme;
    VSTGUI::CBitmap* darkIcon = nullptr;
    VSTGUI::CBitmap* lightIcon = nullptr;
    int32_t providerId;
};

class UserFileSystemProvider : public FileSystemProvider
{
public:
    UserFileSystemProvider(const std::string& folder, UserFileSystemListener* listener,
                           const TreeCtrlTextScheme& scheme, int32_t providerId);

    std::vector<TreeDataItem*> getRootItems(int32_t rootKind) override;
    bool renameItem(TreeDataItem* item, const std::string& newName) override;

protected:
    // The root folder itself may be listed, renamed, never deleted.
    UserFileSystemListener* userListener;
};
