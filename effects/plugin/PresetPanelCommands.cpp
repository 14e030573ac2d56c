// The preset-manager panel's commands: what clicks, keys, menu choices and
// buttons do to the user's banks and presets, with their prompts, questions,
// file choosers and clipboard.
#include "effects/plugin/PluginPresetManagerComponent.h"

#include "foundation/Log.h"
#include "effects/plugin/PluginCore.h"
#include "effects/runtime/PluginResources.h"
#include "effects/runtime/PreferencesSet.h"
#include "effects/plugin/PresetListBoxes.h"
#include "effects/plugin/PresetMenus.h"
#include "effects/runtime/XmlImport.h"

namespace qz {

using namespace presetmenus;

namespace {

// The file a save chooser proposes for a bank or preset name: one file in
// the start folder, whatever separators the name holds.
juce::String proposedFileName(const juce::String& name, const char* extension)
{
    // getChildFile reads a slash as a step into a folder, so "Lead/Soft" must become
    // "Lead_Soft.sxp" to stay one file. An empty name gives "Untitled.sxp".
    return (name.isEmpty() ? juce::String("Untitled") : name.replaceCharacter('/', '_')) + extension;
}

// Held without the dot because withFileExtension supplies it. proposedFileName appends its
// extension as given, so its callers pass ".sxb" or ".sxp" with the dot.
const char* const kBankExtension = "sxb";
const char* const kPresetExtension = "sxp";

}  // namespace

// Interaction with the person.

bool PluginPresetManagerComponent::askForName(juce::String& name, bool preset)
{
    // The window takes the look of the component it is shown over, or the default look when there
    // is no such component.
    auto& lookAndFeel = alertParent != nullptr ? alertParent->getLookAndFeel()
                                               : juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<juce::AlertWindow> window(lookAndFeel.createAlertWindow(
        preset ? "Rename preset" : "Rename bank",
        preset ? "Enter a new name for the preset" : "Enter a new name for the bank", "OK", "Cancel", {},
        juce::MessageBoxIconType::NoIcon, 2, alertParent));
    // The editor starts with the caller's name, and "name" is also the key by which its contents
    // are read back below.
    window->addTextEditor("name", name);
#if JUCE_MODAL_LOOPS_PERMITTED
    // OK closes the window with 1, so Cancel and other ways out count as a refusal.
    const bool ok = window->runModalLoop() == 1;
#else
    // Without modal loops there is no waiting for an answer, so the prompt counts as cancelled and
    // the callers change nothing.
    const bool ok = false;
#endif
    // The caller's string is written on OK alone, so a cancelled prompt leaves it as it was.
    // Blanks at both ends are dropped: "  Pad " becomes "Pad".
    if (ok)
        name = window->getTextEditorContents("name").trim();
    return ok;
}

void PluginPresetManagerComponent::showMessage(const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::NoIcon, title, text, "OK", alertParent);
}

bool PluginPresetManagerComponent::askQuestion(const juce::String& title, const juce::String& text,
                                               const juce::String& yesText, const juce::String& noText)
{
    // With no callback passed, the call blocks until the person answers. The callers rely on that:
    // they go on to delete, replace or load straight after a true result.
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::NoIcon, title, text, yesText, noText,
                                              alertParent, nullptr);
}

juce::File PluginPresetManagerComponent::chooseFile(const juce::String& title, const juce::File& initialFile,
                                                    const juce::String& patterns, bool forSaving)
{
    juce::FileChooser chooser(title, initialFile, patterns, true);
    // The false turns off the save chooser's own overwrite warning. confirmOverwriteIfAsked puts
    // that question later, once the final file name is known.
    const bool chosen = forSaving ? chooser.browseForFileToSave(false) : chooser.browseForFileToOpen();
    // An empty File stands for a cancelled chooser; the callers compare with juce::File() to
    // detect it.
    return chosen ? chooser.getResult() : juce::File();
}

