// Pad (Pad.h), continued: the pad's settings: its configuration keywords
// (the single-value ones through PadSettingTable, the others here), the
// settings groups that presets reset and write, copying settings between
// pads, and the changes of samples and layers that run under the pad's lock.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "sampler/AudioRetirer.h"
#include "sampledata/Farray.h"
#include "foundation/FloatText.h"
#include "sampler/KeyCode.h"
#include "foundation/Log.h"
#include "sampledata/SampleClock.h"
#include "sampler/Pad.h"
#include "sampler/PadSettingTable.h"
#include "kit/SettingBounds.h"
#include "foundation/CheckedNumber.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "sampledata/SampleEnvelope.h"
#include "foundation/TextStream.h"

namespace {

void line(TextStream& out, const char* key, float value)
{
    out << key << ' ';
    writeFloat(out, value);
    out << '\n';
}

void line(TextStream& out, const char* key, int value)
{
    out << key << ' ' << value << '\n';
}

// A wave length in samples from a note ("k <note> <octave>") or a key name
// with an octave shift, or a plain number after a key of 0.
float waveLengthFrom(ReaderContext& ctx, float rate)
{
    // The 0.5 added to the result stays in the returned float, and a caller that truncates to an
    // integer thereby rounds. At a rate of 44100, "k 57 0" gives n = 0 and 44100 / 440 + 0.5 =
    // 100.73, which shapesensitive stores as 100 samples; "k 57 1" halves the period.
    const std::string first = ctx.nextText();
    if (first == "k") {
        const int note = ctx.nextInt();
        const int octave = ctx.nextInt();
        const int n = note - 57 + 12 * octave;
        return float(double(rate) / 440.0 * std::pow(2.0, -double(n) / 12.0) + 0.5);
    }
    // Key numbers have another reference than the k form: here 81, not 57, gives the period of 440
    // Hz. Key 69 at 44100 is an octave lower, so about 200.45 samples before the rounding term.
    // The octave shift may be left out and then counts as 0.
    const int key = parseMidiKeyName(first);
    if (key >= 1) {
        const int shift = ctx.atLineEnd() ? 0 : ctx.nextInt();
        return float(double(rate) / 440.0 * std::pow(2.0, (81.0 - double(key + 12 * shift)) / 12.0) + 0.5);
    }
    // The first word is used up by now, so the length comes from the number after it.
    return float(ctx.nextInt());
}

// A setting's bound as an integer; an unbounded end is the int's own.
int wholeBound(float bound)
{
    // Both comparisons come before the cast because converting an infinite or too large float to
    // int is undefined. float(INT_MAX) rounds up to 2147483648, one past the int range, so the
    // upper test has to be >= and not >.
    if (bound <= float(INT_MIN))
        return INT_MIN;
    if (bound >= float(INT_MAX))
        return INT_MAX;
    return int(bound);
}

}  // namespace

// Null stands for two outcomes: the word "none", which is silent, and a failed lookup, which is
// reported. A caller that must tell a cleared link from a bad name can't do so from the result.
// The keyword serves only the error text. The name has to be known to the kit's members when the
// line is read, since nothing here tries again later.
Pad* Pad::findPad(ReaderContext& ctx, const char* keyword)
{
    const std::string text = ctx.nextText();
    if (text.empty()) {
        reportError(ctx, " no %s pad specified\n", keyword);
        return nullptr;
    }
    if (text == "none")
        return nullptr;
    Member* member = knowledge != nullptr ? knowledge->findMember(text) : nullptr;
    if (member == nullptr) {
        reportError(ctx, " no such pad '%s'\n", text.c_str());
        return nullptr;
    }
    // Members of other kinds can share the name space, and the static_cast below is valid only
    // once the kind is checked.
    if (member->kind() != kPadKind) {
        reportError(ctx, " this is not a pad '%s'\n", text.c_str());
        return nullptr;
    }
    return static_cast<Pad*>(member);
}

// Reads one table keyword whose name has already been taken from the line: the form decides how
// many words follow and which setter stores them, then the hook runs. It returns true in every
// case; bad input is dealt with by the bounded readers and findPad.
bool Pad::readSetting(const PadSetting& setting, ReaderContext& ctx)
{
    if (!(setting.options & PadSetting::kHookReads)) {
        switch (setting.form) {
        case PadSetting::kReal:
            setting.set(*this, ctx.nextFloatWithin(setting.minimum, setting.maximum, setting.defaultValue));
            break;
        case PadSetting::kWhole:
            // Integers take setWhole, not set, so that values above 2^24 don't pass through a
            // float.
            setting.setWhole(*this, ctx.nextIntWithin(wholeBound(setting.minimum), wholeBound(setting.maximum)));
            break;
        case PadSetting::kOptional:
            setting.setWhole(*this, ctx.atLineEnd() ? 1
                                                    : ctx.nextIntWithin(wholeBound(setting.minimum),
                                                                        wholeBound(setting.maximum)));
            break;
        case PadSetting::kSwitch:
            setting.set(*this, 1.0f);
            break;
        case PadSetting::kOffSwitch:
            // The number is inverted: "keyword" alone and "keyword 3" both store 0, while "keyword
            // 0" stores 1.
            setting.set(*this, ctx.atLineEnd() ? 0.0f : (ctx.nextInt() == 0 ? 1.0f : 0.0f));
            break;
        case PadSetting::kPadLink:
            // A failed lookup stores null too, so an unknown name clears an earlier link.
            this->*setting.link = findPad(ctx, setting.keyword);
            break;
        }
    }
    // The hook comes after the field is stored because it may derive other state from the new
    // value.
    if (setting.afterRead != nullptr)
        setting.afterRead(*this);
    return true;
}

