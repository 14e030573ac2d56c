// File lists over a virtual file system: FileSelectorBase lists one folder
// (folders, then links, then files; hidden '_' rows; short keys per row),
// FileSelector chains such lists into columns, each opened by choosing a
// folder in the column to its left. Linked folders come from a PathTree.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/widgets/LabelSelector.h"
#include "gui/widgets/fileselector/PathTree.h"

class GFileSystem;
class GFSNode;
class FileSelectorBase;
class FSEntry;

// How a file list reports to its owner. Calls carry the list's owner id.
class FSListener
{
public:
    virtual ~FSListener() = default;
    virtual void selectionChanged(int32_t flag) = 0;
    virtual void rowMouseMoved(const VSTGUI::CPoint& /*where*/, VSTGUI::CButtonState /*buttons*/, int32_t /*id*/) {}
    virtual void rowMouseReleased(const VSTGUI::CPoint& /*where*/, VSTGUI::CButtonState /*buttons*/, int32_t /*id*/) {}
    // entry: the selected row with its seek value set for the call, or null.
    virtual void rowMousePressed(const VSTGUI::CPoint& /*where*/, VSTGUI::CButtonState /*buttons*/, int32_t /*id*/,
                                 FSEntry* /*entry*/)
    {
    }
    // Before the list scrolls by the wheel.
    virtual void wheelMoved(int32_t /*id*/, const VSTGUI::CPoint& /*where*/, float /*distance*/) {}
    // count: 1 single, 2 double, negative for the play control.
    virtual void fileClicked(int32_t count, FileSelectorBase* selector, int32_t id) = 0;
    // The current file was clicked again: a drag out of the list begins.
    virtual void dragStarted() = 0;
    // True when the owner made room for extra more pixels.
    virtual bool resizeRequest(int32_t /*extra*/, int32_t /*id*/) { return false; }
    virtual void pieceFilterChanged(FileSelectorBase* selector) = 0;
};

struct FileSelectorStyle
{
    ListStyle list;
    // Extensions without the dot; none: every file is listed.
    std::optional<std::vector<std::string>> extensions;
    int folderLeftInset = 0;    // pixels
    int folderRightInset = 0;   // pixels
    int fileLeftInset = 0;      // pixels (groove columns)
    int labelOffset = 0;        // pixels each row is narrowed by on both sides (groove columns)
    LabelStyle hiddenLook;
    LabelStyle linkedLook;
    std::string linkedTooltip;
    bool naturalOrder = false;
    bool linksAmongFolders = false;
    bool keepExtension = false;
    bool draggable = false;     // rows can be dragged out (groove columns)
};

// One row of a file list.
class FSEntry : public LSEntry
{
public:
    // Keys are at most this long (characters).
    static constexpr size_t kMaxKeyLength = 31;
    static inline const VSTGUI::CColor kWarningColour = VSTGUI::MakeCColor(255, 66, 0, 255);

    FSEntry(const char* text, const FileSelectorStyle* style);

    void setFileName(const char* name) { fileName = name ? name : ""; }
    void setLinkPath(const char* path) { linkPath = path ? path : ""; }
    // The name a path component matches: link path, else file name, else text.
    const std::string& matchName() const;
    // matchName() without a final separator: the row's path component.
    std::string componentName() const;

    void restyle() override;

    std::string fileName;   // folders end with '\'; a linked folder: its target
    std::string key;
    std::string linkPath;   // linked folders: node name + '\'
    bool available = true;
    bool folder = false;
    bool hidden = false;
    bool warning = false;
    PathTree* node = nullptr;   // linked folders: their node; its children are the next column's links
    const FileSelectorStyle* fsStyle;
};

// Keys of one group: the first letters of up to three words ("Funk Beat 12"
// gives "FB1"; a word of exactly two digits gives both), changed until no
// other entry of the group has it.
std::string makeEntryKey(std::string_view displayText);
void makeKeyUnique(FSEntry& entry, const std::vector<FSEntry*>& group);

// Case-insensitive order in which the first difference in case decides
// between names that are otherwise equal.
int caseInsensitiveCompare(std::string_view a, std::string_view b);

class FileSelectorBase : public LSListener, public LabelSelector
{
public:
    FileSelectorBase(FSListener* owner, const VSTGUI::CRect& rect, int32_t ownerId, const FileSelectorStyle& style,
                     PathTree* pathNode, void* payload, GFileSystem* fileSystem, std::string_view startFolder);
    virtual ~FileSelectorBase();

    // LSListener: a plain list does nothing with these.
    void entrySelected(LSEntry*) override {}
    void clicked(int32_t) override {}
    void entryClickedAgain(LSEntry* entry) override;
    void beforeWheelScroll(LabelSelector* list) override;

    virtual bool isSelectable(const FSEntry* entry) const { return entry && !entry->folder && !entry->hidden; }
    virtual std::unique_ptr<FSEntry> createEntry(const char* text);

