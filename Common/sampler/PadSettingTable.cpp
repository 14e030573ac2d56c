// The rows of the pad's settings table, in the order the group writers write
// them, and the small steps some keywords take after a read or a reset.
#include "sampler/PadSettingTable.h"

#include <cstring>

#include "foundation/RelaxedAtomic.h"
#include "sampler/Pad.h"
#include "kit/SettingBounds.h"

namespace {

using S = PadSetting;

// Usable in constant expressions, which std::strcmp is not. The last comparison holds only if both
// texts ended together: "samples" against "s" stops at 'a' against the terminating zero and
// answers false.
constexpr bool sameText(const char* a, const char* b)
{
    // Testing only a for its end is enough: if b ends first, its zero differs from the character
    // in a, so neither pointer runs past its text.
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

struct UnitBounds
{
    float minimum, maximum;
};

// What a text may give a setting of each unit (SettingBounds.h).
constexpr UnitBounds boundsOf(const char* unit)
{
    using namespace settingbounds;
    // Times may be negative: sustaintime has the default -0.003, which a minimum of 0 would shut
    // out.
    if (sameText(unit, "s"))
        return {-kMaxSeconds, kMaxSeconds};
    if (sameText(unit, "gain"))
        return {0.0f, kMaxGain};
    if (sameText(unit, "factor"))
        return {-kMaxFactor, kMaxFactor};
    if (sameText(unit, "share"))
        return {0.0f, 1.0f};
    if (sameText(unit, "ratio"))
        return {kMinRatio, kMaxRatio};
    if (sameText(unit, "samples"))
        return {-float(kMaxSamples), float(kMaxSamples)};
    if (sameText(unit, "count"))
        return {0.0f, float(kMaxCount)};
    if (sameText(unit, "velocity"))
        return {0.0f, 127.0f};
    // Switches, modes and bit sets are only ever tested, never counted with:
    // any int reads as it was written.
    return {-S::kUnbounded, S::kUnbounded};
}

// The common start of every row. The unit alone picks the limits, and one that boundsOf() does not
// know gets none, so a new counted unit needs its own branch there or a within() around the row.
// The targets stay empty here; a row that never gets one reads as 0 and stores nothing.
constexpr S entry(const char* keyword, S::Form form, const char* unit, float defaultValue, uint8_t groups)
{
    const UnitBounds bounds = boundsOf(unit);
    // The values follow the member order of PadSetting, so a member added there must be added here
    // too. The envelope index starts at -1 because 0 is a valid index.
    return S{keyword, form,    unit,    groups,  defaultValue, bounds.minimum, bounds.maximum, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, -1, 0, nullptr, nullptr, nullptr};
}

// The type of the field picks the overload: this one is for plain floats, the next for shared
// ones. Each helper fills exactly one target, because valueOf() and set() use the first one they
// find.
constexpr S real(const char* keyword, float Pad::*field, const char* unit, float defaultValue, uint8_t groups = 0)
{
    S s = entry(keyword, S::kReal, unit, defaultValue, groups);
    s.real = field;
    return s;
}

// Keeps the member in sharedReal so that valueOf() and set() go through load() and store() rather
// than plain access.
constexpr S real(const char* keyword, RelaxedAtomic<float> Pad::*field, const char* unit, float defaultValue,
                 uint8_t groups = 0)
{
    S s = entry(keyword, S::kReal, unit, defaultValue, groups);
    s.sharedReal = field;
    return s;
}

// The form comes from the caller, since integer fields serve counts as well as optional switches.
// The default is still a float, like that of every row.
constexpr S whole(const char* keyword, S::Form form, int32_t Pad::*field, const char* unit, float defaultValue,
                  uint8_t groups = 0)
{
    S s = entry(keyword, form, unit, defaultValue, groups);
    s.whole = field;
    return s;
}

constexpr S whole(const char* keyword, S::Form form, RelaxedAtomic<int32_t> Pad::*field, const char* unit,
                  float defaultValue, uint8_t groups = 0)
{
    S s = entry(keyword, form, unit, defaultValue, groups);
    s.sharedWhole = field;
    return s;
}

// The field is a single byte, and the default is always 0; a switch that starts on cannot use this
// helper.
constexpr S onSwitch(const char* keyword, uint8_t Pad::*field, uint8_t groups = 0)
{
    S s = entry(keyword, S::kSwitch, "switch", 0.0f, groups);
    s.flag = field;
    return s;
}

// The target is a slot of the pad's envelope array rather than a member of its own, so the row
// keeps an index. It has to fit an int8_t, and a negative one would count as no target.
constexpr S envelopeValue(const char* keyword, int index, const char* unit, float defaultValue)
{
    S s = entry(keyword, S::kReal, unit, defaultValue, S::kEnvelope);
    s.envelopeIndex = int8_t(index);
    return s;
}

// A number cannot name a pad, so set() clears the link whatever value it is given, and valueOf()
// tells only whether a link is there: 1 or 0.
constexpr S padLink(const char* keyword, Pad* Pad::*field)
{
    S s = entry(keyword, S::kPadLink, "pad", 0.0f, 0);
    s.link = field;
    return s;
}

// Replaces the limits that came from the unit. Like the other wrappers it takes and returns the
// row by value, so they can be nested around one another in the table.
constexpr S within(S s, float minimum, float maximum)
{
    s.minimum = minimum;
    s.maximum = maximum;
    return s;
}

// The options are added to those the row already has, but the hooks are replaced: a second
// hooked() around the same row would drop the first one's hooks, even with null.
constexpr S hooked(S s, void (*afterRead)(Pad&), void (*afterReset)(Pad&), uint8_t options = 0)
{
    s.afterRead = afterRead;
    s.afterReset = afterReset;
    s.options |= options;
    return s;
}

constexpr S keptByReset(S s)
{
    s.options |= S::kKeptByReset;
    return s;
}

// The condition gets the pad, so whether a row is written can depend on other settings:
// futureimmediate is tied to futureHit, not to its own value.
constexpr S writtenWhen(S s, bool (*when)(const Pad&))
{
    s.writtenWhen = when;
    return s;
}

// The set value follows the value in use.
void keepVolumeSet(Pad& p)
{
    // Hooked to both the read and the reset of pvolume, so neither path leaves an older value in
    // pVolumeSet.
    p.pVolumeSet = p.pVolume;
}

void applyPitch(Pad& p)
{
    // The table itself changes only pitchSetting; without this step the ratio that hits play would
    // not follow a read or a reset.
    p.setPitchRatio(p.pitchSetting);
}

// Bit 0 of velvol switches the velocity volume of the sample matrix.
void applyVelocityVolume(Pad& p)
{
    // Only the lowest bit counts here: velvol 2 leaves the flag clear, 3 sets it.
    const bool on = (p.velVol & 1) != 0;
    // Compared first so that a text repeating the current setting does not rebuild the velocity
    // map.
    if (bool(p.flags & Pad::kVelocityVolume) != on) {
        p.flags = on ? p.flags | Pad::kVelocityVolume : p.flags & ~Pad::kVelocityVolume;
        if (p.isInitialized() && p.rowCount() > 0)
            p.buildVelocityMap();
    }
}

// A poly time of 0 would cut every older voice at once: the shortest is 0.2 ms.
void floorPolyTime(Pad& p)
{
    // Only an exact 0 is replaced; 0.0001 stays as read. The row has no reset hook because its
    // default, 0.05, needs no floor.
    if (p.polyTime == 0.0f)
        p.polyTime = 0.0002f;
}

// Groups are bits, so one row can belong to several: alternate is in both humanize groups.
constexpr uint8_t kBothHumanize = S::kHumanize | S::kDefaultHumanize;

// Moving a row changes the order in which its group is written. Rows without a group argument
// belong to no group. Keywords must be unique, since findPadSetting() answers the first match.
const S kTable[] = {
    // Envelope group: how a hit ends and its envelope.
    whole("faderatio", S::kOptional, &Pad::fadeRatio, "switch", 0.0f, S::kEnvelope),
    whole("fade", S::kOptional, &Pad::fade, "switch", 0.0f, S::kEnvelope),
    whole("fadestart", S::kOptional, &Pad::fadeStart, "switch", 1.0f, S::kEnvelope),
    whole("blocknoteoff", S::kOptional, &Pad::blockNoteOff, "switch", 0.0f, S::kEnvelope),
    real("fadetime", &Pad::fadeTime, "s", 0.0f, S::kEnvelope),
    real("faderelaxtime", &Pad::fadeRelaxTime, "s", 0.0f, S::kEnvelope),
    real("fadexambient", &Pad::fadeXAmbient, "s", 0.0f, S::kEnvelope),
    real("fadeonset", &Pad::fadeOnset, "s", 0.0f, S::kEnvelope),
    envelopeValue("offset", Beat::kStartOffset, "s", 0.0f),
    envelopeValue("attack", Beat::kAttack, "s", 0.0f),
    envelopeValue("decay", Beat::kDecay, "s", 0.0f),
    envelopeValue("sustain", Beat::kSustain, "gain", 1.0f),
    onSwitch("aftertouchrelay", &Pad::aftertouchRelay, S::kEnvelope),
    onSwitch("noteoffrelay", &Pad::noteOffRelay, S::kEnvelope),

    // Humanize group (after the sample matrix's cycle and random lines).
    hooked(onSwitch("solo", &Pad::solo, S::kHumanize), [](Pad& p) { p.setSolo(true); },
           [](Pad& p) { p.setSolo(false); }, S::kHookReads | S::kHookResets),
    onSwitch("mute", &Pad::mute, S::kHumanize),
    whole("alternate", S::kOptional, &Pad::alternate, "mode", 0.0f, kBothHumanize),
    hooked(whole("velvol", S::kOptional, &Pad::velVol, "bits", 0.0f, S::kHumanize), applyVelocityVolume, nullptr),
    onSwitch("sendnoteoff", &Pad::sendNoteOff, S::kHumanize),
    writtenWhen(onSwitch("futureimmediate", &Pad::futureImmediate, S::kHumanize),
                [](const Pad& p) { return p.futureHit != 0; }),
    writtenWhen(onSwitch("futureveltempoblock", &Pad::futureVelTempoBlock, S::kHumanize),
                [](const Pad& p) { return p.futureHit != 0 && p.futureVelTempo != 0; }),
    real("autoattackctrl", &Pad::autoAttackCtrl, "factor", 0.0f, S::kHumanize),
    [] {
        // Built from entry() directly because onSwitch() would fix the form to kSwitch and the
        // default to 0, while this row needs kOffSwitch and 1. The value kept is that of
        // autoAttackOn.
        S s = entry("autoattackoff", S::kOffSwitch, "switch", 1.0f, S::kHumanize);
        s.flag = &Pad::autoAttackOn;
        return s;
    }(),

    // Articulation volume and polyphony groups.
    hooked(real("pvolume", &Pad::pVolume, "gain", 1.0f, S::kArticulationVolume), keepVolumeSet, keepVolumeSet),
    real("swell", &Pad::swell, "gain", 1.0f, S::kArticulationVolume),
    whole("maxpoly", S::kWhole, &Pad::maxPoly, "count", 0.0f, S::kMaxPolyphony),

    // Pitch group (after the sample matrix's pitch lines).
    real("reversetime", &Pad::reverseTime, "s", 0.2f, S::kPitch),
    hooked(real("pitch", &Pad::pitchSetting, "ratio", 1.0f, S::kPitch), applyPitch, applyPitch),
    onSwitch("varipitchenable", &Pad::variPitchEnable, S::kPitch),
    onSwitch("varidirectenable", &Pad::variDirectEnable, S::kPitch),

    // Gather group. Its reset leaves the gather volume, adjust and loop.
    keptByReset(real("gathervol", &Pad::gatherVol, "gain", 1.0f, S::kGather)),
    keptByReset(real("gatheradjust", &Pad::gatherAdjust, "factor", 1.0f, S::kGather)),
    real("gatheratime", &Pad::gatherATime, "s", 0.0f, S::kGather),
    within(real("gatherashape", &Pad::gatherAShape, "share", 0.0f, S::kGather), 0.0f, 1.0f),
    real("gatheraloss", &Pad::gatherALoss, "share", 0.0f, S::kGather),
    real("gatheraoffset", &Pad::gatherAOffset, "s", 0.0f, S::kGather),
    real("gatheraadjust", &Pad::gatherAAdjust, "factor", 0.0f, S::kGather),
    real("togather_xfade", &Pad::toGatherXfade, "s", 0.0f, S::kGather),
    real("togather_threshold", &Pad::toGatherThreshold, "gain", 1.0f, S::kGather),
    real("chorusdepth", &Pad::chorusDepth, "factor", 0.0f, S::kGather),
    real("choruslev", &Pad::chorusLevel, "gain", 0.0f, S::kGather),
    keptByReset(onSwitch("loop", &Pad::loop, S::kGather)),

    // Read only: stored by the kit, never written back by a group.
    onSwitch("gather", &Pad::gather),
    whole("gatheroffset", S::kWhole, &Pad::gatherOffset, "samples", 0.0f),
    whole("gatheruseoffset", S::kOptional, &Pad::gatherUseOffset, "switch", 0.0f),
    padLink("aftertoucher", &Pad::aftertoucher),
    real("autoattack", &Pad::autoAttackRef, "gain", 1.1f),
    real("autoattacktime", &Pad::autoAttackTime, "s", 0.07f),
    real("autoattacklevel", &Pad::autoAttackLevel, "gain", 0.64f),
    real("autoattackloss", &Pad::autoAttackLoss, "share", 0.0f),
    padLink("substitute", &Pad::substitute),
    padLink("sustainpad", &Pad::sustainPad),
    real("sustaintime", &Pad::sustainTime, "s", -0.003f),
    real("sustainloss", &Pad::sustainLoss, "factor", 0.0f),
    whole("quantize", S::kWhole, &Pad::quantize, "bits", 0.0f),
    whole("gate", S::kWhole, &Pad::gate, "velocity", 0.0f),
    hooked(real("polytime", &Pad::polyTime, "s", 0.05f), floorPolyTime, nullptr),
    onSwitch("nosound", &Pad::noSound),
    onSwitch("dummy", &Pad::dummy),
    whole("velvoldown", S::kOptional, &Pad::velVolDown, "switch", 0.0f),
};

}  // namespace

// Every kind of target is answered as a float, so a switch that is on reads 1.0. Integers above
// 16777216 may be rounded on the way; wholeOf() gives them exactly.
float PadSetting::valueOf(const Pad& pad) const
{
    if (real != nullptr)
        return pad.*real;
    if (sharedReal != nullptr)
        return (pad.*sharedReal).load();
    if (whole != nullptr)
        return float(pad.*whole);
    if (sharedWhole != nullptr)
        return float((pad.*sharedWhole).load());
    if (flag != nullptr)
        return float(pad.*flag);
    if (envelopeIndex >= 0)
        return pad.envelope[size_t(envelopeIndex)];
    return link != nullptr && pad.*link != nullptr ? 1.0f : 0.0f;
}

// Stores the value as it is: it neither applies the row's minimum and maximum nor runs its hooks,
// so both are up to the caller. Integer targets drop the fraction, 2.9 becoming 2, and the value
// must fit the field's type.
void PadSetting::set(Pad& pad, float value) const
{
    if (real != nullptr)
        pad.*real = value;
    else if (sharedReal != nullptr)
        (pad.*sharedReal).store(value);
    else if (whole != nullptr)
        pad.*whole = int32_t(value);
    else if (sharedWhole != nullptr)
        (pad.*sharedWhole).store(int32_t(value));
    else if (flag != nullptr)
        pad.*flag = uint8_t(value);
    else if (envelopeIndex >= 0)
        pad.envelope[size_t(envelopeIndex)] = value;
    else if (link != nullptr)
        pad.*link = nullptr;
}

// Avoids the detour through float, which bit sets and large counts might not survive. Rows with
// another kind of target answer 0, which cannot be told from a stored 0.
int32_t PadSetting::wholeOf(const Pad& pad) const
{
    if (whole != nullptr)
        return pad.*whole;
    return sharedWhole != nullptr ? (pad.*sharedWhole).load() : 0;
}

// The exact counterpart of set() for integer fields; on a row with another kind of target it does
// nothing. Limits and hooks are left to the caller here as well.
void PadSetting::setWhole(Pad& pad, int32_t value) const
{
    if (whole != nullptr)
        pad.*whole = value;
    else if (sharedWhole != nullptr)
        (pad.*sharedWhole).store(value);
}

// The span refers to the static table, so it and pointers to its rows stay valid while the program
// runs.
std::span<const PadSetting> padSettings()
{
    return kTable;
}

const PadSetting* findPadSetting(const char* keyword)
{
    // A linear search for the exact spelling, upper and lower case being distinct. The keyword
    // must not be null; an unknown one answers null, which callers have to check.
    for (const PadSetting& s : kTable)
        if (std::strcmp(s.keyword, keyword) == 0)
            return &s;
    return nullptr;
}
