// The preset menus: one pop-up menu over a preset holder lists its built-in
// presets (with folders and headings), its user presets in a sub-menu and
// the commands to save, delete, manage and rescan them (CMixPresetMenuBase).
// CMixPresetMenu asks for names and confirmations with the preset pages;
// CMixPresetMenuSuspending loads muted, with processing suspended;
// CMixPresetMenuDrumKit loads under the instrument's front lock;
// CMixPresetMenuJustCallback leaves the load to its listener.
// GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mixer/ChannelMask.h"
#include "gui/editor/presets/ComplexMenu.h"
#include "gui/editor/presets/PresetMenuCalls.h"

class EditorBase35;
class MixPresetUser;
class ModalPage;

// The editor's selection a menu hands to its holder with "Next Load
// Selected Only" and "Save Selected As...": the selected channels (set 0)
// or pads (set 1).
class PresetSelectionSource
{
public:
    virtual ~PresetSelectionSource() = default;
    virtual ChannelMask selectionSet(int which) const = 0;
};

class CMixPresetMenuBase : public ComplexMenu, public ComplexMenu::ExtraListener, public PresetMenuCalls
{
public:
    // Flags.
    static constexpr int32_t kPlainMenus = 0x01;        // no check style, no tracking
    static constexpr int32_t kNoUserSubMenu = 0x02;     // see kUserHeading
    static constexpr int32_t kNoManageEntries = 0x04;   // no "Manage in <file manager>", no "Rescan"
    static constexpr int32_t kUserHeading = 0x08;       // with kNoUserSubMenu: a heading, then the commands
    static constexpr int32_t kShowsText = 0x10;
    static constexpr int32_t kAllFactory = 0x20;        // every preset counts as built-in
    static constexpr int32_t kLoadAfterDelete = 0x40;   // the first loadable preset loads after a delete
    static constexpr int32_t kNeedsFolder = 0x80;       // "Manage in <file manager>" off while the folder is missing

    // Command ids.
    static constexpr int32_t kUserSubMenuId = 999;
    static constexpr int32_t kSaveAs = 1000;
    static constexpr int32_t kSave = 1001;
    static constexpr int32_t kDelete = 1002;
    static constexpr int32_t kManage = 1003;
    static constexpr int32_t kRescan = 1004;
    static constexpr int32_t kSaveSelectedAs = 1005;
    static constexpr int32_t kNextLoadSelectedOnly = 1006;

    // Kinds of choice (the reporting control's tag bits 0-10).
    static constexpr int32_t kKindMenu = 0, kKindFactory = 1, kKindUser = 2, kKindOverwrite = 3, kKindName = 4,
                             kKindNumberedName = 5, kKindDelete = 6, kKindNone = 7;

    // A preset name with its number fits in this many characters.
    static constexpr size_t kMaxNameLength = 255;

    CMixPresetMenuBase(EditorBase35* editor, PresetSelectionSource* selectionSource, const VSTGUI::CRect& size,
                       VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* background,
                       MixPresetUser& holder, int32_t flags, std::optional<ChannelMask> filter, std::string name);
    ~CMixPresetMenuBase() override;

    // --- what the variants change ---------------------------------------------------------
    virtual void loadPreset(int index);
    virtual void presetsChanged() {}
    virtual void presetSaved() {}
    // Told the new current preset after a save (its index) and after a delete (-1).
    virtual void currentChanged(int /*index*/) {}
    virtual void applySelection();
    virtual std::string sanitizeName(std::string_view text, bool keepBlanks) const;
    virtual ModalPage* createSavePage() { return nullptr; }
    virtual ModalPage* createDeletePage(const std::string& /*name*/) { return nullptr; }
    virtual void showMessage(const char* text);
    // After every build of the entries (not during construction).
    virtual void entriesBuilt() {}

    // --- the menu's work ----------------------------------------------------------------------
    void buildEntries(std::optional<ChannelMask> filter);
    void selectPreset(int index);
    // The holder's current preset becomes the selected entry.
    void selectCurrent();
    // index -10 or below: the holder's current preset.
    void showPresetName(int index);
    // Loads the previous (-1) or next (+1) preset, skipping headings and names
    // that begin with ">"; 0 at either end of the list, else 1.
    int stepPreset(int direction);
    void savePresetAs(std::string name);
    void savePresetOver(int index);
    void deleteCurrentPreset();

    // --- ExtraListener and PresetMenuCalls -------------------------------------------------------
    int32_t onMenuChoice(VSTGUI::CControl* control) override;
    std::string presetName(int32_t index) override;

    CIdMenu* getUserSubMenu() const { return userSubMenu; }
    MixPresetUser& getHolder() const { return holder; }
    int factoryCount() const;
    bool isSelectedOnly() const { return selectedOnly; }
    int32_t getFlags() const { return flags; }
    // Entries [start, end) that "Save", "Delete" (and "Manage in <file manager>") span.
    int32_t saveRangeStart() const { return saveStart; }
    int32_t saveRangeEnd() const { return saveEnd; }

    CLASS_METHODS_NOCOPY(CMixPresetMenuBase, ComplexMenu)

protected:
    int totalCount() const;
    int currentIndex() const;
    bool isUserPreset(int index) const;
    bool isLoadable(int index) const;
    void enableSaveRange(bool on);
    // The user sub-menu (and its folders) shows index as its chosen entry.
    void makeUserCurrent(int index);
    // The entry the check style marks is the current preset's (or its
    // sub-menu's, or none): a command chosen in the menu never stays marked.
    void markPresetEntry();
    // Loads index as the menu's own choice does (the holder's built-in mark set meanwhile).
    void loadMarked(int index);
    void manageFolder();
    // Adds presets [from, to) to target with the holder's folders and headings.
    void addPresets(int from, int to, CIdMenu* section, int32_t kindTag, const std::optional<ChannelMask>& filter);

