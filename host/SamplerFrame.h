// The sampler's main window between the generic one and the product's: it
// closes the plug-in in the order that keeps the audio thread away from it.
#pragma once

#include "host/HostFrame.h"

class SamplerFrame : public HostFrame
{
public:
    using HostFrame::HostFrame;

    // Takes the plug-in out of the engine's slot 0 (after which no block
    // calls it), then closes it (closeEffect). False when there was nothing
    // to close, or the audio block did not let go of the plug-in: it is then
    // left open rather than destroyed under the audio thread.
    bool closePlug(bool unload);
};