int PluginPresetManagerComponent::showMenu(juce::PopupMenu& menu)
{
    menu.setLookAndFeel(&getLookAndFeel());
    // A height of 0 leaves the item height to the look and feel, so a negative setting is raised
    // to 0. A dismissed menu returns 0, which is why the item ids start at 1.
    return menu.showMenu(juce::PopupMenu::Options().withStandardItemHeight(std::max(0, menuItemHeight)));
}

juce::String PluginPresetManagerComponent::getClipboardText()
{
    return juce::SystemClipboard::getTextFromClipboard();
}

void PluginPresetManagerComponent::putOnClipboard(const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard(text);
}

// File and clipboard text go through the same size limit, kMaxDocumentBytes. Callers test the
// result for null before they use it and report null as an invalid bank or preset.
std::unique_ptr<juce::XmlElement> PluginPresetManagerComponent::readDocument(const juce::File& file)
{
    return readXmlFileBounded(file, kMaxDocumentBytes);
}

std::unique_ptr<juce::XmlElement> PluginPresetManagerComponent::parseDocument(const juce::String& text)
{
    return parseXmlBounded(text, kMaxDocumentBytes);
}

// Files and preferences.

bool PluginPresetManagerComponent::preferenceOn(int id) const
{
    auto* resources = getPluginResources();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    // A preference that cannot be looked up counts as on, so savePreset still asks before it
    // overwrites when there are no preferences.
    return preferences == nullptr || static_cast<bool>(preferences->getValue(id));
}

juce::File PluginPresetManagerComponent::startFolder() const
{
    auto* resources = getPluginResources();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    const juce::String stored =
        preferences != nullptr ? preferences->getValue(PluginResources::lastDialogDirectoryId).toString() : "";
    // juce::File expects an absolute path, so an empty or relative stored value is passed over and
    // the desktop is used instead.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath(stored))
        return juce::File(stored);
    return juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
}

// Stores the folder, not the file: after "/Banks/Lead.sxb" the stored value is "/Banks", which
// startFolder offers to the next chooser. Without preferences nothing is remembered.
void PluginPresetManagerComponent::rememberFolderOf(const juce::File& chosen)
{
    auto* resources = getPluginResources();
    if (auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr)
        preferences->setValue(PluginResources::lastDialogDirectoryId, chosen.getParentDirectory().getFullPathName(),
                              true, true);
}

// The common path of imports and exports: choose, remember the folder, complete the name. An empty
// File comes back on cancel.
juce::File PluginPresetManagerComponent::chooseWithExtension(const juce::String& title, const juce::File& initial,
                                                             const juce::String& patterns, bool forSaving,
                                                             const juce::String& extension)
{
    juce::File chosen = chooseFile(title, initial, patterns, forSaving);
    // Leaving here keeps a cancelled chooser from changing the remembered folder.
    if (chosen == juce::File())
        return {};
    rememberFolderOf(chosen);
    // Completes just a name that has no extension: "Lead" with "sxb" becomes "Lead.sxb", while
    // "Lead.xml" stays. This has to happen before the overwrite question, which must see the name
    // that will really be written.
    if (chosen.getFileExtension().isEmpty())
        chosen = chosen.withFileExtension(extension);
    return chosen;
}

// Must be given the result of chooseWithExtension, not the raw choice: a typed "Lead" may not
// exist while "Lead.sxb" does. True means that the file may be written, either because nothing is
// there or because the person agreed.
bool PluginPresetManagerComponent::confirmOverwriteIfAsked(const juce::File& file)
{
    if (!file.exists())
        return true;
    return askQuestion("Replace file", "The file " + file.getFileName() + " already exists. Replace it?");
}

void PluginPresetManagerComponent::writeDocument(juce::XmlElement* document, const juce::File& file)
{
    // Takes ownership of the raw pointer at once, so the document is freed on success and failure
    // alike. Callers must not use or delete it after the call.
    const std::unique_ptr<juce::XmlElement> owned(document);
    // A null document and a failed write share the path below, so the person hears of either one
    // as a failed export.
    if (owned != nullptr && owned->writeTo(file))
        return;
    logError("Preset panel: the document could not be written to '%s'\n", file.getFullPathName().toRawUTF8());
    showMessage("Export failed", "The file " + file.getFullPathName() + " could not be written");
}

