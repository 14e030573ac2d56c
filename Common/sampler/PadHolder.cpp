/*
 * Keeps a kit's pads and its map from key codes to targets, fills both from configuration text and
 * writes them back as text. A configuration passes through readBlock(), then readEntry() for its
 * entries, then endBlock(), which enters the pads' keys and publishes the map; later settings
 * texts go through PadHolderChunkReader, which changes pads that exist but creates none. Edits go
 * to keyMap and key_, while target references use the published copies, so the two can differ
 * until publishKeyMap() runs. Loading works in passes over the pads and stops at abortFlag, which
 * stays set until clearAbort().
 */
#include "sampler/PadHolder.h"

#include <cmath>
#include <vector>

#include "sampler/AudioRetirer.h"
#include "foundation/FloatText.h"
#include "sampler/HitInfo.h"
#include "sampler/KeyCode.h"
#include "foundation/Log.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "sampledata/MicSet.h"
#include "sampler/Pad.h"
#include "foundation/ReaderContext.h"
#include "kit/SettingBounds.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/WaveFormat.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

// Codes below 128 are plain numbers, those from 128 on get "CC" and those from 256 on "AT",
// counted from their own start: 130 gives "CC2" and 256 gives "AT0". writeState() puts these forms
// into alias lines, so parseMidiKeyName() has to understand them when readAlias() reads them back.
std::string keyCodeText(int32_t code)
{
    if (code >= PadHolder::kKeys || code < 0)
        return "-";
    if (code >= 256)
        return "AT" + std::to_string(code - 256);
    if (code >= 128)
        return "CC" + std::to_string(code - 128);
    return std::to_string(code);
}

namespace {

// A settings group's reset and writer on the pad.
struct GroupMembers
{
    void (Pad::*reset)();
    void (Pad::*write)(TextStream&) const;
};

// Keeps the reset and the writer of a group side by side, so the group that readChunk() resets is
// the one writePadSettings() writes. A new group needs its case here, or it falls through to the
// envelope pair.
GroupMembers membersOf(PadSettingsGroup group)
{
    switch (group) {
    case PadSettingsGroup::kEnvelope:
        return {&Pad::resetEnvelopeGroup, &Pad::writeEnvelopeGroup};
    case PadSettingsGroup::kHumanize:
        return {&Pad::resetHumanizeGroup, &Pad::writeHumanizeGroup};
    case PadSettingsGroup::kDefaultHumanize:
        return {&Pad::resetDefaultHumanizeGroup, &Pad::writeDefaultHumanizeGroup};
    case PadSettingsGroup::kSoftVelocity:
        return {&Pad::resetSoftVelocityGroup, &Pad::writeSoftVelocityGroup};
    case PadSettingsGroup::kArticulationVolume:
        return {&Pad::resetArticulationVolumeGroup, &Pad::writeArticulationVolumeGroup};
    case PadSettingsGroup::kMaxPolyphony:
        return {&Pad::resetMaxPolyphonyGroup, &Pad::writeMaxPolyphonyGroup};
    case PadSettingsGroup::kPitch:
        return {&Pad::resetPitchGroup, &Pad::writePitchGroup};
    }
    return {&Pad::resetEnvelopeGroup, &Pad::writeEnvelopeGroup};
}

}  // namespace

// The settings text of the instrument's state: pad blocks and aliases, read
// with a settings group's reset, or without.
class PadHolderChunkReader : public ConfigFileReader
{
public:
    // With a group, the touched marks of all pads are cleared, so that endBlock() can tell which
    // ones the text named. Without a group the callback is null and this reader resets nothing.
    PadHolderChunkReader(PadHolder& holder, std::optional<PadSettingsGroup> group)
        : holder_(holder), callback_(group ? membersOf(*group).reset : nullptr)
    {
        if (callback_ != nullptr)
            for (auto* n = holder_.pads.head(); n != nullptr; n = n->next)
                n->value->touched = 0;
    }

