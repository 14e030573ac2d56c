// The settings window's MIDI libraries page: the folders of MIDI files the
// user can include in the groove database besides the installed packs (the
// User MIDI folder, extra folders of the MIDI library folder, folders that
// disappeared, My MIDI Files and the user libraries), each with a checkbox
// and a menu, and a button that adds a user library. Nothing reaches the
// database before OK; while the database is busy a status cover lies over
// the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/settings/SettingsPage.h"
#include "gui/widgets/ContextMenu.h"

class CIdMenu;
class COnOffButtonWithText;
class DatabaseDialog_Settings;
class GrooveLibraryList;
class Label;
class LSScrollbarDrawer;

namespace VSTGUI {
class CKickButton;
class COnOffButton;
class CResizableScrollView;
}

class BrowserSettingsView : public SettingsPage
{
public:
    enum Tag : int32_t
    {
        kAddTag = 0,
        kMenuTag = 3,
        kCheckboxTag = 4,
    };
    enum MenuEntry : int32_t
    {
        kRemoveEntry = 0,
        kOpenEntry = 1,
        kSyncEntry = 2,
    };
    static constexpr int kRowWidth = 247;
    static constexpr int kRowHeight = 18;
    static constexpr const char* kAddTitle = "Add User Library Path";
    static constexpr const char* kPacksRefusal = "Cannot add path.\nBrantwick MIDI packs are located here.";
    static constexpr const char* kUserMidiRefusal = "Cannot add path.\nMarovia User MIDI is located here.";
    static constexpr const char* kRootRefusal = "Cannot add path.\nA file system root cannot be a user library.";
    static constexpr const char* kAddedRefusal = "This path is already added.";
    static constexpr const char* kBusyAlert =
        "The MIDI database is being updated: your changes to the MIDI libraries were not applied. Press OK again "
        "once the update has finished.";

    // One folder row.
    class UserFolderEntity : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
    {
    public:
        enum Kind
        {
            kUserMidi,
            kMyMidiFiles,
            kUserLibrary,
            kExtraFolder,
            kMissingFolder,
        };
        enum Tag : int32_t
        {
            kArrowTag = 1,
            kNameTag = 2,
        };

        UserFolderEntity(BrowserSettingsView* page, const std::string& path, const std::string& name, Kind kind,
                         bool checked, VSTGUI::CFrame* frame);

        void valueChanged(VSTGUI::CControl* control) override;
        VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

        void setSelected(bool selected);
        bool isChecked() const;
        bool isChanged() const;

        const std::string path;
        const std::string name;
        const std::string tooltip;
        const Kind kind;
        const bool exists;
        COnOffButtonWithText* nameButton = nullptr;
        VSTGUI::CKickButton* arrow = nullptr;
        VSTGUI::COnOffButton* checkbox = nullptr;

        CLASS_METHODS_NOCOPY(UserFolderEntity, CViewContainer)

    private:
        BrowserSettingsView* page;
        bool initiallyChecked;
    };

    BrowserSettingsView(SettingsHost* editor, InstrumentSettings* instrument, const VSTGUI::CRect& size,
                        VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    ~BrowserSettingsView() override;

    void rebuild();
    // Rows top to bottom; position 0 shows the top, 1 the bottom.
    void relayout(float position);
    void selectRow(UserFolderEntity* row);
    // The selected row's menu at a point in frame coordinates.
    void openRowMenu(const VSTGUI::CPoint& where);
    bool hasChanges() const override;
    // False (with an alert, the edits kept) when the database cannot take them.
    bool applyChanges();
    bool apply() override { return applyChanges(); }
    void refresh() override;
    void valueChanged(VSTGUI::CControl* control) override;

    // The database cover of the page (kinds as DatabaseDialog's).
    void placeCover(int32_t kind);
    void removeCover();
    void showCoverError();
    bool hasCover() const { return cover != nullptr; }
    DatabaseDialog_Settings* getCover() const { return cover; }

    // The row a folder dialog's choice would add, or the refusal to show.
    std::string checkNewFolder(const std::string& chosen) const;
    // The display name of a folder of the MIDI library folder; empty for a
    // group folder, which gets no row.
    static std::string extraFolderName(const std::string& folderName);

    UserFolderEntity* getUserMidiRow() const { return userMidiRow; }
    UserFolderEntity* getMyMidiFilesRow() const { return myMidiFilesRow; }
    const std::vector<UserFolderEntity*>& getUserLibraryRows() const { return userLibraryRows; }
    const std::vector<UserFolderEntity*>& getExtraFolderRows() const { return extraFolderRows; }
    UserFolderEntity* getSelectedRow() const { return selectedRow; }
    Label* getUserLibrariesHeading() const { return userLibrariesHeading; }
    Label* getExtraFoldersHeading() const { return extraFoldersHeading; }
    CIdMenu* getUserLibraryMenu() const { return userLibraryMenu.idMenu(); }
    CIdMenu* getFolderMenu() const { return folderMenu.idMenu(); }
    VSTGUI::CResizableScrollView* getList() const { return list; }
    bool isRemovePending() const { return removePending; }

    CLASS_METHODS_NOCOPY(BrowserSettingsView, SettingsPage)

private:
    friend class UserFolderEntity;
    UserFolderEntity* addRow(const std::string& path, const std::string& name, UserFolderEntity::Kind kind,
                             bool checked);
    // The user database's library list; null without a user database.
    const GrooveLibraryList* userLibraryList() const;
    bool isIncluded(const std::string& path) const;
    bool isLibraryFolder(const std::string& folderName) const;
    void addUserLibrary();
    void openFolder(const UserFolderEntity& row);

    bool userMidiIncluded = false;
    bool myMidiFilesIncluded = false;
    ContextMenu userLibraryMenu;
    ContextMenu folderMenu;
    VSTGUI::CResizableScrollView* list = nullptr;
    LSScrollbarDrawer* scrollbarDrawer = nullptr;
    std::vector<UserFolderEntity*> userLibraryRows;
    std::vector<UserFolderEntity*> extraFolderRows;
    UserFolderEntity* selectedRow = nullptr;
    UserFolderEntity* userMidiRow = nullptr;
    UserFolderEntity* myMidiFilesRow = nullptr;
    Label* userLibrariesHeading = nullptr;
    Label* extraFoldersHeading = nullptr;
    VSTGUI::CBitmap* exclamation = nullptr;
    bool removePending = false;
    DatabaseDialog_Settings* cover = nullptr;
    bool coverErrorShown = false;
    bool changed = false;
};