juce::File PluginPresetManagerComponent::chooseImportFile(bool banks)
{
    return chooseWithExtension("Choose file", startFolder(), importPatterns(banks), false,
                               banks ? kBankExtension : kPresetExtension);
}

juce::String PluginPresetManagerComponent::importPatterns(bool banks) const
{
    // The qualification is needed: inside the class the bare name finds this member, which hides
    // the free function. A null userManager may be passed on, since the function tests for it.
    return presetmenus::importPatterns(userManager, banks);
}

// True implies that userManager is not null and that a bank is shown. renamePreset and
// exportPreset rely on this and use the manager without a test of their own.
bool PluginPresetManagerComponent::filled(int preset) const
{
    // The model's shown bank is negative when no bank is shown, and then no slot counts as filled.
    const int bank = presetModel->shownBank;
    return userManager != nullptr && bank >= 0 && !userManager->isPresetSlotEmpty(bank, preset);
}

// Bank commands.

void PluginPresetManagerComponent::createBank(int index)
{
    juce::String name = "New bank";
    // The string is both the prompt's first text and its answer. The index is the place of the new
    // bank: to insert around bank 2, the menu passes 2 for before and 3 for after.
    if (askForName(name, false) && userManager != nullptr)
        userManager->insertBank(index, name, {}, true);
}

void PluginPresetManagerComponent::renameBank(int bank)
{
    if (userManager == nullptr)
        return;
    juce::String name = userManager->getBankName(bank);
    // askForName changes the string on OK alone, so the current name serves as the starting text
    // and a cancelled prompt renames nothing.
    if (askForName(name, false))
        userManager->renameBank(bank, name, true);
}

void PluginPresetManagerComponent::deleteBank(int bank, bool confirm)
{
    if (userManager == nullptr)
        return;
    // cutBank passes false and skips the question, as it has just put the bank's text on the
    // clipboard. Menu, delete key and button pass true.
    if (confirm
        && !askQuestion("Delete bank", "Do you really want to delete this bank? This operation cannot be undone"))
        return;
    userManager->deleteBank(bank, true);
}

void PluginPresetManagerComponent::copyBank(int bank)
{
    if (userManager == nullptr)
        return;
    // createBankXml hands over a raw pointer that the caller must free, hence the unique_ptr. The
    // false is the argument that exportBank fills with its inlineXml choice.
    const std::unique_ptr<juce::XmlElement> document(userManager->createBankXml(bank, false));
    // When no document could be made, the clipboard keeps what it held. copyPreset differs here
    // and empties it.
    if (document != nullptr)
        putOnClipboard(document->toString());
}

void PluginPresetManagerComponent::cutBank(int bank)
{
    // The copy has to come first: once the bank is deleted, the same index no longer refers to it.
    copyBank(bank);
    deleteBank(bank, false);
}

void PluginPresetManagerComponent::pasteBank(int index)
{
    if (userManager == nullptr)
        return;
    const auto document = parseDocument(getClipboardText());
    // The null test stands first because the document is dereferenced right after it. Text that
    // does not parse and a document the manager refuses end in the same message.
    if (document == nullptr || !userManager->insertBankFromXml(index, *document, {}, true))
        showMessage("Invalid bank", "The clipboard content is not a valid bank for this product");
}

// Works in the order name, chooser, overwrite question, document. The document is built last, so a
// cancelled or refused export never creates one.
void PluginPresetManagerComponent::exportBank(int bank, bool inlineXml)
{
    if (userManager == nullptr)
        return;
    const juce::String name = userManager->getBankName(bank);
    // A bank named "A/B" is proposed as "A_B.sxb" in the last used folder.
    const juce::File initial = startFolder().getChildFile(proposedFileName(name, ".sxb"));
    const juce::File chosen = chooseWithExtension("Choose destination file", initial, "*.sxb", true, kBankExtension);
    // createBankXml's raw pointer goes straight to writeDocument, which becomes its owner.
    if (chosen != juce::File() && confirmOverwriteIfAsked(chosen))
        writeDocument(userManager->createBankXml(bank, inlineXml), chosen);
}

