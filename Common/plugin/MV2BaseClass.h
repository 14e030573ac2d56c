// The product's base layers: the e-drum note maps (MV2BaseClass) and the
// cross-library pads and kit positions (XPadPlug). The maps are MIDI
// transforms that the instrument's MIDI entry passes host events through.
#pragma once

#include "plugin/EDrumTrafos.h"
#include "plugin/PositionProperties.h"
#include "plugin/SongTrackPlug.h"
#include "plugin/XPad.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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

class Drum;
class Pad;
class PadHolder;
class PadView;
struct PadEntry;
class Position;

// One key of a position whose pads lead to its slot's drum: the position's
// own pad, the slot's pad it relays to, and the link's match kind; the two
// pads also as the editor reads them.
struct PositionPadKey
{
    Pad* own = nullptr;
    Pad* slotPad = nullptr;
    int32_t value = 0;
    PadView* ownView = nullptr;
    PadView* slotView = nullptr;
};

// The cross-library layer: the XPad slots (one per kit position, three extra
// percussion slots, the preview slot), the per-position offsets, and the
// lookups from keys to positions and pads. Hits on a position's own pads
// follow their relay links while the position plays a drum of its slot.
template <typename Base>
class XPadPlug : public Base
{
public:
    static constexpr int32_t kExtraSlots = 3;

    XPadPlug(audioMasterCallback audioMaster, int32_t numPrograms);
    ~XPadPlug() override;

    // The kit's own positions.
    int32_t positionCount() const;
    const Position* positionAt(int32_t index) const;
    // The drum the kit position itself has chosen (not its slot's), or null.
    Drum* positionDrum(int32_t index) const;
    // The articulations in force at one of the kit's own positions; null for
    // no such position.
    const std::vector<PadEntry>* positionArticulations(int32_t index) const;
    // The slot, created (with every missing one before it) when absent.
    XPad* getXPad(int32_t slot);
    // The slot when it exists, else null.
    XPad* xpadAt(int32_t slot) const;
    int32_t xpadCount() const { return int32_t(xpads.size()); }
    // The preview slot (the last), null without slots.
    XPad* previewSlot() const { return xpads.empty() ? nullptr : xpads.back().get(); }
    // A position plays its slot's drum / an extra slot holds a drum.
    bool positionUsesXPad(int32_t position) const;
    bool slotInUse(int32_t slot) const;

    // The drum enumeration: positions, then the extra slots.
    Drum* drumForIndex(int32_t index) const;
    int32_t drumCount() const { return positionCount() + xpadCount(); }
    // The pads a position's offsets act on: its own drum's, its slot drum's
    // when in use, and the preview slot's when in use.
    std::vector<Pad*> padsOfPosition(int32_t position) const;

    // Assigns a key of the kit's key map; owner is a kit position or a
    // slot's identity (its pads' owner number), -1: the key's present owner.
    void assignKey(int32_t key, Pad* pad, int32_t owner);
    // Every slot goes (their keys leave the key map) and every library's
    // loaded setup is unloaded.
    void clearXPads();
    // Before a slot lets go of its pads: the kit's key maps and the kit
    // pads' relay links stop naming them.
    void unlinkSlot(XPad& slot);

    void setPositionVolume(int32_t position, float factor);
    void setPositionPitch(int32_t position, float factor);
    void setPositionVelocity(int32_t position, int32_t offset);
    void resetPositionProperties();
    void resetExtraSlotProperties();
    void initPositionProperties();
    void buildPositionProperties();
    const PositionProperties* positionRow(int32_t row) const
    {
        return row >= 0 && size_t(row) < positionRows.size() ? &positionRows[size_t(row)] : nullptr;
    }

    // The drum and pad index a key plays, and its position; null when none.
    Drum* findPositionForKey(int32_t key, int32_t* padIndex, int32_t* position) const;
    // The row a saved text names: a kit position by its name, or extra slot
    // n as "XPerc-n" (n 0 to 2, only while extra percussion is in use); -1
    // for none.
    int32_t rowOfPositionName(std::string_view name) const;
    std::vector<PositionPadKey> listPositionPadKeys(int32_t position, bool onePerPad) const;
    int32_t aliasKey(int32_t key) const;
    // Every key 0 to 127 whose pad belongs to the same position as the pad at key.
    void keysOfPosition(int32_t key, std::vector<int32_t>& list) const;
    static int32_t padIndexInDrum(const Drum& drum, const Pad* pad);
    // Every layer of the entries' pads not loaded yet is requested for
    // loading; answers the rows requested.
    static int32_t requestAllLayers(const std::vector<PadEntry>& entries);

    // The walk over every library's pads: the kit's holder, then every
    // slot's; nothing while a drum exchange is in progress.
    template <typename Visit>
    int32_t sumOverHolders(Visit visit)
    {
        if (drumExchangeDepth != 0)
            return 0;
        int32_t sum = visit(this->pads());
        for (const auto& slot : xpads)
            if (slot && slot->holder())
                sum += visit(*slot->holder());
        return sum;
    }

    void positionNoteOn(MidiTarget* target, int32_t key, int32_t velocity, bool quiet) override;
    void positionNoteOff(MidiTarget* target, int32_t key, int32_t velocity, bool quiet) override;

    // Raised while a slot takes a new library or drum.
    int32_t drumExchangeDepth = 0;
    // Whether an extra percussion library is in use (keys 1 to 3 address the
    // extra slots).
    bool extraPercussionSelected = false;

protected:
    // A new slot is given the instrument's loader, retirement, clock and log.
    virtual void prepareSlot(XPad& /*slot*/) {}
    PadHolder& kitPads() const { return const_cast<XPadPlug*>(this)->pads(); }
    // The slot of a kit position or of a slot identity; null when absent.
    XPad* slotOfOwner(int32_t owner) const;
    // A hit on a pad that relays to its slot's drum plays that pad instead.
    MidiTarget* relayed(MidiTarget* target) const;
    void applyToPosition(int32_t position, const PropSetter& setter);
    void applyToSlot(int32_t slot, const PropSetter& setter);
    // A row below positionCount() is a kit position, above it an extra slot.
    void applyToRow(int32_t row, const PropSetter& setter);
    // Takes the row's offsets back off its pads and forgets them.
    void resetRow(int32_t row);

    std::vector<std::unique_ptr<XPad>> xpads;
    std::vector<std::unique_ptr<XPad>> reassigning;   // used while pads are reassigned
    std::vector<PositionProperties> positionRows;
};
