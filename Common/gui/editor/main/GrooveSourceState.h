// Which groove source is active: the list whose groove the preview plays and
// the transport follows. Plain value: GUI thread only.
#pragma once

#include <cstdint>

struct GrooveSourceState
{
    int32_t activeGrooveSource = 7;  // the editor's kDefaultGrooveSource
};
