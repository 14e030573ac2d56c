// Which plug-in format the module holding the framework was loaded as, told
// by its file's extension (for AAX, the bundle's, which holds the module), and the registry value that tells the product's
// other programs where the VST plug-in lives.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// The plug-in file itself (or the program, when the framework is linked
// into one).
juce::File pluginModuleFile();

// Each test on the given file; the forms without arguments test the module.
bool isAaxPlugin(const juce::File& module);
bool isRtasPlugin(const juce::File& module);
bool isOtherPluginFormat(const juce::File& module);
bool isCakewalkInternalPlugin(const juce::File& module);
bool isVstPlugin(const juce::File& module);

bool isAaxPlugin();
bool isRtasPlugin();
bool isOtherPluginFormat();
bool isCakewalkInternalPlugin();
bool isVstPlugin();

// For a VST plug-in outside the internal-plug-in folder: writes the module's
// folder as "VSTRunPath64" under "SOFTWARE/<maker>" and
// "SOFTWARE/<maker>/<product>" of the user's settings. True when both were
// written; false (and nothing written) for any other module.
bool registerVstRunPath(const juce::String& maker, const juce::String& product, const juce::File& module);
bool registerVstRunPath(const juce::String& maker, const juce::String& product);

}  // namespace qz
