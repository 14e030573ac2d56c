// Editing a preset and binding its state to the engines of its rack.
#include "effects/chain/Preset.h"

#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "effects/runtime/EngineParameters.h"
#include "effects/engines/ImpulseResponseFile.h"
#include "foundation/Log.h"
#include "effects/runtime/Parameter.h"
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/PresetHelpers.h"
#include "effects/chain/SharedRes.h"
#include "effects/engines/amp/CabinetIrEngine.h"

#include <cmath>

namespace {

// The engine index of an effect's "power": the rack makes it the slot's
// active state.
constexpr int kPowerIndex = EffectRack::kIndexActive;

using preset_helpers::floatChanged;
using preset_helpers::kProfilesBytes;

// Linear search over a handful of kind codes. The edit methods call it before they touch a
// parameter, so an address of the wrong kind is refused with nothing stored and nothing sent.
bool acceptsKind(int kind, std::initializer_list<int> kinds)
{
    for (int accepted : kinds)
    {
        if (kind == accepted)
            return true;
    }
    return false;
}

// Coded audio streams: channel count, frame count, level or rate, then the
// coded blocks of 512 frames. The limits are what the engines hold: an
// impulse response of up to 65536 frames (the longest the reverb keeps), a
// sample of up to ten minutes at 192 kHz.
constexpr int64_t kMaxImpulseFrames = 65536;
// 10 * 60 * 192000 = 115,200,000 frames. maxStreamBytes turns that into 936,000,012 bytes, so the
// sizes are kept in 64 bits.
constexpr int64_t kMaxSampleFrames = 10LL * 60 * 192000;
// The bytes a coded frame of two channels can take at most (two raw 32-bit
// words) plus the block headers: a stream above this cannot be a stream of
// its frame count.
int64_t maxStreamBytes(int64_t frames)
{
    // Rounds up, so that a partly filled last block counts as a whole one: 512 frames make 1
    // block, 513 make 2, and 0 frames make none.
    const int64_t blocks = (frames + 511) / 512;
    // The 12 is the header of three words. 513 frames give 12 + 4104 + 128 = 4244 bytes; 0 frames
    // give 12, the bare header.
    return 12 + frames * 8 + blocks * 64;
}

// Judges a stream by its size and by the frame count in its header, without decoding any block.
// The size has to be a whole number of 32-bit words, and the frame count has to fit both the
// engine's limit and the bytes that are there.
bool acceptableStream(const juce::MemoryBlock& data, int64_t maxFrames)
{
    if (data.getSize() == 0)
        return true;   // no data: the engine keeps silence
    // This has to come before the header is read: bytes 4 to 7 exist for certain once 12 bytes are
    // known to be there.
    if (data.getSize() < 12 || data.getSize() % 4 != 0)
        return false;
    const auto* words = static_cast<const uint8_t*>(data.getData());
    // The second header word, put together byte by byte as little-endian, so the result depends
    // neither on the host's byte order nor on the block's alignment. A word with its top bit set
    // becomes negative and is refused by the range test that follows.
    const int32_t frames = static_cast<int32_t>(static_cast<uint32_t>(words[4]) | (static_cast<uint32_t>(words[5]) << 8)
                                                | (static_cast<uint32_t>(words[6]) << 16)
                                                | (static_cast<uint32_t>(words[7]) << 24));
    if (frames < 0 || frames > maxFrames)
        return false;
    // An upper bound alone, because coded blocks may be much shorter than raw ones. A header that
    // claims 0 frames passes with exactly 12 bytes.
    return static_cast<int64_t>(data.getSize()) <= maxStreamBytes(frames);
}

// Loop points of a sample: pairs of 32-bit floats.
constexpr size_t kMaxLoopPairs = 4096;

}  // namespace

// The rules are tried from the most specific to the most general, and a name without a rule is
// accepted. Both setParameterData, for new data, and sendRawData, for stored data, rely on this
// answer before anything reaches an engine.
bool Preset::isAcceptableRawData(const juce::String& effectKey, const juce::String& parameterName,
                                 const juce::MemoryBlock& data)
{
    if (parameterName == "profiles")
        return data.getSize() == kProfilesBytes;
    // Has to stand before the general "ir" rule, which would take the second float of a plain
    // response for a frame count: 0.5f has the bits 0x3F000000, which reads as 1,056,964,608
    // frames and would be refused. The size test comes first, so the float count handed on covers
    // the block without a remainder.
    if (parameterName == "ir" && effectKey == "TA_CABIR")
        return data.getSize() % sizeof(float) == 0
               && CabinetIrEngine::acceptsResponse(static_cast<const float*>(data.getData()),
                                                   static_cast<int32_t>(data.getSize() / sizeof(float)));
    if (parameterName == "ir")
        return acceptableStream(data, kMaxImpulseFrames);
    if (parameterName == "sample")
        return acceptableStream(data, kMaxSampleFrames);
    // One pair is 8 bytes, so the largest block is 4096 * 8 = 32768 bytes. An empty block passes
    // and means no loop points.
    if (parameterName == "sample_loops")
        return data.getSize() % 8 == 0 && data.getSize() / 8 <= kMaxLoopPairs;
    return true;
}

