// The preset-manager panel's bank and preset lists: file drops, row drags and
// the drop mark.
#include "effects/plugin/PresetListBoxes.h"

#include "effects/plugin/PluginPresetManagerComponent.h"
#include "effects/runtime/PresetManager.h"

namespace qz {

// The list starts without a model, so the row counts below treat a missing model as 0 rows. The
// manager may be null too, which the drop handlers check before using it.
PresetPanelListBox::PresetPanelListBox(const juce::String& name, PluginPresetManagerComponent& owner)
    : juce::ListBox(name, nullptr), panel(&owner), manager(owner.getUserManager())
{
}

// "Lead.SXB" gives "sxb"; a path without a dot gives an empty string.
juce::String PresetPanelListBox::extensionOf(const juce::String& path)
{
    const int dot = path.lastIndexOfChar('.');
    return dot < 0 ? juce::String() : path.substring(dot + 1).toLowerCase();
}

// Returns a gap from 0 to the number of rows, or -1 if the position is on no row and
// outsideAsFirstRow is false. Above the list means gap 0, below the last row the gap after it.
int PresetPanelListBox::insertionIndexAt(int x, int y, bool outsideAsFirstRow)
{
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    if (y < 0 || rows < 1)
        return 0;
    if (y >= getRowPosition(rows - 1, true).getBottom())
        return rows;
    const int row = getRowContainingPosition(x, y);
    if (row < 0)
        return outsideAsFirstRow ? 0 : -1;
    const auto bounds = getRowPosition(row, true);
    // The row's middle decides. For row 3 at y 60 with height 20, a y of 70 gives gap 3 and 71
    // gives gap 4.
    return y > bounds.getY() + bounds.getHeight() / 2 ? row + 1 : row;
}

// draggingFiles must be set before dropIndexAt is called, because the preset list chooses between
// slot and gap by it. A change of kind repaints even at the same index, since the mark changes
// between a frame and a line.
void PresetPanelListBox::updateDropIndex(int x, int y, bool files)
{
    const bool kindChanged = files != draggingFiles;
    draggingFiles = files;
    const int index = dropIndexAt(x, y);
    if (index != dropIndex || kindChanged)
    {
        dropIndex = index;
        repaint();
    }
}

void PresetPanelListBox::clearDropIndex()
{
    if (dropIndex != -1)
    {
        dropIndex = -1;
        repaint();
    }
}

void PresetPanelListBox::paintOverChildren(juce::Graphics& g)
{
    juce::ListBox::paintOverChildren(g);
    if (dropIndex < 0)
        return;
    g.setColour(findColour(PluginPresetManagerComponent::dropIndicatorColourId, true));
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    if (dropsOnSlot())
    {
        g.drawRect(getRowPosition(dropIndex, true), 1);
        return;
    }
    // Gap n is drawn at the top edge of row n. The gap after the last row uses that row's bottom
    // edge, and an empty list uses the place where row 0 would be.
    const int top = dropIndex < rows || rows == 0 ? getRowPosition(dropIndex, true).getY()
                                                  : getRowPosition(rows - 1, true).getBottom();
    g.fillRect(0, top - 1, getWidth(), 3);
}

void PresetPanelListBox::fileDragMove(const juce::StringArray&, int x, int y)
{
    updateDropIndex(x, y, true);
}

void PresetPanelListBox::fileDragExit(const juce::StringArray&)
{
    clearDropIndex();
}

// A row drag names its list box as the source, so comparing with this list keeps bank rows out of
// the preset list and the reverse.
bool PresetPanelListBox::isInterestedInDragSource(const SourceDetails& source)
{
    return source.sourceComponent.get() == this;
}

void PresetPanelListBox::itemDragMove(const SourceDetails& source)
{
    updateDropIndex(source.localPosition.x, source.localPosition.y, false);
}

void PresetPanelListBox::itemDragExit(const SourceDetails&)
{
    clearDropIndex();
}

// The bank list.

BankListBox::BankListBox(const juce::String& name, PluginPresetManagerComponent& owner)
    : PresetPanelListBox(name, owner)
{
}

// The first file sets the extension and the others must match it, ignoring case. "a.sxb" with
// "b.SXB" is accepted, "a.sxb" with "b.sxp" is not, so filesDropped can judge the whole drop by
// files[0].
bool BankListBox::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    const int dot = files[0].lastIndexOfChar('.');
    if (dot < 0)
        return false;
    const juce::String extension = files[0].substring(dot);
    if (!extension.equalsIgnoreCase(".sxb") && !extension.equalsIgnoreCase(".sxp"))
        return false;
    for (const auto& file : files)
        if (!file.endsWithIgnoreCase(extension))
            return false;
    return true;
}