// Handles one line of a pad's block. The table is asked first, so a keyword found there never
// reaches the chain below, and a multi-value keyword must stay out of the table to be read here.
// The result is 1 on every path, even for an unknown keyword, which is reported and passed over.
int Pad::readEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (const PadSetting* setting = findPadSetting(key.c_str())) {
        readSetting(*setting, ctx);
        return 1;
    }
    const float rate = sampleClock().sampleRate();
    if (key == "key") {
        key_ = parseMidiKeyName(ctx.nextText());
    } else if (key == "gatherlonger") {
        gatherLonger = findPad(ctx, "gatherlonger");
        gatherLongerTime = ctx.nextFloatWithin(0.0f, settingbounds::kMaxSeconds, 0.0f);
    } else if (key == "shapesensitive") {
        std::string token = ctx.nextText();
        // 'A' to 'Z' become 0 to 25, and 'p' becomes 47. setRowStatistics analyses only letters
        // below 32, so 'p' keeps a length without any shape analysis.
        if (token.size() == 1 && ((token[0] >= 'A' && token[0] <= 'Z') || token[0] == 'p')) {
            shapeLetter = token[0] - 'A';
            token = ctx.atLineEnd() ? std::string() : ctx.nextText();
        }
        // "k" and a note gives the note's period; any other word stands
        // before the length in samples, at most a few seconds' worth.
        if (token == "k") {
            // waveLengthFrom expects to read the "k" itself, so the word is put back first.
            ctx.backUp();
            const float length = waveLengthFrom(ctx, rate);
            // A result that isn't finite becomes 0, and the clamp to 1e9 comes before the cast,
            // since converting a float outside the integer's range is undefined. "shapesensitive B
            // k 57 0" at 44100 thus stores letter 1 and length 100.
            shapeLength = checkedInt(std::isfinite(length) ? int64_t(std::clamp(length, 0.0f, 1e9f)) : 0,
                                     token, 0, settingbounds::kMaxSamples, ctx.origin());
        } else {
            shapeLength = ctx.nextIntWithin(0, settingbounds::kMaxSamples);
        }
    } else if (key == "wavelen") {
        const float length = waveLengthFrom(ctx, rate);
        // Zero is let through as a legal value; other lengths must lie from 2 to 10000 samples,
        // and a rejected one is stored as 0 rather than leaving the earlier length in place.
        if (length != 0.0f && (length < 2.0f || length > 10000.0f)) {
            reportError(ctx, "illegal wave length %g\n", double(length));
            setWaveLength(0.0f);
        } else {
            setWaveLength(length);
        }
    } else if (key == "futurehit") {
        futureHit = ctx.nextIntWithin(0, settingbounds::kMaxSamples);   // frames ahead; 0 off
        // The two attack times are optional from the right. One that is left out keeps the value
        // the pad already has, not a default.
        if (!ctx.atLineEnd())
            futureAttack = ctx.nextFloatWithin(-settingbounds::kMaxSeconds, settingbounds::kMaxSeconds, 0.0f);
        if (!ctx.atLineEnd())
            futureImmediateAttack = ctx.nextFloatWithin(-settingbounds::kMaxSeconds, settingbounds::kMaxSeconds, 0.0f);
    } else if (key == "futureveltempo") {
        futureVelTempo = ctx.nextInt();
        if (!ctx.atLineEnd()) {
            futureVelTempoFactor = ctx.nextFloatWithin(-settingbounds::kMaxFactor, settingbounds::kMaxFactor, 1.0f);
            // A factor of 0 is replaced by the neutral 1.
            if (futureVelTempoFactor == 0.0f)
                futureVelTempoFactor = 1.0f;
        }
    } else if (key == "fadeloop") {
        // The three values are optional from the right: "fadeloop" alone gives 1, 0, 0. Without a
        // length, or with a length of 0, a count sets it to three times itself, so "fadeloop 1
        // 1000" gives 3000. The length's upper bound is three times the count's, so the derived
        // value stays within it.
        fadeLoop = ctx.atLineEnd() ? 1 : ctx.nextInt() != 0 ? 1 : 0;
        fadeLoopCount = ctx.atLineEnd() ? 0 : ctx.nextIntWithin(0, settingbounds::kMaxSamples);
        fadeLoopLength = ctx.atLineEnd() ? 0 : ctx.nextIntWithin(0, 3 * settingbounds::kMaxSamples);
        if (fadeLoopLength == 0 && fadeLoopCount != 0)
            fadeLoopLength = 3 * fadeLoopCount;
    } else if (key == "varipitchnodes") {
        // Reads pairs of frame and ratio up to the end of the line or the last node. A final frame
        // without a ratio gets 1, and nodes beyond the end of the line keep what they held.
        for (int k = 0; k < VoicePart::kPitchNodes && !ctx.atLineEnd(); ++k) {
            variPitchNodes[size_t(k)].frame = ctx.nextIntWithin(0, settingbounds::kMaxSamples);
            variPitchNodes[size_t(k)].ratio =
                ctx.atLineEnd() ? 1.0f : ctx.nextFloatWithin(settingbounds::kMinRatio, settingbounds::kMaxRatio, 1.0f);
        }
    } else if (key == "alternative") {
        // Unlike the other links, this one changes only when a pad is found: "none" or an unknown
        // name leaves the earlier link and its flag alone.
        if (Pad* found = findPad(ctx, "alternative")) {
            alternative = found;
            alternativeFlag = 1;
        }
    } else if (key == "soundsource") {
        soundSource = findPad(ctx, "soundsource");
    } else if (key == "velrange") {
        velRangeOn = ctx.nextInt() != 0 ? 1 : 0;
        // The clamp runs on the int, before narrowing to eight bits: 300 becomes 127, where a bare
        // cast would wrap it to 44.
        velRangeLow = uint8_t(std::clamp(ctx.nextInt(), 0, 127));
        velRangeHigh = uint8_t(std::clamp(ctx.atLineEnd() ? 127 : ctx.nextInt(), 0, 127));
    } else if (key == "revivefaded") {
        reviveTime = ctx.nextFloatWithin(-settingbounds::kMaxSeconds, settingbounds::kMaxSeconds, 0.0f);
        reviveOffset = ctx.atLineEnd() ? -1.0f : ctx.nextFloatWithin(-settingbounds::kMaxSeconds, settingbounds::kMaxSeconds, -1.0f);
    } else if (key == "phasesync") {
        phaseSyncOn = ctx.atLineEnd() ? 1 : ctx.nextInt() != 0 ? 1 : 0;
        // A limit that is left out keeps its earlier value, although the switch itself then falls
        // back to on.
        if (!ctx.atLineEnd())
            phaseSyncLimit = ctx.nextFloatWithin(-settingbounds::kMaxSeconds, settingbounds::kMaxSeconds, 0.0f);
    } else {
        // The fall-back chain: group membership, sample matrix, velocity transform.
        ctx.restartEntry();
        if (Member::readEntry(ctx))
            return 1;
        // The reader tried before may have used up words of the entry, so each one in the chain
        // starts again from the keyword.
        ctx.restartEntry();
        if (PadBack::readEntry(ctx))
            return 1;
        ctx.restartEntry();
        if (VelocityTrafo::readEntry(ctx))
            return 1;
        reportError(ctx, " unknown Pad entry '%s'\n", key.c_str());
        // The unknown entry's whole block is passed over; otherwise its inner lines would be read
        // as entries of this pad.
        if (ctx.opensBlock())
            ctx.skipBlock();
    }
    return 1;
}

