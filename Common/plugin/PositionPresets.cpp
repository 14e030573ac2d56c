/*
 * Carries pad settings from one drum to another in three steps: capture reads them, reduceAgainst
 * drops what equals a reference, and applyTo writes the remainder to the pads of the new drum.
 * Settings of the pads themselves share the PosPreset logic, where a mask bit tells whether a
 * value is stored and each kind only supplies readFromPad and writeToPad. The two microphone kinds
 * read the first pad alone and mark entries with negative values instead of a mask.
 * PositionPresetRecord runs the steps over one preset of each kind, paired by index.
 */
#include "plugin/PositionPresets.h"

#include "kit/Drum.h"
#include "sampledata/MicMappingBase.h"
#include "sampler/Pad.h"
#include "plugin/PositionProperties.h"
#include "sampledata/SampleClock.h"

#include <algorithm>
#include <cmath>

namespace {

// The drum's pads, in articulation order.
template <typename Visit>
void forEachPad(const Drum& drum, Visit visit)
{
    for (const PadEntry& entry : drum.pads)
        if (entry.pad)
            visit(*entry.pad);
}

const Pad* firstPadOfDrum(const Drum& drum)
{
    for (const PadEntry& entry : drum.pads)
        if (entry.pad)
            return entry.pad;
    return nullptr;
}

// The second microphone of a stereo pair: an odd index whose microphone is
// the right half.
bool rightHalf(const Pad& pad, int mic)
{
    // Index 1 is a right half when microphone 0 carries the stereo flag; even indexes never are.
    return (mic & 1) && mic > 0 && (pad.micFlags(mic - 1) & PadBack::kStereoFirst);
}

bool usesMic(const Pad& pad, int mic)
{
    // The shift drops the lowest bit, so only higher bits of the masked setting count as use.
    return ((pad.micFlags(mic) & PadBack::kUseSetting) >> 1) > 0;
}

// The microphones a preset's microphone i stands for on a drum: the kit
// microphones whose source is i when the drum's set maps microphones, else i.
template <typename Visit>
void forMappedMics(const Pad& pad, int i, Visit visit)
{
    const MicMappingBase& set = pad.micMapping();
    // One source may feed several kit microphones or none: with sourceIndex {0, 0, 1}, preset
    // microphone 0 visits 0 and 1, microphone 1 visits 2, and microphone 2 visits nothing.
    if (set.mapsMics) {
        for (size_t k = 0; k < set.sourceIndex.size(); ++k)
            if (set.sourceIndex[k] == i)
                visit(int(k));
    } else {
        visit(i);
    }
}

}  // namespace

// --- PosPreset ----------------------------------------------------------------------------------

void PosPreset::capture(const Drum& drum)
{
    // Starts with every property marked as shared, 11 values giving 0x7FF, and clears bits as pads
    // disagree. The shift needs fewer than 32 properties.
    mask_ = (uint32_t(1) << values_.size()) - 1;
    bool first = true;
    forEachPad(drum, [&](const Pad& pad) {
        if (first) {
            readFromPad(pad);
            first = false;
            return;
        }
        if (mask_ == 0)
            return;
        // The first pad's values stay in this object as the yardstick; each further pad is read
        // into a scratch preset of the same kind. Pads with 0.5, 0.5 and 0.7 clear the property's
        // bit at the third.
        std::unique_ptr<PosPreset> other = cloneEmpty();
        other->readFromPad(pad);
        for (int k = 0; k < propertyCount(); ++k)
            if (stored(k) && !sameProperty(*other, k))
                mask_ &= ~(uint32_t(1) << k);
    });
    if (first)
        mask_ = 0;   // a drum without pads shares nothing
}

// A property is dropped only when both sides store it with exactly equal values. One that the
// reference's pads did not share stays stored here, as there is nothing to compare it with.
void PosPreset::reduceAgainst(const PosPresetBase& reference)
{
    const auto* other = dynamic_cast<const PosPreset*>(&reference);
    // Three kinds hold a single value, so the count alone does not tell them apart; callers have
    // to pair presets of the same kind, as the record does by index.
    if (!other || other->propertyCount() != propertyCount())
        return;
    for (int k = 0; k < propertyCount(); ++k)
        if (stored(k) && other->stored(k) && sameProperty(*other, k))
            mask_ &= ~(uint32_t(1) << k);
}

