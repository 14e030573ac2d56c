// The cross-library layer of the instrument object.
#include "plugin/MV2BaseClass.h"

#include "kit/Drum.h"
#include "kit/PosHolder.h"
#include "sampler/Pad.h"
#include "sampler/PadHolder.h"
#include "kit/Position.h"

#include <algorithm>
#include <charconv>

namespace {

// Factors are kept away from 0 so that a later factor can still be undone
// by division (a pad at -80 dB is silent anyway).
constexpr float kSmallestFactor = 1e-4f;

}  // namespace

template <typename Base>
XPadPlug<Base>::XPadPlug(audioMasterCallback audioMaster, int32_t numPrograms) : Base(audioMaster, numPrograms)
{
}

template <typename Base>
XPadPlug<Base>::~XPadPlug()
{
    // The slots' pads go before the kit's channels they render into.
    xpads.clear();
    reassigning.clear();
}

// Rows, owners and slot numbers are all measured against this count. With 10 positions, slots 0 to
// 9 stand in for the positions of the same number, and the extra percussion slots start at 10.
template <typename Base>
int32_t XPadPlug<Base>::positionCount() const
{
    return int32_t(this->kitPositions().kitPositionCount());
}

template <typename Base>
const Position* XPadPlug<Base>::positionAt(int32_t index) const
{
    return index >= 0 && index < positionCount() ? this->kitPositions().at(index) : nullptr;
}

template <typename Base>
Drum* XPadPlug<Base>::positionDrum(int32_t index) const
{
    const Position* position = positionAt(index);
    return position ? position->chosen() : nullptr;
}

template <typename Base>
const std::vector<PadEntry>* XPadPlug<Base>::positionArticulations(int32_t index) const
{
    return index < positionCount() ? this->kitPositions().articulationsAt(index) : nullptr;
}

// Creates slots on demand and without gaps: with two slots present, asking for slot 4 makes 2, 3
// and 4. Use xpadAt to look without creating.
template <typename Base>
XPad* XPadPlug<Base>::getXPad(int32_t slot)
{
    if (slot < 0)
        return nullptr;
    // The list holds owning pointers, so an XPad keeps its address even when a ninth slot makes
    // the list grow.
    if (xpads.capacity() == 0)
        xpads.reserve(8);
    while (int32_t(xpads.size()) <= slot) {
        const int32_t next = int32_t(xpads.size());
        auto pad = std::make_unique<XPad>(positionCount() + next, next, this->micSet());
        // Prepared before it joins the list, so that xpadAt cannot hand out a slot that is only
        // half set up.
        prepareSlot(*pad);
        xpads.push_back(std::move(pad));
    }
    return xpads[size_t(slot)].get();
}

template <typename Base>
XPad* XPadPlug<Base>::xpadAt(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < xpads.size() ? xpads[size_t(slot)].get() : nullptr;
}

// An owner is either a position or a position count plus a slot number. With 10 positions, owners
// 3 and 13 both lead to slot 3. The slot may not exist yet, so callers must expect null.
template <typename Base>
XPad* XPadPlug<Base>::slotOfOwner(int32_t owner) const
{
    const int32_t positions = positionCount();
    if (owner < 0)
        return nullptr;
    return xpadAt(owner < positions ? owner : owner - positions);
}

template <typename Base>
bool XPadPlug<Base>::positionUsesXPad(int32_t position) const
{
    const XPad* slot = position < positionCount() ? xpadAt(position) : nullptr;
    // Both tests are needed: a slot can have a drum index while its drums are not there yet, and
    // until they are, the position still counts as playing its own drum.
    return slot && slot->drumIndex() >= 0 && slot->hasDrums();
}

template <typename Base>
bool XPadPlug<Base>::slotInUse(int32_t slot) const
{
    const XPad* pad = xpadAt(slot);
    return pad && pad->holder() && pad->hasDrums();
}