// soloCount is shared with others and moves by one for each real change, which is why an unchanged
// state returns at once: switching on twice would count the pad twice. Code that changes solo must
// come through here, as the copies and resets do, or the count drifts. The count may be absent
// (null). A muted pad that loses its solo is stopped.
void Pad::setSolo(bool on)
{
    if (bool(solo) == on)
        return;
    solo = on ? 1 : 0;
    if (soloCount != nullptr)
        *soloCount += on ? 1 : -1;
    if (!on && mute)
        stop(0.0f, 0);
}

// A pad without rows of its own takes the limit from the first pad along its soundSource links
// that has rows, or from the last one reached. The walk ends after 64 steps, so links that form a
// ring can't hang it. The cap is applied by this pad, not by the holder. k indexes the three layer
// limits, 0 to 2.
int32_t Pad::effectiveLayerLimit(int k) const
{
    const Pad* holder = this;
    for (int guard = 0; holder->rowCount() == 0 && holder->soundSource != nullptr && guard < 64; ++guard)
        holder = static_cast<const Pad*>(holder->soundSource);
    return cappedLayerLimit(k, holder->layerLimits[size_t(k)]);
}

// --- resets --------------------------------------------------------------------------------

namespace {

// Must stay equal to the initial envelope in PadSettingValues, or a reset pad would differ from a
// new one.
constexpr std::array<float, Beat::kEnvelopeValues> kDefaultEnvelope{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f};

}  // namespace