void PluginPresetManagerComponent::importBank(int index)
{
    if (userManager == nullptr)
        return;
    const juce::File chosen = chooseImportFile(true);
    // A cancelled chooser ends the import without a message; the message below is for a file that
    // was chosen but not accepted.
    if (chosen == juce::File())
        return;
    const auto document = readDocument(chosen);
    if (document == nullptr || !userManager->insertBankFromXml(index, *document, {}, true))
        showMessage("Invalid bank", "The file does not contain a valid bank for this product");
    // The background menu imports with index -1, which has no row of its own, so the last visible
    // bank is selected: row 4 when five are shown. Otherwise the row is looked up from the bank
    // index, as rows and banks are numbered separately.
    selectBankRow(index >= 0 ? rowOfBank(index) : visibleBanks.size() - 1);
}

void PluginPresetManagerComponent::restoreBank(int bank, int factoryBank)
{
    if (userManager == nullptr || factoryManager == nullptr)
        return;
    // An empty bank has nothing to lose, so it is replaced without a question.
    if (!userManager->isBankEmpty(bank, false)
        && !askQuestion("Restore bank",
                        "The current content of this bank will be entirely replaced with factory presets. Continue?"))
        return;
    // The factory bank travels as an XML document from one manager to the other, the same form
    // that copy and paste use. The unique_ptr frees it on every path out.
    const std::unique_ptr<juce::XmlElement> document(factoryManager->createBankXml(factoryBank, false));
    // The copy is written before the user's bank goes, in one transaction:
    // a copy that fails leaves the user's bank as it was.
    if (document == nullptr || !userManager->replaceBankFromXml(bank, *document, {}, true))
    {
        logError("Preset panel: factory bank %d could not replace bank %d\n", factoryBank, bank);
        showMessage("Restore bank", "The factory bank could not be restored. The bank was left as it was.");
    }
}

// Preset commands.

void PluginPresetManagerComponent::renamePreset(int preset)
{
    const int bank = presetModel->shownBank;
    // This also covers a missing manager and no shown bank, so the calls below can use both.
    if (!filled(preset))
        return;
    juce::String name = userManager->getPresetName(bank, preset);
    if (askForName(name, true))
        userManager->renamePreset(bank, preset, name, true);
}

void PluginPresetManagerComponent::copyPreset(int preset)
{
    const int bank = presetModel->shownBank;
    if (userManager == nullptr || bank < 0)
        return;
    // Copying an empty slot empties the clipboard, so that a later paste cannot bring back
    // something copied earlier.
    if (!filled(preset))
    {
        putOnClipboard({});
        return;
    }
    const std::unique_ptr<juce::XmlElement> document(userManager->createPresetXml(bank, preset, false));
    // A document that could not be made also empties the clipboard instead of leaving old text
    // there.
    putOnClipboard(document != nullptr ? document->toString() : juce::String());
}

// The slot is cleared without a question, because its content has just been sent to the clipboard.
// On an empty slot the cut only empties the clipboard.
void PluginPresetManagerComponent::cutPreset(int preset)
{
    const bool wasFilled = filled(preset);
    copyPreset(preset);
    if (wasFilled)
        clearPreset(preset, false);
}

void PluginPresetManagerComponent::pastePreset(int preset)
{
    const int bank = presetModel->shownBank;
    if (userManager == nullptr || bank < 0)
        return;
    // The clipboard may hold any text at all, so it is parsed within the size limit and tested for
    // null before the manager sees it.
    const auto document = parseDocument(getClipboardText());
    if (document == nullptr || !userManager->insertPresetFromXml(false, bank, preset, *document, {}, true))
        showMessage("Invalid preset", "The clipboard content is not a valid preset for this product");
}