void BankListBox::filesDropped(const juce::StringArray& files, int x, int y)
{
    // Recomputed from the release point, which need not be that of the last drag move.
    updateDropIndex(x, y, true);
    if (dropIndex >= 0 && manager != nullptr && isInterestedInFileDrag(files))
    {
        // Rows and banks are numbered separately: bankOfRow translates a visible row, while a drop
        // past the last one goes to the end of all banks.
        const int target = dropIndex >= panel->getNumVisibleBanks() ? manager->getNumBanks()
                                                                    : panel->bankOfRow(dropIndex);
        if (extensionOf(files[0]) == "sxb")
            dropBankFiles(files, target);
        else
            dropPresetFilesAsBank(files, target);
    }
    dropIndex = -1;
    repaint();
}

// The target moves on just after a successful insertion, so valid banks stay adjacent and in
// order. Dropping A, a bad file and B at 2 puts A at 2 and B at 3.
void BankListBox::dropBankFiles(const juce::StringArray& files, int target)
{
    for (const auto& path : files)
    {
        const juce::File file(path);
        const auto document = PluginPresetManagerComponent::readDocument(file);
        if (document != nullptr && manager->insertBankFromXml(target, *document, {}, true))
            ++target;
        else
            panel->showMessage("Invalid bank", file.getFileName() + " does not contain a valid bank for this product");
    }
}

// Collects the files in one new bank. With fixed slots the limit applies to files tried, not to
// presets stored: of 10 files for 8 slots the last 2 are not read, even if an earlier one is
// invalid.
void BankListBox::dropPresetFilesAsBank(const juce::StringArray& files, int target)
{
    const int taken = manager->hasFixedSlots() ? std::min(files.size(), manager->getNumFixedSlots()) : files.size();
    if (!manager->insertBank(target, "New bank", {}, true))
        return;
    int slot = 0;
    for (int i = 0; i < taken; ++i)
    {
        const juce::File file(files[i]);
        const auto document = PluginPresetManagerComponent::readDocument(file);
        if (document != nullptr
            && manager->insertPresetFromXml(!manager->hasFixedSlots(), target, slot, *document,
                                            file.getFileNameWithoutExtension(), true))
        {
            ++slot;
            continue;
        }
        // The slot stays the same for the next file, so a skipped one leaves no hole. Aborting
        // keeps the bank and the presets stored so far.
        if (!panel->askQuestion("Invalid preset",
                                "\"" + file.getFullPathName() + "\"\n"
                                    + "does not contain a valid preset for this product and will be skipped",
                                "Continue with next file", "Abort"))
            return;
    }
}

// The drag description must hold the dragged row's number, which is translated to a bank like the
// drop position.
void BankListBox::itemDropped(const SourceDetails& source)
{
    updateDropIndex(source.localPosition.x, source.localPosition.y, false);
    const int from = panel->bankOfRow(static_cast<int>(source.description));
    int to = dropIndex >= panel->getNumVisibleBanks() ? (manager != nullptr ? manager->getNumBanks() : 0)
                                                      : panel->bankOfRow(dropIndex);
    if (from >= 0 && manager != nullptr)
    {
        // The target is a gap counted with the moved bank still in place, and taking it out shifts
        // later gaps down by one. Moving bank 1 to gap 4 gives position 3; moving bank 3 to gap 1
        // stays 1.
        if (from < to)
            --to;
        if (to >= 0)
            manager->moveBank(from, to, true);
    }
    dropIndex = -1;
    repaint();
}

