/*
 * Keeps the settings of a drum pad that shape how its samples load and how hard hits sound,
 * together with a flag word and a level for each microphone. Settings arrive as keyword lines
 * through readEntry and go back out through write in the same syntax, so the two must stay in
 * step. A change that alters the sample data itself, such as pitch or reversal, only marks a
 * reload as needed and tells the load owner, while a change that alters which rows exist rebuilds
 * them at once under the pad's lock. The microphone arrays are sized once from the microphone set,
 * and stereo pairs sit side by side with the flag on the first.
 */
#include "sampler/PadBack.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/FloatText.h"
#include "foundation/Log.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicSet.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "sampledata/SampleLibrary.h"
#include "kit/SettingBounds.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// The soft slope's bound: log gain per layer (kits use 10 at most).
constexpr float kMaxSoftSlope = 16.0f;

// A token that is a whole decimal number (a level, an index).
bool isNumberToken(const std::string& text, double* value = nullptr)
{
    // The number must fill the token: "12" and "2.5" pass, "12a" does not. from_chars ignores the
    // locale, so a decimal comma setting cannot change what a kit line means. On failure value is
    // left untouched.
    if (text.empty())
        return false;
    double v = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end)
        return false;
    if (value)
        *value = v;
    return true;
}

// Snaps a ratio within 0.002 of 1 to exactly 1, because the callers test with == 1.0f whether
// there is any pitch change. 1.0015 becomes 1, while 1.003 stays as it is.
float unityWithin(float ratio)
{
    return std::fabs(double(ratio) - 1.0) <= 0.002 ? 1.0f : ratio;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

const MicMappingBase& PadBack::micMapping() const
{
    return *micSet_;
}

const MicChannel* PadBack::micChannel(int32_t mic) const
{
    return micSet_->mic(mic);
}

void PadBack::markSetForClean()
{
    micSet_->setNeedsClean(true);
}

// Keeps pointers to the set and to its clock, offsets, library and memory limit, so the set must
// outlive the pad. The flag and level arrays get their length from micCount_, which the index
// checks elsewhere rely on, and they must exist before markStereoMics writes into them.
PadBack::PadBack(MicSet& set, PadLoadOwner* owner)
    : micSet_(&set),
      sampleClock_(&set.clock()),
      micOffsets_(&set.offsets()),
      library_(&set.library()),
      memoryLimit_(&set.memoryLimit()),
      owner_(owner)
{
    micCount_ = set.getMicCount();
    micFlags_.assign(size_t(micCount_), 0);
    micLevels_.assign(size_t(micCount_), 1.0f);
    markStereoMics();
    resetSelection();
}

PadBack::~PadBack()
{
    // Nothing plays this pad any more: its storage goes with it.
    setRetirer(nullptr);
}

// --- microphones ------------------------------------------------------------------------

void PadBack::setMicFlags(int32_t mic, uint32_t value)
{
    if (mic >= 0 && mic < micCount_)
        micFlags_[size_t(mic)] = value;
}

void PadBack::setMicLevel(int32_t mic, float level)
{
    // Stored through an atomic_ref so that a thread reading the level atomically meanwhile gets a
    // whole old or new value. Relaxed order is enough because no other data is published with it.
    if (mic >= 0 && mic < micCount_)
        std::atomic_ref<float>(micLevels_[size_t(mic)]).store(level, std::memory_order_relaxed);
}

// The counter is a signed four-bit number in bits 5 to 8 of the flag word. A field of 15 reads as
// 15 - 16 = -1, and 8 reads as -8.
int32_t PadBack::useCounter(int32_t mic) const
{
    const int32_t field = int32_t((micFlags(mic) >> 5) & 0xF);
    return field >= 8 ? field - 16 : field;
}

// Gives the lowest microphone in use, or -1 when there is none. If the first of a stereo pair is
// unused its partner is not looked at, since a pair is switched through its first.
int32_t PadBack::firstUsedMic() const
{
    for (int32_t m = 0; m < micCount_; ++m) {
        if (micUsed(m))
            return m;
        if (micFlags(m) & kStereoFirst)
            ++m;   // the second of a pair follows its first
    }
    return -1;
}

// Counts users of a microphone slot up or down and answers whether its used state changed by that,
// not whether the counter moved. An index out of range or the odd second half of a pair answers
// false and changes nothing.
bool PadBack::adjustSlotUse(int32_t mic, int32_t delta)
{
    if (mic < 0 || mic >= micCount_)
        return false;
    if (mic > 0 && (micFlags(mic - 1) & kStereoFirst) && (mic & 1))
        return false;   // the second mic of a pair follows its first
    const bool before = micUsed(mic);
    auto apply = [&](int32_t m) {
        // The clamp keeps the counter within what four signed bits can hold. Without it 7 + 1
        // would be stored as 8 and read back by useCounter as -8, turning a much used microphone
        // into an unwanted one.
        const int32_t counter = std::clamp(useCounter(m) + delta, -8, 7);
        micFlags_[size_t(m)] = (micFlags_[size_t(m)] & ~kUseCounter) | (uint32_t(counter & 0xF) << 5);
    };
    apply(mic);
    if ((micFlags(mic) & kStereoFirst) && mic + 1 < micCount_)
        apply(mic + 1);
    return before != micUsed(mic);
}

void PadBack::markSlotLoaded(int32_t mic)
{
    if (mic < 0 || mic >= micCount_)
        return;
    micFlags_[size_t(mic)] |= kCloseMic;
    if ((micFlags(mic) & kStereoFirst) && mic + 1 < micCount_)
        micFlags_[size_t(mic + 1)] |= kCloseMic;
    // masterMic_ ends up as the lowest slot marked, whatever the order of loading: marking 5, then
    // 2, then 7 leaves 2. Only clearMicFlags here sets it back to -1.
    if (masterMic_ < 0 || mic < masterMic_)
        masterMic_ = mic;
}

void PadBack::clearMicFlags()
{
    for (int32_t m = 0; m < micCount_; ++m) {
        micFlags_[size_t(m)] &= ~0x7FFu;
        micLevels_[size_t(m)] = 1.0f;
    }
    masterMic_ = -1;
}

void PadBack::markStereoMics()
{
    for (int32_t m = 0; m < micCount_; ++m) {
        const MicChannel* channel = micSet_->mic(m);
        if (channel != nullptr && (channel->micFlags() & MicChannel::kStereoIn))
            micFlags_[size_t(m)] |= kStereoFirst;
    }
}

// Drops both the explicit use setting and the counted uses of every microphone, then marks every
// row as not loaded, because what the rows hold was chosen by those uses. The other flags stay.
void PadBack::clearMicUse()
{
    for (uint32_t& f : micFlags_)
        f &= ~(kUseSetting | kUseCounter);
    MatrixStorage& m = matrix();
    for (int32_t r = 0; r < m.rowCount; ++r)
        m.rows[r].loaded.store(0, std::memory_order_release);
}

void PadBack::resetPhaseAndLevels()
{
    for (int32_t m = 0; m < micCount_; ++m) {
        micFlags_[size_t(m)] &= ~kPhaseInverted;
        micLevels_[size_t(m)] = 1.0f;
    }
}

void PadBack::copyPhaseAndLevels(const PadBack& other)
{
    for (int32_t m = 0; m < micCount_ && m < other.micCount_; ++m) {
        micFlags_[size_t(m)] = (micFlags_[size_t(m)] & ~kPhaseInverted) | (other.micFlags(m) & kPhaseInverted);
        micLevels_[size_t(m)] = other.micLevel(m);
    }
}

// --- settings ---------------------------------------------------------------------------

void PadBack::setBlockSounds(bool on)
{
    // A pad that takes its sound from another one ignores this setting, and an unchanged value
    // returns early so that it costs no rebuild.
    if (soundSource != nullptr || bool(soundsBlocked) == on)
        return;
    soundsBlocked = on ? 1 : 0;
    if (!initialized_)
        return;
    initialized_ = false;
    // The abort is requested before the lock is taken and withdrawn once it is held, so the
    // rebuild does not start with the request still pending. The statistics are read after the
    // lock has been released.
    abortLoading();
    {
        LockGuard guard(lock_);
        clearAbortRequest();
        initialize(true);
    }
    readStatistics();
}

void PadBack::setLoadPitch(float ratio)
{
    const float engine = micSet_->getSampleRate();
    // The ratio is corrected for the difference between the library's and the engine's sample
    // rate. A ratio of 1 with a 44100 Hz library in a 48000 Hz engine gives 0.91875, so samples
    // can need pitching even when the user asked for none.
    float wanted = engine > 0.0f ? ratio * micSet_->libraryRate() / engine : ratio;
    wanted = unityWithin(wanted);
    // loadPitchGiven keeps the ratio without the rate correction, since that is what gets written
    // out; writing the corrected one would apply the correction again on reading.
    loadPitchGiven = wanted == 1.0f ? 1.0f : ratio;
    if (wanted == loadPitch)
        return;
    // With pitching switched off the new ratio is still remembered, but no reload is asked for.
    const bool changesLoad = pitchOn != 0;
    loadPitch = wanted;
    if (changesLoad) {
        // All reload states are cleared before the new one is set, so a state left from an earlier
        // load cannot stand beside the new request.
        flags = (flags & ~kReloadStates) | kReloadNeeded;
        if (owner_)
            owner_->rowsRequested(*this);
    }
}

void PadBack::setReverseSound(bool on)
{
    if (bool(flags & kReverseSound) == on)
        return;
    flags = on ? flags | kReverseSound : flags & ~kReverseSound;
    flags = (flags & ~kReloadStates) | kReloadNeeded;
    if (owner_)
        owner_->rowsRequested(*this);
}

void PadBack::setWaveLength(float x)
{
    // The window holds one, two or four wave lengths, the first of these for which twice the
    // window exceeds 512, and falls back to 512 for short waves. A length of 300 gives 300, 200
    // gives 400, 100 gives 400, and 50 gives 512.
    waveLength = x;
    if (2.0f * x > 512.0f)
        analysisWindow = int32_t(x);
    else if (4.0f * x > 512.0f)
        analysisWindow = int32_t(2.0f * x);
    else if (8.0f * x > 512.0f)
        analysisWindow = int32_t(4.0f * x);
    else
        analysisWindow = 512;
}

void PadBack::resetVelocitySettings()
{
    loKnee = 20;
    hiKnee = 127;
    softLevel = 1.0f;
    softLevelOn = 1;
    velocityCutoff = 0;
}

void PadBack::resetSelectionSettings()
{
    resetVelocitySettings();
    noLoad = {0, 0, 0};
    velVolSoft = 1;
    humanize = 1;
    flags = (flags | kCycleTakes | kRandom) & ~kCycleLayers;
    // Comes last because it may rebuild the rows at once, and that rebuild should find the other
    // settings already reset.
    setBlockSounds(false);
}

void PadBack::resetSettings()
{
    loadPitch = loadPitchGiven = 1.0f;
    pitchOn = 1;
    pitchType = 0;
    if (flags & kReverseSound) {
        flags &= ~(kReverseSound | kReloadStates);
        flags |= kReloadNeeded;
        if (owner_)
            owner_->rowsRequested(*this);
    }
    resetSelectionSettings();
    for (int32_t m = 0; m < micCount_; ++m) {
        micFlags_[size_t(m)] &= ~(kUseSetting | kUseCounter | kPhaseInverted);
        micLevels_[size_t(m)] = 1.0f;
    }
    MatrixStorage& m = matrix();
    for (int32_t r = 0; r < m.rowCount; ++r)
        m.rows[r].loaded.store(0, std::memory_order_release);
}

void PadBack::adoptSettingsFrom(const PadBack& other)
{
    if ((flags & kReverseSound) != (other.flags & kReverseSound))
        setReverseSound((other.flags & kReverseSound) != 0);
    loadPitch = other.loadPitch;
    loadPitchGiven = other.loadPitchGiven;
    pitchOn = other.pitchOn;
    pitchType = other.pitchType;
    const uint32_t copied = kCycleTakes | kCycleLayers | kRandom;
    flags = (flags & ~copied) | (other.flags & copied);
    velVolSoft = other.velVolSoft;
    humanize = other.humanize;
    // A low knee at its default carries no information of its own, so the soft level is copied as
    // it stands. The same happens when this pad has no soft slope.
    if (other.loKnee == other.defaultKnee || softSlope == 0.0f) {
        softLevel = other.softLevel;
        softLevelOn = other.softLevelOn;
    } else {
        // The other kit's low knee as a soft level of this pad's layers.
        const float l = other.loKnee, h = other.hiKnee, d = other.defaultKnee;
        // With knees 40 and 127, default 20 and slope 10 the exponent is -(40/87 - 20/107) * 10,
        // about -2.73, which gives a soft level near 0.065. A low knee above the default thus
        // becomes a quieter soft level, while this pad's own loKnee stays unchanged.
        softLevelOn = 1;
        softLevel = std::exp(-(l / (h - l) - d / (h - d)) * other.softSlope);
    }
    if (initialized_ && rowCount() > 0)
        buildVelocityMap();
    // Microphone settings go by index, so they are taken over only between pads of the same set.
    // Otherwise the same index could mean a different microphone.
    if (micSet_ == other.micSet_ && micSet_->mapsMics == other.micSet_->mapsMics) {
        const uint32_t moved = kUseSetting | kUseCounter | kPhaseInverted;
        std::vector<int32_t> onlyHere, onlyThere;
        for (int32_t m = 0; m < micCount_ && m < other.micCount_; ++m) {
            const bool here = micUsed(m), there = other.micUsed(m);
            if (here && !there)
                onlyHere.push_back(m);
            else if (!here && there)
                onlyThere.push_back(m);
        }
        // If this pad uses microphone 4 where the other uses 6, and they agree on the rest, the
        // settings of 6 are put on 4 and the others are left alone. A plain copy by index would
        // switch 4 off here and 6 on. Two slots move only when both ends begin a stereo pair.
        if (onlyHere.size() == 1 && onlyThere.size() == 1) {
            // One mic moved: its settings move with it (pairs together).
            const int32_t to = onlyHere[0], from = onlyThere[0];
            const int32_t width = (other.micFlags(from) & kStereoFirst) && (micFlags(to) & kStereoFirst) ? 2 : 1;
            for (int32_t k = 0; k < width; ++k) {
                micFlags_[size_t(to + k)] = (micFlags_[size_t(to + k)] & ~moved) | (other.micFlags(from + k) & moved);
                micLevels_[size_t(to + k)] = other.micLevel(from + k);
            }
        } else {
            for (int32_t m = 0; m < micCount_ && m < other.micCount_; ++m) {
                micFlags_[size_t(m)] = (micFlags_[size_t(m)] & ~moved) | (other.micFlags(m) & moved);
                micLevels_[size_t(m)] = other.micLevel(m);
            }
        }
    }
    setBlockSounds(other.soundsBlocked != 0);
    // Only the limits 0 and 1 are taken over. With any other value there, such as -1 for no limit,
    // this pad keeps its own.
    for (int k = 0; k < 3; ++k)
        if (other.layerLimits[size_t(k)] == 0 || other.layerLimits[size_t(k)] == 1)
            layerLimits[size_t(k)] = other.layerLimits[size_t(k)];
}

// Follows the chain of sound sources to the first pad that has rows; a pad with rows of its own
// answers itself. visiting_ breaks loops: if two empty pads point at each other, the second visit
// to the first returns null instead of recursing without end.
PadBack* PadBack::resolveSoundSource()
{
    if (rowCount() > 0)
        return this;
    if (soundSource == nullptr || visiting_)
        return nullptr;
    visiting_ = true;
    PadBack* found = soundSource->resolveSoundSource();
    visiting_ = false;
    return found;
}

bool PadBack::hasSampleFiles(const std::string& pattern) const
{
    return micSet_->fixedLayerCount() != 0 || library_->productFor(pattern) > 0
           || library_->findInSoundBunches(pattern) != nullptr;
}

// --- configuration keywords ----------------------------------------------------------------

int32_t PadBack::readMicList(ReaderContext& ctx, uint32_t bits)
{
    // NOT turns value to 0 for the rest of the line, so "ALL NOT 3" sets every microphone and then
    // clears number 3. Order matters: tokens before NOT are set, those after it are cleared.
    uint32_t value = 1;
    int notFound = 0;
    std::string firstNotFound;
    auto apply = [&](int32_t m) {
        auto set = [&](int32_t k) {
            uint32_t& f = micFlags_[size_t(k)];
            if (bits == kUseSetting) {
                // usemic overrides earlier counting: the setting bit and the counter are written
                // together, both to 1 or both to 0.
                f = (f & ~(kUseSetting | kUseCounter)) | (value << 1) | (value << 5);
            } else {
                f = value ? f | bits : f & ~bits;
            }
        };
        set(m);
        // The second of a pair follows its first, except when the pair flag itself is being set,
        // which would mark the second as the start of another pair.
        if ((micFlags_[size_t(m)] & kStereoFirst) && m + 1 < micCount_ && bits != kStereoFirst)
            set(m + 1);
    };
    while (!ctx.atLineEnd()) {
        const std::string token = ctx.nextText();
        if (token == "NOT") {
            value = 0;
        } else if (token == "ALL") {
            for (int32_t m = 0; m < micCount_; ++m)
                apply(m);
        } else if (const MicChannel* mic = micSet_->findMic(token); mic != nullptr && mic->micIndex() < micCount_) {
            // Names are tried before numbers, so a microphone whose name is a number wins over
            // that index. As an index, "2.5" fails the floor test, and "-0" is caught by the check
            // on the first character.
            apply(mic->micIndex());
        } else if (double number = 0.0; isNumberToken(token, &number) && number >= 0.0 && number < micCount_
                                         && number == std::floor(number) && (number != 0.0 || token[0] == '0')) {
            apply(int32_t(number));
        } else if (token != "dummy" && !startsWith(token, "Perc-dummy")) {
            if (notFound++ == 0)
                firstNotFound = token;
        }
    }
    // Unknown names are counted and reported once for the whole line. The answer is still 1,
    // because the keyword was recognised and the known names have been applied.
    if (notFound > 0)
        reportError(ctx, " unkown such mic(s) '%s'. %d of them.", firstNotFound.c_str(), notFound);
    return 1;
}

// Handles one keyword line and answers 1 if the keyword belongs here, 0 if not, in which case no
// value has been taken from the line.
int PadBack::readEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    // Lets switches stand alone or carry a number: "softlevoff" and "softlevoff 1" turn the soft
    // level off, "softlevoff 0" turns it on again.
    auto optionalInt = [&](int ifMissing) { return ctx.atLineEnd() ? ifMissing : ctx.nextInt(); };
    if (key == "name") {
        padName = ctx.nextText();
    } else if (key == "filename") {
        setSamplePattern(ctx.nextText());
    } else if (key == "volume") {
        volume = ctx.nextFloatWithin(0.0f, settingbounds::kMaxGain, 1.0f);
    } else if (key == "reversesound") {
        setReverseSound(true);
    } else if (key == "loadpitch") {
        setLoadPitch(ctx.nextFloatWithin(settingbounds::kMinRatio, settingbounds::kMaxRatio, 1.0f));
    } else if (key == "pitchtype") {
        const int32_t type = ctx.nextInt();
        if (type != pitchType && pitchOn && loadPitch != 1.0f) {
            flags = (flags & ~kReloadStates) | kReloadNeeded;
            if (owner_)
                owner_->rowsRequested(*this);
        }
        pitchType = std::clamp(type, 0, 7);
    } else if (key == "pitchoff") {
        pitchOn = optionalInt(1) == 0 ? 1 : 0;
    } else if (key == "noload") {
        while (!ctx.atLineEnd()) {
            const int index = ctx.nextInt();
            if (index >= 0 && index <= 2)
                noLoad[size_t(index)] = 1;
            else
                reportError(ctx, " Noload indexes 0 - 2. Not %d\n", index);
        }
    } else if (key == "velocityknee") {
        while (!ctx.atLineEnd()) {
            const std::string which = ctx.nextText();
            const int v = std::clamp(ctx.nextInt(), 0, 127);
            if (which == "L" || which == "l")
                loKnee = uint8_t(v);
            else if (which == "H" || which == "h")
                hiKnee = uint8_t(v);
        }
        // The velocity map is rebuilt once after all L and H pairs are in, and only if there are
        // rows to map.
        if (initialized_ && rowCount() > 0)
            buildVelocityMap();
    } else if (key == "veldiscr") {
        velDiscr = int8_t(std::clamp(ctx.nextInt(), -128, 127));
    } else if (key == "softlev") {
        softLevel = ctx.nextFloatWithin(0.0f, settingbounds::kMaxGain, 1.0f);
    } else if (key == "softlevoff") {
        softLevelOn = optionalInt(1) != 0 ? 0 : 1;
    } else if (key == "velocitycutoff") {
        velocityCutoff = uint8_t(std::clamp(ctx.nextInt(), 0, 127));
    } else if (key == "blocksounds") {
        setBlockSounds(ctx.atLineEnd() || ctx.nextInt() == 0);
    } else if (key == "laylim") {
        // Layers of each kind; below 0 no limit.
        const int32_t a = ctx.nextIntWithin(-1, settingbounds::kMaxLayers), b = ctx.nextIntWithin(-1, settingbounds::kMaxLayers),
                      c = ctx.nextIntWithin(-1, settingbounds::kMaxLayers);
        // The three values are read in any case, but a pad with a sound source does not take them.
        // Unchanged limits are skipped to spare the rebuild.
        if (soundSource == nullptr && (a != layerLimits[0] || b != layerLimits[1] || c != layerLimits[2])) {
            layerLimits = {a, b, c};
            if (initialized_) {
                initialized_ = false;
                LockGuard guard(lock_);
                initialize(true);
            }
        }
    } else if (key == "cycle") {
        bool on = true;
        while (!ctx.atLineEnd()) {
            const std::string token = ctx.nextText();
            uint32_t bit = 0;
            if (token == "NOT")
                on = false;
            else if (token == "S")
                bit = kCycleLayers;
            else if (token == "H")
                bit = kCycleTakes;
            else if (token == "ALL")
                bit = kCycleLayers | kCycleTakes;
            flags = on ? flags | bit : flags & ~bit;
        }
    } else if (key == "humanizeoff") {
        humanize = optionalInt(1) != 0 ? 0 : 1;
    } else if (key == "semimax") {
        semiMax = ctx.nextIntWithin(0, settingbounds::kMaxLayers);
    } else if (key == "nohardsemi") {
        noHardSemi = int8_t(ctx.atLineEnd() ? 1 : ctx.nextIntWithin(0, 127));
    } else if (key == "randomseed") {
        randomSeed = ctx.nextInt();
    } else if (key == "random") {
        flags = (ctx.nextInt() & 1) ? flags | kRandom : flags & ~kRandom;
    } else if (key == "velvolsoft") {
        velVolSoft = ctx.nextInt() != 0 ? 1 : 0;
    } else if (key == "maxslope") {
        maxSlope = ctx.nextFloatWithin(-kMaxSoftSlope, kMaxSoftSlope, 10.0f);
    } else if (key == "btxstyle") {
        flags |= kBtxStyle;
    } else if (key == "normalized") {
        normalized = ctx.atLineEnd() ? 0.001f : ctx.nextFloatWithin(0.0f, settingbounds::kMaxGain, 0.001f);
    } else if (key == "reverse") {
        flags |= kReverseStereo;
    } else if (key == "closemic") {
        return readMicList(ctx, kCloseMic);
    } else if (key == "usemic") {
        return readMicList(ctx, kUseSetting);
    } else if (key == "stereomic") {
        return readMicList(ctx, kStereoFirst);
    } else if (key == "phasemic") {
        return readMicList(ctx, kPhaseInverted);
    } else if (key == "leakvolume") {
        float level = 1.0f;
        while (!ctx.atLineEnd()) {
            const std::string token = ctx.nextText();
            const MicChannel* mic = micSet_->findMic(token);
            if (!ctx.atLineEnd()) {
                double v = 0.0;
                // Looks at the next token without consuming it, as a level is optional after a
                // name. "A 0.5 B C 0.2" gives A and B 0.5 and C 0.2. A number that is also a
                // microphone's name counts as a name.
                const std::string& ahead = ctx.token(ctx.cursor());
                if (micSet_->findMic(ahead) == nullptr && isNumberToken(ahead, &v)) {
                    level = ctx.nextFloatWithin(0.0f, settingbounds::kMaxGain, 1.0f);
                }
            }
            // Checked only after a level has been consumed, or the number after an unknown name
            // would be taken for the next name.
            if (mic == nullptr || mic->micIndex() >= micCount_) {
                reportError(ctx, " no such mic '%s'\n", token.c_str());
                continue;
            }
            const int32_t m = mic->micIndex();
            micLevels_[size_t(m)] = level;
            if ((micFlags(m) & kStereoFirst) && m + 1 < micCount_)
                micLevels_[size_t(m + 1)] = level;
        }
    } else {
        return 0;
    }
    return 1;
}

