/*
 * Resets both references, after which loaded answers false and sample null.
 */
#include "plugin/ClickSounds.h"

void ClickSounds::releaseSamples()
{
    for (FarrayRef& held : samples)
        held.reset();
}