    // Handles one entry of a settings text. Errors are reported and their blocks consumed, and the
    // result is 1 in each case, so a bad entry doesn't end the reading.
    int readEntry(ReaderContext& ctx) override
    {
        const std::string key = ctx.keyword();
        if (key == "addtoexisting") {
            for (auto* n = holder_.pads.head(); n != nullptr; n = n->next)
                if (!holder_.selectedOnly || !n->value->selected)
                    n->value->touched = 1;
        } else if (key == "pad") {
            const std::string name = ctx.nextText();
            Pad* pad = holder_.findPadByName(name);
            if (pad != nullptr && (!holder_.selectedOnly || pad->selected)) {
                // The reset comes before the block is read, so values the block leaves out end at
                // their defaults instead of keeping what the pad had. The mark keeps endBlock()
                // from resetting the pad again and losing what was read.
                if (callback_ != nullptr) {
                    (pad->*callback_)();
                    pad->touched = 1;
                }
                if (ctx.opensBlock() && pad->readBlock(ctx) == 0)
                    return 1;
            } else if (pad != nullptr) {
                // A pad outside the selection keeps its settings, but its block must still be
                // consumed, or its lines would be taken for entries of this level.
                if (ctx.opensBlock())
                    ctx.skipBlock();
            } else {
                reportError(ctx, " no such Pad '%s'\n", name.c_str());
                if (ctx.opensBlock()) {
                    // Read into a scratch pad so the rest of the text stays in step.
                    Pad scratch(holder_.micSet(), nullptr, nullptr, nullptr);
                    scratch.readBlock(ctx);
                }
            }
        } else if (key == "alias") {
            holder_.readAlias(ctx);
        } else if (!holder_.readCommonEntry(ctx, key)) {
            reportError(ctx, " unknown Padfile entry '%s'\n", key.c_str());
            if (ctx.opensBlock())
                ctx.skipBlock();
        }
        return 1;
    }

    int endBlock(ReaderContext&) override
    {
        // Pads the text didn't name go back to the group's defaults. writePadSettings() relies on
        // this when it leaves out pads with nothing to write.
        if (callback_ != nullptr)
            for (auto* n = holder_.pads.head(); n != nullptr; n = n->next)
                if (!n->value->touched && (!holder_.selectedOnly || n->value->selected))
                    (n->value->*callback_)();
        return 1;
    }

private:
    PadHolder& holder_;
    // The group's reset, or null when the text is read without one.
    void (Pad::*callback_)();
};

PadHolder::PadHolder(MicSet& set, void* context) : libraryContext(context), micSet_(&set)
{
}

PadHolder::~PadHolder()
{
    clear();
}

// The holder owns its pads and the default pad, which isn't in the list and is deleted separately.
// Both maps hold plain pointers to pads and must be emptied along with them. The pads were given
// pointers to groupMaster and soloCounter, so those two are reset once the pads are gone.
void PadHolder::clear()
{
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        delete n->value;
    pads.clear();
    delete defaultPad;
    defaultPad = nullptr;
    keyMap.fill(nullptr);
    publishedKeyMap.fill(nullptr);
    micSet_->setAmbientOffset(0.0);
    configurationVersion.clear();
    groupMaster.deleteGroups();
    soloCounter = 0;
}

// The new pad isn't in the list yet: the caller adds it, keeps it or deletes it. The default pad
// is made without the solo counter, as it is a template for settings.
Pad* PadHolder::makePad(bool withSoloCount)
{
    Pad* pad = new Pad(*micSet_, loadOwner_, &groupMaster, withSoloCount ? &soloCounter : nullptr);
    pad->setRetirer(retirer_);
    pad->setAudioClock(clock_);
    pad->audioLog = log_;
    // While lastRowHold is set a new pad starts with mode 0, in line with setLastRowLoading(),
    // which doesn't pass a mode on during the hold.
    pad->setLastRowLoading(lastRowHold ? 0 : lastRowLoading);
    return pad;
}

void PadHolder::setLoadOwner(PadLoadOwner* owner)
{
    // The pointer is kept for pads that makePad() creates later and passed to those in the list.
    // The three setters below work the same way.
    loadOwner_ = owner;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->setLoadOwner(owner);
}

