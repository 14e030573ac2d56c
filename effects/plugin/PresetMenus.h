// What the two preset-manager panels' menus share: the item ids, the preset
// row and list background menus, and the file patterns of imports.
#pragma once

#include "effects/runtime/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz::presetmenus {

enum BankMenuItem
{
    bankRename = 1,
    bankCopy = 2,
    bankCut = 3,
    bankPasteBefore = 4,
    bankPasteAfter = 5,
    bankCreateBefore = 6,
    bankCreateAfter = 7,
    bankDelete = 8,
    bankImportBefore = 9,
    bankImportAfter = 10,
    bankImportPresetsBefore = 11,
    bankImportPresetsAfter = 12,
    bankExport = 13,
    bankRestoreFirst = 14,   // + the factory bank's index
};

enum PresetMenuItem
{
    presetRename = 1,
    presetCopy = 2,
    presetCut = 3,
    presetPaste = 4,
    presetLoad = 5,
    presetSave = 6,
    presetClear = 7,
    presetImport = 8,
    presetExport = 9,
};

enum BackgroundMenuItem
{
    backgroundPaste = 1,
    backgroundCreate = 2,
    backgroundImport = 3,
};

// The menu of a preset row; items that need a stored preset are enabled only
// for a filled slot.
juce::PopupMenu createPresetRowMenu(bool filled, bool clipboardHoldsText, const juce::String& exportText);

// The menu of the bank list's background.
juce::PopupMenu createBackgroundMenu(bool clipboardHoldsText);

// "*.sxb" or "*.sxp", extended by the manager's converter's patterns when it
// handles banks or presets.
juce::String importPatterns(PresetManager* manager, bool banks);

}  // namespace qz::presetmenus
