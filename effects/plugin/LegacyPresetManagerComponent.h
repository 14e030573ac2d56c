// The older preset-manager panel: the banks of a preset manager in one list,
// the presets of the selected bank in another, buttons and right-click menus
// for every bank and preset operation, and the processor's state loaded from
// and saved into presets. It follows the manager through its "pm_" action
// messages and remembers the selected bank ("lsB") and the selected preset of
// every bank ("lsP;<bank>") in the processor's property set. Abstract: a
// product answers the five hooks and places the children. Message thread only.
#pragma once

#include "effects/gui/ComponentContainer.h"
#include "effects/gui/ListBoxModelProxy.h"
#include "effects/runtime/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qz {

class ProAudioProcessor;

namespace legacy {

class BankListBoxModel : public ListBoxModelProxy
{
};

class PresetListBoxModel : public ListBoxModelProxy
{
public:
    int shownBank = -1;
};

class PresetManagerComponentBase : public ComponentContainer,
                                   public juce::ActionListener,
                                   public juce::Button::Listener,
                                   public ListBoxModelProxy::Delegate
{
public:
    // The selected variant of each is the unselected one plus 0x20.
    enum ColourIds
    {
        bankRowBackgroundColourId = 0x20002210,
        bankRowNameColourId = 0x20002220,
        bankRowNumberColourId = 0x20002228,
        presetRowBackgroundColourId = 0x20002250,
        presetRowNameColourId = 0x20002260,
        presetRowNumberColourId = 0x20002268,
        starColourId = 0x20002269,
        favouriteStarColourId = 0x2000226A,
    };
    static constexpr int kSelectedColourOffset = 0x20;

    enum ButtonStyle
    {
        drawableClearButton = 1,
        drawableAddBankButton = 2,
        drawableRemoveBankButton = 4,
    };

    PresetManagerComponentBase(const juce::String& componentName, PresetManager* presetManager,
                               PresetManager* factoryPresetManager, ProAudioProcessor* processor, int starMode,
                               int buttonStyles);
    ~PresetManagerComponentBase() override;

    virtual bool canModifyPresets() = 0;
    virtual bool confirmDiscardingChanges() = 0;
    virtual bool confirmOverwriting() = 0;
    virtual juce::File getFileChooserLocation() = 0;
    virtual void setFileChooserLocation(const juce::File& directory) = 0;
    virtual void paintBankRow(juce::Graphics& g, int bank, int width, int height, bool selected);
    virtual void paintPresetRow(juce::Graphics& g, int bank, int preset, int width, int height, bool selected);
    virtual juce::Path createStarPath();
    virtual juce::Point<float> getStarCentre();
    virtual bool isPresetShown(int bank, int preset);

    void colourChanged() override;
    void actionListenerCallback(const juce::String& message) override;
    void buttonClicked(juce::Button* button) override;

    // Appearance. A null font goes back to the graphics context's.
    void setRowFont(const juce::Font* font);
    void setNumberColumnWidth(int width);
    void setStarColumnWidth(int width);
    int getNumberColumnWidth() const { return numberColumnWidth; }
    int getStarColumnWidth() const { return starColumnWidth; }
    void setListOutlineThickness(int thickness);
    void setLoadedPresetText(const juce::String& text);
    void setDirtyIndicatorVisible(bool visible);
    // Selects the bank and, when shown, the preset of the identifier (decimal).
    void showPreset(const juce::String& presetId);

    PresetManager* getPresetManager() const { return presetManager; }
    int getShownBank() const { return presetModel->shownBank; }
    bool hasFavouriteStars() const { return starMode == 1; }
    juce::AudioProcessorEditor* findEditor() const;

    juce::ListBox& getBankList() const { return *bankList; }
    juce::ListBox& getPresetList() const { return *presetList; }
    const juce::Array<int>& getRememberedPresets() const { return rememberedPresets; }
    const juce::Array<int>& getVisiblePresets() const { return visiblePresets; }

    // Bank operations (-1: after the last bank).
    void createBank(int index);
    void renameBank(int bank);
    void deleteBank(int bank, bool askFirst);
    void copyBank(bool cut, int bank);
    void pasteBank(int index);
    void importBank(int index);
    void exportBank(int bank);
    void restoreBank(int bank, int factoryBank);
    void importPresetsAsNewBank(int index);
    // Preset operations (-1: after the last preset).
    void loadPreset(int bank, int preset);
    void savePreset(int bank, int preset);
    void renamePreset(int bank, int preset);
    void clearPreset(int bank, int preset, bool askFirst);
    void copyPreset(bool cut, int bank, int preset);
    void pastePreset(int bank, int preset);
    void importPreset(int bank, int preset);
    void exportPreset(int bank, int preset);

    // The name prompt: true on OK, with the name trimmed (empty allowed).
    virtual bool askForName(juce::String& name, bool forPreset, bool withCancel);

    // Selection memory.
    void saveSelectionState();
    void loadSelectionState();
    void restoreBankSelection();
    void refreshPresetList();

    // The menus as they would open now, and what a choice does.
    juce::PopupMenu createBankMenu(int row);
    juce::PopupMenu createPresetMenu(int bank, int preset);
    juce::PopupMenu createBackgroundMenu();
    void performBankMenuItem(int row, int id);
    void performPresetMenuItem(int bank, int preset, int id);
    void performBackgroundMenuItem(int id);

    // ListBoxModelProxy::Delegate.
    int getNumRows(ListBoxModelProxy& proxy) override;
    void paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g, int width, int height,
                          bool selected) override;
    void selectedRowsChanged(ListBoxModelProxy& proxy, int lastRow) override;
    void backgroundClicked(ListBoxModelProxy& proxy, const juce::MouseEvent& event) override;
    void listBoxItemClicked(ListBoxModelProxy& proxy, int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(ListBoxModelProxy& proxy, int row, const juce::MouseEvent& event) override;
    void deleteKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected) override;
    void returnKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected) override;

