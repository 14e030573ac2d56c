// The columns of the main groove browser: the groove library's root folder
// table, decoded folder names, linked and missing folders, rows with a play
// button, position bar, drop-down arrow and flash, empty filler columns to
// the browser's width, and a back history of browser locations.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gui/widgets/fileselector/MVPFileSelector.h"

class MRV2fsLabel : public MVKfsLabel
{
public:
    using MVKfsLabel::MVKfsLabel;
    CLASS_METHODS_NOCOPY(MRV2fsLabel, MVKfsLabel)
};

class MRV2lsEntry : public MVPLSEntry
{
public:
    // Built-in image of the position bar's handle.
    static constexpr int32_t kPositionImage = 167;

    MRV2lsEntry(const char* text, const FileSelectorStyle* style, VSTGUI::CBitmap* rowImage,
                MouseCoordListener* dragListener, bool draggable, VSTGUI::CBitmap* playImage,
                VSTGUI::CBitmap* arrowImage, VSTGUI::CBitmap* flashImage);
    ~MRV2lsEntry() override;

    SLabel* createView(VSTGUI::CViewContainer* container, LabelSelector* list, const VSTGUI::CRect& rect) override;
    void select() override;
    void resize(int width) override;
    void setPlayState(bool on);
    void setPlayPosition(float fraction);
    MRV2fsLabel* rowLabel() const { return static_cast<MRV2fsLabel*>(label); }

    std::string tooltipText;
    float seekValue = 0.f;

private:
    VSTGUI::CBitmap* playImage;
    VSTGUI::CBitmap* arrowImage;
    VSTGUI::CBitmap* flashImage;
};

class MRV2FileSelector : public MVPFileSelector
{
public:
    static constexpr size_t kHistoryLength = 100;
    // Presses this close above a playing row's bottom seek in the preview (pixels).
    static constexpr int kSeekBand = 6;

    static constexpr const char* kMyMidiFiles = "MY MIDIFILES";
    static constexpr const char* kLibrariesHeader = "00@_MRV_LIBRARIES";
    static constexpr const char* kUserLibraries = "20@_USER_LIBRARIES";
    static constexpr const char* kMissingLinkImage = "browser_linked_folder_back_missing.png";

    struct Images
    {
        VSTGUI::CBitmap* folder = nullptr;
        VSTGUI::CBitmap* linkedFolder = nullptr;
        VSTGUI::CBitmap* play = nullptr;
        VSTGUI::CBitmap* file = nullptr;
        VSTGUI::CBitmap* arrow = nullptr;
        VSTGUI::CBitmap* flash = nullptr;
    };

    MRV2FileSelector(FSListener* listener, int32_t id, const char* folderPath, const VSTGUI::CRect& rect,
                     int32_t columnWidth, const FileSelectorStyle& style, PathTree* node, void* payload,
                     const Images& images, std::vector<std::string> allowedPrefixes, KitPieceProvider* catalogue,
                     PieceVendor* vendor, PieceVendor* secondVendor, GFileSystem* fileSystem, int32_t widthLeft,
                     bool rawNames = false);
    ~MRV2FileSelector() override;

    // The display name of a root folder of the groove library, empty when it
    // is not listed; hidden: a section header.
    static std::string rootFolderName(std::string_view name, bool& hidden);

    std::unique_ptr<FSEntry> createEntry(const char* text) override;
    bool isSelectable(const FSEntry* entry) const override { return entry && !entry->hidden; }
    void readFolder(const char* path) override;
    bool openChild() override;
    void entrySelected(LSEntry* entry) override;
    void clicked(int32_t count) override;
    void entryClickedAgain(LSEntry*) override {}
    bool selectPath(std::string_view path) override;
    bool selectByName(std::string_view name);
    void selectNext() override;
    void selectPrevious() override;
    void attachTo(VSTGUI::CViewContainer* container) override;

    MRV2FileSelector* mrvChild() const { return static_cast<MRV2FileSelector*>(child_.get()); }
    void setPlayState(bool on);
    void setPlayPosition(float fraction);
    void flashSelection();
    void setLabelFlag(bool flag);
    bool hasNoFileSelected() const;
    void addToHistory(const std::string& path);
    const std::deque<std::string>& backHistory() const { return back; }
    std::deque<std::string>& forwardHistory() { return forward; }
    GFileSystem* chainFileSystem() const;
    void* chainPayload() const;
    std::string deepestDisplayText() const;
    std::string deepestFileName() const;

    // MouseCoordListener.
    void mousePressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    bool isPlaying() override;
    void contextClick(MVPDragLabel* label) override;
    void hoverLabel(MVPDragLabel* label) override;
    // The page goes: no row keeps the look (play button, arrow) it had under the pointer.
    void hideRowControls() { hoverLabel(nullptr); }

protected:
    std::unique_ptr<FileSelector> createChild(const char* path, const VSTGUI::CRect& rect, int32_t width,
                                              PathTree* node, void* childPayload, GFileSystem* fileSystem) override;
    // Opens an empty column when the selection is a file or none and room is left.
    bool openFillerColumn();
    // After a groove file: its kit pieces when a vendor is set, else empty columns.
    void openAfterFile();
    MRV2lsEntry* mrvEntry(size_t i) const { return static_cast<MRV2lsEntry*>(entryAt(i)); }
    MRV2lsEntry* selectedEntry() const { return static_cast<MRV2lsEntry*>(getCurrent()); }
    void chooseRow(FSEntry* entry);
    // Moves the deepest selection to the next (+1) or previous (-1) selectable row.
    void step(int direction);

    std::vector<std::string> allowedPrefixes;
    Images images;
    VSTGUI::CBitmap* missingLinkImage = nullptr;
    bool rawNames;
    bool markFlag = false;
    std::deque<std::string> back;
    std::deque<std::string> forward;
};
