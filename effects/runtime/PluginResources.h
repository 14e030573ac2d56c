// The process-wide resources of the plug-in framework: data folders, the
// resource repository, the framework preferences, the factory and user preset
// managers, the product's own data and the tooltip window. The product derives
// from it, overrides the hooks and creates one instance; the first instance
// constructed is the global one.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qz {

class PreferencesSet;
class PresetManager;
class StuffRepository;

// Filled by the product before the resources are constructed. Each setter
// answers the config, for chaining.
struct PluginResourcesConfig
{
    PluginResourcesConfig();

    // The user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    juce::File baseFolder;
    // The installation's machine-wide data: the first folder of
    // $XDG_DATA_DIRS holding maker/product, else the first listed
    // (/usr/local/share when none is set). Empty: that search.
    juce::File sharedBaseFolder;
    // Where the common documents folder lies when it is used: the writable
    // machine-wide data folder (/var/lib/brantwick) when there is one.
    juce::File commonDocumentsBaseFolder;
    juce::String makerFolderWord = "Brantwick";
    juce::String productFolderWord = "Consolio";
    bool useCommonDocumentsFolder = false;
    int presetSlotsPerBank = 128;
    bool restoreUserPresetDatabase = false;
    bool checkInstallation = true;
    juce::String factoryPresetsFileName = "factory-presets.db";
    juce::String userPresetsFileName = "presets.db";

    PluginResourcesConfig& setBaseFolder(const juce::File& folder) { baseFolder = folder; return *this; }
    PluginResourcesConfig& setSharedBaseFolder(const juce::File& folder) { sharedBaseFolder = folder; return *this; }
    PluginResourcesConfig& setCommonDocumentsBaseFolder(const juce::File& folder) { commonDocumentsBaseFolder = folder; return *this; }
    PluginResourcesConfig& setMakerFolderWord(const juce::String& word) { makerFolderWord = word; return *this; }
    PluginResourcesConfig& setProductFolderWord(const juce::String& word) { productFolderWord = word; return *this; }
    PluginResourcesConfig& setUseCommonDocumentsFolder(bool use) { useCommonDocumentsFolder = use; return *this; }
    PluginResourcesConfig& setPresetSlotsPerBank(int slots) { presetSlotsPerBank = slots; return *this; }
    PluginResourcesConfig& setRestoreUserPresetDatabase(bool restore) { restoreUserPresetDatabase = restore; return *this; }
    PluginResourcesConfig& setCheckInstallation(bool check) { checkInstallation = check; return *this; }
    PluginResourcesConfig& setFactoryPresetsFileName(const juce::String& name) { factoryPresetsFileName = name; return *this; }
    PluginResourcesConfig& setUserPresetsFileName(const juce::String& name) { userPresetsFileName = name; return *this; }
};

class PluginResources
{
public:
    // The framework's own version; the installation must be this one exactly.
    static constexpr const char* kFrameworkVersion = "0.20.3.3";
    // Name of the product in folders, titles and messages.
    static constexpr const char* kApplicationName = "Consolio";

    // Framework preferences, stored in "preferences.xml" in the user data folder.
    enum PreferenceId
    {
        confirmOverwritingPresetId = 0x1000000,
        confirmLosingChangesId = 0x1000001,
        lastDialogDirectoryId = 0x1000002,
        showTooltipsId = 0x1000003,
    };

    // Data the product keeps with the resources; owned by them.
    class ProductData
    {
    public:
        virtual ~ProductData() = default;
    };

    explicit PluginResources(const PluginResourcesConfig& config);
    virtual ~PluginResources();
    PluginResources(const PluginResources&) = delete;
    PluginResources& operator=(const PluginResources&) = delete;

    // Finds and checks the folders and the installation, loads the
    // repository, reads the preferences and opens both preset databases.
    // Once it succeeded, later calls answer true at once. A failure leaves
    // its text in lastErrorText() (except a refused loadStuff) and answers
    // false.
    bool initialise();

    bool isInitialised() const noexcept { return initialised; }
    StuffRepository* getRepository() const noexcept { return repository.get(); }
    ProductData* getProductData() const noexcept { return productData.get(); }
    PreferencesSet* getPreferences() const noexcept { return preferences.get(); }
    PresetManager* getUserPresetManager() const noexcept { return userPresetManager.get(); }
    PresetManager* getFactoryPresetManager() const noexcept { return factoryPresetManager.get(); }
    const PluginResourcesConfig& getConfig() const noexcept { return config; }

    // base / maker / product
    juce::File getUserDataFolder() const;
    // The installation's data: shared base / maker / product.
    juce::File getSharedDataFolder() const;
    // common documents base / maker / product when used, else an empty file.
    juce::File getCommonDocumentsFolder() const;
    // base / maker
    juce::File getMakerFolder() const;

    float getDisplayScale() const noexcept { return displayScale; }
    int getIntegerDisplayScale() const noexcept { return integerDisplayScale; }

    // Creates (no parent, 700 ms delay) or deletes the tooltip window when
    // the state changes; a new window takes the look-and-feel when given.
    void setTooltipsEnabled(bool enabled, juce::LookAndFeel* lookAndFeel);
    bool areTooltipsEnabled() const noexcept { return tooltipWindow != nullptr; }

protected:
    // Fills the repository; false aborts initialisation without a message.
    virtual bool loadStuff(StuffRepository& repository);
    virtual void afterStuffLoaded(StuffRepository& repository);
    virtual void prepareStuff(StuffRepository& repository);
    // Adds the product's preferences to the framework's.
    virtual void addPreferences(PreferencesSet& preferences);
    // An object the resources own, or null.
    virtual std::unique_ptr<ProductData> createProductData();
    // Its answer becomes the initialised flag.
    virtual bool finishInitialisation();

private:
    bool fail(const juce::String& message);
    void restoreUserPresetDatabase(const juce::File& factoryFile, const juce::File& userFile);

    PluginResourcesConfig config;
    bool initialised = false;
    std::unique_ptr<StuffRepository> repository;
    std::unique_ptr<ProductData> productData;
    std::unique_ptr<PreferencesSet> preferences;
    std::unique_ptr<PresetManager> userPresetManager;
    std::unique_ptr<PresetManager> factoryPresetManager;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    float displayScale = 1.0f;
    int integerDisplayScale = 1;
};

// The global instance, or null. Message thread only.
PluginResources* getPluginResources();
// A global instance exists and is initialised.
bool arePluginResourcesReady();

// The text of the last failed initialisation, shown by the failure editor.
juce::String& lastErrorText();

}  // namespace qz