void PadHolder::setRetirer(AudioRetirer* retirer)
{
    retirer_ = retirer;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->setRetirer(retirer);
}

void PadHolder::setAudioClock(AudioClock* clock)
{
    clock_ = clock;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->setAudioClock(clock);
}

void PadHolder::setAudioLog(AudioThreadLog* log)
{
    log_ = log;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->audioLog = log;
}

// --- the pad configuration -------------------------------------------------------------------

int PadHolder::readBlock(ReaderContext& ctx)
{
    expansion.clear();
    connected = 0;
    // The polyphony is set before the text is read, so a defaultpad block in it can still change
    // the value.
    if (defaultPolyphony != 0) {
        if (defaultPad == nullptr)
            defaultPad = makePad(false);
        defaultPad->maxPoly = defaultPolyphony;
    }
    return ConfigFileReader::readBlock(ctx);
}

// Reads the entries that configurations and settings texts have in common. A result of 0 means the
// key isn't one of them and nothing was consumed, so the caller can go on to test its own keys.
int PadHolder::readCommonEntry(ReaderContext& ctx, const std::string& key)
{
    if (key == "cache") {
        if (!cacheLocked)
            cache = 1;
    } else if (key == "revstereo") {
        revstereo = 1;
        micSet_->setReverseStereo(true);
    } else if (key == "mastervolume") {
        masterVolume = ctx.nextFloatWithin(0.0f, settingbounds::kMaxGain, 1.0f);
    } else if (key == "samplerate") {
        sampleRate = ctx.nextFloatWithin(0.0f, float(kMaxSampleRate), 0.0f);
    } else if (key == "ambientoffset") {
        micSet_->setAmbientOffset(ctx.nextDoubleWithin(-settingbounds::kMaxSeconds, settingbounds::kMaxSeconds, 0.0));
    } else if (key == "16bit") {
        // The bare word switches 16 bit on; a number after it decides instead, so "16bit 0"
        // switches it off. A bare pack likewise means 1.
        micSet_->set16Bit(ctx.atLineEnd() ? true : ctx.nextInt() != 0);
    } else if (key == "pack") {
        micSet_->setPacking(ctx.atLineEnd() ? 1 : ctx.nextInt());
    } else {
        return 0;
    }
    return 1;
}

// Assigns further keys to a pad that has already been read. The changes go to keyMap and key_; the
// published copies keep their old state until publishKeyMap().
void PadHolder::readAlias(ReaderContext& ctx)
{
    const std::string name = ctx.nextText();
    Pad* pad = findPadByName(name);
    if (pad == nullptr) {
        reportError(ctx, " no such Pad '%s' to alias\n", name.c_str());
        return;
    }
    while (!ctx.atLineEnd()) {
        const int32_t code = parseMidiKeyName(ctx.nextText());
        // Bounds are tested before the code is used as an index. A key that is too high is
        // reported, one of 0 or below is passed over, and the rest of the line is still read.
        if (code >= kKeys) {
            reportError(ctx, " key %d is out of bounds", code);
            continue;
        }
        if (code <= 0)
            continue;
        // The first valid key becomes the pad's own key if it has none. For a pad without a key,
        // "36 38" sets key_ to 36 and maps both 36 and 38 to it.
        if (pad->key_ == 0)
            pad->key_ = code;
        // A key held by another target is reported but still reassigned, so the last alias wins.
        if (MidiTarget* held = keyMap[size_t(code)]; held != nullptr && held != pad)
            reportError(ctx, " key%d is already assigned to %s", code, held->name());
        keyMap[size_t(code)] = pad;
    }
}