void PosPreset::applyTo(Drum& drum) const
{
    if (mask_ == 0)
        return;
    for (PadEntry& entry : drum.pads)
        if (entry.pad)
            writeToPad(*entry.pad);
}

// --- kinds ---------------------------------------------------------------------------------------

void PitchPosPreset::readFromPad(const Pad& pad)
{
    const float running = pad.sampleClock().sampleRate();
    const float library = pad.sampleClock().libraryRate();
    // Takes the rate ratio back out of the load pitch: 0.91875 at a running rate of 48000 and a
    // library rate of 44100 gives 1.0. Without a known library rate the pitch is kept as it is.
    values_[0] = library > 0.0f ? double(pad.loadPitch) * running / library : double(pad.loadPitch);
    values_[1] = pad.pitchSetting;
}

void PitchPosPreset::writeToPad(Pad& pad) const
{
    // The captured ratio is the unscaled one: the load-pitch operation
    // scales it by the rates itself (scaling it here too would take it a
    // rate ratio further at each exchange).
    if (stored(0))
        pad.setLoadPitch(float(values_[0]));
    if (stored(1))
        pad.setPitchRatio(float(values_[1]));
}

void PolyPosPreset::readFromPad(const Pad& pad)
{
    values_[0] = double(pad.maxPoly);
}

void PolyPosPreset::writeToPad(Pad& pad) const
{
    if (stored(0))
        pad.maxPoly = int32_t(values_[0]);
}

void SoftVelPosPreset::readFromPad(const Pad& pad)
{
    values_[0] = pad.loKnee;
}

void SoftVelPosPreset::writeToPad(Pad& pad) const
{
    if (!stored(0))
        return;
    pad.loKnee = uint8_t(std::clamp(int(values_[0]), 0, 127));
    // The slope and the velocity map are worked out again after the knee changes, or an
    // initialized pad would go on with the old ones.
    if (pad.isInitialized()) {
        pad.computeSoftSlope();
        pad.buildVelocityMap();
    }
}

void PadVolPosPreset::readFromPad(const Pad& pad)
{
    values_[0] = pad.pVolumeSet;
}

void PadVolPosPreset::writeToPad(Pad& pad) const
{
    if (!stored(0))
        return;
    // The set value is what gets captured; the volume in use is derived from it, so both are
    // written together.
    pad.pVolumeSet = float(values_[0]);
    pad.pVolume = volumeInUse(pad.pVolumeSet);
}

namespace {

constexpr uint32_t kHumanizeBits[3] = {PadBack::kCycleTakes, PadBack::kCycleLayers, PadBack::kRandom};

}  // namespace

void HumanPosPreset::readFromPad(const Pad& pad)
{
    for (int k = 0; k < 3; ++k)
        values_[size_t(k)] = (pad.flags & kHumanizeBits[k]) ? 1.0 : 0.0;
    values_[3] = pad.humanize;
    values_[4] = pad.solo;
    values_[5] = pad.mute;
    values_[6] = pad.alternate;
    // Packs two switches into one number: bit 0 is velVol, bit 1 the velocity-volume flag. A pad
    // with only the flag set reads as 2, and writeToPad takes the bits apart again. Pads that
    // differ in either switch therefore share neither.
    values_[7] = pad.velVol != 0 ? ((pad.flags & PadBack::kVelocityVolume) ? 3.0 : 1.0)
                                 : ((pad.flags & PadBack::kVelocityVolume) ? 2.0 : 0.0);
    // The fraction is cut off, so pads at 2.1 and 2.7 count as sharing the value 2.
    values_[8] = double(int32_t(pad.autoAttackCtrl));
}