void PluginPresetManagerComponent::loadPreset(int preset)
{
    const int bank = presetModel->shownBank;
    // An empty slot is loaded just where the panel has loadEmptySlots set; otherwise a double
    // click on one does nothing.
    if (core == nullptr || userManager == nullptr || bank < 0 || (!filled(preset) && !loadEmptySlots))
        return;
    // The person is asked when there are unsaved changes and the core wants them confirmed. Both
    // tests come before askQuestion, so a clean state loads without a prompt.
    if (core->isDirty() && core->shouldConfirmLosingChanges()
        && !askQuestion("Unsaved changes", "Loading a new preset will discard unsaved changes. Continue?"))
        return;
    // The result is the error text, and an empty one means success. On an error the label keeps
    // the name it showed before.
    const juce::String error = core->loadPreset(*userManager, bank, preset);
    if (error.isNotEmpty())
        showMessage("Warning", error);
    else
        label->setText(core->getPresetName(), juce::dontSendNotification);
}

// Stores the core's current state in a slot. A filled slot is overwritten without asking for a
// name, while an empty one asks for a name first and stores nothing if the prompt is cancelled.
void PluginPresetManagerComponent::savePreset(int preset)
{
    const int bank = presetModel->shownBank;
    if (core == nullptr || userManager == nullptr || bank < 0)
        return;
    juce::String name = core->getPresetName();
    // Slots are counted from 0 in the code and from 1 for people: slot 0 proposes "New preset 1".
    if (name.isEmpty())
        name = "New preset " + juce::String(preset + 1);
    if (filled(preset))
    {
        // The question is for replacing a different preset. When the slot's id equals that of the
        // core's current preset, the person is saving it back to its own place and is not asked.
        // Switching the preference off drops the question for the rest too.
        if (preferenceOn(PluginResources::confirmOverwritingPresetId)
            && juce::String(userManager->getPresetId(bank, preset)) != core->getPresetIdentifier()
            && !askQuestion("Overwriting preset",
                            "You are overwriting this preset, its previous content will be lost. Continue?"))
            return;
        core->storePreset(*userManager, bank, preset);
    }
    else if (askForName(name, true))
        core->storePresetAs(*userManager, bank, preset, name);
    // Runs after a cancelled name prompt as well, where nothing was stored. The name is read back
    // from the core, not from the local string, so text typed into a cancelled prompt cannot reach
    // the label.
    label->setText(core->getPresetName(), juce::dontSendNotification);
}

void PluginPresetManagerComponent::clearPreset(int preset, bool confirm)
{
    const int bank = presetModel->shownBank;
    if (userManager == nullptr || bank < 0)
        return;
    // cutPreset passes false, having copied the preset first; the other callers pass true.
    if (confirm
        && !askQuestion("Clear preset", "Do you really want to clear this preset? This operation cannot be undone"))
        return;
    userManager->clearPreset(bank, preset, true);
}

void PluginPresetManagerComponent::exportPreset(int preset, bool inlineXml)
{
    const int bank = presetModel->shownBank;
    // Stops an empty slot before any chooser opens, and guards the manager and bank used below.
    if (!filled(preset))
        return;
    const juce::String name = userManager->getPresetName(bank, preset);
    const juce::File initial = startFolder().getChildFile(proposedFileName(name, ".sxp"));
    const juce::File chosen =
        chooseWithExtension("Choose destination file", initial, "*.sxp", true, kPresetExtension);
    // As in exportBank, the document is made after the last question, and writeDocument owns it
    // from there.
    if (chosen != juce::File() && confirmOverwriteIfAsked(chosen))
        writeDocument(userManager->createPresetXml(bank, preset, inlineXml), chosen);
}