// Handles one entry of the configuration, in text order: a named pad or an alias needs its pad
// earlier in the text, and a defaultpad block affects the pads created after it. A result of 0
// reports a new pad that couldn't be read.
int PadHolder::readEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "padconfversion") {
        // An empty value leaves the previous version standing.
        if (const std::string v = ctx.nextText(); !v.empty())
            configurationVersion = v;
    } else if (key == "expansion") {
        if (const std::string v = ctx.nextText(); !v.empty())
            expansion = v;
    } else if (readCommonEntry(ctx, key)) {
    } else if (key == "xtrafade") {
        // Names and values alternate on this line. A name without a Mic ends the reading, since
        // its value would otherwise be taken for the next name.
        while (!ctx.atLineEnd()) {
            const std::string name = ctx.nextText();
            const MicChannel* channel = micSet_->findMic(name);
            Mic* mic = MicAdapter::micOf(channel);
            if (mic == nullptr) {
                // A microphone of another library played in this kit keeps
                // the kit channel's own settings.
                if (channel == nullptr)
                    reportError(ctx, "no such Mic: '%s'\n", name.c_str());
                break;
            }
            mic->xtraFade = ctx.nextFloatWithin(-Mic::kMaxXtraFadeSeconds, 1.0f, 0.0f);
        }
    } else if (key == "phaseshift") {
        while (!ctx.atLineEnd()) {
            const std::string name = ctx.nextText();
            const MicChannel* channel = micSet_->findMic(name);
            Mic* mic = MicAdapter::micOf(channel);
            if (mic == nullptr) {
                if (channel == nullptr)
                    logError("no such Mic: '%s'\n", name.c_str());
                break;
            }
            mic->phaseSign = -1.0f;
        }
    } else if (key == "mixer") {
        // The library's own mixer settings of its microphones.
        if (ctx.opensBlock())
            micSet_->readMixer(ctx);
    } else if (key == "pad") {
        const std::string name = ctx.atLineEnd() ? std::string() : ctx.nextText();
        // A name picks an existing pad and adds to its settings; without one the block describes a
        // new pad.
        if (!name.empty() && name != "{") {
            Pad* pad = findPadByName(name);
            if (pad == nullptr) {
                reportError(ctx, " no such Pad '%s'\n", name.c_str());
                if (ctx.opensBlock())
                    ctx.skipBlock();
            } else if (ctx.opensBlock()) {
                pad->readBlock(ctx);
            }
        } else {
            Pad* pad = makePad(true);
            // Copied before the block is read, so what the block says overrides the default.
            if (defaultPad != nullptr)
                pad->copySettingsFrom(*defaultPad);
            // Until it is added to the list the pad belongs to this function, so a missing or
            // failed block must delete it here.
            if (!ctx.opensBlock() || pad->readBlock(ctx) == 0) {
                delete pad;
                return 0;
            }
            pads.add(pad);
        }
    } else if (key == "defaultpad") {
        if (defaultPad == nullptr)
            defaultPad = makePad(false);
        if (ctx.opensBlock())
            defaultPad->readBlock(ctx);
    } else if (key == "group") {
        return groupMaster.readGroupEntry(ctx);
    } else if (key == "alias") {
        readAlias(ctx);
    } else {
        reportError(ctx, " unknown Padfile entry '%s'\n", key.c_str());
        if (ctx.opensBlock())
            ctx.skipBlock();
    }
    return 1;
}

int PadHolder::endBlock(ReaderContext&)
{
    endOfConfiguration();
    return 1;
}

// Completes the pads once their text has been read: records each knee default, enters the pads'
// own keys in the map and publishes the result.
void PadHolder::endOfConfiguration()
{
    if (!cacheKept)
        cache = 1;
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        // The flag makes this happen once for each pad. If the function runs again after loKnee
        // has been changed, the recorded default stays as it was.
        if (!(pad->flags & PadBack::kDefaultKneeRecorded)) {
            pad->defaultKnee = pad->loKnee;
            pad->flags |= PadBack::kDefaultKneeRecorded;
        }
        // Runs after the aliases, so a pad's own key replaces an alias on the same code. If two
        // pads have the same key, the one later in the list keeps it.
        if (pad->key_ > 0 && pad->key_ < kKeys)
            keyMap[size_t(pad->key_)] = pad;
    }
    publishKeyMap();
}

// Copies the map and the pads' keys in one go, because readTarget() looks codes up in the
// published map and writeTarget() writes published keys; the two have to agree for a reference to
// find its pad again.
void PadHolder::publishKeyMap()
{
    publishedKeyMap = keyMap;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->publishedKey = n->value->key_;
}

