// The preset-manager panel: the user's banks above the presets of the selected
// bank, the name of the last loaded preset with its unsaved-changes dot, and
// buttons, menus, keys and drag and drop for every bank and preset command.
// Selections are kept in the plug-in core's editor state, so a reopened
// editor shows the same bank and the same preset in every bank.
// Message thread only.
#pragma once

#include "effects/gui/ComponentContainer.h"
#include "effects/gui/ListBoxModelProxy.h"
#include "effects/runtime/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qz {

class BankListBox;
class PluginCore;
class PresetDirtyIndicator;
class PresetListBox;

// The preset list's model: a proxy that also knows which bank it shows.
class PresetListBoxModel : public ListBoxModelProxy
{
public:
    int shownBank = -1;
};

class PluginPresetManagerComponent : public ComponentContainer,
                                     public PresetManager::Listener,
                                     public juce::Button::Listener,
                                     public ListBoxModelProxy::Delegate
{
public:
    enum ColourIds
    {
        rowBackgroundColourId = 0x20002310,
        rowNameColourId = 0x20002320,
        rowNumberColourId = 0x20002328,
        selectedRowBackgroundColourId = 0x20002330,
        selectedRowNameColourId = 0x20002340,
        selectedRowNumberColourId = 0x20002348,
        starColourId = 0x20002389,
        favouriteStarColourId = 0x2000238A,
        dirtyIndicatorColourId = 0x20002390,
        dropIndicatorColourId = 0x20002400,
    };

    // Style bits of the buttons: drawable (image) buttons in place of text.
    enum ButtonStyle
    {
        drawableClearButton = 1,
        drawableAddBankButton = 2,
        drawableRemoveBankButton = 4,
    };

    // Exchange documents above this size are refused unread, in bytes.
    static constexpr juce::int64 kMaxDocumentBytes = 64 * 1024 * 1024;

    PluginPresetManagerComponent(const juce::String& componentName, PluginCore* core, int buttonStyle);
    ~PluginPresetManagerComponent() override;

    virtual bool isBankVisible(int bank);
    virtual bool isBankEditable(int bank);
    virtual bool isPresetVisible(int bank, int preset);
    virtual bool isPresetEditable(int bank, int preset);
    virtual void layoutChildren();
    virtual void paintBankRow(juce::Graphics& g, int bank, int width, int height, bool selected, bool editable,
                              int row);
    virtual void paintPresetRow(juce::Graphics& g, int bank, int preset, int width, int height, bool selected,
                                bool editable);
    virtual bool hitsStar(juce::Point<int> position, int rowWidth, int rowHeight);
    virtual void bankEditRefused(int bank);
    virtual void presetEditRefused(int bank, int preset);

    void resized() override;

    void setStarsShown(bool shown);
    bool areStarsShown() const { return starsShown; }
    void setLoadingEmptySlotsAllowed(bool allowed);
    bool isLoadingEmptySlotsAllowed() const { return loadEmptySlots; }
    // -1: the look-and-feel's height.
    void setMenuItemHeight(int height) { menuItemHeight = height; }
    // Not owned; null associates alerts with no component.
    void setAlertParent(juce::Component* parent) { alertParent = parent; }
    juce::Component* getAlertParent() const { return alertParent; }

    PresetManager* getUserManager() const { return userManager; }
    PresetManager* getFactoryManager() const { return factoryManager; }
    PluginCore* getCore() const { return core; }
    int getShownBank() const { return presetModel->shownBank; }
    // Selects the bank and preset rows of the preset with this id (a decimal
    // text); false, nothing selected, for an empty or unknown id.
    bool selectPresetById(const juce::String& identifier);
    // The label's text, without notification.
    void showPresetName(const juce::String& name);
    juce::String getShownPresetName() const;
    void setDirtyShown(bool shown);
    bool isDirtyShown() const;
    // The bank or preset a row shows; -1 outside the rows.
    int bankOfRow(int row) const;
    int presetOfRow(int row) const;
    int rowOfBank(int bank) const { return visibleBanks.indexOf(bank); }
    int rowOfPreset(int preset) const { return visiblePresets.indexOf(preset); }
    int getNumVisibleBanks() const { return visibleBanks.size(); }
    int getNumVisiblePresets() const { return visiblePresets.size(); }
    // The preset last selected in the bank, or -1.
    int getRememberedPreset(int bank) const;

    BankListBox& getBankList() const { return *bankList; }
    PresetListBox& getPresetList() const { return *presetList; }

    // PresetManager::Listener (the user manager).
    void databaseOpened(PresetManager&) override;
    void databaseClosed(PresetManager&) override;
    void bankInserted(PresetManager&, int bank) override;
    void bankDeleted(PresetManager&, int bank) override;
    void bankChanged(PresetManager&, int bank) override;
    void bankMoved(PresetManager&, int from, int to) override;
    void presetChanged(PresetManager&, int bank, int preset) override;
    void presetMoved(PresetManager&, int bank, int from, int to) override;
    // A bank without fixed slots gains or loses rows: the shown one is rebuilt.
    void bankEmptied(PresetManager&, int bank) override;
    void presetInserted(PresetManager&, int bank, int preset) override;
    void presetDeleted(PresetManager&, int bank, int preset) override;

    // ListBoxModelProxy::Delegate.
    int getNumRows(ListBoxModelProxy& proxy) override;
    void paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g, int width, int height,
                          bool selected) override;
    void selectedRowsChanged(ListBoxModelProxy& proxy, int lastRow) override;
    void backgroundClicked(ListBoxModelProxy& proxy, const juce::MouseEvent& event) override;
    void listBoxItemClicked(ListBoxModelProxy& proxy, int row, const juce::MouseEvent& event) override;
    void listBoxItemClickedAgain(ListBoxModelProxy& proxy, int row) override;
    void listBoxItemDoubleClicked(ListBoxModelProxy& proxy, int row, const juce::MouseEvent& event) override;
    void deleteKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected) override;
    void returnKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected) override;
    juce::var getDragSourceDescription(ListBoxModelProxy& proxy, const juce::SparseSet<int>& rows) override;

    void buttonClicked(juce::Button* button) override;

    // Bank commands.
    void createBank(int index);
    void renameBank(int bank);
    void deleteBank(int bank, bool confirm);
    void copyBank(int bank);
    void cutBank(int bank);
    void pasteBank(int index);
    void exportBank(int bank, bool inlineXml);
    void importBank(int index);
    void restoreBank(int bank, int factoryBank);
    // Preset commands in the shown bank.
    void renamePreset(int preset);
    void copyPreset(int preset);
    void cutPreset(int preset);
    void pastePreset(int preset);
    void loadPreset(int preset);
    void savePreset(int preset);
    void clearPreset(int preset, bool confirm);
    void exportPreset(int preset, bool inlineXml);
    void importPreset(int preset);
    // The menus, given the modifier keys of the click that opened them.
    void showBankMenu(int bank, const juce::ModifierKeys& mods);
    void showPresetMenu(int preset, const juce::ModifierKeys& mods);
    void showBackgroundMenu();
    // The menus as they would open now.
    juce::PopupMenu createBankMenu(bool altDown);
    juce::PopupMenu createPresetMenu(int preset, bool altDown);
    juce::PopupMenu createBackgroundMenu();

    // The name prompt: true on OK, with the entered name trimmed.
    virtual bool askForName(juce::String& name, bool preset);

    // A modal alert with one "OK" button.
    virtual void showMessage(const juce::String& title, const juce::String& text);
    // A modal question: true for the first button.
    virtual bool askQuestion(const juce::String& title, const juce::String& text,
                             const juce::String& yesText = "Yes", const juce::String& noText = "No");
    // A native file chooser; a non-existent file when cancelled.
    virtual juce::File chooseFile(const juce::String& title, const juce::File& initialFile,
                                  const juce::String& patterns, bool forSaving);
    // Shows the menu modally and answers the chosen item id, 0 for none.
    virtual int showMenu(juce::PopupMenu& menu);
    virtual juce::String getClipboardText();
    virtual void putOnClipboard(const juce::String& text);

    // Reads an exchange document from a file or a text; null (logged) for
    // more than kMaxDocumentBytes or text that is no well-formed XML.
    static std::unique_ptr<juce::XmlElement> readDocument(const juce::File& file);
    static std::unique_ptr<juce::XmlElement> parseDocument(const juce::String& text);

