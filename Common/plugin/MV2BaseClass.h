// The product's base layers: the e-drum note maps (MV2BaseClass) and the
// cross-library pads and kit positions (XPadPlug). The maps are MIDI
// transforms that the instrument's MIDI entry passes host events through.
#pragma once

#include "EDrumTrafos.h"
#include "SongTrackPlug.h"

#include <atomic>
#include <cstdint>

class MV2BaseClass : public MVSongTrackPlug
{
public:
    MV2BaseClass(audioMasterCallback audioMaster, int32_t numPrograms) : MVSongTrackPlug(audioMaster, numPrograms) {}

    // The selected map (1-based, 0 none) and the extra map, the hi-hat pedal
    // curve (0-based, -1 none); none for an index outside the tables.
    virtual EDrumMap* eDrumMap(int32_t index) { return eDrumTables.mapping(index); }
    virtual EDrumMap* extraMap(int32_t index) { return eDrumTables.pedalCurve(index); }

    // The editor's settings page passes valid indexes; one integer store each.
    void selectMapping(int32_t i) { eDrumMapIndex.store(i, std::memory_order_relaxed); }
    void selectPedalCurve(int32_t i) { extraMapIndex.store(i, std::memory_order_relaxed); }
    MidiTrafoBox* selectedMapping() const { return eDrumTables.mapping(eDrumMapIndex.load(std::memory_order_relaxed)); }

    // The e-drum mappings and pedal curves, read when the instrument opens.
    EDrumTrafos eDrumTables;
    std::atomic<int32_t> eDrumMapIndex{0};
    std::atomic<int32_t> extraMapIndex{-1};
};

template <typename Base>
class XPadPlug : public Base
{
public:
    XPadPlug(audioMasterCallback audioMaster, int32_t numPrograms) : Base(audioMaster, numPrograms) {}
};
