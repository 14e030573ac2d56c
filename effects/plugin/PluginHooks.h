// The two functions a product built on the plug-in core defines: the first
// core of a process calls createPluginResources (the resources register
// themselves as the global instance, so the answer is not kept), and every
// core calls createPluginSetup for its first setup and for every state load
// into a new setup. The caller owns the setup.
#pragma once

namespace qz {

class PluginResources;
class PluginSetup;

PluginResources* createPluginResources();
PluginSetup* createPluginSetup();

}  // namespace qz