template <typename Base>
Drum* XPadPlug<Base>::drumForIndex(int32_t index) const
{
    const int32_t positions = positionCount();
    if (index < 0)
        return nullptr;
    if (index < positions) {
        const XPad* slot = xpadAt(index);
        // The drum index alone decides here, unlike in positionUsesXPad: a position whose slot is
        // still waiting for its drum yields null and does not fall back to its own drum.
        if (slot && slot->drumIndex() >= 0)
            return slot->firstDrum();   // none while its drum is not loaded
        return positionDrum(index);
    }
    if (xpads.empty())
        return nullptr;
    // Beyond the extra slots the slots are listed by number again.
    const int32_t slot = index < positions + kExtraSlots ? index : index - positions;
    // With 10 positions and three extra slots, indices 10 to 12 are slots 10 to 12, and index 13
    // is slot 3 again.
    return slotInUse(slot) ? xpadAt(slot)->firstDrum() : nullptr;
}

// Collects the pads a position setting must reach, each once. The volume and pitch setters carry
// ratios, so a pad shared by two drums would otherwise be scaled twice.
template <typename Base>
std::vector<Pad*> XPadPlug<Base>::padsOfPosition(int32_t position) const
{
    std::vector<Pad*> out;
    auto addDrum = [&out](const Drum* drum) {
        if (drum)
            for (const PadEntry& entry : drum->pads)
                if (entry.pad && std::find(out.begin(), out.end(), entry.pad) == out.end())
                    out.push_back(entry.pad);
    };
    addDrum(positionDrum(position));
    if (positionUsesXPad(position))
        addDrum(xpadAt(position)->firstDrum());
    // The last slot's drum is added whatever the position asked for; if it is also the position's
    // own slot, the duplicate check drops its pads.
    if (!xpads.empty() && slotInUse(int32_t(xpads.size()) - 1))
        addDrum(xpads.back()->firstDrum());
    return out;
}

// Keeps the holder's key map and the slots' key tables in step. A null pad frees the key; a
// negative owner means that the new pad takes over the ownership of the pad that held the key.
template <typename Base>
void XPadPlug<Base>::assignKey(int32_t key, Pad* pad, int32_t owner)
{
    // Key 0 stands for no key, as the test of key_ below shows, so it is never mapped.
    if (key <= 0 || key >= PadHolder::kKeys)
        return;
    PadHolder& holder = kitPads();
    // Read before the map is overwritten, because the old pad is the only record of which slot's
    // table lists this key.
    int32_t current = -1;
    if (MidiTarget* held = holder.keyMap[size_t(key)]; held && held->pad())
        current = held->pad()->position;
    if (XPad* slot = slotOfOwner(current))
        slot->keyTable[size_t(key)] = nullptr;
    holder.keyMap[size_t(key)] = pad;
    if (pad == nullptr)
        return;
    // The first key a pad receives stays its own; later keys are mapped to it without changing
    // key_.
    if (pad->key_ == 0)
        pad->key_ = key;
    if (XPad* slot = slotOfOwner(owner >= 0 ? owner : current))
        slot->keyTable[size_t(key)] = pad;
}

// Removes the pointers to a slot's pads from both key maps and from the kit's relay links. The
// pads must still be alive, since the links are matched through their targets' positions.
template <typename Base>
void XPadPlug<Base>::unlinkSlot(XPad& slot)
{
    PadHolder& holder = kitPads();
    for (size_t key = 1; key < size_t(PadHolder::kKeys); ++key) {
        MidiTarget* theirs = slot.keyTable[key];
        // A key that has meanwhile been given to another pad no longer matches the slot's table
        // and keeps its new pad.
        if (theirs && holder.keyMap[key] == theirs)
            holder.keyMap[key] = nullptr;
        // The published map is compared separately, as it may hold a different target for the key
        // than the working map.
        if (theirs && holder.publishedKeyMap[key] == theirs)
            holder.publishedKeyMap[key] = nullptr;
        slot.keyTable[key] = nullptr;
    }
    for (auto* n = holder.padList().head(); n != nullptr; n = n->next) {
        auto& links = n->value->relayLinks;
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const Pad::RelayLink& l) { return l.target && l.target->position == slot.identity(); }),
                    links.end());
    }
}

template <typename Base>
void XPadPlug<Base>::clearXPads()
{
    PadHolder& holder = kitPads();
    for (const auto& slot : xpads)
        unlinkSlot(*slot);
    // The kit's pads no longer relay to pads that are about to go.
    for (auto* n = holder.padList().head(); n != nullptr; n = n->next)
        n->value->relayLinks.clear();
    // Only now are the slots freed: unlinkSlot read their pads above. The libraries are unloaded
    // after that, once no slot is left.
    xpads.clear();
    reassigning.clear();
    for (size_t i = 0; i < this->libraryNames.size(); ++i)
        this->libraryNames[i]->unload();
}