void PluginPresetManagerComponent::importPreset(int preset)
{
    const int bank = presetModel->shownBank;
    if (userManager == nullptr || bank < 0)
        return;
    const juce::File chosen = chooseImportFile(false);
    if (chosen == juce::File())
        return;
    const auto document = readDocument(chosen);
    // Unlike a paste, an import also hands the manager the file's name without its extension:
    // "Lead.sxp" is passed as "Lead".
    if (document == nullptr
        || !userManager->insertPresetFromXml(false, bank, preset, *document, chosen.getFileNameWithoutExtension(),
                                             true))
        showMessage("Invalid preset", "The file does not contain a valid preset for this product");
    selectBankRow(bank >= 0 ? rowOfBank(bank) : visibleBanks.size() - 1);
    // Model indices and list rows are separate numbers, so the slot is turned into a row before it
    // is selected. A negative slot selects the last visible row: 7 when eight are shown.
    presetList->selectRow(preset >= 0 ? rowOfPreset(preset) : visiblePresets.size() - 1);
}

// Menus.

juce::PopupMenu PluginPresetManagerComponent::createBankMenu(bool altDown)
{
    // The clipboard is read once here, so both paste items and their submenu agree about it.
    const bool clipboardHoldsText = getClipboardText().isNotEmpty();
    juce::PopupMenu menu;
    menu.addItem(bankRename, "Rename");
    menu.addSeparator();
    juce::PopupMenu create;
    create.addItem(bankCreateBefore, "before this");
    create.addItem(bankCreateAfter, "after this");
    menu.addSubMenu("Create new...", create);
    menu.addItem(bankDelete, "Delete");
    if (factoryManager != nullptr)
    {
        juce::PopupMenu restore;
        // Factory banks take the ids from 14 upwards: bank 0 is 14 and bank 3 is 17. They follow
        // the last fixed id, 13, so a new fixed item must not reach into this range. Banks that
        // are not allowed appear greyed.
        for (int k = 0, count = factoryManager->getNumBanks(); k < count; ++k)
            restore.addItem(bankRestoreFirst + k, factoryManager->getBankName(k), factoryManager->isBankAllowed(k));
        menu.addSubMenu("Restore from factory bank...", restore);
    }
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
    menu.addSubMenu("Import from file...", import);
    // Alt changes just the label here. The caller passes the same flag to exportBank, which is
    // what changes the file.
    menu.addItem(bankExport, altDown ? "Export to file (inline XML)" : "Export to file");
    return menu;
}

juce::PopupMenu PluginPresetManagerComponent::createPresetMenu(int preset, bool altDown)
{
    return createPresetRowMenu(filled(preset), getClipboardText().isNotEmpty(),
                               altDown ? "Export to file (inline XML)" : "Export to file");
}

juce::PopupMenu PluginPresetManagerComponent::createBackgroundMenu()
{
    // The qualification reaches the free function; the bare name would find this member.
    return presetmenus::createBackgroundMenu(getClipboardText().isNotEmpty());
}

void PluginPresetManagerComponent::showBankMenu(int bank, const juce::ModifierKeys& mods)
{
    // Alt is read once, before the menu opens. The label shown and the export done therefore
    // agree, even if the key is released while the menu is up.
    const bool altDown = mods.isAltDown();
    juce::PopupMenu menu = createBankMenu(altDown);
    const int id = showMenu(menu);
    switch (id)
    {
        case bankRename: renameBank(bank); break;
        case bankCopy: copyBank(bank); break;
        case bankCut: cutBank(bank); break;
        case bankPasteBefore: pasteBank(bank); break;
        // Inserting after a bank means inserting at the next index: after bank 2 is index 3.
        case bankPasteAfter: pasteBank(bank + 1); break;
        case bankCreateBefore: createBank(bank); break;
        case bankCreateAfter: createBank(bank + 1); break;
        case bankDelete: deleteBank(bank, true); break;
        case bankImportBefore: importBank(bank); break;
        case bankImportAfter: importBank(bank + 1); break;
        case bankExport: exportBank(bank, altDown); break;
        default:
            // Recovers the factory bank from the id: 17 - 14 = 3. The 0 of a dismissed menu fails
            // the first test, and the count is tested again before the index is used.
            if (id >= bankRestoreFirst && factoryManager != nullptr
                && id - bankRestoreFirst < factoryManager->getNumBanks())
                restoreBank(bank, id - bankRestoreFirst);
            break;
    }
}