// groups is a mask, so several groups can be reset in one walk, and an entry that belongs to two
// of them is still reset once. The afterReset hook follows the default value, because state
// derived from the field has to see the restored one.
void Pad::resetSettingsOf(uint8_t groups)
{
    for (const PadSetting& setting : padSettings()) {
        if (!(setting.groups & groups) || (setting.options & PadSetting::kKeptByReset))
            continue;
        if (!(setting.options & PadSetting::kHookResets))
            setting.set(*this, setting.defaultValue);
        if (setting.afterReset != nullptr)
            setting.afterReset(*this);
    }
}

void Pad::resetVariPitchNodes()
{
    variPitchNodes.fill(PitchNode{});
    // The first node gets a frame but the ratio 1, so by itself it doesn't count as a difference
    // when writePitchGroup decides whether to write the nodes.
    variPitchNodes[0] = {1000, 1.0f};
}

void Pad::resetEnvelopeGroup()
{
    resetSettingsOf(PadSetting::kEnvelope);
    // The copy covers the full array, whichever of its values have table entries of their own.
    std::copy(kDefaultEnvelope.begin(), kDefaultEnvelope.end(), envelope.begin());
}

void Pad::resetDefaultHumanizeGroup()
{
    noLoad = {0, 0, 0};
    velVolSoft = 1;
    humanize = 1;
    // Takes and random choice are switched on and layer cycling off in one step; the other flag
    // bits are kept.
    flags = (flags | kCycleTakes | kRandom) & ~kCycleLayers;
    resetSettingsOf(PadSetting::kDefaultHumanize);
}

// This reset includes the default humanize group, so it undoes more than
// resetDefaultHumanizeGroup, never less.
void Pad::resetHumanizeGroup()
{
    resetDefaultHumanizeGroup();
    resetSettingsOf(PadSetting::kHumanize);
}

void Pad::resetSoftVelocityGroup()
{
    resetVelocitySettings();
}

void Pad::resetArticulationVolumeGroup()
{
    resetSettingsOf(PadSetting::kArticulationVolume);
}

void Pad::resetMaxPolyphonyGroup()
{
    resetSettingsOf(PadSetting::kMaxPolyphony);
}

void Pad::resetPitchGroup()
{
    loadPitch = loadPitchGiven = 1.0f;
    pitchOn = 1;
    pitchType = 0;
    // Reversal is undone through setReverseSound, not by clearing the bit here, and only when the
    // sound is reversed.
    if (flags & kReverseSound)
        setReverseSound(false);
    resetSettingsOf(PadSetting::kPitch);
    resetVariPitchNodes();
}

void Pad::resetGatherGroup()
{
    resetSettingsOf(PadSetting::kGather);
    // maxSlope has no table entry here; writeGatherGroup compares with the same 10, and the two
    // must change together.
    maxSlope = 10.0f;
}

void Pad::resetSettings()
{
    // kDefaultHumanize and kGather are absent from the mask, so settings that carry only those
    // bits survive. The envelope, pitch nodes and velocity range follow by hand because their
    // keywords hold several values or need the whole array.
    resetSettingsOf(PadSetting::kEnvelope | PadSetting::kHumanize | PadSetting::kArticulationVolume |
                    PadSetting::kMaxPolyphony | PadSetting::kPitch);
    std::copy(kDefaultEnvelope.begin(), kDefaultEnvelope.end(), envelope.begin());
    resetVariPitchNodes();
    velRangeOn = 0;
    velRangeLow = 0;
    velRangeHigh = 127;
}

void Pad::resetAdjustable()
{
    // The sample matrix.
    loadPitch = loadPitchGiven = 1.0f;
    pitchOn = 1;
    pitchType = 0;
    if (flags & kReverseSound)
        setReverseSound(false);
    resetVelocitySettings();
    noLoad = {0, 0, 0};
    velVolSoft = 1;
    humanize = 1;
    flags = (flags | kCycleTakes | kRandom) & ~kCycleLayers;
    setBlockSounds(false);
    clearMicUse();
    resetPhaseAndLevels();
    // Solo.
    if (mute && solo)
        stop(0.0f, 0);
    // Clearing the field directly would leave the shared solo count one too high.
    setSolo(false);
    resetSettings();
}

// --- writers ----------------------------------------------------------------------------------

