// The preset-manager panel's two lists: bank and preset files dropped from
// the desktop, rows dragged within the list to reorder them, and a mark of
// where a drop would land while something is dragged over the list.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class PluginPresetManagerComponent;
class PresetManager;

// What the two lists share: the drop index and its mark.
class PresetPanelListBox : public juce::ListBox,
                           public juce::FileDragAndDropTarget,
                           public juce::DragAndDropTarget
{
public:
    PresetPanelListBox(const juce::String& name, PluginPresetManagerComponent& panel);

    // -1 while nothing is dragged over the list.
    int getDropIndex() const { return dropIndex; }

    void paintOverChildren(juce::Graphics& g) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    bool isInterestedInDragSource(const SourceDetails& source) override;
    void itemDragMove(const SourceDetails& source) override;
    void itemDragExit(const SourceDetails& source) override;

protected:
    // Where a drop at the position would land, in rows; see the subclasses.
    virtual int dropIndexAt(int x, int y) = 0;
    // Whether the drop index names a slot to replace rather than a gap.
    virtual bool dropsOnSlot() const { return false; }
    // Files come from outside; rows are dragged within the list, which only
    // a drag of the enclosing drag-and-drop container does.
    void updateDropIndex(int x, int y, bool files);
    void clearDropIndex();
    // The insertion index before or after the row under the position.
    int insertionIndexAt(int x, int y, bool outsideAsFirstRow);
    // The extension after the last ".", lower case, without the dot.
    static juce::String extensionOf(const juce::String& path);

    PluginPresetManagerComponent* panel;
    PresetManager* manager;
    int dropIndex = -1;
    bool draggingFiles = false;
};

class BankListBox : public PresetPanelListBox
{
public:
    BankListBox(const juce::String& name, PluginPresetManagerComponent& panel);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void itemDropped(const SourceDetails& source) override;

protected:
    int dropIndexAt(int x, int y) override { return insertionIndexAt(x, y, false); }

private:
    void dropBankFiles(const juce::StringArray& files, int target);
    void dropPresetFilesAsBank(const juce::StringArray& files, int target);
};

class PresetListBox : public PresetPanelListBox
{
public:
    PresetListBox(const juce::String& name, PluginPresetManagerComponent& panel);

    bool hasFixedSlots() const { return fixedSlots; }
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void itemDropped(const SourceDetails& source) override;

protected:
    int dropIndexAt(int x, int y) override;
    bool dropsOnSlot() const override { return fixedSlots && draggingFiles; }

private:
    // The preset a drop index lands on: the row's, or after the last visible
    // one at or beyond the rows.
    int presetAtDropIndex() const;

    bool fixedSlots;
};

}  // namespace qz
