// A cross-library slot of the kit: one drum taken from another installed
// sound library (or another position's drum of the kit's own), with its own
// pads, microphones and key table, played in a kit position or in one of the
// extra percussion slots. Slot i below the kit's position count belongs to
// position i; the next three are the extra percussion slots (keys 1, 2, 3);
// the last is the drum browser's preview slot.
//
// The slot's microphones are the source library's; each is heard through the
// kit channel it is mapped onto (mapMicrophones), so the slot's voices render
// into the kit's own microphone channels.
//
// Changed on the GUI thread only while the audio thread is kept away from
// the slot's pads (processing suspended, or the pads not yet reachable).
#pragma once

#include "sampledata/MicSet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClock;
class AudioRetirer;
class AudioThreadLog;
class Drum;
class InstrumentSetup;
class MidiTarget;
class Pad;
class PadHolder;
class PadLoadOwner;
struct PadEntry;

class XPad
{
public:
    static constexpr int kKeys = 384;

    // identity: the kit's position count + slot (the slot's pads carry it as
    // their owner number); kit: the kit's microphone set, below which the
    // slot's own set lies.
    XPad(int32_t identity, int32_t slot, MicSet& kit);
    ~XPad();
    XPad(const XPad&) = delete;
    XPad& operator=(const XPad&) = delete;

    // What the slot's pads are given (the instrument's loader, retirement,
    // audio clock and log).
    void attach(PadLoadOwner* owner, AudioRetirer* retirer, AudioClock* clock, AudioThreadLog* log);

    // Lets go of what the slot held (its drum and pads; library -1), then
    // records the library; with an index of 0 or more it takes over the
    // microphone tables of the library's setup.
    void setLibrary(int32_t library, InstrumentSetup* setup);
    // Records the drum index; for 0 or more a copy of that drum of the
    // library's setup becomes the slot's first drum and its pads are built
    // from the library's pad configuration (named with the slot's prefix).
    // Answers 1 when the drum is in place, 0 otherwise.
    int32_t loadDrum(int32_t drum);
    // Every microphone of the slot's drum is heard through the kit microphone
    // of the same kind (name, synonym, mix name, room or overhead family) among
    // those the position uses (used[k] for kit microphone k); "Kit-L"/"Kit-R"
    // form a stereo pair; a mirrored drum exchanges left and right. The
    // kit-to-source table is kept in the slot's set.
    void mapMicrophones(const std::vector<bool>& used);
    // For a position's pad entries in order (up to the first without a
    // pad): the slot's pad of the same name takes that pad's settings.
    void copyPadSettings(const std::vector<PadEntry>& entries);
    // Every pad: velocity transform defaults, layer limits 1, 1, 1, no
    // alternative pad, sounds unblocked.
    void resetForPreview();

    int32_t identity() const { return identity_; }
    int32_t slot() const { return slot_; }
    int32_t libraryIndex() const { return library_; }
    int32_t drumIndex() const { return drumIndex_; }
    InstrumentSetup* librarySetup() const { return setup_; }
    const std::string& namePrefix() const { return prefix_; }
    // The slot's drums, the one in use first; empty until one is loaded.
    Drum* firstDrum() const { return drums_.empty() ? nullptr : drums_.front().get(); }
    bool hasDrums() const { return !drums_.empty(); }
    // The slot's own pads; null until a drum was loaded.
    PadHolder* holder() const { return holder_.get(); }
    MicSet& micSet() { return set_; }
    // The slot's pads the instrument's key map names, by key.
    std::array<MidiTarget*, kKeys> keyTable{};

    // The drum's pad for a name as the slot's library writes it (without
    // the slot's prefix); null when it has none.
    Pad* padNamed(const std::string& name) const;

private:
    void dropPads();

    int32_t identity_;
    int32_t slot_;
    std::string prefix_;
    int32_t library_ = -1;
    int32_t drumIndex_ = -1;
    InstrumentSetup* setup_ = nullptr;   // the library entry owns it
    MicSet& kit_;
    MicSet set_;
    std::vector<std::unique_ptr<Drum>> drums_;
    std::unique_ptr<PadHolder> holder_;
    PadLoadOwner* loadOwner_ = nullptr;
    AudioRetirer* retirer_ = nullptr;
    AudioClock* clock_ = nullptr;
    AudioThreadLog* log_ = nullptr;
};
