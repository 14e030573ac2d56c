// Position presets: the values of one group of pad settings that every pad
// of a kit position's drum shares, kept where they differ from the kit's own
// reference and carried over to another drum when the position's drum is
// exchanged. Eight kinds: pitch, polyphony, soft-velocity limit, articulation
// volume, humanize, envelope, microphone usage, bleed level and phase.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Drum;
class Pad;

class PosPresetBase
{
public:
    virtual ~PosPresetBase() = default;
    // Stores what every pad of the drum shares.
    virtual void capture(const Drum& drum) = 0;
    // Keeps only what differs from the reference.
    virtual void reduceAgainst(const PosPresetBase& reference) = 0;
    // Puts what is stored on every pad of the drum.
    virtual void applyTo(Drum& drum) const = 0;
    virtual std::unique_ptr<PosPresetBase> copy() const = 0;
};

// Properties of the pads themselves, one bit each in the mask.
class PosPreset : public PosPresetBase
{
public:
    explicit PosPreset(int count) : values_(size_t(count), 0.0) {}

    void capture(const Drum& drum) override;
    void reduceAgainst(const PosPresetBase& reference) override;
    void applyTo(Drum& drum) const override;

    virtual std::unique_ptr<PosPreset> cloneEmpty() const = 0;
    virtual void readFromPad(const Pad& pad) = 0;
    virtual void writeToPad(Pad& pad) const = 0;
    virtual bool sameProperty(const PosPreset& other, int k) const { return values_[size_t(k)] == other.values_[size_t(k)]; }

    int propertyCount() const { return int(values_.size()); }
    uint32_t mask() const { return mask_; }
    bool stored(int k) const { return (mask_ >> k) & 1u; }
    double value(int k) const { return values_[size_t(k)]; }

protected:
    std::vector<double> values_;
    uint32_t mask_ = 0;
};

// 0 the sample matrix's load pitch, 1 "pitch".
class PitchPosPreset : public PosPreset
{
public:
    PitchPosPreset() : PosPreset(2) {}
    std::unique_ptr<PosPreset> cloneEmpty() const override { return std::make_unique<PitchPosPreset>(); }
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<PitchPosPreset>(*this); }
    void readFromPad(const Pad& pad) override;
    void writeToPad(Pad& pad) const override;
};

// 0 "maxpoly".
class PolyPosPreset : public PosPreset
{
public:
    PolyPosPreset() : PosPreset(1) {}
    std::unique_ptr<PosPreset> cloneEmpty() const override { return std::make_unique<PolyPosPreset>(); }
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<PolyPosPreset>(*this); }
    void readFromPad(const Pad& pad) override;
    void writeToPad(Pad& pad) const override;
};

// 0 the soft-velocity limit ("velocityknee").
class SoftVelPosPreset : public PosPreset
{
public:
    SoftVelPosPreset() : PosPreset(1) {}
    std::unique_ptr<PosPreset> cloneEmpty() const override { return std::make_unique<SoftVelPosPreset>(); }
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<SoftVelPosPreset>(*this); }
    void readFromPad(const Pad& pad) override;
    void writeToPad(Pad& pad) const override;
};

// 0 "pvolume" (the set value).
class PadVolPosPreset : public PosPreset
{
public:
    PadVolPosPreset() : PosPreset(1) {}
    std::unique_ptr<PosPreset> cloneEmpty() const override { return std::make_unique<PadVolPosPreset>(); }
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<PadVolPosPreset>(*this); }
    void readFromPad(const Pad& pad) override;
    void writeToPad(Pad& pad) const override;
};

// 0-2 the cycle-takes, cycle-layers and random switches, 3 the humanize
// byte, 4 "solo", 5 "mute", 6 "alternate", 7 "velvol", 8 "autoattackctrl".
class HumanPosPreset : public PosPreset
{
public:
    HumanPosPreset() : PosPreset(9) {}
    std::unique_ptr<PosPreset> cloneEmpty() const override { return std::make_unique<HumanPosPreset>(); }
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<HumanPosPreset>(*this); }
    void readFromPad(const Pad& pad) override;
    void writeToPad(Pad& pad) const override;
};

// 0 "faderatio", 1 "fade", 2 "fadestart", 3 "blocknoteoff", 4 "fadetime",
// 5 "faderelaxtime", 6 "fadeonset", 7 "offset", 8 "attack", 9 "decay",
// 10 "sustain".
class EnvelopePosPreset : public PosPreset
{
public:
    EnvelopePosPreset() : PosPreset(11) {}
    std::unique_ptr<PosPreset> cloneEmpty() const override { return std::make_unique<EnvelopePosPreset>(); }
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<EnvelopePosPreset>(*this); }
    void readFromPad(const Pad& pad) override;
    void writeToPad(Pad& pad) const override;
};

// Per microphone: 1 when the drum uses it, else 0 (after reducing: the
// difference to the reference, -1 to 1).
class UsagePosPreset : public PosPresetBase
{
public:
    void capture(const Drum& drum) override;
    void reduceAgainst(const PosPresetBase& reference) override;
    void applyTo(Drum& drum) const override;
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<UsagePosPreset>(*this); }
    const std::vector<int8_t>& usage() const { return usage_; }

private:
    std::vector<int8_t> usage_;
};

// Per microphone: the phase flag (-1 not stored) and the bleed level
// (negative: not stored).
class BleedPosPreset : public PosPresetBase
{
public:
    void capture(const Drum& drum) override;
    void reduceAgainst(const PosPresetBase& reference) override;
    void applyTo(Drum& drum) const override;
    std::unique_ptr<PosPresetBase> copy() const override { return std::make_unique<BleedPosPreset>(*this); }
    const std::vector<int8_t>& phases() const { return phase_; }
    const std::vector<float>& levels() const { return level_; }

private:
    std::vector<int8_t> phase_;
    std::vector<float> level_;
};

// One of each kind for a kit position, in the order Pitch, Poly, SoftVel,
// PadVol, Human, Envelope, Usage, Bleed.
class PositionPresetRecord
{
public:
    static constexpr int kKinds = 8;
    PositionPresetRecord();
    PositionPresetRecord(const PositionPresetRecord& other);
    PositionPresetRecord& operator=(const PositionPresetRecord& other);

    void capture(const Drum& drum);
    void reduceAgainst(const PositionPresetRecord& reference);
    void applyTo(Drum& drum) const;
    PosPresetBase& preset(int kind) { return *presets_[size_t(kind)]; }
    const PosPresetBase& preset(int kind) const { return *presets_[size_t(kind)]; }

private:
    std::array<std::unique_ptr<PosPresetBase>, kKinds> presets_;
};