void PluginPresetManagerComponent::showPresetMenu(int preset, const juce::ModifierKeys& mods)
{
    const bool altDown = mods.isAltDown();
    juce::PopupMenu menu = createPresetMenu(preset, altDown);
    // A dismissed menu gives 0, which no preset item uses, so it ends in the default case.
    switch (showMenu(menu))
    {
        case presetRename: renamePreset(preset); break;
        case presetCopy: copyPreset(preset); break;
        case presetCut: cutPreset(preset); break;
        case presetPaste: pastePreset(preset); break;
        case presetLoad: loadPreset(preset); break;
        case presetSave: savePreset(preset); break;
        case presetClear: clearPreset(preset, true); break;
        case presetImport: importPreset(preset); break;
        case presetExport: exportPreset(preset, altDown); break;
        default: break;
    }
}

void PluginPresetManagerComponent::showBackgroundMenu()
{
    juce::PopupMenu menu = createBackgroundMenu();
    switch (showMenu(menu))
    {
        // The background belongs to no bank, so paste and import pass -1 as the position, while
        // create passes the number of banks, the index just past the last one.
        case backgroundPaste: pasteBank(-1); break;
        case backgroundCreate: createBank(userManager != nullptr ? userManager->getNumBanks() : 0); break;
        case backgroundImport: importBank(-1); break;
        default: break;
    }
}

// Mouse, keys and buttons.

void PluginPresetManagerComponent::backgroundClicked(ListBoxModelProxy& proxy, const juce::MouseEvent&)
{
    // The preset list's background has no menu.
    if (isBankModel(proxy))
        showBackgroundMenu();
}

void PluginPresetManagerComponent::listBoxItemClicked(ListBoxModelProxy& proxy, int row,
                                                      const juce::MouseEvent& event)
{
    if (isBankModel(proxy))
    {
        const int bank = bankOfRow(row);
        // A left click on a bank does nothing more here; the menu is for the right button on a row
        // that has a bank.
        if (bank < 0 || !event.mods.isRightButtonDown())
            return;
        // A bank that cannot be edited gets the refusal in place of the menu, since the menu's
        // commands are not checked again one by one.
        if (!isBankEditable(bank))
            bankEditRefused(bank);
        else
            showBankMenu(bank, event.mods);
        return;
    }
    const int bank = presetModel->shownBank;
    const int preset = presetOfRow(row);
    if (bank < 0 || preset < 0)
        return;
    // The star is tested before the menu. It needs a filled slot, a left click and a position
    // inside the star as computed from the row's current width and height.
    if (starsShown && filled(preset) && event.mods.isLeftButtonDown()
        && hitsStar(event.getPosition(), presetList->getVisibleRowWidth(), presetList->getRowHeight()))
    {
        // The exclusive or flips the lowest bit and keeps the others: 0 becomes 1, 1 becomes 0,
        // and 6 becomes 7.
        if (isPresetEditable(bank, preset))
            userManager->setPresetFlag(bank, preset, userManager->getPresetFlag(bank, preset) ^ 1, true);
        else
            presetEditRefused(bank, preset);
        return;
    }
    if (!event.mods.isRightButtonDown())
        return;
    if (!isPresetEditable(bank, preset))
        presetEditRefused(bank, preset);
    else
        showPresetMenu(preset, event.mods);
}

void PluginPresetManagerComponent::listBoxItemClickedAgain(ListBoxModelProxy& proxy, int row)
{
    if (isBankModel(proxy))
    {
        // A bank that cannot be edited is passed over in silence here; the double click is what
        // brings up the refusal.
        if (const int bank = bankOfRow(row); bank >= 0 && isBankEditable(bank))
            renameBank(bank);
        return;
    }
    const int preset = presetOfRow(row);
    // An empty slot has no name to change, so it is left alone.
    if (preset >= 0 && isPresetEditable(presetModel->shownBank, preset) && filled(preset))
        renamePreset(preset);
}