void Pad::writeSettingsOf(TextStream& out, uint8_t group) const
{
    // Writes the entries of one group in table order, leaving out those at their default, so a
    // reader must start from a reset pad to get the same state back. Links to other pads are
    // skipped.
    for (const PadSetting& setting : padSettings()) {
        if (!(setting.groups & group) || setting.form == PadSetting::kPadLink)
            continue;
        if (setting.writtenWhen != nullptr && !setting.writtenWhen(*this))
            continue;
        if (setting.isWhole()) {
            // Integers go straight from their field: a float would round those above 2^24.
            const int32_t value = setting.wholeOf(*this);
            if (value != int32_t(setting.defaultValue))
                line(out, setting.keyword, int(value));
            continue;
        }
        const float value = setting.valueOf(*this);
        // The exact comparison is meant: a value that was reset equals its default bit for bit,
        // and any other value is written.
        if (value == setting.defaultValue)
            continue;
        switch (setting.form) {
        case PadSetting::kReal:
            line(out, setting.keyword, value);
            break;
        case PadSetting::kWhole:
        case PadSetting::kOptional:
            break;
        case PadSetting::kSwitch:
        case PadSetting::kOffSwitch:
            // The keyword alone is enough, since reading it back gives 1 for a switch and 0 for an
            // off-switch, the state that differs from the usual default.
            out << setting.keyword << '\n';
            break;
        case PadSetting::kPadLink:
            break;
        }
    }
}

void Pad::writeEnvelopeGroup(TextStream& out) const
{
    writeSettingsOf(out, PadSetting::kEnvelope);
}

void Pad::writeDefaultHumanizeGroup(TextStream& out) const
{
    writeCycleAndRandom(out);
    writeSettingsOf(out, PadSetting::kDefaultHumanize);
}

void Pad::writeHumanizeGroup(TextStream& out) const
{
    writeCycleAndRandom(out);
    // Only the kHumanize bit is looked at, so a setting of the default humanize group has to carry
    // that bit as well to be written here.
    writeSettingsOf(out, PadSetting::kHumanize);
}

void Pad::writeSoftVelocityGroup(TextStream& out) const
{
    writeSoftVelocity(out);
}

void Pad::writeArticulationVolumeGroup(TextStream& out) const
{
    writeSettingsOf(out, PadSetting::kArticulationVolume);
}

void Pad::writeMaxPolyphonyGroup(TextStream& out) const
{
    writeSettingsOf(out, PadSetting::kMaxPolyphony);
}

void Pad::writePitchGroup(TextStream& out) const
{
    writePitchLines(out);
    writeSettingsOf(out, PadSetting::kPitch);
    const auto& n = variPitchNodes;
    // The nodes count as in use when the first frame is above 0, or when it is 0 and the second is
    // above 0.
    const bool inUse = n[0].frame > 0 || (n[0].frame == 0 && n[1].frame > 0);
    bool differs = false;
    for (int k = 0; k < VoicePart::kPitchNodes; ++k) {
        // The frames must rise; the first one that doesn't ends the list, and ratios after it are
        // ignored. With {1000, 1.0} followed by {0, 2.0} the scan stops at the second node and
        // finds no difference, whereas {0, 1.0}, {1000, 1.5} is written.
        if (k > 0 && n[size_t(k)].frame <= n[size_t(k - 1)].frame)
            break;
        if (n[size_t(k)].ratio != 1.0f)
            differs = true;
    }
    if (inUse && differs) {
        out << "varipitchnodes";
        // The line holds every node, not just the rising part, so reading it back replaces the
        // whole array.
        for (const PitchNode& node : n) {
            out << ' ' << node.frame << ' ';
            writeFloat(out, node.ratio);
        }
        out << '\n';
    }
}

void Pad::writeGatherGroup(TextStream& out) const
{
    writeSettingsOf(out, PadSetting::kGather);
    if (maxSlope != 10.0f)
        line(out, "maxslope", maxSlope);
}

// Envelope, pitch and gather settings are not part of this; they come from their own group
// writers.
void Pad::writeAdjustable(TextStream& out) const
{
    writeSoftVelocityGroup(out);
    writeHumanizeGroup(out);
    writeArticulationVolumeGroup(out);
    writeMaxPolyphonyGroup(out);
    // A range that is switched off is still written if its limits differ from 0 and 127, so
    // "velrange 0 20 100" keeps them for later.
    if (velRangeLow != 0 || velRangeHigh != 127 || velRangeOn)
        out << "velrange " << (velRangeOn ? "1 " : "0 ") << int(velRangeLow) << ' ' << int(velRangeHigh) << '\n';
    if (soundsBlocked)
        out << "blocksounds\n";
}

// --- copies -----------------------------------------------------------------------------------