void HumanPosPreset::writeToPad(Pad& pad) const
{
    for (int k = 0; k < 3; ++k)
        if (stored(k)) {
            pad.flags = values_[size_t(k)] != 0.0 ? pad.flags | kHumanizeBits[k] : pad.flags & ~kHumanizeBits[k];
            if (k == 1)
                pad.askSelectionReset();   // the alternation starts afresh
        }
    if (stored(3))
        pad.humanize = uint8_t(values_[3]);
    // Solo goes before mute, because the mute step looks at the pad's solo state.
    if (stored(4))
        pad.setSolo(values_[4] != 0.0);
    if (stored(5)) {
        const bool on = values_[5] != 0.0;
        // Stops the pad only when it goes from unmuted to muted and is not soloed; writing mute to
        // an already muted pad stops nothing.
        if (on && !pad.mute && !pad.solo)
            pad.stop(0.0f, 0);
        pad.mute = on ? 1 : 0;
    }
    if (stored(6))
        pad.alternate = int32_t(values_[6]);
    if (stored(7)) {
        const int v = int(values_[7]);
        pad.velVol = (v & 1) ? 1 : 0;
        pad.flags = (v & 2) ? pad.flags | PadBack::kVelocityVolume : pad.flags & ~PadBack::kVelocityVolume;
    }
    if (stored(8))
        pad.autoAttackCtrl = float(int32_t(values_[8]));
}

void EnvelopePosPreset::readFromPad(const Pad& pad)
{
    // These four settings are kept as their low byte, so they are written back within 0 to 255.
    values_[0] = uint8_t(pad.fadeRatio);
    values_[1] = uint8_t(pad.fade);
    values_[2] = uint8_t(pad.fadeStart);
    values_[3] = uint8_t(pad.blockNoteOff);
    values_[4] = pad.fadeTime;
    values_[5] = pad.fadeRelaxTime;
    values_[6] = pad.fadeOnset;
    values_[7] = pad.envelope[Beat::kStartOffset];
    values_[8] = pad.envelope[Beat::kAttack];
    values_[9] = pad.envelope[Beat::kDecay];
    values_[10] = pad.envelope[Beat::kSustain];
}

void EnvelopePosPreset::writeToPad(Pad& pad) const
{
    if (stored(0))
        pad.fadeRatio = int32_t(values_[0]);
    if (stored(1))
        pad.fade = int32_t(values_[1]);
    if (stored(2))
        pad.fadeStart = int32_t(values_[2]);
    if (stored(3))
        pad.blockNoteOff = int32_t(values_[3]);
    if (stored(4))
        pad.fadeTime = float(values_[4]);
    if (stored(5))
        pad.fadeRelaxTime = float(values_[5]);
    if (stored(6))
        pad.fadeOnset = float(values_[6]);
    // Must list the envelope slots in the order readFromPad stores them, from property 7 on: k = 2
    // writes property 9 to the decay.
    const int slots[] = {Beat::kStartOffset, Beat::kAttack, Beat::kDecay, Beat::kSustain};
    for (int k = 0; k < 4; ++k)
        if (stored(7 + k))
            pad.envelope[size_t(slots[k])] = float(values_[size_t(7 + k)]);
}

// --- microphones -----------------------------------------------------------------------------------

void UsagePosPreset::capture(const Drum& drum)
{
    // Cleared first, so a drum without pads leaves an empty list, which applyTo passes over.
    usage_.clear();
    const Pad* pad = firstPadOfDrum(drum);
    if (!pad)
        return;
    usage_.assign(size_t(pad->micCount()), 0);
    for (int m = 0; m < pad->micCount(); ++m)
        usage_[size_t(m)] = !rightHalf(*pad, m) && usesMic(*pad, m) ? 1 : 0;
}

void UsagePosPreset::reduceAgainst(const PosPresetBase& reference)
{
    const auto* other = dynamic_cast<const UsagePosPreset*>(&reference);
    if (!other)
        return;
    // Used here but not in the reference gives 1, the reverse gives -1, and equal use gives 0.
    // Microphones beyond the reference's list are compared with 0.
    for (size_t m = 0; m < usage_.size(); ++m)
        usage_[m] = int8_t(usage_[m] - (m < other->usage_.size() ? other->usage_[m] : 0));
}

void UsagePosPreset::applyTo(Drum& drum) const
{
    for (size_t i = 0; i < usage_.size(); ++i) {
        // Only switches microphones off; a difference of 1 does not switch one on. A fresh capture
        // holds just 0 and 1, so without reduceAgainst this method changes nothing.
        if (usage_[i] >= 0)
            continue;
        // The reference used the microphone and this capture does not.
        forEachPad(drum, [&](const Pad& constPad) {
            // The const comes only from forEachPad's signature; the drum was passed in as mutable.
            Pad& pad = const_cast<Pad&>(constPad);
            forMappedMics(pad, int(i), [&pad](int m) {
                if (usesMic(pad, m))
                    pad.setMicFlags(m, pad.micFlags(m) & ~(PadBack::kUseSetting | PadBack::kUseCounter));
            });
        });
    }
}