template <typename Base>
void XPadPlug<Base>::applyToPosition(int32_t position, const PropSetter& setter)
{
    for (Pad* pad : padsOfPosition(position))
        setter.applyTo(*pad);
}

template <typename Base>
void XPadPlug<Base>::applyToSlot(int32_t slot, const PropSetter& setter)
{
    if (!slotInUse(slot))
        return;
    for (const PadEntry& entry : xpadAt(slot)->firstDrum()->pads)
        if (entry.pad)
            setter.applyTo(*entry.pad);
}

// An extra slot's row number equals its slot number, so rows from the position count upwards need
// no conversion.
template <typename Base>
void XPadPlug<Base>::applyToRow(int32_t row, const PropSetter& setter)
{
    if (row < positionCount())
        applyToPosition(row, setter);
    else
        applyToSlot(row, setter);
}

// Takes a row's settings back out of its pads. The caller must make sure that the row exists.
template <typename Base>
void XPadPlug<Base>::resetRow(int32_t r)
{
    PositionProperties& row = positionRows[size_t(r)];
    // Setters multiply what the pads already have, so the reciprocal undoes the row: a factor of
    // 0.5 is answered with 2. This must come before the stored factors return to 1.
    applyToRow(r, VolSetter(1.0f / row.volumeFactor));
    applyToRow(r, PitchSetter(1.0f / row.pitchFactor));
    // Velocity is a plain offset that replaces the previous one, so 0 clears it without any
    // reckoning.
    applyToRow(r, VelSetter(0));
    row.volumeFactor = row.pitchFactor = 1.0f;
    row.velocityOffset = 0;
}

template <typename Base>
void XPadPlug<Base>::setPositionVolume(int32_t position, float factor)
{
    if (position < 0 || size_t(position) >= positionRows.size())
        return;
    // A request for 0 is stored as 0.0001, so a later return to 1 divides by that and sends 10000,
    // which restores the pads' level.
    factor = std::max(factor, kSmallestFactor);
    PositionProperties& row = positionRows[size_t(position)];
    const VolSetter setter(factor / row.volumeFactor);
    row.volumeFactor = factor;
    applyToRow(position, setter);
}

// Works by ratios as the volume does: from 2.0 to 1.5 the pads are sent 0.75.
template <typename Base>
void XPadPlug<Base>::setPositionPitch(int32_t position, float factor)
{
    if (position < 0 || size_t(position) >= positionRows.size())
        return;
    factor = std::max(factor, kSmallestFactor);
    PositionProperties& row = positionRows[size_t(position)];
    const PitchSetter setter(factor / row.pitchFactor);
    row.pitchFactor = factor;
    applyToRow(position, setter);
}

// The offset is handed on as it is, with no ratio to the old one, so it needs no lower limit.
template <typename Base>
void XPadPlug<Base>::setPositionVelocity(int32_t position, int32_t offset)
{
    if (position < 0 || size_t(position) >= positionRows.size())
        return;
    positionRows[size_t(position)].velocityOffset = offset;
    applyToRow(position, VelSetter(offset));
}

template <typename Base>
void XPadPlug<Base>::resetPositionProperties()
{
    // The rows are built separately from the positions, so the shorter of the two counts sets the
    // end.
    const int32_t positions = std::min(positionCount(), int32_t(positionRows.size()));
    for (int32_t p = 0; p < positions; ++p)
        resetRow(p);
}

template <typename Base>
void XPadPlug<Base>::resetExtraSlotProperties()
{
    const int32_t positions = positionCount();
    for (int32_t s = positions; s < positions + kExtraSlots && size_t(s) < positionRows.size(); ++s)
        resetRow(s);
}

namespace {

float firstPadVolume(const Drum* drum)
{
    if (drum)
        for (const PadEntry& entry : drum->pads)
            if (entry.pad)
                return entry.pad->pVolumeSet;
    return 1.0f;
}

}  // namespace

