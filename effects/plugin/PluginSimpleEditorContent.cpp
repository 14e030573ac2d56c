/*
 * Merges new factory banks while the editor content is being constructed and leaves the reporting
 * to one asynchronous update. The constructor stores the number of banks to announce, and
 * handleAsyncUpdate later reports database problems, then the new banks, then calls
 * presetDatabasesChecked. The delay matters because showMessage, revealToUser and that hook are
 * virtual, and overrides in a derived class are not reachable from this constructor. Two
 * process-wide flags keep several editors from repeating the same database message.
 */
#include "effects/plugin/PluginSimpleEditorContent.h"

#include "foundation/Log.h"
#include "effects/runtime/PluginResources.h"
#include "effects/runtime/PresetManager.h"

#include <atomic>

namespace qz {

namespace {

// Several editors of several instances share these: each message once.
std::atomic<int> factoryDatabaseMessageShown{0};
std::atomic<int> userDatabaseMessageShown{0};

// The exchange from 0 to 1 succeeds for a single caller, even when several compete; later callers
// get false until the flag is reset.
bool claimOnce(std::atomic<int>& flag)
{
    int expected = 0;
    return flag.compare_exchange_strong(expected, 1);
}

}  // namespace

PluginSimpleEditorContent::PluginSimpleEditorContent(PluginCore& owner, const EditorContentOptions& options)
    : core(owner), productFlag(options.productFlag), importNewFactoryBanks(options.importNewFactoryBanks)
{
    auto* resources = getPluginResources();
    PresetManager* factory = resources != nullptr ? resources->getFactoryPresetManager() : nullptr;
    PresetManager* user = resources != nullptr ? resources->getUserPresetManager() : nullptr;
    if (importNewFactoryBanks && factory != nullptr && user != nullptr && factory->isOpen() && user->isOpen())
    {
        // A fresh database takes the banks without an announcement.
        const bool fresh = user->getNumBanks() == 0 && user->getUserVersion() == 0;
        // A negative result counts as nothing imported. With 3 banks merged, an existing database
        // announces 3 and a fresh one 0.
        const int imported = user->mergeNewBanks(*factory, kFactoryBankVersion, true);
        newFactoryBankCount = fresh || imported < 0 ? 0 : imported;
    }
    core.addListener(this);
    triggerAsyncUpdate();
}

PluginSimpleEditorContent::~PluginSimpleEditorContent()
{
    // Cancelled first, so that no update runs on a partly destroyed object.
    cancelPendingUpdate();
    core.removeListener(this);
}

void PluginSimpleEditorContent::stateLoaded(PluginCore*, int) {}

// Forwards to the pointer overload, so a product can override that one and still hear of each
// load.
void PluginSimpleEditorContent::stateLoaded(PluginCore&, int reason) { stateLoaded(nullptr, reason); }

void PluginSimpleEditorContent::resetOncePerProcessMessages()
{
    factoryDatabaseMessageShown.store(0);
    userDatabaseMessageShown.store(0);
}

void PluginSimpleEditorContent::handleAsyncUpdate()
{
    auto* resources = getPluginResources();
    PresetManager* factory = resources != nullptr ? resources->getFactoryPresetManager() : nullptr;
    PresetManager* user = resources != nullptr ? resources->getUserPresetManager() : nullptr;

    // claimOnce comes last in the condition: a healthy database must not use up the one message of
    // the process.
    if (factory != nullptr && ! factory->isOpen() && claimOnce(factoryDatabaseMessageShown))
    {
        const juce::String problem = factory->getFile().existsAsFile() ? "malformed" : "missing";
        logError("The factory preset database %s is %s\n", factory->getFile().getFullPathName().toRawUTF8(),
                 problem.toRawUTF8());
        showMessage(kErrorTitle, "Installation corrupted! The database of factory presets is " + problem
                                     + ".\n\nRe-run the installer to fix the problem");
    }

    if (user != nullptr && ! user->isOpen() && claimOnce(userDatabaseMessageShown))
    {
        const juce::File file = user->getFile();
        logError("The user preset database %s could not be opened\n", file.getFullPathName().toRawUTF8());
        if (file.existsAsFile())
        {
            revealToUser(file);
            showMessage(kErrorTitle, "The database of presets is malformed.\n\nPlease send the following file to "
                                     "Brantwick for investigation:\n"
                                         + file.getFullPathName());
        }
        else
        {
            const juce::File folder = file.getParentDirectory();
            revealToUser(folder);
            showMessage(kErrorTitle, "The database of presets cannot be created.\n\nCheck that you have write "
                                     "permissions for the following folder:\n"
                                         + folder.getFullPathName());
        }
    }

    if (newFactoryBankCount > 0)
    {
        // Reset before the message is shown, so a further update does not announce the same banks
        // again.
        const int count = newFactoryBankCount;
        newFactoryBankCount = 0;
        showMessage(kNewBanksTitle, juce::String(count) + " new factory banks have been found and\nhave been added "
                                                          "at the bottom of your bank list");
    }

    presetDatabasesChecked();
}

void PluginSimpleEditorContent::showMessage(const juce::String& title, const juce::String& text)
{
    // The cast goes sideways to the Component base that the product's class adds. If there is none
    // it yields null, and the box is attached to no component.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, title, text, "OK",
                                           dynamic_cast<juce::Component*>(this));
}

void PluginSimpleEditorContent::revealToUser(const juce::File& file) { file.revealToUser(); }

}  // namespace qz