void Pad::copySettingsFrom(const Pad& o)
{
    // Copies field by field and leaves out the envelope array, the pitch nodes and the velocity
    // range; copyEnvelopeFrom and copyAdjustableFrom cover the envelope. A new setting has to be
    // added here by hand, since the table isn't consulted.
    volume = o.volume;
    if ((flags & kReverseSound) != (o.flags & kReverseSound))
        setReverseSound((o.flags & kReverseSound) != 0);
    loadPitch = o.loadPitch;
    loadPitchGiven = o.loadPitchGiven;
    pitchType = o.pitchType;
    pitchOn = o.pitchOn;
    velVolSoft = o.velVolSoft;
    loKnee = o.loKnee;
    hiKnee = o.hiKnee;
    softLevel = o.softLevel;
    softLevelOn = o.softLevelOn;
    velocityCutoff = o.velocityCutoff;
    // Only these bits come from the other pad; the rest, such as kReverseStereo, stay this pad's
    // own.
    const uint32_t copied = kCycleLayers | kCycleTakes | kRandom | kVelocityVolume | kBtxStyle;
    flags = (flags & ~copied) | (o.flags & copied);
    randomSeed = o.randomSeed;
    humanize = o.humanize;
    maxSlope = o.maxSlope;
    semiMax = o.semiMax;
    noHardSemi = o.noHardSemi;
    // The pads may differ in microphone count, so only those both have are copied.
    for (int32_t m = 0; m < std::min(micCount(), o.micCount()); ++m) {
        setMicFlags(m, o.micFlags(m));
        setMicLevel(m, o.micLevel(m));
    }
    layerLimits = o.layerLimits;
    // Links are copied as pointers and not looked up again by name, so this pad then refers to the
    // very pads the other one does.
    soundSource = o.soundSource;
    normalized = o.normalized;
    velDiscr = o.velDiscr;
    soundsBlocked = o.soundsBlocked;
    fadeTime = o.fadeTime;
    fadeRelaxTime = o.fadeRelaxTime;
    fadeLoop = o.fadeLoop;
    fadeXAmbient = o.fadeXAmbient;
    fadeOnset = o.fadeOnset;
    fadeRatio = o.fadeRatio;
    fade = o.fade;
    fadeStart = o.fadeStart;
    blockNoteOff = o.blockNoteOff;
    pVolumeSet = pVolume = o.pVolume;
    swell = o.swell;
    reverseTime = o.reverseTime;
    pitchSetting = o.pitchSetting;
    pitchInUse = o.pitchInUse;   // as it was set, not clamped anew
    // Runs before mute is copied, so if this switches solo off, it is the pad's old mute that
    // decides whether it is stopped.
    setSolo(o.solo != 0);
    mute = o.mute;
    loop = o.loop;
    alternate = o.alternate;
    alternative = o.alternative;
    substitute = o.substitute;
    velVol = o.velVol;
    velVolDown = o.velVolDown;
    gate = o.gate;
    maxPoly = o.maxPoly;
    chorusDepth = o.chorusDepth;
    chorusLevel = o.chorusLevel;
    gather = o.gather;
    gatherVol = o.gatherVol;
    gatherOffset = o.gatherOffset;
    gatherUseOffset = o.gatherUseOffset;
    gatherAdjust = o.gatherAdjust;
    gatherATime = o.gatherATime;
    gatherAShape = o.gatherAShape;
    gatherALoss = o.gatherALoss;
    gatherAOffset = o.gatherAOffset;
    gatherAAdjust = o.gatherAAdjust;
    gatherLonger = o.gatherLonger;
    toGatherXfade = o.toGatherXfade;
    toGatherThreshold = o.toGatherThreshold;
    noteOffRelay = o.noteOffRelay;
    aftertouchRelay = o.aftertouchRelay;
    aftertoucher = o.aftertoucher;
    shapeLength = o.shapeLength;
    setWaveLength(o.waveLength);
    futureHit = o.futureHit;
    futureVelTempo = o.futureVelTempo;
    futureImmediate = o.futureImmediate;
    futureVelTempoBlock = o.futureVelTempoBlock;
    futureAttack = o.futureAttack;
    futureImmediateAttack = o.futureImmediateAttack;
    futureVelTempoFactor = o.futureVelTempoFactor;
    autoAttackOn = o.autoAttackOn;
    autoAttackRef = o.autoAttackRef;
    autoAttackTime = o.autoAttackTime;
    autoAttackLevel = o.autoAttackLevel;
    autoAttackLoss = o.autoAttackLoss;
    autoAttackCtrl = o.autoAttackCtrl;
    sustainTime = o.sustainTime;
    sustainLoss = o.sustainLoss;
    polyTime = o.polyTime;
    reviveTime = o.reviveTime;
    reviveOffset = o.reviveOffset;
    phaseSyncOn = o.phaseSyncOn;
    phaseSyncLimit = o.phaseSyncLimit;
}

void Pad::copyNamedFrom(const Pad& other)
{
    // An empty name doesn't overwrite the one this pad has.
    if (!other.padName.empty())
        padName = other.padName;
    copySettingsFrom(other);
}

void Pad::copyEnvelopeFrom(const Pad& o)
{
    fadeTime = o.fadeTime;
    fadeRelaxTime = o.fadeRelaxTime;
    fadeXAmbient = o.fadeXAmbient;
    fadeOnset = o.fadeOnset;
    fadeRatio = o.fadeRatio;
    fade = o.fade;
    fadeStart = o.fadeStart;
    blockNoteOff = o.blockNoteOff;
    envelope = o.envelope;
}