// Declares the pads' present state to be neutral without touching them, whereas resetRow changes
// the pads. Calling this while factors are still applied would lose the means to undo them.
template <typename Base>
void XPadPlug<Base>::initPositionProperties()
{
    for (size_t r = 0; r < positionRows.size(); ++r) {
        PositionProperties& row = positionRows[r];
        row.volumeFactor = row.pitchFactor = 1.0f;
        row.velocityOffset = 0;
        // Goes through drumForIndex, so a slot's drum supplies the reference volume where it has
        // replaced the position's own.
        row.referenceVolume = firstPadVolume(drumForIndex(int32_t(r)));
    }
}

// Sizes the rows for the present kit, one for each position and then one for each extra slot, and
// discards earlier settings.
template <typename Base>
void XPadPlug<Base>::buildPositionProperties()
{
    const int32_t positions = positionCount();
    positionRows.assign(size_t(positions + kExtraSlots), PositionProperties{});
    for (int32_t r = 0; r < positions + kExtraSlots; ++r) {
        // For a position this reads its own chosen drum even if a slot replaces it, unlike
        // initPositionProperties.
        const Drum* drum = r < positions ? positionAt(r) ? positionAt(r)->chosen() : nullptr
                           : slotInUse(r) ? xpadAt(r)->firstDrum()
                                          : nullptr;
        positionRows[size_t(r)].referenceVolume = firstPadVolume(drum);
    }
}

template <typename Base>
int32_t XPadPlug<Base>::padIndexInDrum(const Drum& drum, const Pad* pad)
{
    for (size_t i = 0; i < drum.pads.size(); ++i)
        if (drum.pads[i].pad == pad)
            return int32_t(i);
    return -1;
}

template <typename Base>
int32_t XPadPlug<Base>::requestAllLayers(const std::vector<PadEntry>& entries)
{
    int32_t requested = 0;
    for (const PadEntry& entry : entries)
        if (entry.pad)
            requested += entry.pad->enableAllLayers();
    return requested;
}

namespace {

// The pad a key plays, following alias pads to a pad of a position.
Pad* positionedPad(Pad* pad)
{
    // The hop limit ends the walk if aliases form a ring. The pad returned can then still have a
    // negative position, as it also can not be null-checked away by callers.
    for (int hops = 0; pad && pad->position < 0 && hops < 64; ++hops)
        pad = pad->aliasOf;
    return pad;
}

}  // namespace

// Returns the position's own chosen drum, not the one a slot put in its place. If the key plays no
// pad, neither output is written.
template <typename Base>
Drum* XPadPlug<Base>::findPositionForKey(int32_t key, int32_t* padIndex, int32_t* position) const
{
    const int32_t positions = positionCount();
    // In this mode the lowest keys name the extra slots directly: with 10 positions, key 2 is slot
    // 11. Both outputs are filled in even if that slot is empty and the result is null.
    if (extraPercussionSelected && key >= 1 && key <= kExtraSlots) {
        if (padIndex)
            *padIndex = 0;
        const int32_t slot = positions + key - 1;
        if (position)
            *position = slot;
        return !xpads.empty() && slotInUse(slot) ? xpadAt(slot)->firstDrum() : nullptr;
    }
    MidiTarget* target = kitPads().keyTarget(key);
    Pad* pad = target ? positionedPad(target->pad()) : nullptr;
    if (!pad)
        return nullptr;
    // Written before the range check, so a caller can learn the number of a pad that lies outside
    // the kit's positions although the result is null.
    if (position)
        *position = pad->position;
    if (pad->position < 0 || pad->position >= positions)
        return nullptr;
    Drum* drum = positionAt(pad->position)->chosen();
    // The index becomes -1 when the key's pad is not in the drum now chosen for the position.
    if (drum && padIndex)
        *padIndex = padIndexInDrum(*drum, pad);
    return drum;
}

// The kit's own names come first. With 10 positions, "XPerc-2" gives row 12.
template <typename Base>
int32_t XPadPlug<Base>::rowOfPositionName(std::string_view name) const
{
    const int32_t own = this->kitPositions().findIndexByName(name);
    if (own >= 0)
        return own;
    static constexpr std::string_view kExtraPrefix = "XPerc-";
    if (!extraPercussionSelected || name.substr(0, kExtraPrefix.size()) != kExtraPrefix)
        return -1;
    // Only the three extra slots have such names: "XPerc-7" or "XPerc-1x"
    // must not reach the preview slot or past the rows.
    const std::string_view digits = name.substr(kExtraPrefix.size());
    int32_t n = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // An empty number fails in the conversion, trailing characters leave the end short, and a
    // minus sign parses but falls to the range check.
    if (error != std::errc() || end != digits.data() + digits.size() || n < 0 || n >= kExtraSlots)
        return -1;
    return positionCount() + n;
}