// ---------------------------------------------------------------- parameter edits

bool Preset::setParameterValue(const ParamAddress& address, double value)
{
    // All edits by address follow this pattern: resolve the address, check the kind, remember the
    // old value, store, send to the rack, and report a change by comparing what the parameter
    // reads back. The value is sent even when nothing changed, so the engine ends up in step
    // either way.
    qz::Parameter* parameter = getParameter(address);
    if (parameter == nullptr || !acceptsKind(parameter->getKind(), {2, 3, 6, 7, 8}))
        return false;
    const float before = parameter->getUserValue();
    parameter->setUserValue(static_cast<float>(value));
    applyParameter(address);
    // Compares the stored value with the earlier one, not with the argument, so an edit that
    // leaves the parameter where it was does not mark the preset modified.
    return markChanged(floatChanged(before, parameter->getUserValue()));
}

// Crossfaders reach their targets through this method (applyInterpolation), so a change to the
// accepted kinds also changes what a crossfader can move.
bool Preset::setParameterNormalized(const ParamAddress& address, double position)
{
    qz::Parameter* parameter = getParameter(address);
    if (parameter == nullptr || !acceptsKind(parameter->getKind(), {2, 4, 5, 7, 9, 10}))
        return false;
    const float before = parameter->getNormalizedValue();
    parameter->setNormalizedValue(static_cast<float>(position));
    applyParameter(address);
    const bool changed = floatChanged(before, parameter->getNormalizedValue());
    // Has to follow applyParameter: the engine must have received the capture switch before its
    // profiles are read back. An unchanged switch skips this, so repeating a value does not store
    // the profiles again.
    if (changed && parameter->getKind() == qz::kParameterEngineBool)
        storeMatchingProfiles(address);
    return markChanged(changed);
}

bool Preset::setParameterBool(const ParamAddress& address, bool on)
{
    qz::Parameter* parameter = getParameter(address);
    if (parameter == nullptr || !acceptsKind(parameter->getKind(), {4, 5}))
        return false;
    const bool before = parameter->getBoolValue();
    parameter->setBoolValue(on);
    applyParameter(address);
    const bool changed = before != parameter->getBoolValue();
    // The same step as in setParameterNormalized, since a switch can be turned by either method; a
    // rule added to one belongs in the other too.
    if (changed && parameter->getKind() == qz::kParameterEngineBool)
        storeMatchingProfiles(address);
    return markChanged(changed);
}

bool Preset::setParameterSynced(const ParamAddress& address, bool synced)
{
    qz::Parameter* parameter = getParameter(address);
    if (parameter == nullptr || parameter->getKind() != qz::kParameterEngineSyncable)
        return false;
    const bool before = parameter->isSynced();
    parameter->setSynced(synced);
    // Besides the switch, this sends the free and the synced part and renews the binding of any
    // LFO aimed at this parameter, because the two parts have different engine indices.
    applyParameter(address);
    return markChanged(before != parameter->isSynced());
}

bool Preset::setParameterString(const ParamAddress& address, const juce::String& text)
{
    qz::Parameter* parameter = getParameter(address);
    if (parameter == nullptr || parameter->getKind() != qz::kParameterString)
        return false;
    const juce::String before = parameter->getStringValue();
    parameter->setStringValue(text);
    // For an LFO's "param" text this renews the LFO's binding in the rack; other text parameters
    // send nothing.
    applyParameter(address);
    return markChanged(before != parameter->getStringValue());
}

// ---------------------------------------------------------------- raw data

bool Preset::setParameterData(int channel, int slot, const juce::String& name, const juce::MemoryBlock& data)
{
    qz::Parameter* parameter = slotParameter(channel, slot, name);
    if (parameter == nullptr || parameter->getKind() != qz::kParameterEngineRaw)
        return false;
    // Checked before the rack and the parameter are touched, so refused data leaves both the
    // engine and the stored block as they were.
    if (!isAcceptableRawData(getEffectKey(channel, slot), name, data))
    {
        logError("Preset: %d bytes are no data that \"%s\" of %s takes; refused\n", static_cast<int>(data.getSize()),
                 name.toRawUTF8(), getEffectKey(channel, slot).toRawUTF8());
        return false;
    }
    if (rack)
        rack->setData(channel, slot, parameter->getEngineIndex(), data.getData(),
                      static_cast<int32_t>(data.getSize() / 4), data.getSize());
    // The comparison has to come before setRawData, which overwrites the old block. Equal data is
    // still sent to the engine, but it does not count as an edit.
    const bool changed = parameter->getRawData() != data;
    parameter->setRawData(data);
    return markChanged(changed);
}