// Indexes count in creation order, while the list has the newest pad in front. With 5 pads, index
// 0 takes four steps to the last node and index 4 is the head. An index out of range gives null.
Pad* PadHolder::padAt(int32_t index) const
{
    const int32_t count = padCount();
    if (index < 0 || index >= count)
        return nullptr;
    int32_t fromFront = count - 1 - index;
    auto* node = pads.head();
    for (; node != nullptr && fromFront > 0; node = node->next)
        --fromFront;
    return node != nullptr ? node->value : nullptr;
}

// With equal names the pad nearest the front of the list is found; no match gives null.
Pad* PadHolder::findPadByName(const std::string& name) const
{
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        if (n->value->padName == name)
            return n->value;
    return nullptr;
}

// Empties the whole map, including entries for targets that aren't in this list. clearOwnKeys()
// below leaves those in place.
void PadHolder::clearKeyMap()
{
    keyMap.fill(nullptr);
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->key_ = 0;
}

void PadHolder::clearOwnKeys()
{
    // Compares addresses without looking into the pad, so it works for another holder's pads and
    // gives false for a target that has no pad.
    auto own = [this](const Pad* pad) {
        for (auto* n = pads.head(); n != nullptr; n = n->next)
            if (n->value == pad)
                return true;
        return false;
    };
    for (MidiTarget*& target : keyMap)
        if (target != nullptr && own(target->pad()))
            target = nullptr;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->key_ = 0;
}

// Without onlySelected the whole map is emptied. With it, only entries whose target leads to a
// selected pad go, so keys of other pads survive.
void PadHolder::resetKeys(bool onlySelected)
{
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        if (onlySelected && !pad->selected)
            continue;
        pad->VelocityTrafo::reset();
        pad->key_ = 0;
    }
    for (MidiTarget*& target : keyMap)
        if (!onlySelected || (target != nullptr && target->pad() != nullptr && target->pad()->selected))
            target = nullptr;
}

// --- settings texts ---------------------------------------------------------------------------

void PadHolder::resetAdjustable()
{
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->resetAdjustable();
}

int PadHolder::readPadSettings(ReaderContext& ctx)
{
    // The reset comes first, so pads the text doesn't mention end at their defaults. The reader
    // gets no group, because there is nothing left for it to reset.
    resetAdjustable();
    PadHolderChunkReader reader(*this, std::nullopt);
    const int result = reader.readBlock(ctx);
    if (!cacheKept)
        cache = 1;
    return result;
}

int PadHolder::readChunk(ReaderContext& ctx, bool onlySelected, std::optional<PadSettingsGroup> group)
{
    // The reader and its endBlock() consult this member while they run, so it has to be set before
    // readBlock() and is cleared again afterwards.
    selectedOnly = onlySelected ? 1 : 0;
    PadHolderChunkReader reader(*this, group);
    const int result = reader.readBlock(ctx);
    selectedOnly = 0;
    return result;
}

// The list is walked from the newest pad to the oldest, so the pointers are gathered first and
// visited in reverse. The written texts then have the pads in the order in which they were
// created.
void PadHolder::forEachPadInCreationOrder(const std::function<void(Pad&)>& visit) const
{
    std::vector<Pad*> order;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        order.push_back(n->value);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        visit(**it);
}

void PadHolder::writePadSettings(TextStream& out, bool onlySelected, PadSettingsGroup group) const
{
    const auto writer = membersOf(group).write;
    forEachPadInCreationOrder([&](Pad& pad) {
        if (onlySelected && !pad.selected)
            return;
        std::string text;
        TextStream body(text);
        (pad.*writer)(body);
        // A pad without text in this group is left out, and reading the text back resets it. When
        // writing a selection, its block is written even if empty, so that the pad is named in the
        // text.
        if (onlySelected || !text.empty())
            out << "pad \"" << escapeQuotes(pad.padName) << "\" {\n" << text << "}\n";
    });
}