// --- writing ----------------------------------------------------------------------------------

namespace {

void writeValueLine(TextStream& out, const char* key, float value)
{
    out << key << ' ';
    writeFloat(out, value);
    out << '\n';
}

}  // namespace

void PadBack::writePitchLines(TextStream& out) const
{
    if (loadPitch != 1.0f)
        writeValueLine(out, "loadpitch", loadPitchGiven);
    if (pitchType != 0)
        out << "pitchtype " << pitchType << '\n';
    if (!pitchOn)
        out << "pitchoff\n";
    if (flags & kReverseSound)
        out << "reversesound\n";
}

void PadBack::writeSoftVelocity(TextStream& out) const
{
    if (loKnee != 20)
        out << "velocityknee L " << int(loKnee) << '\n';
    if (softLevel != 1.0f)
        writeValueLine(out, "softlev", softLevel);
    if (!softLevelOn)
        out << "softlevoff\n";
    if (velocityCutoff != 0)
        out << "velocitycutoff " << int(velocityCutoff) << '\n';
}

void PadBack::writeCycleAndRandom(TextStream& out) const
{
    const bool layersCycled = (flags & kCycleLayers) != 0;
    const bool takesCycled = (flags & kCycleTakes) != 0;
    // A pad cycling only takes writes just this line. With layers cycled and takes not, the line
    // below becomes "cycle S NOT H", where S must precede NOT to be switched on.
    if (!layersCycled)
        out << " cycle NOT S \n";
    if (!takesCycled || layersCycled) {
        out << "cycle";
        if (layersCycled)
            out << " S ";
        if (!takesCycled)
            out << " NOT" << " H ";
        out << '\n';
    }
    if (!(flags & kRandom))
        out << "random 0\n";
    if (velVolSoft == 0)
        out << "velvolsoft" << " 0\n";
    if (!humanize)
        out << "humanizeoff\n";
}

