// The older preset-manager panel's bank and preset operations with their
// prompts, confirmations, clipboard and files, and its three menus.
#include "effects/plugin/LegacyPresetManagerComponent.h"

#include <algorithm>


#include "foundation/Log.h"
#include "effects/plugin/PresetMenus.h"
#include "effects/plugin/ProAudioProcessor.h"
#include "effects/runtime/XmlImport.h"

namespace qz::legacy {

using namespace presetmenus;

namespace {

// The processor's own changes, as opposed to the host's (2).
constexpr int kPanelSource = 1;

// Added to a chosen file name that has no extension; a name with a different extension keeps it.
const char* const kLegacyBankExtension = ".sxb";
const char* const kLegacyPresetExtension = ".sxp";

}  // namespace

// The modal steps.

bool PresetManagerComponentBase::askForName(juce::String& name, bool forPreset, bool withCancel)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow window(forPreset ? "Enter preset name" : "Enter bank name", {},
                             juce::MessageBoxIconType::NoIcon, findEditor());
    window.addTextEditor("name", name, {}, false);
    window.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    if (withCancel)
        window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Cancel and Escape return 0 and leave the caller's name untouched. Otherwise the trimmed text
    // is handed back, which may be empty.
    if (window.runModalLoop() == 0)
        return false;
    name = window.getTextEditorContents("name").trim();
    return true;
#else
    // Without modal loops no name can be asked for. The callers treat this like a cancelled prompt
    // and change nothing.
    juce::ignoreUnused(name, forPreset, withCancel);
    return false;
#endif
}

void PresetManagerComponentBase::showWarning(const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, text, "OK", findEditor());
}

bool PresetManagerComponentBase::confirm(const juce::String& title, const juce::String& text)
{
    // With a null callback the box runs modally, so the user's answer is the return value.
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::InfoIcon, title, text, "Yes", "No",
                                              findEditor(), nullptr);
}

bool PresetManagerComponentBase::askToContinue(const juce::String& title, const juce::String& text)
{
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, title, text,
                                              "Continue with next file", "Abort", findEditor(), nullptr);
}

juce::Array<juce::File> PresetManagerComponentBase::chooseFilesToOpen(const juce::String& title,
                                                                      const juce::String& patterns, bool several)
{
    juce::FileChooser chooser(title, getFileChooserLocation(), patterns, true, false, nullptr);
    const bool chosen = several ? chooser.browseForMultipleFilesToOpen() : chooser.browseForFileToOpen();
    // A cancelled chooser gives an empty array, which is what the callers test for.
    return chosen ? chooser.getResults() : juce::Array<juce::File>();
}

juce::File PresetManagerComponentBase::chooseFileToSave(const juce::String& title, const juce::String& patterns)
{
    juce::FileChooser chooser(title, getFileChooserLocation(), patterns, true, false, nullptr);
    // The overwrite question comes once the extension is known.
    return chooser.browseForFileToSave(false) ? chooser.getResult() : juce::File();
}

int PresetManagerComponentBase::showMenu(const juce::PopupMenu& menu)
{
    // PopupMenu::show is not a const method, so a copy of the menu is shown. It returns the chosen
    // item's id, or 0 when the menu is dismissed.
    juce::PopupMenu shown(menu);
    return shown.show();
}

juce::String PresetManagerComponentBase::getClipboardText()
{
    return juce::SystemClipboard::getTextFromClipboard();
}

void PresetManagerComponentBase::putOnClipboard(const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard(text);
}

// Files.

juce::String PresetManagerComponentBase::importPatterns(bool banks) const
{
    // The namespace is spelled out because the plain name would find this member function instead.
    return presetmenus::importPatterns(presetManager, banks);
}

juce::File PresetManagerComponentBase::chooseOneToOpen(bool banks)
{
    const auto files = chooseFilesToOpen("Choose file", importPatterns(banks), false);
    if (files.isEmpty())
        return {};
    juce::File chosen = files.getFirst();
    // Remembered before the file is read, so the next chooser opens in this folder even if the
    // import fails.
    setFileChooserLocation(chosen.getParentDirectory());
    // A name without an extension gets the legacy one: "Pads" becomes "Pads.sxb" for a bank and
    // "Pads.sxp" for a preset.
    if (chosen.getFileExtension().isEmpty())
        chosen = chosen.withFileExtension(banks ? kLegacyBankExtension : kLegacyPresetExtension);
    return chosen;
}

