/*
 * Locates the data folders and brings up the shared objects of the plug-in in a fixed order. The
 * constructor only settles paths and display scale and registers the global instance; initialise
 * does the work that can fail, from folders and installation check through repository, preferences
 * and product data to the two preset databases. Virtual hooks let a derived class step in between
 * these stages. Folder, installation and repository failures stop the sequence, while a preset
 * database that does not open is closed and the sequence goes on.
 */
#include "effects/runtime/PluginResources.h"

#include "effects/runtime/DataFolders.h"
#include "effects/runtime/FrameworkUtilities.h"
#include "foundation/Log.h"
#include "effects/runtime/PreferencesSet.h"
#include "effects/runtime/PresetManager.h"
#include "effects/runtime/ScaledImage.h"
#include "foundation/KnownFolders.h"
#include "effects/runtime/StuffRepository.h"
#include "effects/runtime/XmlImport.h"

#include <cmath>
#include <cstdlib>

namespace qz {
namespace {

// Not owned. The first instance sets it and clears it on destruction; other instances alive at
// that moment do not take its place, but one constructed afterwards does.
PluginResources* globalResources = nullptr;

// Tries of the user preset database restore before giving up.
constexpr int kRestoreAttempts = 5;
// Delay before a tooltip appears, in milliseconds.
constexpr int kTooltipDelayMilliseconds = 700;

// An empty path gives the empty File, the value getCommonDocumentsFolder tests for to see that
// there is no such folder.
juce::File folderOf(const std::string& path)
{
    return path.empty() ? juce::File() : juce::File(juce::String::fromUTF8(path.c_str()));
}

// XDG: the installation's data lies in one of $XDG_DATA_DIRS.
juce::File sharedDataBase(const juce::String& maker, const juce::String& product)
{
    // A variable that is set but empty counts as unset, as XDG asks.
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    juce::StringArray bases;
    bases.addTokens(dirs != nullptr && *dirs != '\0' ? juce::String::fromUTF8(dirs) : "/usr/local/share:/usr/share",
                    ":", "");
    bases.removeEmptyStrings();
    // Relative entries are skipped in both passes. With "/opt/data:/usr/share" and the product
    // only under /usr/share, this pass answers /usr/share; with the product in neither, the next
    // pass answers /opt/data, so initialise still has a definite path to name in its message.
    for (const juce::String& base : bases)
        if (juce::File::isAbsolutePath(base) && juce::File(base).getChildFile(maker).getChildFile(product).isDirectory())
            return juce::File(base);
    for (const juce::String& base : bases)
        if (juce::File::isAbsolutePath(base))
            return juce::File(base);
    return juce::File("/usr/local/share");
}

// A file of zero bytes counts as absent, so a copy that left nothing behind is tried again.
bool hasContent(const juce::File& file)
{
    return file.existsAsFile() && file.getSize() != 0;
}

}  // namespace

PluginResourcesConfig::PluginResourcesConfig()
    : baseFolder(folderOf(specialFolder(SpecialFolderKind::UserAppData))),
      commonDocumentsBaseFolder(folderOf(specialFolder(SpecialFolderKind::CommonAppData)))
{
}

PluginResources::PluginResources(const PluginResourcesConfig& configToUse) : config(configToUse)
{
    // Written into the member copy, so getConfig() shows the folder that was found and not the
    // empty one passed in.
    if (config.sharedBaseFolder == juce::File())
        config.sharedBaseFolder = sharedDataBase(config.makerFolderWord, config.productFolderWord);
    displayScale = static_cast<float>(getDesktopScale());
    // Rounds to the nearest whole number, halves upwards: 1.25 gives 1 and 1.5 gives 2.
    integerDisplayScale = static_cast<int>(std::lround(displayScale));
    // Registered before initialise has run, which is why arePluginResourcesReady tests the flag as
    // well as the pointer.
    if (globalResources == nullptr)
        globalResources = this;
}

PluginResources::~PluginResources()
{
    if (globalResources == this)
        globalResources = nullptr;
    // The members go in reverse order of declaration: tooltip window,
    // factory and user preset managers, preferences, product data, repository.
}

juce::File PluginResources::getUserDataFolder() const
{
    return getMakerFolder().getChildFile(config.productFolderWord);
}

juce::File PluginResources::getSharedDataFolder() const
{
    return config.sharedBaseFolder.getChildFile(config.makerFolderWord).getChildFile(config.productFolderWord);
}

juce::File PluginResources::getCommonDocumentsFolder() const
{
    if (! config.useCommonDocumentsFolder || config.commonDocumentsBaseFolder == juce::File())
        return {};
    return config.commonDocumentsBaseFolder.getChildFile(config.makerFolderWord).getChildFile(config.productFolderWord);
}

juce::File PluginResources::getMakerFolder() const
{
    return config.baseFolder.getChildFile(config.makerFolderWord);
}

// The stored text keeps its line breaks for display, while the log gets it as one line. The
// constant false lets callers fail and return in one statement.
bool PluginResources::fail(const juce::String& message)
{
    lastErrorText() = message;
    logError("Plug-in resources: %s\n", message.replace("\n", " ").toRawUTF8());
    return false;
}

bool PluginResources::initialise()
{
    if (initialised)
        return true;

    // Comes first because the preferences file and the user preset database are both placed in
    // this folder.
    const juce::File userFolder = getUserDataFolder();
    if (! ensureFolder(userFolder, kApplicationName))
        return fail("Unable to create or access this folder:\n" + userFolder.getFullPathName());

    if (config.useCommonDocumentsFolder)
    {
        const juce::File documents = getCommonDocumentsFolder();
        if (! ensureFolder(documents, kApplicationName))
            return fail("Unable to create or access this folder:\n" + documents.getFullPathName());
    }

    // Only tested, not created: this folder belongs to the installation, so its absence means a
    // missing or damaged one.
    const juce::File sharedFolder = getSharedDataFolder();
    if (! sharedFolder.isDirectory())
        return fail("Unable to access this folder:\n" + sharedFolder.getFullPathName()
                    + "\nRepeat installation to fix the problem");

    if (config.checkInstallation)
    {
        const auto info = readXmlFileBounded(sharedFolder.getChildFile("installation-info.xml"));
        if (info == nullptr)
            return fail("Installation seems to be corrupted.\nRe-run the installer to fix the problem.");
        const juce::String installed = info->getStringAttribute("installedVersion");
        // Any difference is refused, an older installation as well as a newer one, and so is a
        // missing attribute, which reads as an empty string. The message then names the higher of
        // the two versions as the installer to run.
        if (installed != kFrameworkVersion)
        {
            const juce::String newer = compareVersionStrings(installed, kFrameworkVersion) > 0 ? installed
                                                                                              : juce::String(kFrameworkVersion);
            return fail(juce::String(kApplicationName) + " cannot be loaded because this is version " + kFrameworkVersion
                        + ", while the latest version installed on your system is " + installed + ".\n\nRun the "
                        + kApplicationName + " " + newer + " installer to fix the problem.");
        }
    }

    repository = std::make_unique<StuffRepository>();
    if (! loadStuff(*repository))
    {
        // Leaves getRepository() null after a refusal, so nobody picks up a half-filled
        // repository.
        repository.reset();
        return false;
    }
    afterStuffLoaded(*repository);
    prepareStuff(*repository);

    preferences = std::make_unique<PreferencesSet>();
    preferences->addPreference(confirmOverwritingPresetId, "confirmOverwritingPreset", true, false);
    preferences->addPreference(confirmLosingChangesId, "confirmLosingChanges", true, false);
    preferences->addPreference(lastDialogDirectoryId, "lastDialogDirectory",
                               juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName(), false);
    preferences->addPreference(showTooltipsId, "showTooltips", true, false);
    // The product's preferences join the framework's before the file is set and loaded, so the
    // whole set is registered by the time stored values are read.
    addPreferences(*preferences);
    preferences->setFile(userFolder.getChildFile("preferences.xml"));
    preferences->load();

    // The hook can already use the repository and the preferences; on a first run both preset
    // managers are still null.
    productData = createProductData();

    const juce::File factoryFile = sharedFolder.getChildFile(config.factoryPresetsFileName);
    const juce::File userFile = userFolder.getChildFile(config.userPresetsFileName);
    // Has to run before the user database is created below, since a file with content is never
    // restored over.
    if (config.restoreUserPresetDatabase)
        restoreUserPresetDatabase(factoryFile, userFile);

    factoryPresetManager = std::make_unique<PresetManager>(kApplicationName, config.presetSlotsPerBank, factoryFile);
    // A failed open is not fatal. The manager object stays, so a non-null
    // getFactoryPresetManager() does not mean that its database is open; the same holds for the
    // user manager.
    if (! factoryPresetManager->open(false, true))
        factoryPresetManager->close(true);

    userPresetManager = std::make_unique<PresetManager>(kApplicationName, config.presetSlotsPerBank, userFile);
    // An empty file (a creation cut short) would never open as a database.
    if (! userFile.exists() || userFile.getSize() == 0)
        PresetManager::createDatabase(userFile);
    if (! userPresetManager->open(true, true))
        userPresetManager->close(true);

    // If the hook answers false, everything built so far stays in place, and a later call runs the
    // whole sequence again.
    initialised = finishInitialisation();
    return initialised;
}

void PluginResources::restoreUserPresetDatabase(const juce::File& factoryFile, const juce::File& userFile)
{
    // The content test precedes each copy, so existing presets are not overwritten. The result of
    // the copy is ignored and the file itself is judged. The tries follow each other without a
    // pause, and after the last one the failure is only logged.
    for (int attempt = 0; attempt < kRestoreAttempts && ! hasContent(userFile); ++attempt)
        factoryFile.copyFileTo(userFile);
    if (! hasContent(userFile))
    {
        const juce::String line = "Failed restoring the user preset database: " + userFile.getFullPathName();
        juce::Logger::writeToLog(line);
        logError("%s\n", line.toRawUTF8());
    }
}

void PluginResources::setTooltipsEnabled(bool enabled, juce::LookAndFeel* lookAndFeel)
{
    // With a window already open, another enabling call ends here, so a different look-and-feel is
    // not applied until tooltips have been switched off and on.
    if (enabled == areTooltipsEnabled())
        return;
    if (! enabled)
    {
        tooltipWindow.reset();
        return;
    }
    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMilliseconds);
    if (lookAndFeel != nullptr)
        tooltipWindow->setLookAndFeel(lookAndFeel);
}

// These defaults let initialise run through without any override: an empty repository, no extra
// preferences and null product data.
bool PluginResources::loadStuff(StuffRepository&) { return true; }
void PluginResources::afterStuffLoaded(StuffRepository&) {}
void PluginResources::prepareStuff(StuffRepository&) {}
void PluginResources::addPreferences(PreferencesSet&) {}
std::unique_ptr<PluginResources::ProductData> PluginResources::createProductData() { return nullptr; }
bool PluginResources::finishInitialisation() { return true; }

PluginResources* getPluginResources()
{
    return globalResources;
}

bool arePluginResourcesReady()
{
    return globalResources != nullptr && globalResources->isInitialised();
}

// A function-local static, created on first use and independent of any instance, so the text can
// still be read after the resources that failed are gone.
juce::String& lastErrorText()
{
    static juce::String text;
    return text;
}

}  // namespace qz
