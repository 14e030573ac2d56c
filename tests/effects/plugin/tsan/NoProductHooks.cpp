// The product hooks for a program that creates no plug-in core. The library
// is linked as one object, so its core's calls of the hooks come along even
// though this program's setups and processors never reach them.
#include "effects/plugin/PluginHooks.h"

namespace qz {

PluginResources* createPluginResources() { return nullptr; }

PluginSetup* createPluginSetup() { return nullptr; }

}  // namespace qz
