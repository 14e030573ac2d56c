// The product's base layers: the e-drum note maps (MV2BaseClass) and the
// cross-library pads and kit positions (XPadPlug). The maps are MIDI
// transforms that the instrument's MIDI entry passes host events through.
#pragma once

#include "SongTrackPlug.h"

#include <cstdint>

// One e-drum map as the MIDI entry uses it. answers true when the event is
// swallowed; it may rewrite the three bytes in place.
class EDrumMap
{
public:
    virtual ~EDrumMap() = default;
    virtual bool transformEvent(int32_t& data1, int32_t& status, int32_t& data2) = 0;
    uint8_t chokeByAftertouch = 0;
};

class MV2BaseClass : public MVSongTrackPlug
{
public:
    MV2BaseClass(audioMasterCallback audioMaster, int32_t numPrograms) : MVSongTrackPlug(audioMaster, numPrograms) {}

    // The selected map (1-based, 0 none) and the extra map (0-based, -1 none).
    virtual EDrumMap* eDrumMap(int32_t /*index*/) { return nullptr; }
    virtual EDrumMap* extraMap(int32_t /*index*/) { return nullptr; }

    int32_t eDrumMapIndex = 0;
    int32_t extraMapIndex = -1;
};

template <typename Base>
class XPadPlug : public Base
{
public:
    XPadPlug(audioMasterCallback audioMaster, int32_t numPrograms) : Base(audioMaster, numPrograms) {}
};