void PadHolder::writeAllSettings(TextStream& out, int parts) const
{
    forEachPadInCreationOrder([&](Pad& pad) {
        out << "pad \"" << escapeQuotes(pad.padName) << "\" {\n";
        // Bit 1 writes the full settings and its absence just the adjustable ones; bit 2 adds the
        // gather group. So 2 gives adjustable and gather settings, 3 gives everything.
        if (parts & 1) {
            pad.writeMicList(out, "usemic", PadBack::kUseSetting);
            pad.writeMicList(out, "phasemic", PadBack::kPhaseInverted);
            pad.writeLeakVolume(out);
            pad.writeAdjustable(out);
            pad.writeEnvelopeGroup(out);
            pad.writePitchGroup(out);
            pad.VelocityTrafo::write(out);
        } else {
            pad.writeAdjustable(out);
        }
        if (parts & 2)
            pad.writeGatherGroup(out);
        out << "}\n";
    });
}

void PadHolder::writeState(TextStream& out) const
{
    writeAllSettings(out, 1);
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        const Pad* pad = n->value;
        // A pad without a key of its own gets no alias line, even if other codes in the map lead
        // to it.
        if (pad->key_ <= 0)
            continue;
        // The pad's own key is written first, because readAlias() makes the first key the pad's
        // own when it has none. The other codes follow from 1 upward, as 0 means no key.
        out << "alias \"" << escapeQuotes(pad->padName) << "\" " << keyCodeText(pad->key_);
        for (int32_t code = 1; code < kKeys; ++code)
            if (code != pad->key_ && keyMap[size_t(code)] == pad)
                out << ' ' << keyCodeText(code);
        out << '\n';
    }
}

// --- loading ------------------------------------------------------------------------------------

int32_t PadHolder::loadAll(bool repeat)
{
    // Goes through the pads once, or with `repeat` until a pass finds no more work, since requests
    // may arrive while it runs. The abort flag is tested before each pad and each further pass, so
    // an abort takes effect between pads. The result is the amount of work done.
    int32_t total = 0;
    int32_t pass = 0;
    do {
        pass = 0;
        for (auto* n = pads.head(); n != nullptr && abortFlag.load(std::memory_order_acquire) == 0; n = n->next) {
            Pad* pad = n->value;
            const int32_t loaded = pad->loadRequested();
            pass += loaded;
            if (loaded > 0 && micSet_->overMemoryLimit()) {
                // Both in units of 256 KiB, as the load pass compares them.
                logDebug("MemLimit %d %d \n", int(micSet_->memoryLimitMB() * 4u), int(sampleMemoryBytes() >> 18));
                // Reaching the memory limit gives 0 even if samples were loaded before, so the
                // caller sees no progress.
                return 0;
            }
            // Repitching counts as work too and can use memory, so the limit is tested again after
            // it.
            if (pad->flags & (PadBack::kReloadNeeded | PadBack::kReloadStates)) {
                pass += pad->rePitch();
                if (micSet_->overMemoryLimit())
                    return 0;
            }
        }
        total += pass;
    } while (repeat && pass > 0 && abortFlag.load(std::memory_order_acquire) == 0);
    return total;
}

int32_t PadHolder::initLoad()
{
    logDebug("Pads InitLoad caching %d\n", int(cache));
    int32_t marked = 0;
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        // The next load pass reads the statistics (a pass that only does
        // that counts as work, so that one starts).
        if (pad->rowCount() > 0) {
            pad->deferStatistics();
            ++marked;
        }
        // Without the cache the layers are all requested at once; with it they are left as they
        // are. Their number is added to the result.
        if (!cache)
            marked += pad->enableAllLayers();
    }
    return marked;
}

bool PadHolder::needsMicCleanup() const
{
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        const Pad* pad = n->value;
        const MatrixStorage& m = pad->matrix();
        for (int32_t mic = 0; mic < m.micCount; ++mic) {
            // A mic still in use can't need cleaning up, so its cells aren't searched. The first
            // loaded sample on an unused mic settles the answer.
            if (pad->useCounter(mic) >= 1)
                continue;
            for (int32_t r = 0; r < m.rowCount; ++r)
                if (m.cell(r, mic).loadedSample() != nullptr)
                    return true;
        }
    }
    return false;
}

