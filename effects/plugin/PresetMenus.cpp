// The preset-manager panels' shared menus and import patterns.
#include "effects/plugin/PresetMenus.h"

namespace qz::presetmenus {

// Builds the menus both panels show and the file patterns for imports. Each menu returns the
// chosen item's id, so these ids must match the cases of the switch that reads the result; greyed
// items depend on the slot being filled or the clipboard holding text.
juce::PopupMenu createPresetRowMenu(bool filled, bool clipboardHoldsText, const juce::String& exportText)
{
    juce::PopupMenu menu;
    menu.addItem(presetRename, "Rename", filled);
    menu.addSeparator();
    menu.addItem(presetLoad, "Load", filled);
    menu.addItem(presetSave, "Save");
    menu.addItem(presetClear, "Clear", filled);
    menu.addSeparator();
    menu.addItem(presetCopy, "Copy", filled);
    menu.addItem(presetCut, "Cut", filled);
    menu.addItem(presetPaste, "Paste", clipboardHoldsText);
    menu.addSeparator();
    menu.addItem(presetImport, "Import from file");
    menu.addItem(presetExport, exportText, filled);
    return menu;
}

juce::PopupMenu createBackgroundMenu(bool clipboardHoldsText)
{
    juce::PopupMenu menu;
    menu.addItem(backgroundPaste, "Paste", clipboardHoldsText);
    menu.addItem(backgroundCreate, "Create new");
    menu.addItem(backgroundImport, "Import from file");
    return menu;
}

juce::String importPatterns(PresetManager* manager, bool banks)
{
    juce::String patterns = banks ? "*.sxb" : "*.sxp";
    // A missing manager and a missing converter both leave just the panel's own pattern.
    if (auto* converter = manager != nullptr ? manager->getFormatConverter() : nullptr)
    {
        // Appends with a semicolon, JUCE's separator for wildcards: a converter pattern "*.abc"
        // would give "*.sxb;*.abc".
        if (banks && converter->handlesBanks())
            patterns << ";" << converter->getBankFilePatterns();
        else if (!banks && converter->handlesPresets())
            patterns << ";" << converter->getPresetFilePatterns();
    }
    return patterns;
}

}  // namespace qz::presetmenus