void PadBack::writeMicList(TextStream& out, const char* keyword, uint32_t mask) const
{
    const int32_t own = micSet_->getMicCount();
    std::vector<int32_t> set, unset;
    for (int32_t m = 0; m < micCount_; ++m) {
        const MicChannel* mic = micSet_->mic(m);
        if (m >= own && mic != nullptr && startsWith(mic->getName(), "Perc"))
            continue;
        const bool on = mask == kUseSetting ? micUsed(m) : (micFlags(m) & mask) != 0;
        (on ? set : unset).push_back(m);
    }
    if (set.empty())
        return;
    auto nameOf = [&](int32_t m) {
        const MicChannel* mic = micSet_->mic(m);
        return mic != nullptr ? mic->getName() : std::to_string(m);
    };
    const size_t counted = set.size() + unset.size();
    out << keyword;
    // Picks the shorter form: of 8 microphones, 4 set are listed by name, while 5 set become ALL
    // NOT and the 3 others.
    if (set.size() < counted / 2 + 1) {
        for (int32_t m : set)
            out << " \"" << escapeQuotes(nameOf(m)) << '"';
    } else {
        out << " ALL";
        if (!unset.empty()) {
            out << " NOT";
            for (int32_t m : unset)
                out << " \"" << escapeQuotes(nameOf(m)) << '"';
        }
    }
    out << '\n';
}