bool Preset::setParameterDataAndName(int channel, int slot, const juce::String& name, const juce::String& text,
                                     const juce::MemoryBlock& data)
{
    // The name parameter is looked up first, so a slot effect without one is turned away before
    // any data is stored or sent.
    qz::Parameter* nameParameter = slotParameter(channel, slot, name + "_name");
    if (nameParameter == nullptr || nameParameter->getKind() != qz::kParameterString)
        return false;
    // Refused data leaves the name with the data it names.
    if (!isAcceptableRawData(getEffectKey(channel, slot), name, data))
        return setParameterData(channel, slot, name, data);
    const bool dataChanged = setParameterData(channel, slot, name, data);
    // Taken before the text is stored. A new name for the same data still counts as a change, as
    // does new data under the same name.
    const bool nameChanged = nameParameter->getStringValue() != text;
    nameParameter->setStringValue(text);
    return markChanged(dataChanged || nameChanged);
}

// The file is converted completely before the slot is touched, so a failed read leaves the old
// response playing. As in setParameterData, the answer tells whether the stored data changed.
bool Preset::loadImpulseResponse(int channel, int slot, const juce::String& path)
{
    const juce::String key = getEffectKey(channel, slot);
    qz::Parameter* parameter = slotParameter(channel, slot, "ir");
    if (parameter == nullptr || parameter->getKind() != qz::kParameterEngineRaw)
    {
        logError("Preset: %s in slot %d of channel %d plays no impulse response; '%s' not loaded\n",
                 key.toRawUTF8(), slot, channel, path.toRawUTF8());
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // The effect's numeric id selects the form of the response: the cabinet takes plain floats,
    // the reverb a coded stream. The converted bytes then pass the same acceptance test as any
    // other raw data.
    if (!impulseResponseFromWav(SharedRes::getInstance()->idForKey(key), path.toStdString(), bytes, error))
    {
        logError("Preset: no impulse response for %s: %s\n", key.toRawUTF8(), error.c_str());
        return false;
    }
    return setParameterData(channel, slot, "ir", juce::MemoryBlock(bytes.data(), bytes.size()));
}

bool Preset::sendFloatsToEngine(int channel, int slot, const juce::String& name, const std::vector<float>& floats)
{
    qz::Parameter* parameter = slotParameter(channel, slot, name);
    if (parameter == nullptr || parameter->getKind() != qz::kParameterEngineRaw)
        return false;
    // The count is in pairs and the size in bytes: six floats go out as 3 pairs and 24 bytes.
    if (rack)
        rack->setData(channel, slot, parameter->getEngineIndex(), floats.data(),
                      static_cast<int32_t>(floats.size() / 2), floats.size() * sizeof(float));
    return markChanged(!floats.empty());
}

bool Preset::restoreEffectParameters(int channel, int slot, const juce::XmlElement& element)
{
    qz::Effect* effect = getEffect(channel, slot);
    if (effect == nullptr)
        return false;
    // Changes the effect's parameters without telling the rack, hence the loop that follows, which
    // sends each of them by name.
    effect->restoreState(element, qz::Effect::kPresetRestoreFlags);
    for (int i = 0; i < effect->getNumParameters(); ++i)
        applyParameter(ParamAddress::slot(channel, slot, effect->getParameter(i)->getName()));
    return true;
}

// ---------------------------------------------------------------- slot power

bool Preset::isSlotBypassed(int channel, int slot) const
{
    const qz::Parameter* power = slotParameter(channel, slot, "power");
    return power != nullptr && !power->getBoolValue();
}

bool Preset::setSlotBypassed(int channel, int slot, bool bypassed)
{
    qz::Parameter* power = slotParameter(channel, slot, "power");
    // Power is the opposite of bypassed: power on with bypassed false is already the wanted state
    // and ends here without a change.
    if (power == nullptr || power->getBoolValue() == !bypassed)
        return false;
    power->setBoolValue(!bypassed);
    applySlotPower(channel, slot);
    return markChanged(true);
}

// ---------------------------------------------------------------- effects in slots

void Preset::removeSlotInterpolations(int channel, int slot)
{
    for (auto& xfader : xfaders)
    {
        // Runs backwards because each removal moves the later entries down by one; counting up
        // would skip the entry after a removed one.
        for (int i = xfader->getNumInterpolations() - 1; i >= 0; --i)
        {
            if (xfader->getInterpolation(i)->target.isSlotOf(channel, slot))
                xfader->removeInterpolation(i);
        }
    }
}

// Goes through setLfoTarget instead of clearing the text directly, so the rack gets an empty
// binding as well and the LFO stops addressing the slot's engine.
void Preset::clearSlotLfoTargets(int channel, int slot)
{
    for (int lfo = 0; lfo < kNumLfos; ++lfo)
    {
        if (getLfoTarget(lfo).isSlotOf(channel, slot))
            setLfoTarget(lfo, {});
    }
}

bool Preset::replaceEffect(int channel, int slot, const juce::String& key)
{
    if (!validSlot(channel, slot))
        return false;
    // The slot's own key changes nothing: its crossfader and LFO bindings stay.
    if (getEffectKey(channel, slot) == key && !hasUnknownEffect(channel, slot))
        return false;
    const SharedRes& shared = *SharedRes::getInstance();
    // Created before anything is removed, so a key the catalog does not know leaves the slot and
    // its bindings untouched.
    auto effect = shared.getCatalog().createEffect(key);
    if (effect == nullptr)
        return false;
    // Bindings are stored as slot plus parameter name. Left in place, they would point at a
    // parameter of the same name in the new effect, or at nothing.
    removeSlotInterpolations(channel, slot);
    clearSlotLfoTargets(channel, slot);
    putEffect(channel, slot, std::move(effect));
    if (rack)
    {
        rack->replaceEngine(shared.idForKey(key), channel, slot, false, nullptr);
        // The new engine knows none of the preset's values, so every parameter and the power state
        // have to follow the engine into the slot.
        applyEffect(channel, slot);
        rack->collectGarbage();
    }
    return markChanged(true);
}

bool Preset::copyEffect(int channel, int slot, int destinationChannel, int destinationSlot)
{
    if (!validSlot(channel, slot) || !validSlot(destinationChannel, destinationSlot)
        || (channel == destinationChannel && slot == destinationSlot))
        return false;
    const Slot& source = channels[static_cast<size_t>(channel)][static_cast<size_t>(slot)];
    Slot& destination = channels[static_cast<size_t>(destinationChannel)][static_cast<size_t>(destinationSlot)];
    // A clone of its own, so later edits of one slot do not reach the other. The state kept for an
    // unknown effect is copied as well; without it the copy would be saved as an empty slot.
    destination.effect = source.effect->clone();
    destination.unknownState =
        source.unknownState != nullptr ? std::make_unique<juce::XmlElement>(*source.unknownState) : nullptr;
    removeSlotInterpolations(destinationChannel, destinationSlot);
    if (rack)
    {
        rack->replaceEngine(SharedRes::getInstance()->idForKey(destination.effect->getId()), destinationChannel,
                            destinationSlot, false, nullptr);
        // Has to follow replaceEngine, or the values would go to the engine that is being
        // replaced.
        applyEffect(destinationChannel, destinationSlot);
    }
    return markChanged(true);
}

bool Preset::swapEffects(int channel, int slot, int otherChannel, int otherSlot)
{
    if (!validSlot(channel, slot) || !validSlot(otherChannel, otherSlot)
        || (channel == otherChannel && slot == otherSlot))
        return false;
    // The slots change places before the bindings do, because the labels and LFO bindings made
    // below look the parameter up at its new address.
    std::swap(channels[static_cast<size_t>(channel)][static_cast<size_t>(slot)],
              channels[static_cast<size_t>(otherChannel)][static_cast<size_t>(otherSlot)]);
    for (auto& xfader : xfaders)
    {
        for (int i = 0; i < xfader->getNumInterpolations(); ++i)
        {
            // A copy, since setTarget changes the interpolation it came from. The either-or below
            // moves each target once: with slots (0, 1) and (2, 3) swapped, a target in (0, 1)
            // becomes (2, 3) and is not tested again and sent back.
            const ParamAddress target = xfader->getInterpolation(i)->target;
            ParamAddress moved;
            if (target.isSlotOf(channel, slot))
                moved = ParamAddress::slot(otherChannel, otherSlot, target.name);
            else if (target.isSlotOf(otherChannel, otherSlot))
                moved = ParamAddress::slot(channel, slot, target.name);
            else
                continue;
            xfader->setTarget(i, moved);
            // The stored label contains the channel and slot, so it would go on naming the old
            // place if it were not made anew.
            xfader->setInterpolationLabel(i, getInterpolationLabelFor(moved));
        }
    }
    for (int lfo = 0; lfo < kNumLfos; ++lfo)
    {
        // Read once per LFO for the same reason as the crossfader targets: a target that has just
        // moved must not match the other slot and move back.
        const ParamAddress target = getLfoTarget(lfo);
        if (target.isSlotOf(channel, slot))
            setLfoTarget(lfo, ParamAddress::slot(otherChannel, otherSlot, target.name));
        else if (target.isSlotOf(otherChannel, otherSlot))
            setLfoTarget(lfo, ParamAddress::slot(channel, slot, target.name));
    }
    if (rack)
        rack->swapEngines(channel, slot, otherChannel, otherSlot);
    return markChanged(true);
}

// ---------------------------------------------------------------- LFO targets

ParamAddress Preset::getLfoTarget(int lfo) const
{
    const juce::String text = getParameterString(ParamAddress::lfo(lfo, "param"));
    return text.isEmpty() ? ParamAddress() : ParamAddress::fromString(text);
}

bool Preset::setLfoTarget(int lfo, const ParamAddress& target)
{
    return setParameterString(ParamAddress::lfo(lfo, "param"), target.isEmpty() ? juce::String() : target.toString());
}

// ---------------------------------------------------------------- crossfaders

Xfader* Preset::xfaderAt(int index) const
{
    return index >= 0 && index < getNumXfaders() ? xfaders[static_cast<size_t>(index)].get() : nullptr;
}

const Xfader* Preset::getXfader(int index) const
{
    return xfaderAt(index);
}

bool Preset::insertXfader(int position, int type)
{
    // Read before the insertion, so it is the index an appended crossfader gets. No assignment to
    // an existing crossfader reaches that index, and appending therefore shifts none.
    int landed = getNumXfaders();
    if (position >= 0 && position < getNumXfaders())
    {
        xfaders.insert(xfaders.begin() + position, std::make_unique<Xfader>(type));
        landed = position;
    }
    else
    {
        xfaders.push_back(std::make_unique<Xfader>(type));
    }
    for (int& axis : smart)
    {
        // Inserting at 1 turns assignments {0, 2, -1} into {0, 3, -1}. The -1 of an unassigned
        // axis is below every landing index and stays.
        if (axis >= landed)
            ++axis;
    }
    return markChanged(true);
}

bool Preset::removeXfader(int index)
{
    if (xfaderAt(index) == nullptr)
        return false;
    xfaders.erase(xfaders.begin() + index);
    for (int& axis : smart)
    {
        // Removing crossfader 1 turns {0, 1, 3} into {0, -1, 2}: the axis that used it becomes
        // unassigned, and later ones follow their crossfader down.
        if (axis == index)
            axis = -1;
        else if (axis > index)
            --axis;
    }
    return markChanged(true);
}

bool Preset::setXfaderValue(int index, float position)
{
    Xfader* xfader = xfaderAt(index);
    // When setValue reports no change, the targets are not applied again; applyXfader does that
    // when it is wanted.
    if (xfader == nullptr || !xfader->setValue(position))
        return false;
    applyXfader(index);
    return markChanged(true);
}

bool Preset::setXfaderLabel(int index, const juce::String& text)
{
    Xfader* xfader = xfaderAt(index);
    return xfader != nullptr && markChanged(xfader->setLabel(text));
}

bool Preset::setXfaderStateLabel(int index, bool state, const juce::String& text)
{
    Xfader* xfader = xfaderAt(index);
    if (xfader == nullptr)
        return false;
    return markChanged(state ? xfader->setOnLabel(text) : xfader->setOffLabel(text));
}

bool Preset::removeXfaderInterpolation(int index, int interpolation)
{
    Xfader* xfader = xfaderAt(index);
    if (xfader == nullptr)
        return false;
    // The target parameter keeps the value it last received; nothing is sent to it.
    xfader->removeInterpolation(interpolation);
    return markChanged(true);
}

bool Preset::setInterpolationMin(int index, int interpolation, float value)
{
    Xfader* xfader = xfaderAt(index);
    if (xfader == nullptr || !xfader->setMin(interpolation, value))
        return false;
    // Changing a limit or the curve can move the interpolation's present value, so the target is
    // brought up to date at once without waiting for the crossfader to move.
    applyInterpolation(index, interpolation);
    return markChanged(true);
}

bool Preset::setInterpolationMax(int index, int interpolation, float value)
{
    Xfader* xfader = xfaderAt(index);
    if (xfader == nullptr || !xfader->setMax(interpolation, value))
        return false;
    applyInterpolation(index, interpolation);
    return markChanged(true);
}

bool Preset::setInterpolationCurve(int index, int interpolation, float value)
{
    Xfader* xfader = xfaderAt(index);
    if (xfader == nullptr || !xfader->setCurve(interpolation, value))
        return false;
    applyInterpolation(index, interpolation);
    return markChanged(true);
}

bool Preset::insertXfaderInterpolation(int index, int interpolation, const ParamAddress& target, float min,
                                       float max, float curve, bool enabled)
{
    Xfader* xfader = xfaderAt(index);
    // Uniqueness holds within one crossfader. Two crossfaders may drive the same parameter, and
    // then the one applied last sets its value.
    if (xfader == nullptr || xfader->findInterpolation(target) >= 0)
        return false;
    xfader->insertInterpolation(interpolation, target, getInterpolationLabelFor(target), min, max, curve, enabled);
    return markChanged(true);
}

// The bridge from crossfader to parameter: the interpolation's value is taken as a normalized
// position and goes through the ordinary edit path. It therefore marks the preset modified when
// the target moves, and a target of a kind that setParameterNormalized refuses stays as it is.
// Disabled entries are skipped.
void Preset::applyInterpolation(int index, int interpolation)
{
    const Xfader* xfader = xfaderAt(index);
    const XfaderInterpolation* item = xfader != nullptr ? xfader->getInterpolation(interpolation) : nullptr;
    if (item != nullptr && item->enabled)
        setParameterNormalized(item->target, item->value);
}

void Preset::applyXfader(int index)
{
    for (int i = 0; i < getNumXfaderInterpolations(index); ++i)
        applyInterpolation(index, i);
}

// Runs in list order, so for a target shared by several crossfaders the highest index decides the
// final value.
void Preset::applyAllXfaders()
{
    for (int i = 0; i < getNumXfaders(); ++i)
        applyXfader(i);
}

float Preset::getXfaderValue(int index) const
{
    const Xfader* xfader = xfaderAt(index);
    return xfader != nullptr ? xfader->getValue() : 0.0f;
}

juce::String Preset::getXfaderLabel(int index) const
{
    const Xfader* xfader = xfaderAt(index);
    return xfader != nullptr ? xfader->getLabel() : juce::String();
}

juce::String Preset::getXfaderStateLabel(int index, bool state) const
{
    const Xfader* xfader = xfaderAt(index);
    if (xfader == nullptr)
        return {};
    return state ? xfader->getOnLabel() : xfader->getOffLabel();
}

int Preset::getNumXfaderInterpolations(int index) const
{
    const Xfader* xfader = xfaderAt(index);
    return xfader != nullptr ? xfader->getNumInterpolations() : 0;
}

namespace {

// Merges the two ways an entry can be absent, no such crossfader or no such interpolation, into
// one null, which the getters below turn into their neutral values.
const XfaderInterpolation* interpolationOf(const Xfader* xfader, int interpolation)
{
    return xfader != nullptr ? xfader->getInterpolation(interpolation) : nullptr;
}

}  // namespace

juce::String Preset::getInterpolationLabel(int index, int interpolation) const
{
    const XfaderInterpolation* item = interpolationOf(xfaderAt(index), interpolation);
    return item != nullptr ? item->label : juce::String();
}

float Preset::getInterpolationMin(int index, int interpolation) const
{
    const XfaderInterpolation* item = interpolationOf(xfaderAt(index), interpolation);
    return item != nullptr ? item->min : 0.0f;
}

float Preset::getInterpolationMax(int index, int interpolation) const
{
    const XfaderInterpolation* item = interpolationOf(xfaderAt(index), interpolation);
    return item != nullptr ? item->max : 0.0f;
}

float Preset::getInterpolationCurve(int index, int interpolation) const
{
    const XfaderInterpolation* item = interpolationOf(xfaderAt(index), interpolation);
    return item != nullptr ? item->curve : 0.0f;
}

bool Preset::isInterpolationEnabled(int index, int interpolation) const
{
    const XfaderInterpolation* item = interpolationOf(xfaderAt(index), interpolation);
    return item != nullptr && item->enabled;
}

// ---------------------------------------------------------------- engine binding

void Preset::sendToRack(const ParamAddress& address, int engineIndex, float value)
{
    if (!rack)
        return;
    // The default destination, used for global, LFO and aux send addresses and for channels 0 to
    // 2. They share one row and slot here, so the engine index alone tells their parameters apart.
    int row = EffectRack::kInputRow;
    int slot = EffectRack::kRackSlot;
    if (address.isSlot())
    {
        // For a slot address, kind holds the channel and index the slot: slot 4 of channel 2 goes
        // to row 2, slot 4. Channel 3's own parameters take the next branch, to the output engine
        // in slot 5.
        row = address.kind;
        slot = address.index;
    }
    else if (address.isChannel() && address.kind == kOutputChannel)
    {
        row = EffectRack::kOutputRow;
        slot = kOutputEngineSlot;
    }
    rack->setParameter(row, slot, engineIndex, value, 0);
}

// Translates the LFO's target from address text into the row, slot and engine index the rack works
// with. A target that is empty, is not in a slot or resolves to no parameter leaves the binding as
// constructed, which is sent all the same so that it replaces an earlier one.
void Preset::sendLfoBinding(int lfo)
{
    if (!rack)
        return;
    EffectRack::LfoTarget binding;
    const ParamAddress target = getLfoTarget(lfo);
    const qz::Parameter* parameter = target.isSlot() ? getParameter(target) : nullptr;
    if (parameter != nullptr)
    {
        binding.row = target.kind;
        binding.slot = target.index;
        binding.index = parameter->getEngineIndex();
        // A syncable parameter has two engine parameters, a free and a synced one, and the LFO has
        // to drive the one in use. The binding is thus correct for the present sync state and must
        // be sent again when that changes.
        if (const auto* syncable = dynamic_cast<const qz::EngineSyncableParameter*>(parameter))
            binding.index = syncable->isSynced() ? syncable->getSyncedPart().getEngineIndex()
                                                 : syncable->getFreePart().getEngineIndex();
    }
    rack->setData(EffectRack::kInputRow, EffectRack::kRackSlot, lfo, &binding, 12);
}

void Preset::sendRawData(const ParamAddress& address, const qz::Parameter& parameter)
{
    const juce::String& name = parameter.getName();
    const bool pairs = name == "sample_loops";
    // Raw parameters with other names are not sent from here.
    if (!pairs && name != "ir" && name != "profiles" && name != "sample")
        return;
    const juce::MemoryBlock data = parameter.getRawData();
    // Data read from a preset reaches the parameter without passing through setParameterData, so
    // it is tested here, before the engine sees it.
    if (!isAcceptableRawData(getEffectKey(address.kind, address.index), name, data))
    {
        // Kept in the parameter, so that it is written back as it came.
        logError("Preset: %d bytes in \"%s\" of %s are no data its engine takes; not sent\n",
                 static_cast<int>(data.getSize()), name.toRawUTF8(),
                 getEffectKey(address.kind, address.index).toRawUTF8());
        return;
    }
    const auto words = static_cast<int32_t>(data.getSize() / 4);
    // Loop points are counted in pairs, the rest in 32-bit words: 32 bytes are 8 words, which go
    // out as 4 for "sample_loops" and as 8 otherwise.
    if (rack)
        rack->setData(address.kind, address.index, parameter.getEngineIndex(), data.getData(),
                      pairs ? words / 2 : words, data.getSize());
}

// The single route from a stored value to the rack. The special cases come first and return, and
// what is left is sent according to its kind. It neither changes stored values nor marks the
// preset modified, so it may be repeated freely.
void Preset::applyParameter(const ParamAddress& address)
{
    if (address.isChannel())
    {
        // Sorts out switches that have no effect on their channel: bypass counts for the out
        // channel alone, while mute, solo and phase count for the other three.
        const bool output = address.kind == kOutputChannel;
        if ((!output && address.name == "bypass")
            || (output && (address.name == "mute" || address.name == "solo" || address.name == "phase")))
            return;
    }
    qz::Parameter* parameter = getParameter(address);
    if (parameter == nullptr)
        return;
    const int kind = parameter->getKind();
    if (kind == qz::kParameterConstant)
    {
        // A constant without an engine parameter has a negative index and is not sent.
        if (parameter->getEngineIndex() >= 0)
            sendToRack(address, parameter->getEngineIndex(), parameter->getUserValue());
        return;
    }
    if (address.isGlobal() && (address.name == "sidechain_mix" || address.name == "sidechain_on"))
    {
        // Either name sends both values, because the rack keeps the sidechain settings per slot;
        // all 20 slots receive the same pair.
        const float on = getParameterBool(ParamAddress::global("sidechain_on")) ? 1.0f : 0.0f;
        const float mix = getParameterValue(ParamAddress::global("sidechain_mix"));
        if (rack)
        {
            for (int row = 0; row < kNumChannels; ++row)
            {
                for (int slot = 0; slot < kNumSlots; ++slot)
                {
                    rack->setSlotProperty(row, slot, EffectRack::kPropertySidechainOn, on);
                    rack->setSlotProperty(row, slot, EffectRack::kPropertySidechainMix, mix);
                }
            }
        }
        return;
    }
    if (address.isLfo() && address.name == "param")
    {
        sendLfoBinding(address.index);
        return;
    }
    if (address.isAuxSend() && address.name == "split")
    {
        // The send index addresses the rack directly, so it is checked here. The stored float is
        // rounded to the nearest whole number, 2.6 to 3, where a plain cast would give 2.
        if (rack && address.index >= 0 && address.index < kNumAuxSends)
            rack->setSplit(address.index, static_cast<int32_t>(std::lround(parameter->getUserValue())));
        return;
    }
    if (address.isChannel() && address.name == "bypass")
    {
        // The filter at the top lets just the out channel's bypass get this far. It has no engine
        // parameter of its own; it takes effect by settling the active state of channel 3's five
        // slots again.
        for (int slot = 0; slot < kNumSlots; ++slot)
            applySlotPower(kOutputChannel, slot);
        return;
    }
    // A slot's power is its engine's active state, which the out channel's
    // bypass overrides: one rule decides it.
    if (address.isSlot() && parameter->getEngineIndex() == kPowerIndex)
    {
        applySlotPower(address.kind, address.index);
        return;
    }
    switch (kind)
    {
        case qz::kParameterEngineContinuous:
        case qz::kParameterEngineDiscrete:
        case qz::kParameterEngineList:
            sendToRack(address, parameter->getEngineIndex(), parameter->getUserValue());
            break;
        case qz::kParameterEngineBool:
            sendToRack(address, parameter->getEngineIndex(), parameter->getBoolValue() ? 1.0f : 0.0f);
            break;
        case qz::kParameterEngineSyncable:
        {
            // The cast relies on the kind code: a parameter reporting this kind must be an
            // EngineSyncableParameter.
            const auto& syncable = static_cast<const qz::EngineSyncableParameter&>(*parameter);
            sendToRack(address, syncable.getSyncSwitch().getEngineIndex(), syncable.isSynced() ? 1.0f : 0.0f);
            sendToRack(address, syncable.getFreePart().getEngineIndex(), syncable.getFreePart().getUserValue());
            // The synced part goes out as its step index, the free part as its value.
            sendToRack(address, syncable.getSyncedPart().getEngineIndex(),
                       static_cast<float>(syncable.getSyncedPart().getIndex()));
            // The sync state decides which engine index an LFO drives, so LFOs aimed at this
            // parameter are bound again. The nested call ends in sendLfoBinding and does not come
            // back here.
            for (int lfo = 0; lfo < kNumLfos; ++lfo)
            {
                if (getLfoTarget(lfo) == address)
                    applyParameter(ParamAddress::lfo(lfo, "param"));
            }
            break;
        }
        case qz::kParameterEngineRaw:
            if (address.isSlot())
                sendRawData(address, *parameter);
            break;
        default:
            break;
    }
}

void Preset::applySlotPower(int channel, int slot)
{
    const qz::Parameter* power = slotParameter(channel, slot, "power");
    if (power == nullptr || !rack)
        return;
    // A slot of channel 3 runs when its power is on and the channel's bypass is off. The stored
    // power is left alone, so lifting the bypass brings back each slot as it was set.
    bool on = power->getBoolValue();
    if (channel == kOutputChannel && getParameterBool(ParamAddress::channel(kOutputChannel, "bypass")))
        on = false;
    rack->setActive(channel, slot, on ? 1 : 0);
}

// Brings one engine in line with its slot: all parameters, including raw data such as impulse
// responses, and last the active state. It is needed after an engine has been newly put into the
// slot.
void Preset::applyEffect(int channel, int slot)
{
    const qz::Effect* effect = getEffect(channel, slot);
    if (effect == nullptr)
        return;
    if (rack)
        rack->setMetering(channel, slot, false);
    for (int i = 0; i < effect->getNumParameters(); ++i)
        applyParameter(ParamAddress::slot(channel, slot, effect->getParameter(i)->getName()));
    applySlotPower(channel, slot);
}

void Preset::applyChannel(int channel)
{
    // The list is the same for all channels; applyParameter drops the names that do not count for
    // the given one.
    for (const char* name : {"mute", "solo", "bypass", "phase", "volume", "pan"})
        applyParameter(ParamAddress::channel(channel, name));
}

void Preset::applyLfo(int lfo)
{
    // The first three are ordinary engine values; "param" is text and goes out as a binding.
    for (const char* name : {"waveform", "speed", "depth", "param"})
        applyParameter(ParamAddress::lfo(lfo, name));
}

void Preset::applyAuxSend(int send)
{
    for (const char* name : {"level", "split"})
        applyParameter(ParamAddress::auxSend(send, name));
}

// Sends the stored state of slots, channels, LFOs, aux sends and global parameters to the rack.
// Crossfaders are not run: their targets already hold the values last set, and those are what is
// sent.
void Preset::applyAll()
{
    for (int channel = 0; channel < kNumChannels; ++channel)
    {
        for (int slot = 0; slot < kNumSlots; ++slot)
            applyEffect(channel, slot);
        applyChannel(channel);
    }
    for (int lfo = 0; lfo < kNumLfos; ++lfo)
        applyLfo(lfo);
    for (int send = 0; send < kNumAuxSends; ++send)
        applyAuxSend(send);
    for (const char* name : {"in_lev", "sidechain_mix", "sidechain_on"})
        applyParameter(ParamAddress::global(name));
}

void Preset::replaceAllEngines()
{
    if (!rack)
        return;
    for (int channel = 0; channel < kNumChannels; ++channel)
    {
        // getEffect gives an effect for every index in these loops, so the result is used
        // unchecked. The output engine in slot 5 of row 3 lies outside the loops and stays.
        for (int slot = 0; slot < kNumSlots; ++slot)
            rack->replaceEngine(getEffect(channel, slot)->getNumericId(), channel, slot, false, nullptr);
    }
    rack->collectGarbage();
    // Comes last because the new engines have none of the preset's values yet.
    applyAll();
}
