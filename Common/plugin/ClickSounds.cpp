#include "plugin/ClickSounds.h"

#include "sampledata/Farray.h"

void ClickSounds::releaseSamples()
{
    for (Farray*& held : samples) {
        if (held)
            held->release();
        held = nullptr;
    }
}
