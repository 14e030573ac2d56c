// The effects framework's product hooks as the instrument answers them: the
// instrument links the framework for its effect chains but never creates a
// plug-in core, so it brings up no framework resources and no setup.
// By its path: the framework folder's other headers would shadow the
// instrument's own (UndoHistory.h).
#include "effects/plugin/PluginHooks.h"

namespace qz {

PluginResources* createPluginResources() { return nullptr; }

PluginSetup* createPluginSetup() { return nullptr; }

}  // namespace qz