int32_t PadHolder::abortLoading()
{
    // The flag goes up before the requests are withdrawn, so that a running loadAll() stops
    // instead of moving on to another pad. It stays up until clearAbort().
    abortFlag.store(1, std::memory_order_release);
    int32_t requested = 0;
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        MatrixStorage& m = pad->matrix();
        for (int32_t r = 0; r < m.rowCount; ++r) {
            // Reading and clearing in a single step means that a request is counted once and one
            // set at the same moment isn't lost between the two.
            if (m.rows[r].loadRequested.exchange(0))
                ++requested;
            m.rows[r].requestNotified.store(0);
        }
        pad->abortLoading();
        pad->endLastRowMode();
    }
    return requested;
}

void PadHolder::clearAbort()
{
    // The pads are made ready first and the common flag falls last, so a load pass that sees it
    // cleared finds pads that accept loading again.
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->clearAbortRequest();
    abortFlag.store(0, std::memory_order_release);
}

uint64_t PadHolder::memoryKiB() const
{
    uint64_t bytes = 0;
    // A pad with a soundSource adds nothing to the sum. The shift turns bytes into KiB, rounded
    // down: 1536 bytes give 1.
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        if (n->value->soundSource == nullptr)
            bytes += n->value->memoryBytes();
    return bytes >> 10;
}

int32_t PadHolder::soloCount() const
{
    int32_t count = 0;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        if (n->value->isSoloed())
            ++count;
    return count;
}

void PadHolder::setLastRowLoading(int32_t mode)
{
    if (mode == lastRowLoading)
        return;
    // The mode is stored even during the hold, but the pads don't get it then.
    lastRowLoading = mode;
    if (lastRowHold)
        return;
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->setLastRowLoading(mode);
}

void PadHolder::releaseUnusedMics()
{
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->unloadUnusedMics();
}

void PadHolder::stopAllVoices()
{
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->stopAllVoices();
}

void PadHolder::resetPlayStates()
{
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->resetPlayState();
}

void PadHolder::performClean()
{
    for (auto* n = pads.head(); n != nullptr; n = n->next)
        n->value->performCut();
}

// --- kit model -------------------------------------------------------------------------------

void PadHolder::prune()
{
    // Depends on the groups having been marked beforehand. A null pointer doesn't count as unused,
    // so empty links are left alone.
    auto unused = [](const Pad* pad) { return pad != nullptr && !pad->groupsMarkedUsed(); };
    // References come first: the map and the links between pads are cleared of unused pads before
    // any pad is deleted, as these tests look into the pads they point to.
    for (MidiTarget*& target : keyMap)
        if (target != nullptr && target->pad() != nullptr && unused(target->pad()))
            target = nullptr;
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        if (unused(pad->alternative))
            pad->alternative = nullptr;
        if (unused(pad->substitute))
            pad->substitute = nullptr;
        if (pad->soundSource != nullptr && unused(static_cast<Pad*>(pad->soundSource)))
            pad->soundSource = nullptr;
        if (unused(pad->aftertoucher))
            pad->aftertoucher = nullptr;
        if (unused(pad->gatherLonger))
            pad->gatherLonger = nullptr;
        if (unused(pad->sustainPad))
            pad->sustainPad = nullptr;
    }
    // The last node that was kept; null while nothing has been kept, in which case the head is the
    // one removed.
    decltype(pads)::Node* before = nullptr;
    auto* node = pads.head();
    while (node != nullptr) {
        Pad* pad = node->value;
        if (!unused(pad)) {
            logDebug("Unpruned pad %s\n", pad->padName.c_str());
            before = node;
            node = node->next;
            continue;
        }
        // Moves on before the removal, because the node is taken out of the list by the next call.
        node = node->next;
        pads.removeAfter(before);
        delete pad;
    }
    groupMaster.prune();
    // The published map may still hold pointers to the pads just deleted, so it must be replaced
    // before it is used again.
    publishKeyMap();
}