juce::File PresetManagerComponentBase::chooseToSave(bool banks)
{
    juce::File chosen = chooseFileToSave("Choose destination file", banks ? "*.sxb" : "*.sxp");
    if (chosen == juce::File())
        return {};
    setFileChooserLocation(chosen.getParentDirectory());
    if (chosen.getFileExtension().isEmpty())
        chosen = chosen.withFileExtension(banks ? kLegacyBankExtension : kLegacyPresetExtension);
    // Asked after the extension is added, so the question concerns the file that will be written:
    // "Pads" may be new while "Pads.sxb" exists. Declining returns an empty File, the same as
    // cancelling.
    if (chosen.exists() && !confirm("Replace file", "The file " + chosen.getFileName() + " already exists. Replace it?"))
        return {};
    return chosen;
}

bool PresetManagerComponentBase::writeOut(juce::XmlElement* element, const juce::File& file)
{
    // Takes ownership of the element, so callers can pass a freshly created one directly and it is
    // freed on each return path.
    const std::unique_ptr<juce::XmlElement> owned(element);
    if (owned == nullptr)
    {
        // With no element the file is left untouched and the failure goes to the log without a
        // message box. A failed write is both logged and shown.
        logError("Legacy preset panel: nothing to export to '%s'\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    if (owned->writeTo(file))
        return true;
    logError("Legacy preset panel: '%s' could not be written\n", file.getFullPathName().toRawUTF8());
    showWarning("Export failed", "The file " + file.getFullPathName() + " could not be written");
    return false;
}

// Bank operations.

void PresetManagerComponentBase::createBank(int index)
{
    // Tested before the prompt, so the user is not asked for a name that could not be used.
    if (!canModifyPresets())
        return;
    juce::String name = "New bank";
    if (!askForName(name, false, true))
        return;
    // rememberedPresets is indexed by bank row, so its bookkeeping follows the insertion and is
    // skipped when that fails.
    if (presetManager->insertBank(index, name, {}, true))
        insertRemembered(index);
}

void PresetManagerComponentBase::renameBank(int bank)
{
    if (!canModifyPresets())
        return;
    // The prompt opens with the current name, and cancelling leaves the bank as it is.
    juce::String name = presetManager->getBankName(bank);
    if (askForName(name, false, true))
        presetManager->renameBank(bank, name, true);
}

void PresetManagerComponentBase::deleteBank(int bank, bool askFirst)
{
    if (!canModifyPresets())
        return;
    if (askFirst
        && !confirm("Delete bank", "Do you really want to delete this bank? This operation cannot be undone"))
        return;
    // The remembered entry and the selection change after the deletion has succeeded; a refused
    // deletion leaves both alone.
    if (!presetManager->deleteBank(bank, true))
        return;
    rememberedPresets.remove(bank);
    // The row now at the deleted one's place, or the last; none when no bank is left.
    const int banks = presetManager->getNumBanks();
    // Deleting row 4 of five banks leaves four, so min(4, 3) selects row 3. Deleting row 1 keeps
    // row 1, which now shows the bank that followed.
    selectBankRow(banks > 0 ? std::min(bank, banks - 1) : -1);
    bankList->updateContent();
}

void PresetManagerComponentBase::copyBank(bool cut, int bank)
{
    if (!canModifyPresets())
        return;
    const std::unique_ptr<juce::XmlElement> element(presetManager->createBankXml(bank, false));
    if (element == nullptr)
        return;
    // The text is on the clipboard before a cut deletes the bank, and a bank that gives no XML is
    // not deleted at all.
    putOnClipboard(element->toString());
    if (cut && presetManager->deleteBank(bank, true))
        rememberedPresets.remove(bank);
}

void PresetManagerComponentBase::pasteBank(int index)
{
    if (!canModifyPresets())
        return;
    const auto element = parseXmlBounded(getClipboardText());
    // Text that is not XML and XML that the manager refuses end in the same warning.
    // insertRemembered is not reached in either case.
    if (element == nullptr || !presetManager->insertBankFromXml(index, *element, {}, true))
    {
        showWarning("Invalid bank", "The clipboard content is not a valid bank for this product");
        return;
    }
    insertRemembered(index);
}

void PresetManagerComponentBase::importBank(int index)
{
    if (!canModifyPresets())
        return;
    const juce::File chosen = chooseOneToOpen(true);
    if (chosen == juce::File())
        return;
    const auto element = readXmlFileBounded(chosen);
    if (element == nullptr || !presetManager->insertBankFromXml(index, *element, {}, true))
    {
        showWarning("Invalid bank", "The file does not contain a valid bank for this product");
        return;
    }
    insertRemembered(index);
    // The list learns of the new row before that row is selected.
    bankList->updateContent();
    // A negative index stands for the end of the list, so the new bank is the last row: with six
    // banks after the import, -1 selects row 5.
    selectBankRow(index < 0 ? presetManager->getNumBanks() - 1 : index);
}

void PresetManagerComponentBase::exportBank(int bank)
{
    const juce::File chosen = chooseToSave(true);
    // The element is created once a file has been chosen, and writeOut takes it over. A cancelled
    // chooser therefore builds nothing.
    if (chosen != juce::File())
        writeOut(presetManager->createBankXml(bank, false), chosen);
}

void PresetManagerComponentBase::restoreBank(int bank, int factoryBank)
{
    if (!canModifyPresets() || factoryPresetManager == nullptr)
        return;
    // An empty bank has nothing to lose and is replaced without a question.
    if (!presetManager->isBankEmpty(bank, false)
        && !confirm("Restore bank",
                    "The current content of this bank will be entirely replaced with factory presets. Continue?"))
        return;
    const std::unique_ptr<juce::XmlElement> element(factoryPresetManager->createBankXml(factoryBank, false));
    if (element == nullptr)
        return;
    // The factory copy is written before the user's bank goes, in one
    // transaction: a copy that cannot be written leaves the bank as it was.
    if (!presetManager->replaceBankFromXml(bank, *element, {}, true))
    {
        logError("Legacy preset panel: factory bank %d could not replace bank %d\n", factoryBank, bank);
        showWarning("Restore bank", "The factory bank could not be restored. The bank was left as it was.");
        return;
    }
    // The preset remembered for this row belonged to the replaced content, so the entry is reset
    // to -1.
    rememberedPresets.set(bank, -1);
}

void PresetManagerComponentBase::importPresetsAsNewBank(int index)
{
    if (!canModifyPresets())
        return;
    auto files = chooseFilesToOpen("Choose files", importPatterns(false), true);
    // A bank with fixed slots cannot take more presets than it has slots. With 128 slots and 200
    // files, the first 128 are kept; removeRange limits the count to what the array holds.
    if (presetManager->hasFixedSlots() && files.size() > presetManager->getNumFixedSlots())
        files.removeRange(presetManager->getNumFixedSlots(), files.size());
    if (files.isEmpty())
        return;
    juce::String name = "New bank";
    if (!askForName(name, false, true))
        return;
    if (!presetManager->insertBank(index, name, {}, true))
        return;
    insertRemembered(index);
    // The presets below need a real row, while the insertion accepts -1 for the end. After the
    // insertion the last row is the count minus one, so -1 becomes 3 when there are now four
    // banks.
    if (index < 0 || index >= presetManager->getNumBanks())
        index = presetManager->getNumBanks() - 1;
    // Counts presets stored, not files read. If the second of three files is invalid, the third
    // goes to position 1 and no gap is left.
    int next = 0;
    for (juce::File file : files)
    {
        setFileChooserLocation(file.getParentDirectory());
        if (file.getFileExtension().isEmpty())
            file = file.withFileExtension(kLegacyPresetExtension);
        const auto element = readXmlFileBounded(file);
        // Without fixed slots the new bank has no slot to fill: each preset
        // is inserted after the last.
        const bool asNew = !presetManager->hasFixedSlots();
        // The file's name without its extension goes along with the preset; pastePreset has no
        // such name and passes an empty one.
        if (element != nullptr
            && presetManager->insertPresetFromXml(asNew, index, next, *element, file.getFileNameWithoutExtension(),
                                                  true))
        {
            ++next;
            continue;
        }
        // Aborting ends the loop but keeps the bank and the presets already stored in it.
        if (!askToContinue("Invalid preset", "\"" + file.getFullPathName() + "\"\n"
                                                 + "does not contain a valid preset for this product and will be skipped"))
            break;
    }
    selectBankRow(index);
}

// Preset operations.

void PresetManagerComponentBase::loadPreset(int bank, int preset)
{
    // An empty slot is ignored before the unsaved-changes question, which would otherwise be asked
    // for nothing.
    if (presetManager->isPresetSlotEmpty(bank, preset))
        return;
    // The question appears when there are unsaved changes and confirmDiscardingChanges() asks for
    // it; the box is evaluated last, so it does not open otherwise.
    if (processor->hasStateChanged() && confirmDiscardingChanges()
        && !confirm("Unsaved changes", "Loading a new preset will discard unsaved changes. Continue?"))
        return;
    juce::MemoryBlock content;
    // The content is read before the processor is touched, so a failed read keeps the current
    // state, its name and its unsaved-changes mark.
    if (!presetManager->getPresetContent(bank, preset, content))
    {
        logError("Legacy preset panel: preset %d of bank %d could not be read\n", preset, bank);
        return;
    }
    processor->postState(content.getData(), content.getSize(), kPanelSource);
    processor->setStateChanged(false);
    processor->setLastPresetName(presetManager->getPresetName(bank, preset));
    // savePreset compares this id with the target slot's to tell whether the user is saving back
    // to the preset last loaded or saved.
    processor->setLastPresetId(juce::String(presetManager->getPresetId(bank, preset)));
}

void PresetManagerComponentBase::savePreset(int bank, int preset)
{
    if (!canModifyPresets())
        return;
    juce::String name = processor->getLastPresetName();
    // Slots count from 0 but the suggested name counts from 1: slot 4 suggests "New preset 5".
    if (name.isEmpty())
        name = "New preset " + juce::String(preset + 1);
    // Looked up before the content is stored, because the slot is no longer empty afterwards and
    // the renaming below depends on the earlier answer.
    const bool wasEmpty = presetManager->isPresetSlotEmpty(bank, preset);
    if (wasEmpty)
    {
        // The name is asked for an empty slot. An occupied slot keeps the name it has.
        if (!askForName(name, true, true))
            return;
    }
    else if (confirmOverwriting()
             && juce::String(presetManager->getPresetId(bank, preset)) != processor->getLastPresetId()
             && !confirm("Overwriting preset",
                         "You are overwriting this preset, its previous content will be lost. Continue?"))
        return;
    juce::MemoryBlock state;
    processor->getState(state, kPanelSource);
    // The right side of the || runs once the content has been stored, and renames a slot that was
    // empty. Either failure leads to the warning.
    if (!presetManager->setPresetContent(bank, preset, state, true)
        || (wasEmpty && !presetManager->renamePreset(bank, preset, name, true)))
    {
        // The processor keeps its unsaved-changes mark: nothing was stored.
        logError("Legacy preset panel: preset %d of bank %d could not be saved\n", preset, bank);
        showWarning("Save preset", "The preset could not be saved");
        return;
    }
    processor->setStateChanged(false);
    // Read back from the manager, since for an occupied slot the local name is the processor's
    // last one and may differ from the slot's.
    processor->setLastPresetName(presetManager->getPresetName(bank, preset));
    processor->setLastPresetId(juce::String(presetManager->getPresetId(bank, preset)));
}

void PresetManagerComponentBase::renamePreset(int bank, int preset)
{
    if (!canModifyPresets())
        return;
    juce::String name = presetManager->getPresetName(bank, preset);
    if (askForName(name, true, true))
        presetManager->renamePreset(bank, preset, name, true);
}

void PresetManagerComponentBase::clearPreset(int bank, int preset, bool askFirst)
{
    if (!canModifyPresets())
        return;
    // The confirmation can be left out by the caller; the preset menu asks for it, while a cut
    // goes to the manager directly.
    if (askFirst
        && !confirm("Clear preset", "Do you really want to clear this preset? This operation cannot be undone"))
        return;
    presetManager->clearPreset(bank, preset, true);
}

void PresetManagerComponentBase::copyPreset(bool cut, int bank, int preset)
{
    if (!canModifyPresets())
        return;
    if (presetManager->isPresetSlotEmpty(bank, preset))
    {
        // Copying an empty slot replaces the clipboard with empty text, so an earlier copy does
        // not stay there as if it came from this slot. The menus enable their paste items by
        // testing for non-empty text.
        putOnClipboard({});
        return;
    }
    const std::unique_ptr<juce::XmlElement> element(presetManager->createPresetXml(bank, preset, false));
    if (element == nullptr)
        return;
    // Stored on the clipboard before a cut clears the slot; without an element the method has
    // already returned and the slot is untouched.
    putOnClipboard(element->toString());
    if (cut)
        presetManager->clearPreset(bank, preset, true);
}

void PresetManagerComponentBase::pastePreset(int bank, int preset)
{
    if (!canModifyPresets())
        return;
    const auto element = parseXmlBounded(getClipboardText());
    // The false argument fills the given slot instead of inserting a new one. A null element is
    // tested first because the call dereferences it.
    if (element == nullptr || !presetManager->insertPresetFromXml(false, bank, preset, *element, {}, true))
        showWarning("Invalid preset", "The clipboard content is not a valid preset for this product");
}

void PresetManagerComponentBase::importPreset(int bank, int preset)
{
    if (!canModifyPresets())
        return;
    const juce::File chosen = chooseOneToOpen(false);
    if (chosen == juce::File())
        return;
    const auto element = readXmlFileBounded(chosen);
    if (element == nullptr
        || !presetManager->insertPresetFromXml(false, bank, preset, *element, chosen.getFileNameWithoutExtension(),
                                               true))
        showWarning("Invalid preset", "The file does not contain a valid preset for this product");
    // Negative positions mean the last bank and the last preset. They are turned into rows here
    // because the selection needs actual ones: -1 with three banks selects row 2.
    const int shownBank = bank < 0 ? presetManager->getNumBanks() - 1 : bank;
    selectBankRow(shownBank);
    selectPresetRow(preset < 0 ? presetManager->getNumPresets(shownBank) - 1 : preset);
}

void PresetManagerComponentBase::exportPreset(int bank, int preset)
{
    const juce::File chosen = chooseToSave(false);
    // As with banks, exporting changes nothing in the manager and does not ask canModifyPresets().
    if (chosen != juce::File())
        writeOut(presetManager->createPresetXml(bank, preset, false), chosen);
}

// Menus.

juce::PopupMenu PresetManagerComponentBase::createBackgroundMenu()
{
    // The paste item depends on the clipboard holding some text; whether that text is a bank is
    // found out in pasteBank.
    return presetmenus::createBackgroundMenu(getClipboardText().isNotEmpty());
}

juce::PopupMenu PresetManagerComponentBase::createBankMenu(int)
{
    // Read once for the whole menu, so the two paste items and their submenu agree.
    const bool clipboardHoldsText = getClipboardText().isNotEmpty();
    juce::PopupMenu menu;
    menu.addItem(bankRename, "Rename");
    menu.addSeparator();
    juce::PopupMenu create;
    create.addItem(bankCreateBefore, "before this");
    create.addItem(bankCreateAfter, "after this");
    menu.addSubMenu("Create new...", create);
    menu.addItem(bankDelete, "Delete");
    menu.addSeparator();
    menu.addItem(bankCopy, "Copy");
    menu.addItem(bankCut, "Cut");
    juce::PopupMenu paste;
    paste.addItem(bankPasteBefore, "before this", clipboardHoldsText);
    paste.addItem(bankPasteAfter, "after this", clipboardHoldsText);
    menu.addSubMenu("Paste...", paste, clipboardHoldsText);
    menu.addSeparator();
    juce::PopupMenu import;
    import.addItem(bankImportBefore, "before this");
    import.addItem(bankImportAfter, "after this");
    juce::PopupMenu importPresets;
    importPresets.addItem(bankImportPresetsBefore, "before this");
    importPresets.addItem(bankImportPresetsAfter, "after this");
    import.addSubMenu("Import presets as new bank...", importPresets);
    menu.addSubMenu("Import from file...", import);
    menu.addItem(bankExport, "Export to file");
    if (factoryPresetManager != nullptr)
    {
        menu.addSeparator();
        juce::PopupMenu restore;
        // The factory bank's index is carried in the item id: bank 2 gets bankRestoreFirst + 2,
        // and performBankMenuItem subtracts the base again.
        for (int i = 0, count = factoryPresetManager->getNumBanks(); i < count; ++i)
            restore.addItem(bankRestoreFirst + i, factoryPresetManager->getBankName(i));
        menu.addSubMenu("Restore from factory bank...", restore);
    }
    return menu;
}

juce::PopupMenu PresetManagerComponentBase::createPresetMenu(int bank, int preset)
{
    // The row menu is told whether the slot is filled and whether the clipboard holds text, both
    // looked up when the menu is built.
    return createPresetRowMenu(!presetManager->isPresetSlotEmpty(bank, preset), getClipboardText().isNotEmpty(),
                               "Export to file");
}

void PresetManagerComponentBase::performBackgroundMenuItem(int id)
{
    switch (id)
    {
        // The background belongs to no row, so -1 is passed and the new bank goes to the end.
        case backgroundPaste: pasteBank(-1); break;
        case backgroundCreate: createBank(-1); break;
        case backgroundImport: importBank(-1); break;
        default: break;
    }
}

void PresetManagerComponentBase::performBankMenuItem(int row, int id)
{
    switch (id)
    {
        // A dismissed menu gives 0, which must not reach the range test in the default branch.
        case 0: break;
        case bankRename: renameBank(row); break;
        case bankCopy: copyBank(false, row); break;
        case bankCut: copyBank(true, row); break;
        case bankPasteBefore: pasteBank(row); break;
        // "After" is expressed as the row below: pasting after row 2 inserts at index 3, while
        // "before" uses index 2 and moves the clicked bank down.
        case bankPasteAfter: pasteBank(row + 1); break;
        case bankCreateBefore: createBank(row); break;
        case bankCreateAfter: createBank(row + 1); break;
        case bankDelete: deleteBank(row, true); break;
        case bankImportBefore: importBank(row); break;
        case bankImportAfter: importBank(row + 1); break;
        case bankImportPresetsBefore: importPresetsAsNewBank(row); break;
        case bankImportPresetsAfter: importPresetsAsNewBank(row + 1); break;
        case bankExport: exportBank(row); break;
        default:
            // Ids not matched above are tried as factory banks. The fixed cases win, so
            // bankRestoreFirst and the ids following it must not overlap them. With three factory
            // banks the accepted offsets are 0 to 2.
            if (factoryPresetManager != nullptr
                && juce::isPositiveAndBelow(id - bankRestoreFirst, factoryPresetManager->getNumBanks()))
                restoreBank(row, id - bankRestoreFirst);
            break;
    }
}

void PresetManagerComponentBase::performPresetMenuItem(int bank, int preset, int id)
{
    switch (id)
    {
        case presetRename: renamePreset(bank, preset); break;
        case presetLoad: loadPreset(bank, preset); break;
        case presetSave: savePreset(bank, preset); break;
        // The menu path asks before clearing, whereas the cut below does not, as its content is on
        // the clipboard by then.
        case presetClear: clearPreset(bank, preset, true); break;
        case presetCopy: copyPreset(false, bank, preset); break;
        case presetCut: copyPreset(true, bank, preset); break;
        case presetPaste: pastePreset(bank, preset); break;
        case presetImport: importPreset(bank, preset); break;
        case presetExport: exportPreset(bank, preset); break;
        default: break;
    }
}

}  // namespace qz::legacy
