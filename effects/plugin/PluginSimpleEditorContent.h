// The base of a product's editor content (next to its juce::Component base):
// listens to the core and, once after construction, tells the user about
// damaged or missing preset databases and about factory banks newly copied
// into the user's preset database.
#pragma once

#include "effects/plugin/PluginCore.h"

#include <juce_events/juce_events.h>

namespace qz {

struct EditorContentOptions
{
    // Kept for the product's content class; the framework does not read it.
    bool productFlag = false;
    // Copy factory banks newer than the user database's version into it.
    bool importNewFactoryBanks = false;
};

class PluginSimpleEditorContent : public PluginCore::Listener, public juce::AsyncUpdater
{
public:
    PluginSimpleEditorContent(PluginCore& core, const EditorContentOptions& options);
    ~PluginSimpleEditorContent() override;

    PluginCore& getCore() const noexcept { return core; }
    bool getProductFlag() const noexcept { return productFlag; }
    bool importsNewFactoryBanks() const noexcept { return importNewFactoryBanks; }
    // Banks imported and not yet announced.
    int getNewFactoryBankCount() const noexcept { return newFactoryBankCount; }

    // After the database messages of the first update.
    virtual void presetDatabasesChecked() {}
    // The core's state-loaded notification, the core given as null.
    virtual void stateLoaded(PluginCore* core, int reason);

    using PluginCore::Listener::stateLoaded;
    void stateLoaded(PluginCore& core, int reason) override;

    void handleAsyncUpdate() override;

    // The version of the factory banks this framework ships.
    static constexpr int kFactoryBankVersion = 5123;
    static constexpr const char* kErrorTitle = "Consolio error";
    static constexpr const char* kNewBanksTitle = "New banks added!";

    // The database messages are shown once per process; this lets them be
    // shown again (a new session in the same process).
    static void resetOncePerProcessMessages();

protected:
    // An asynchronous message box without icon and with one "OK" button,
    // attached to the content's component.
    virtual void showMessage(const juce::String& title, const juce::String& text);
    // Shows the file or folder in the system's file browser.
    virtual void revealToUser(const juce::File& file);

private:
    PluginCore& core;
    const bool productFlag;
    const bool importNewFactoryBanks;
    int newFactoryBankCount = 0;
};

}  // namespace qz