void PadHolder::relinkByName(const PadHolder& source)
{
    (void)source;
    // Finds this holder's pad with the same name as the linked one, or null if there is none. It
    // reads the name from the old pad, so that one must still exist.
    auto here = [&](const Pad* other) { return other != nullptr ? findPadByName(other->padName) : nullptr; };
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        pad->soundSource = here(static_cast<const Pad*>(pad->soundSource));
        pad->substitute = here(pad->substitute);
        if (pad->alternate && pad->humanize)
            pad->alternative = here(pad->alternative);
        pad->aftertoucher = here(pad->aftertoucher);
        pad->gatherLonger = here(pad->gatherLonger);
    }
}

// --- pedals ------------------------------------------------------------------------------------

namespace {

// Picks the pads a pedal can affect: those that sound and have a sustainPad, an aftertoucher or a
// fade of some length from the start. The others keep their pedal states as they are.
bool takesPedal(const Pad& pad)
{
    return !pad.noSound
           && (pad.sustainPad != nullptr || pad.aftertoucher != nullptr
               || (pad.fade && pad.fadeStart == 0 && pad.fadeTime != 0.0f));
}

void applyPedal(Mslist<Pad*>& pads, bool sostenuto, bool down)
{
    for (auto* n = pads.head(); n != nullptr; n = n->next) {
        Pad& pad = *n->value;
        if (!takesPedal(pad))
            continue;
        // The two pedals are compared as one. If the sostenuto already holds a pad, pressing or
        // releasing the sustain pedal doesn't call pedalChanged(); the pad hears of it when the
        // last of the two lets go.
        const bool before = pad.sustainPedal || pad.sostenutoPedal;
        if (sostenuto)
            pad.sostenutoPedal = (down && pad.currentVel != 0) ? 1 : (down ? pad.sostenutoPedal : 0);
        else
            pad.sustainPedal = down ? 1 : 0;
        const bool after = pad.sustainPedal || pad.sostenutoPedal;
        if (before != after)
            pad.pedalChanged(after);
    }
}

}  // namespace

void PadHolder::setSustainPedal(bool down)
{
    applyPedal(pads, false, down);
}

void PadHolder::setSostenutoPedal(bool down)
{
    applyPedal(pads, true, down);
}

// --- target references -----------------------------------------------------------------------

MidiTarget* PadHolder::readTarget(ReaderContext& ctx)
{
    // A delegate takes over the whole job here and in writeTarget(), so references are written and
    // read by the same object.
    if (delegate != nullptr)
        return delegate->readTarget(ctx);
    const size_t start = ctx.cursor();
    // A reference is two tokens, a kind and a value. With fewer left the cursor moves to the last
    // token and the result is null.
    if (ctx.tokenCount() - start < 2) {
        if (ctx.tokenCount() > 0)
            ctx.setCursor(ctx.tokenCount() - 1);
        return nullptr;
    }
    const std::string kind = ctx.nextText();
    const std::string value = ctx.nextText();
    MidiTarget* target = nullptr;
    if (kind == "n") {
        if (const int32_t code = parseMidiKeyName(value); code != 0)
            target = publishedTarget(code);
    } else if (kind == "p") {
        target = findPadByName(value);
    }
    // An unknown kind, key or name puts the cursor back, so the caller can read the same tokens as
    // something else.
    if (target == nullptr)
        ctx.setCursor(start);
    return target;
}

void PadHolder::writeTarget(TextStream& out, MidiTarget* target)
{
    if (delegate != nullptr) {
        delegate->writeTarget(out, target);
        return;
    }
    if (target == nullptr)
        return;
    const Pad* pad = target->pad();
    // A pad with a published key is written by number, such as "n 36", and otherwise by name as
    // "p" with the quoted name. The number comes from publishedKey and not from key_, because
    // readTarget() looks it up in the published map. A null target writes nothing.
    if (pad != nullptr && pad->publishedKey != 0)
        out << "n " << pad->publishedKey;
    else
        out << "p \"" << escapeQuotes(target->name()) << '"';
}