// Pairs the position's own pads with the slot pads they relay to, one record per link. The list is
// empty unless a loaded slot drum is in force.
template <typename Base>
std::vector<PositionPadKey> XPadPlug<Base>::listPositionPadKeys(int32_t position, bool onePerPad) const
{
    std::vector<PositionPadKey> out;
    if (!positionUsesXPad(position))
        return out;
    // positionUsesXPad has already proved that both the slot and the position exist, so neither
    // pointer needs a test here.
    const int32_t identity = xpadAt(position)->identity();
    const Drum* own = positionAt(position)->chosen();
    if (!own)
        return out;
    for (const PadEntry& entry : own->pads) {
        if (!entry.pad)
            continue;
        for (const Pad::RelayLink& link : entry.pad->relayLinks) {
            if (!link.target || link.target->position != identity)
                continue;
            if (onePerPad) {
                auto same = std::find_if(out.begin(), out.end(),
                                         [&](const PositionPadKey& k) { return k.slotPad == link.target; });
                if (same != out.end()) {
                    // Of several links to one slot pad the lowest kind wins, and the first found
                    // wins a tie: kinds 3, 1, 2 leave the record with 1.
                    if (link.kind < same->value)
                        *same = {entry.pad, link.target, link.kind, entry.view, link.target};
                    continue;
                }
            }
            out.push_back({entry.pad, link.target, link.kind, entry.view, link.target});
        }
    }
    return out;
}

// Follows a single alias step, unlike positionedPad, and returns the key unchanged when its pad is
// no alias.
template <typename Base>
int32_t XPadPlug<Base>::aliasKey(int32_t key) const
{
    MidiTarget* target = kitPads().keyTarget(key);
    Pad* pad = target ? target->pad() : nullptr;
    if (pad && pad->aliasOf)
        return pad->aliasOf->key_;
    return key;
}

// Appends to the list without clearing it. Keys that reach the position through alias pads are
// included, as is the key asked about.
template <typename Base>
void XPadPlug<Base>::keysOfPosition(int32_t key, std::vector<int32_t>& list) const
{
    MidiTarget* target = kitPads().keyTarget(key);
    const Pad* pad = target ? positionedPad(target->pad()) : nullptr;
    if (!pad)
        return;
    // Every note key, 127 included.
    for (int32_t k = 0; k < 128; ++k) {
        MidiTarget* other = kitPads().keyTarget(k);
        const Pad* otherPad = other ? positionedPad(other->pad()) : nullptr;
        if (otherPad && otherPad->position == pad->position)
            list.push_back(k);
    }
}

// Only the first link is followed. Without a loaded slot drum, or without links, the original
// target plays.
template <typename Base>
MidiTarget* XPadPlug<Base>::relayed(MidiTarget* target) const
{
    Pad* pad = target ? target->pad() : nullptr;
    if (!pad || pad->relayLinks.empty() || !positionUsesXPad(pad->position))
        return target;
    Pad* to = pad->relayLinks.front().target;
    return to ? to : target;
}

// A hop that must stay: the extra slots' layer relays a position's note to
// the pad a slot put in its place, below the layer that tells the editor.
template <typename Base>
void XPadPlug<Base>::positionNoteOn(MidiTarget* target, int32_t key, int32_t velocity, bool quiet)
{
    Base::positionNoteOn(relayed(target), key, velocity, quiet);
}

// The relay is looked up afresh at release; nothing is remembered from the note-on, so both reach
// the same pad only while the links and the slot stay as they were.
template <typename Base>
void XPadPlug<Base>::positionNoteOff(MidiTarget* target, int32_t key, int32_t velocity, bool quiet)
{
    Base::positionNoteOff(relayed(target), key, velocity, quiet);
}

// The member definitions are in a source file, so other sources can link only against bases
// instantiated here; a further base needs its own line.
template class XPadPlug<MV2BaseClass>;