private:
    void refreshBankRows();
    void rebuildPresetRows();
    void saveSelections();
    void restoreSelections();
    void selectBankRow(int row);
    void rememberPreset(int bank, int preset);

    bool isBankModel(const ListBoxModelProxy& proxy) const { return &proxy == bankModel.get(); }
    bool filled(int preset) const;
    bool confirmOverwriteIfAsked(const juce::File& file);
    juce::File startFolder() const;
    void rememberFolderOf(const juce::File& chosen);
    juce::File chooseWithExtension(const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                   bool forSaving, const juce::String& extension);
    void writeDocument(juce::XmlElement* document, const juce::File& file);
    juce::String importPatterns(bool banks) const;
    juce::File chooseImportFile(bool banks);
    bool preferenceOn(int id) const;

    PresetManager* userManager = nullptr;
    PresetManager* factoryManager = nullptr;
    PluginCore* core = nullptr;
    juce::Component* alertParent = nullptr;
    juce::Label* label = nullptr;
    PresetDirtyIndicator* dirtyIndicator = nullptr;
    BankListBox* bankList = nullptr;
    std::unique_ptr<ListBoxModelProxy> bankModel;
    juce::Button* addBankButton = nullptr;
    juce::Button* removeBankButton = nullptr;
    PresetListBox* presetList = nullptr;
    std::unique_ptr<PresetListBoxModel> presetModel;
    juce::Button* loadButton = nullptr;
    juce::Button* saveButton = nullptr;
    juce::Button* clearButton = nullptr;
    bool starsShown = true;
    // Off until a product allows it: an empty slot loads nothing by default.
    bool loadEmptySlots = false;
    int menuItemHeight = -1;
    juce::Array<int> rememberedPresets;
    juce::Array<int> visibleBanks;
    juce::Array<int> visiblePresets;
};

}  // namespace qz
