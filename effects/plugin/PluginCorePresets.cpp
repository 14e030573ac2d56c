// The plug-in core's stored states outside the host: recalling and storing
// presets of a preset manager, and loading a state file.
#include "effects/plugin/PluginCore.h"

#include "foundation/Log.h"
#include "effects/plugin/PluginHooks.h"
#include "effects/runtime/PresetManager.h"
#include "effects/runtime/XmlBinary.h"

namespace qz {

juce::MemoryBlock PluginCore::presetContent(PresetManager& manager, int bank, int index)
{
    juce::MemoryBlock content;
    if (manager.isPresetSlotEmpty(bank, index))
    {
        // The default state: what a fresh setup holds.
        std::unique_ptr<PluginSetup> fresh(createPluginSetup());
        if (fresh != nullptr)
            if (auto state = fresh->createState(kReasonOther))
                copyXmlToBinary(*state, content);
    }
    else if (! manager.getPresetContent(bank, index, content))
        content.reset();
    return content;
}

juce::String PluginCore::loadPreset(PresetManager& manager, int bank, int index)
{
    // A closed database or a slot outside it reads as empty: it would load
    // the default state in place of the preset asked for.
    if (! manager.isOpen() || ! juce::isPositiveAndBelow(index, manager.getNumPresets(bank)))
    {
        const juce::String error = "There is no preset " + juce::String(index) + " in bank " + juce::String(bank);
        logError("Plug-in core: %s\n", error.toRawUTF8());
        return error;
    }
    const juce::MemoryBlock content = presetContent(manager, bank, index);
    const juce::String name = manager.getPresetName(bank, index);
    const juce::String identifier(manager.getPresetId(bank, index));
    if (content.isEmpty())
    {
        // Nothing would load, yet the core would be named after the preset.
        const juce::String error = "Cannot read the preset \"" + name + "\"";
        logError("Plug-in core: bank %d preset %d: %s\n", bank, index, error.toRawUTF8());
        return error;
    }
    juce::String error;
    setStateFromBinary(error, content.getData(), content.getSize(), kReasonOther);
    if (error.isNotEmpty())
        return error;
    setPresetNameAndIdentifier(name, identifier, true);
    setDirty(false, true);
    resetUndoHistory(name);
    return {};
}

bool PluginCore::storePreset(PresetManager& manager, int bank, int index)
{
    return storePresetAs(manager, bank, index, manager.getPresetName(bank, index));
}

bool PluginCore::storePresetAs(PresetManager& manager, int bank, int index, const juce::String& name)
{
    juce::MemoryBlock content;
    getStateAsBinary(content, kReasonOther);
    // One transaction: a failure keeps the slot's content and name together.
    if (! manager.setPresetContentAndName(bank, index, content, name, true))
    {
        logError("Plug-in core: the state could not be stored in bank %d preset %d as \"%s\"\n", bank, index,
                 name.toRawUTF8());
        return false;
    }
    const juce::String identifier(manager.getPresetId(bank, index));
    setDirty(false, true);
    setPresetNameAndIdentifier(name, identifier, true);
    resetUndoHistory(name);
    return true;
}

juce::Result PluginCore::loadStateFromFile(const juce::File& file, const juce::String& newPresetName,
                                           const juce::String& newPresetIdentifier)
{
    const juce::String path = file.getFullPathName();
    if (file.isDirectory())
        return juce::Result::fail("Cannot load from \"" + path + "\" because it is a directory");
    if (! file.existsAsFile())
        return juce::Result::fail("Cannot load from \"" + path + "\" because it does not exist");
    juce::FileInputStream stream(file);
    if (stream.failedToOpen())
        return juce::Result::fail("Unable to read from \"" + path + "\"");
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock(bytes);
    if (bytes.isEmpty())
        return juce::Result::fail("Cannot load from \"" + path + "\" because it is empty");
    juce::String error;
    setStateFromBinary(error, bytes.getData(), bytes.getSize(), kReasonOther);
    if (error.isNotEmpty())
        return juce::Result::fail(error);
    setPresetNameAndIdentifier(newPresetName, newPresetIdentifier, true);
    setDirty(false, true);
    resetUndoHistory(newPresetName);
    return juce::Result::ok();
}

}  // namespace qz
