/*
 * Empties engine slot 0 before closing the effect; without an engine there is nothing to detach,
 * so closing follows directly.
 */
#include "host/SamplerFrame.h"

#include "foundation/Log.h"
#include "host/solohost.h"

bool SamplerFrame::closePlug(bool unload)
{
    if (solohost* engine = getEngine(); engine != nullptr && !engine->removePlug(0)) {
        logError("The plug-in is left open: the audio block did not let go of it\n");
        return false;
    }
    return closeEffect(unload);
}