// The preset list.

PresetListBox::PresetListBox(const juce::String& name, PluginPresetManagerComponent& owner)
    : PresetPanelListBox(name, owner), fixedSlots(manager != nullptr && manager->hasFixedSlots())
{
}

// When dropping on a slot, the index is the row under the pointer, and -1 anywhere else, as there
// is no gap to fall back on.
int PresetListBox::dropIndexAt(int x, int y)
{
    if (!dropsOnSlot())
        return insertionIndexAt(x, y, true);
    const int row = getRowContainingPosition(x, y);
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    return juce::isPositiveAndBelow(row, rows) ? row : -1;
}

// With fixed slots a drop replaces a single preset, so more than one file is refused.
bool PresetListBox::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (files.isEmpty() || (fixedSlots && files.size() != 1))
        return false;
    for (const auto& file : files)
        if (!file.endsWithIgnoreCase(".sxp"))
            return false;
    return true;
}

// Needs a manager; both callers check for it first. If the visible rows show presets 2, 5 and 7,
// index 1 gives 5 and index 3 gives 8, directly behind the last visible preset rather than at the
// end of the bank. With no rows the bank's preset count is used.
int PresetListBox::presetAtDropIndex() const
{
    if (dropIndex < 0)
        return -1;
    const int rows = panel->getNumVisiblePresets();
    if (dropIndex < rows)
        return panel->presetOfRow(dropIndex);
    return rows > 0 ? panel->presetOfRow(rows - 1) + 1 : manager->getNumPresets(panel->getShownBank());
}

void PresetListBox::filesDropped(const juce::StringArray& files, int x, int y)
{
    updateDropIndex(x, y, true);
    const int bank = panel->getShownBank();
    int target = manager != nullptr && bank >= 0 ? presetAtDropIndex() : -1;
    if (target >= 0 && isInterestedInFileDrag(files) && panel->isPresetEditable(bank, target))
    {
        const auto refuse = [this](const juce::File& file) {
            panel->showMessage("Invalid preset",
                               file.getFileName() + " does not contain a valid preset for this product");
        };
        if (!fixedSlots)
        {
            // As with banks, a refused file does not advance the target, so the valid presets end
            // up next to each other.
            for (const auto& path : files)
            {
                const juce::File file(path);
                const auto document = PluginPresetManagerComponent::readDocument(file);
                if (document != nullptr
                    && manager->insertPresetFromXml(true, bank, target, *document, file.getFileNameWithoutExtension(),
                                                    true))
                    ++target;
                else
                    refuse(file);
            }
        }
        else if (manager->isPresetSlotEmpty(bank, target)
                 || panel->askQuestion("Overwrite preset", "The preset will be overwritten. Continue?"))
        {
            // There is exactly one file here, because isInterestedInFileDrag refuses any other
            // number for fixed slots. An empty slot is filled without asking, and a declined
            // question changes nothing.
            const juce::File file(files[0]);
            const auto document = PluginPresetManagerComponent::readDocument(file);
            if (document == nullptr
                || !manager->insertPresetFromXml(false, bank, target, *document, file.getFileNameWithoutExtension(),
                                                 true))
                refuse(file);
        }
    }
    dropIndex = -1;
    repaint();
}

void PresetListBox::itemDropped(const SourceDetails& source)
{
    // Passing false makes this a gap even with fixed slots, since rows are moved between others
    // and do not replace them.
    updateDropIndex(source.localPosition.x, source.localPosition.y, false);
    const int bank = panel->getShownBank();
    const int from = panel->presetOfRow(static_cast<int>(source.description));
    const int to = manager != nullptr ? presetAtDropIndex() : -1;
    // A move down the list loses one position to the preset's own removal: from 2 to gap 5 ends at
    // 4, while from 5 to gap 2 ends at 2.
    if (from >= 0 && to >= 0 && bank >= 0 && manager != nullptr)
        manager->movePreset(bank, from, from < to ? to - 1 : to, true);
    dropIndex = -1;
    repaint();
}

}  // namespace qz