void Pad::copyAdjustableFrom(const Pad& o)
{
    adoptSettingsFrom(o);
    for (int k : {Beat::kStartLevel, Beat::kPreAttack, Beat::kStartOffset, Beat::kAttack, Beat::kDecay, Beat::kSustain,
                  Beat::kSeventh})
        envelope[size_t(k)] = o.envelope[size_t(k)];
    fadeOnset = o.fadeOnset;
    fade = o.fade;
    // A pad with an aftertoucher hands its release on through the relays, one without it fades by
    // itself. When only one of the two pads has the link, the settings are translated from one
    // scheme into the other, as the link itself isn't assigned below.
    const bool mine = aftertoucher != nullptr, theirs = o.aftertoucher != nullptr;
    auto copyFadeValues = [&] {
        fadeTime = o.fadeTime;
        fadeRelaxTime = o.fadeRelaxTime;
        fadeRatio = o.fadeRatio;
    };
    if (mine == theirs) {
        noteOffRelay = o.noteOffRelay;
        aftertouchRelay = o.aftertouchRelay;
        fadeStart = o.fadeStart;
        blockNoteOff = o.blockNoteOff;
        copyFadeValues();
    } else if (mine) {
        // The other pad's own fade becomes a relay. With its fade on, fadeStart 0 and blockNoteOff
        // 1, this pad gets aftertouchRelay 1 and noteOffRelay 0, and its fade times stay as they
        // were.
        noteOffRelay = aftertouchRelay = 0;
        if (!o.fade || o.fadeStart)
            copyFadeValues();
        else if (o.blockNoteOff)
            aftertouchRelay = 1;
        else
            noteOffRelay = 1;
    } else {
        if ((!o.noteOffRelay && !o.aftertouchRelay) || (o.fade && o.fadeStart && o.fadeTime != 0.0f)) {
            copyFadeValues();
        } else {
            // The opposite translation: the other pad's relay becomes a fade on this pad,
            // overriding the fade copied above. A fade time of 0 is raised to 0.2 s, and any other
            // time is kept.
            fade = 1;
            fadeStart = 0;
            if (!noteOffRelay)
                blockNoteOff = 1;
            if (fadeTime == 0.0f)
                fadeTime = 0.2f;
        }
    }
    variPitchEnable = o.variPitchEnable;
    variDirectEnable = o.variDirectEnable;
    variPitchNodes = o.variPitchNodes;
    pVolumeSet = o.pVolumeSet;
    // The stored value is kept as given while the value in use is limited: 5.0 is stored and plays
    // as 4.0, and 0.01 is stored and plays as 0.
    pVolume = o.pVolumeSet <= 0.015848933f ? 0.0f : std::min(o.pVolumeSet, 4.0f);
    swell = o.swell;
    reverseTime = o.reverseTime;
    pitchSetting = o.pitchSetting;
    // The ratio in use is worked out anew for this pad, where copySettingsFrom takes over the
    // other pad's ratio unchanged.
    setPitchRatio(o.pitchSetting);
    setSolo(o.solo != 0);
    mute = o.mute;
    alternate = o.alternate;
    velVol = o.velVol;
    maxPoly = o.maxPoly;
    autoAttackCtrl = o.autoAttackCtrl;
    autoAttackOn = o.autoAttackOn;
    velRangeOn = o.velRangeOn;
    velRangeLow = o.velRangeLow;
    velRangeHigh = o.velRangeHigh;
    if (&o != this) {
        VelocityTrafo::copyFrom(o);
    }
}

// --- changes under the pad lock ----------------------------------------------------------------

bool Pad::enterChange()
{
    // Setting the block comes first, so no new note can start while the rest runs. The earlier
    // state is returned and must be handed to leaveChange, which keeps a pad blocked that was
    // blocked before. As this waits for the audio thread, it must not be called from it.
    const bool was = blocked.exchange(1, std::memory_order_acq_rel) != 0;
    // Once the audio thread has left the block it is in, it sees the pad
    // blocked and no note reaches the layers and rows changed below.
    const bool audio = audioClock != nullptr && audioClock->audioRunning();
    if (audio)
        audioClock->waitForAudioThread();
    // The abort request stands while this thread waits for the pad lock and is withdrawn once the
    // lock is held, so that it doesn't linger into loading done inside the change.
    abortLoading();
    endLastRowMode();
    padLock().enter();
    clearAbortRequest();
    if (audio)
        stop(0.0f, 0);    // cut at the next block; retired samples outlive it
    else
        stopAllVoices();
    return was;
}