void PluginPresetManagerComponent::listBoxItemDoubleClicked(ListBoxModelProxy& proxy, int row,
                                                            const juce::MouseEvent& event)
{
    if (isBankModel(proxy))
    {
        // Double-clicking a bank has no action of its own. It just tells the person when the bank
        // cannot be edited.
        if (const int bank = bankOfRow(row); bank >= 0 && !isBankEditable(bank))
            bankEditRefused(bank);
        return;
    }
    const int bank = presetModel->shownBank;
    const int preset = presetOfRow(row);
    if (bank < 0 || preset < 0)
        return;
    // Tested before the mouse button, so a double click with any button on a protected preset is
    // refused.
    if (!isPresetEditable(bank, preset))
    {
        presetEditRefused(bank, preset);
        return;
    }
    if (!event.mods.isLeftButtonDown())
        return;
    // Two quick clicks on a star are meant for the star, which listBoxItemClicked handles, and
    // must not load the preset as well.
    if (starsShown && hitsStar(event.getPosition(), presetList->getVisibleRowWidth(), presetList->getRowHeight()))
        return;
    loadPreset(preset);
}

void PluginPresetManagerComponent::deleteKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected)
{
    if (isBankModel(proxy))
    {
        if (const int bank = bankOfRow(lastRowSelected); bank >= 0)
        {
            // The key deletes a whole bank, so the question is always asked, as it is from the
            // menu.
            if (isBankEditable(bank))
                deleteBank(bank, true);
            else
                bankEditRefused(bank);
        }
        return;
    }
    const int bank = presetModel->shownBank;
    if (const int preset = presetOfRow(lastRowSelected); bank >= 0 && preset >= 0)
    {
        if (isPresetEditable(bank, preset))
            clearPreset(preset, true);
        else
            presetEditRefused(bank, preset);
    }
}

void PluginPresetManagerComponent::returnKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected)
{
    if (isBankModel(proxy))
    {
        if (const int bank = bankOfRow(lastRowSelected); bank >= 0 && !isBankEditable(bank))
            bankEditRefused(bank);
        return;
    }
    const int bank = presetModel->shownBank;
    if (const int preset = presetOfRow(lastRowSelected); bank >= 0 && preset >= 0)
    {
        // Return loads filled slots and ignores empty ones, even where loadEmptySlots lets a
        // double click load them.
        if (!isPresetEditable(bank, preset))
            presetEditRefused(bank, preset);
        else if (filled(preset))
            loadPreset(preset);
    }
}

void PluginPresetManagerComponent::buttonClicked(juce::Button* button)
{
    if (button == addBankButton)
    {
        // The number of banks is the index just past the last one, so the new bank goes to the
        // end: index 4 when there are four.
        createBank(userManager != nullptr ? userManager->getNumBanks() : 0);
        return;
    }
    if (button == removeBankButton)
    {
        // With no row selected there is no bank to act on, and the button does nothing. Unlike the
        // delete key, it also stays silent for a bank that cannot be edited.
        if (const int bank = bankOfRow(bankList->getSelectedRow()); bank >= 0 && isBankEditable(bank))
            deleteBank(bank, true);
        return;
    }
    const int bank = presetModel->shownBank;
    const int preset = presetOfRow(presetList->getSelectedRow());
    // One guard serves all three preset buttons, loading included: each needs a shown bank, a
    // selected slot and the right to edit it.
    if (bank < 0 || preset < 0 || !isPresetEditable(bank, preset))
        return;
    if (button == loadButton)
        loadPreset(preset);
    else if (button == saveButton)
        savePreset(preset);
    else if (button == clearButton)
        clearPreset(preset, true);
}

}  // namespace qz