    EditorBase35* editor;
    PresetSelectionSource* selectionSource;
    MixPresetUser& holder;
    CIdMenu* userSubMenu = nullptr;
    int32_t saveStart = -1, saveEnd = -1;
    bool selectedOnly = false;
    ChannelMask selection;
    int32_t flags;
    std::optional<ChannelMask> filter;
    std::string name;
    int32_t subMenuStyle;
};

// Names and confirmations come from the preset pages.
class CMixPresetMenu : public CMixPresetMenuBase
{
public:
    using CMixPresetMenuBase::CMixPresetMenuBase;
    ModalPage* createSavePage() override;
    ModalPage* createDeletePage(const std::string& name) override;

    CLASS_METHODS_NOCOPY(CMixPresetMenu, CMixPresetMenuBase)
};

// What loading with processing suspended needs of the instrument.
class PresetLoadSuspension
{
public:
    virtual ~PresetLoadSuspension() = default;
    virtual float masterVolume() = 0;
    virtual void setMasterVolume(float gain) = 0;
    // Marks the instrument as loading a preset; a mark already set gets a
    // nested one. Answers whether the nested mark was raised.
    virtual bool raisePresetLoading() = 0;
    virtual void lowerPresetLoading(bool nested) = 0;
    // False when the audio thread did not leave its block in time.
    virtual bool waitForAudioBlock() = 0;
    virtual bool suspendProcessing() = 0;
    virtual bool resumeProcessing() = 0;
    // The mixer takes up the routing the preset brought.
    virtual void refreshMixer() = 0;
};

// Loads muted and with processing suspended; keeps the holder's current
// preset in step with saves and deletes.
class CMixPresetMenuSuspending : public CMixPresetMenu
{
public:
    static constexpr const char* kUserPresets = "User Presets";

    CMixPresetMenuSuspending(EditorBase35* editor, const VSTGUI::CRect& size, VSTGUI::CControlListener* listener,
                             int32_t tag, VSTGUI::CBitmap* background, MixPresetUser& holder,
                             PresetLoadSuspension* instrument, int32_t flags);

    void loadPreset(int index) override;
    void currentChanged(int index) override;

    CLASS_METHODS_NOCOPY(CMixPresetMenuSuspending, CMixPresetMenu)

private:
    PresetLoadSuspension* instrument;
};

// The instrument's front lock as the kit menu takes it.
class PresetFrontLock
{
public:
    virtual ~PresetFrontLock() = default;
    // False when the audio thread did not leave its block in time; the lock
    // is held either way and must be left.
    virtual bool lockFront() = 0;
    virtual void unlockFront() = 0;
};

// Loads under the instrument's front lock, and tells its listener when the
// list changed or a preset was saved over.
class CMixPresetMenuDrumKit : public CMixPresetMenu
{
public:
    // signalTag < 0: the menu's own tag.
    CMixPresetMenuDrumKit(EditorBase35* editor, PresetSelectionSource* selectionSource, const VSTGUI::CRect& size,
                          VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* background,
                          MixPresetUser& holder, PresetFrontLock* instrument, int32_t signalTag, int32_t flags,
                          std::optional<ChannelMask> filter, std::string name);

    void loadPreset(int index) override;
    void presetsChanged() override;
    void presetSaved() override;
    void currentChanged(int index) override { lastCurrent = index; }

    CLASS_METHODS_NOCOPY(CMixPresetMenuDrumKit, CMixPresetMenu)

private:
    int32_t signalTag() const { return signal < 0 ? getMenuTag() : signal; }

    PresetFrontLock* instrument;
    int32_t signal;
    int lastCurrent = -1;
};

// What the callback menu reads and keeps of the instrument's settings.
class PresetMenuSettings
{
public:
    virtual ~PresetMenuSettings() = default;
    virtual bool exportOptionOn() const = 0;
    // "UserPresetRouts": loading a preset set also sets the output routing.
    virtual bool presetSetsRouting() const = 0;
    virtual void setPresetSetsRouting(bool on) = 0;
};

// Leaves loading to its listener: a choice only makes the preset current
// and signals. Adds "Export to G2" (with the instrument's export option) and
// "Preset Sets Routing".
class CMixPresetMenuJustCallback : public CMixPresetMenu
{
public:
    static constexpr const char* kUserPresets = "User Presets";
    static constexpr int32_t kExportToG2 = 1007;
    static constexpr int32_t kPresetSetsRouting = 1008;

    struct SignalTags
    {
        int32_t listChanged = -1;   // negative: the menu's own tag
        int32_t saved = -1;
        int32_t exported = -1;
    };

    CMixPresetMenuJustCallback(EditorBase35* editor, const VSTGUI::CRect& size, VSTGUI::CControlListener* listener,
                               int32_t tag, VSTGUI::CBitmap* background, MixPresetUser& holder,
                               PresetMenuSettings* settings, SignalTags tags, int32_t flags);

    void loadPreset(int index) override;
    void presetsChanged() override;
    void presetSaved() override;
    void currentChanged(int index) override { lastCurrent = index; }
    int32_t onMenuChoice(VSTGUI::CControl* control) override;
    void entriesBuilt() override { addOwnEntries(); }

    CLASS_METHODS_NOCOPY(CMixPresetMenuJustCallback, CMixPresetMenu)

private:
    int32_t tagOrOwn(int32_t tag) const { return tag < 0 ? getMenuTag() : tag; }
    void addOwnEntries();

    PresetMenuSettings* settings;
    SignalTags tags;
    int lastCurrent = -1;
};