    // Only when no path is set yet: opens a file system when there is none,
    // else sets the current folder path (ending with '\').
    void setPath(const char* path);
    // out path: the current folder without its last character, then the name
    // resolved through the path tree (or unchanged).
    void resolve(std::string_view name, std::string& outPath, void** outPayload) const;

    void setOwner(FSListener* newOwner) { owner = newOwner; }
    FSListener* getOwner() const { return owner; }
    int32_t getOwnerId() const { return ownerId; }
    GFileSystem* fileSystem() const { return fs; }
    // The node of the listed folder (null before a folder was read).
    GFSNode* folderNode() const { return folderNode_; }
    void* getPayload() const { return payload; }
    const std::string& getFolderPath() const { return folderPath; }
    const std::string& getRootPath() const { return rootPath; }
    const VSTGUI::CRect& getRect() const { return rect; }
    int32_t getWidthLeft() const { return widthLeft; }
    const FileSelectorStyle& fsStyle() const { return style_; }

    FSEntry* currentEntry() const { return static_cast<FSEntry*>(getCurrent()); }
    FSEntry* fsEntryAt(size_t i) const { return static_cast<FSEntry*>(entryAt(i)); }
    std::string currentDisplayText() const;
    std::string currentFileName() const;
    virtual std::string currentFilePath() const;
    std::string fullPath() const;
    virtual std::string keyPath() const;
    virtual std::string path() const;

    // Selects without reports.
    bool selectFileByName(std::string_view name);
    // Selects the row and runs the list's own selection handling, as a click does.
    void choose(FSEntry* entry);
    virtual bool selectPath(std::string_view path);
    virtual bool selectByKeyPath(std::string_view text);
    virtual void selectNext();
    virtual void selectPrevious();

    virtual void attachTo(VSTGUI::CViewContainer* container);
    virtual void detachView();
    // The container went away with its views: only the pointers are dropped.
    virtual void forgetView();
    // Tells the owner the width this column and the ones right of it take.
    void reportWidth();
    bool isShown() const { return getScrollView() != nullptr; }
    VSTGUI::CViewContainer* getContainer() const { return container; }
    virtual void setColumnHeight(int height);
    virtual void setColumnWidth(int width, bool tellOwner);
    virtual void setColumnLeft(int left);
    virtual void setColumnTop(int top);

protected:
    // Moves the selection to the next (+1) or previous (-1) selectable row, wrapping.
    FSEntry* stepSelectable(int direction) const;
    // Replaces the rows (and views) with these.
    void setEntries(std::vector<std::unique_ptr<FSEntry>> rows);
    // Keeps the listed folder's node (takes the reference).
    void setFolderNode(GFSNode* node);

    FSListener* owner;
    int32_t ownerId;
    std::string folderPath;
    bool pathSet = false;
    VSTGUI::CRect rect;
    int32_t widthLeft = 0;
    PathTree* pathNode;
    void* payload;
    FileSelectorStyle style_;
    std::string rootPath;
    std::string startFolder;
    GFileSystem* fs = nullptr;
    bool ownsFs = false;
    GFSNode* folderNode_ = nullptr;
    VSTGUI::CViewContainer* container = nullptr;
};

class FileSelector : public FileSelectorBase
{
public:
    FileSelector(FSListener* owner, int32_t mode, const char* path, const VSTGUI::CRect& rect, int32_t ownerId,
                 const FileSelectorStyle& style, PathTree* pathNode, void* payload, GFileSystem* fileSystem,
                 std::string_view startFolder, int32_t widthLeft = 0);
    ~FileSelector() override;

    void entrySelected(LSEntry* entry) override;
    void clicked(int32_t count) override;

    virtual void readFolder(const char* path);
    virtual bool openChild();
    virtual void closeChild();
    // Closes the child column and opens it again for the current row.
    bool reopenChild();
    FileSelector* child() const { return child_.get(); }
    int32_t columnCount() const;
    int32_t lastColumnRight() const;
    std::vector<std::string> selectedPaths(std::vector<std::string> prefix, bool links) const;

    std::string currentFilePath() const override;
    std::string path() const override;
    std::string keyPath() const override;
    bool selectPath(std::string_view path) override;
    bool selectByKeyPath(std::string_view text) override;
    void selectNext() override;
    void selectPrevious() override;
    void selectPreviousSelectable() { selectPrevious(); }

    void attachTo(VSTGUI::CViewContainer* container) override;
    void detachView() override;
    void forgetView() override;
    void setColumnHeight(int height) override;
    void setColumnLeft(int left) override;
    void setColumnTop(int top) override;
    void setVisible(bool on);
    bool isVisible() const { return visible; }
    int32_t getMode() const { return mode; }

protected:
    virtual std::unique_ptr<FileSelector> createChild(const char* path, const VSTGUI::CRect& rect, int32_t width,
                                                      PathTree* node, void* childPayload, GFileSystem* fileSystem);
    // The deepest column with a selection.
    FileSelector* deepestSelected();

    std::unique_ptr<FileSelector> child_;
    int32_t mode;
    bool visible = true;
};