void BleedPosPreset::capture(const Drum& drum)
{
    phase_.clear();
    level_.clear();
    const Pad* pad = firstPadOfDrum(drum);
    if (!pad)
        return;
    phase_.assign(size_t(pad->micCount()), 0);
    level_.assign(size_t(pad->micCount()), 0.0f);
    for (int m = 0; m < pad->micCount(); ++m) {
        if (rightHalf(*pad, m))
            continue;
        phase_[size_t(m)] = (pad->micFlags(m) & PadBack::kPhaseInverted) ? 1 : 0;
        level_[size_t(m)] = pad->micLevel(m);
    }
}

void BleedPosPreset::reduceAgainst(const PosPresetBase& reference)
{
    const auto* other = dynamic_cast<const BleedPosPreset*>(&reference);
    if (!other)
        return;
    // Phase and level are dropped independently, so a microphone may keep its level while its
    // phase is marked -1. Microphones the reference does not have keep both.
    for (size_t m = 0; m < phase_.size(); ++m) {
        if (m < other->phase_.size() && phase_[m] == other->phase_[m])
            phase_[m] = -1;
        if (m < other->level_.size() && level_[m] == other->level_[m])
            level_[m] = -1.0f;
    }
}

void BleedPosPreset::applyTo(Drum& drum) const
{
    for (size_t i = 0; i < phase_.size(); ++i) {
        const int8_t phase = phase_[i];
        const float level = i < level_.size() ? level_[i] : -1.0f;
        // Zero is a stored value for both: phase 0 clears the inversion and level 0 is written to
        // the pad. Only negative values leave the pad's own setting alone.
        if (phase < 0 && level < 0.0f)
            continue;
        forEachPad(drum, [&](const Pad& constPad) {
            Pad& pad = const_cast<Pad&>(constPad);
            forMappedMics(pad, int(i), [&](int m) {
                if (phase >= 0)
                    pad.setMicFlags(m, phase ? pad.micFlags(m) | PadBack::kPhaseInverted
                                             : pad.micFlags(m) & ~PadBack::kPhaseInverted);
                if (level >= 0.0f)
                    pad.setMicLevel(m, level);
            });
        });
    }
}

// --- the record ----------------------------------------------------------------------------------

PositionPresetRecord::PositionPresetRecord()
{
    // The order is fixed: reduceAgainst pairs two records by index, and a microphone preset paired
    // with another kind would return without reducing anything.
    presets_[0] = std::make_unique<PitchPosPreset>();
    presets_[1] = std::make_unique<PolyPosPreset>();
    presets_[2] = std::make_unique<SoftVelPosPreset>();
    presets_[3] = std::make_unique<PadVolPosPreset>();
    presets_[4] = std::make_unique<HumanPosPreset>();
    presets_[5] = std::make_unique<EnvelopePosPreset>();
    presets_[6] = std::make_unique<UsagePosPreset>();
    presets_[7] = std::make_unique<BleedPosPreset>();
}

PositionPresetRecord::PositionPresetRecord(const PositionPresetRecord& other)
{
    // Each preset is cloned through its virtual copy, so the records share no state and reducing
    // one leaves the other untouched.
    for (int k = 0; k < kKinds; ++k)
        presets_[size_t(k)] = other.presets_[size_t(k)]->copy();
}

PositionPresetRecord& PositionPresetRecord::operator=(const PositionPresetRecord& other)
{
    // Replaces the preset objects themselves, so references obtained from preset() before an
    // assignment are no longer valid.
    if (this != &other)
        for (int k = 0; k < kKinds; ++k)
            presets_[size_t(k)] = other.presets_[size_t(k)]->copy();
    return *this;
}

void PositionPresetRecord::capture(const Drum& drum)
{
    for (auto& preset : presets_)
        preset->capture(drum);
}

void PositionPresetRecord::reduceAgainst(const PositionPresetRecord& reference)
{
    for (int k = 0; k < kKinds; ++k)
        presets_[size_t(k)]->reduceAgainst(*reference.presets_[size_t(k)]);
}

void PositionPresetRecord::applyTo(Drum& drum) const
{
    for (const auto& preset : presets_)
        preset->applyTo(drum);
}