void Pad::leaveChange(bool was)
{
    // The order mirrors enterChange: the lock is left first and the block lifted last. The release
    // store makes the changed layers visible to a thread that reads the flag with acquire order.
    padLock().leave();
    blocked.store(was ? 1 : 0, std::memory_order_release);
}

void Pad::setSamplePattern(const std::string& pattern)
{
    // The old cells are released only for a different pattern on an initialized pad. Either way
    // the pad ends up uninitialized; nothing is loaded here.
    if (pattern != samplePattern() && isInitialized()) {
        const bool was = enterChange();
        releaseCells();
        memoryBytes_.store(0, std::memory_order_relaxed);
        leaveChange(was);
    }
    pattern_ = pattern;
    markUninitialized();
}

int32_t Pad::loadSampleFiles(const std::string* pattern, bool reverseStereo)
{
    const bool was = enterChange();
    // Without a pattern the present one is loaded again and reverseStereo is ignored.
    if (pattern != nullptr) {
        flags = reverseStereo ? flags | kReverseStereo : flags & ~kReverseStereo;
        if (*pattern != samplePattern() || samplePattern().empty()) {
            releaseCells();
            pattern_ = *pattern;
        }
    }
    markUninitialized();
    initialize(true);
    // Counted while the lock is still held, since another change could alter the rows once it is
    // left.
    const int32_t rows = rowCount();
    // The change ends before any statistics are read, so this call doesn't keep the pad blocked
    // and locked while sample files are measured.
    leaveChange(was);
    // A new pattern's samples are measured before the call returns (their
    // frame counts and levels): it comes from an edit on the GUI thread, never
    // from the audio thread. A kit being built passes none and leaves that to
    // the loader (PadHolder::initLoad), so that a host opening the instrument
    // does not wait on every sample file.
    if (rows > 0 && pattern != nullptr && hasPattern())
        readStatistics();
    else if (rows > 0 && hasPattern())
        deferStatistics();
    return rows;
}

void Pad::setLayerLimits(int32_t a, int32_t b, int32_t c)
{
    // A pad with a sound source keeps its own limits untouched, as effectiveLayerLimit takes the
    // source's when this pad has no rows.
    if (soundSource != nullptr)
        return;
    // Equal limits return early, which spares the playing voices: entering a change stops them.
    if (a == layerLimits[0] && b == layerLimits[1] && c == layerLimits[2])
        return;
    const bool was = enterChange();
    layerLimits = {a, b, c};
    // On a pad that isn't initialized the limits are just stored, for a later build to use.
    if (isInitialized()) {
        markUninitialized();
        initialize(true);
    }
    const bool rows = rowCount() > 0;
    leaveChange(was);
    if (rows)
        readStatistics();
}

int32_t Pad::buildLayersFrom(const std::vector<SampleGroup>& samples, bool reverse)
{
    const bool was = enterChange();
    markUninitialized();
    const int32_t rows = buildLayersFromSamples(samples, reverse);
    // A build without rows leaves noSound as it was.
    if (rows > 0)
        noSound = 0;
    leaveChange(was);
    return rows;
}

void Pad::releaseSamples()
{
    if (!isInitialized())
        return;
    const bool was = enterChange();
    releaseCells();
    memoryBytes_.store(0, std::memory_order_relaxed);
    leaveChange(was);
}

// Follows the same block, wait and stop order as enterChange, but without the pad lock or an abort
// of loading, since only a switch changes and the layers stay in place.
void Pad::blockSounds(bool on)
{
    const bool was = blocked.exchange(1, std::memory_order_acq_rel) != 0;
    if (audioClock != nullptr && audioClock->audioRunning()) {
        audioClock->waitForAudioThread();
        stop(0.0f, 0);
    } else {
        stopAllVoices();
    }
    setBlockSounds(on);
    blocked.store(was ? 1 : 0, std::memory_order_release);
}

void Pad::setRowStatistics(int32_t row, const Farray& sample, SampleEnvelope* env)
{
    PadBack::setRowStatistics(row, sample, env);
    // The shape analysis needs a length above 0, a letter below 32 and at least one frame;
    // otherwise the row keeps the shape value it had.
    if (shapeLength <= 0 || shapeLetter >= 32 || sample.frames() == 0)
        return;
    // The array only grows, with 0 for new rows, so values measured for other rows survive. The
    // row is checked after this, against the new size.
    if (int32_t(shapeValues.size()) < rowCount())
        shapeValues.resize(size_t(rowCount()), 0.0f);
    if (row < 0 || row >= int32_t(shapeValues.size()))
        return;
    DecodePos state;
    // The result of this first pass, over three times the shape length, is dropped. Both calls are
    // given the same state, so their order matters; only the second result is stored for the row.
    analyseHarmonic(sample, 0, uint32_t(3 * shapeLength), &state, 0);
    shapeValues[size_t(row)] = float(analyseHarmonic(sample, shapeLetter, uint32_t(shapeLength), &state, 0));
}