void PadBack::writeLeakVolume(TextStream& out) const
{
    bool any = false;
    // Starts at 1 like the level in the reader, so the first name written always brings its number
    // along.
    float carried = 1.0f;
    for (int32_t m = 0; m < micCount_; ++m) {
        const float level = micLevel(m);
        if (level == 1.0f)
            continue;
        if (!any)
            out << "leakvolume";
        any = true;
        const MicChannel* mic = micSet_->mic(m);
        out << " \"" << escapeQuotes(mic != nullptr ? mic->getName() : std::to_string(m)) << '"';
        // A run of the same level carries it once, after its first name.
        if (level != carried) {
            out << ' ';
            writeFloat(out, level);
            carried = level;
        }
    }
    if (any)
        out << '\n';
}

// Writes the lines readEntry understands. Values such as volume 1, semimax 4 or randomseed 1 leave
// no line, so a reader has to start from these same values; changing one of them means changing
// the test here too.
void PadBack::write(TextStream& out) const
{
    out << "name \"" << escapeQuotes(padName) << "\"\n";
    if (!pattern_.empty())
        out << "filename \"" << escapeQuotes(pattern_) << "\"\n";
    if (volume != 1.0f)
        writeValueLine(out, "volume", volume);
    if (flags & kReverseStereo)
        out << "reverse\n";
    if (semiMax != 4)
        out << "semimax " << semiMax << '\n';
    if (noHardSemi != 0)
        out << "nohardsemi " << int(noHardSemi) << '\n';
    if (flags & kBtxStyle)
        out << "btxstyle\n";
    if (normalized != 0.0f)
        writeValueLine(out, "normalized", normalized);
    if (randomSeed != 1)
        out << "randomseed " << randomSeed << '\n';
    if (velDiscr != 0)
        out << "veldiscr " << int(velDiscr) << '\n';
    writePitchLines(out);
    writeSoftVelocity(out);
    writeCycleAndRandom(out);
    writeMicList(out, "usemic", kUseSetting);
    writeMicList(out, "phasemic", kPhaseInverted);
    writeMicList(out, "closemic", kCloseMic);
    writeMicList(out, "stereomic", kStereoFirst);
    writeLeakVolume(out);
}

// Names a row as the pattern, a space, the layer's code letter and the take number. Row 7 in a
// layer starting at row 5 asks for take(2). A row outside every layer gives the bare pattern.
std::string PadBack::describeRow(int32_t row) const
{
    const int32_t l = layers.layerOfRow(row);
    if (l < 0)
        return pattern_;
    const Layer& layer = layers.layer(l);
    std::string text = pattern_;
    text += ' ';
    text += char(layer.code);
    text += std::to_string(layer.take(row - layer.firstRow));
    return text;
}