protected:
    // The modal steps, each associated with findEditor(); virtual so that
    // tests can script them.
    // A warning with one "OK" button.
    virtual void showWarning(const juce::String& title, const juce::String& text);
    // An OK/Cancel box with "Yes" and "No": true for "Yes".
    virtual bool confirm(const juce::String& title, const juce::String& text);
    // The skipped-file question: true for "Continue with next file".
    virtual bool askToContinue(const juce::String& title, const juce::String& text);
    // Native choosers; an empty result when cancelled.
    virtual juce::Array<juce::File> chooseFilesToOpen(const juce::String& title, const juce::String& patterns,
                                                      bool several);
    virtual juce::File chooseFileToSave(const juce::String& title, const juce::String& patterns);
    virtual int showMenu(const juce::PopupMenu& menu);
    virtual juce::String getClipboardText();
    virtual void putOnClipboard(const juce::String& text);

private:
    bool isBankModel(const ListBoxModelProxy& proxy) const { return &proxy == bankModel.get(); }
    bool isPresetModel(const ListBoxModelProxy& proxy) const { return &proxy == presetModel.get(); }
    void selectBankRow(int row);
    void selectPresetRow(int row);
    juce::Rectangle<int> getStarArea(bool enlarged);
    juce::Colour rowColour(int id, bool selected, float alpha = 1.0f) const;
    void insertRemembered(int index);
    juce::File chooseOneToOpen(bool banks);
    juce::File chooseToSave(bool banks);
    juce::String importPatterns(bool banks) const;
    bool writeOut(juce::XmlElement* element, const juce::File& file);

    juce::ListBox* bankList = nullptr;
    juce::ListBox* presetList = nullptr;
    PresetManager* presetManager = nullptr;
    PresetManager* factoryPresetManager = nullptr;
    ProAudioProcessor* processor = nullptr;
    int starMode = 0;
    juce::Path starPath;
    std::unique_ptr<BankListBoxModel> bankModel;
    std::unique_ptr<PresetListBoxModel> presetModel;
    juce::Font rowFont;
    bool useRowFont = false;
    int numberColumnWidth = 0;
    int starColumnWidth = 0;
    juce::Array<int> rememberedPresets;
    juce::Array<int> visiblePresets;
};

}  // namespace legacy
}  // namespace qz
