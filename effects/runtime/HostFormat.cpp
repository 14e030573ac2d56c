#include "effects/runtime/HostFormat.h"

#include "foundation/Log.h"
#include "foundation/Registry.h"

#include <dlfcn.h>

namespace qz {
namespace {

// Scope 1 of the registry: the current user's settings.
constexpr int kUserScope = 1;

}  // namespace

juce::File pluginModuleFile()
{
    // JUCE answers the program for currentApplicationFile when it is not
    // built as a plug-in; the shared object holding this function is the
    // plug-in file in every case.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&pluginModuleFile), &info) != 0 && info.dli_fname != nullptr)
        return juce::File(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(info.dli_fname)));
    return juce::File::getSpecialLocation(juce::File::currentApplicationFile);
}

bool isAaxPlugin(const juce::File& module)
{
    // On Linux the module is the shared object inside the bundle
    // (X.aaxplugin/Contents/x86_64-linux/X.so): any folder above it may be
    // the bundle.
    for (juce::File at = module; at.getFullPathName().isNotEmpty(); at = at.getParentDirectory())
    {
        if (at.hasFileExtension("aaxplugin"))
            return true;
        if (at == at.getParentDirectory())
            break;
    }
    return false;
}
bool isRtasPlugin(const juce::File& module) { return module.hasFileExtension("dpm"); }
bool isOtherPluginFormat(const juce::File&) { return false; }

bool isCakewalkInternalPlugin(const juce::File& module)
{
    const juce::String path = module.getFullPathName().replaceCharacter('\\', '/');
    return module.hasFileExtension("so") && path.containsIgnoreCase("Cakewalk/Shared Utilities/Internal");
}

bool isVstPlugin(const juce::File& module)
{
    return module.hasFileExtension("so") && ! isCakewalkInternalPlugin(module) && ! isAaxPlugin(module);
}

bool isAaxPlugin() { return isAaxPlugin(pluginModuleFile()); }
bool isRtasPlugin() { return isRtasPlugin(pluginModuleFile()); }
bool isOtherPluginFormat() { return isOtherPluginFormat(pluginModuleFile()); }
bool isCakewalkInternalPlugin() { return isCakewalkInternalPlugin(pluginModuleFile()); }
bool isVstPlugin() { return isVstPlugin(pluginModuleFile()); }

bool registerVstRunPath(const juce::String& maker, const juce::String& product, const juce::File& module)
{
    if (! isVstPlugin(module))
        return false;
    const juce::String folder = module.getParentDirectory().getFullPathName();
    const juce::String makerKey = "SOFTWARE/" + maker;
    const juce::String productKey = makerKey + "/" + product;
    bool written = true;
    for (const juce::String& key : { makerKey, productKey })
    {
        if (! registryWrite(kUserScope, "VSTRunPath64", folder.toRawUTF8(), key.toRawUTF8()))
        {
            logError("Cannot write VSTRunPath64 under '%s'\n", key.toRawUTF8());
            written = false;
        }
    }
    return written;
}

bool registerVstRunPath(const juce::String& maker, const juce::String& product)
{
    return registerVstRunPath(maker, product, pluginModuleFile());
}

}  // namespace qz
