/*
 * Holds a preset as data (tags, one effect per slot, a global effect and an output effect) and
 * owns the rack that plays it. Construction fills the model first; rebuildRack then makes engines
 * from the numeric ids of the slots' effects and applies the values. Address-based parameter
 * queries go through getParameter, which turns an address into a name lookup in a slot's effect,
 * the global effect or the output effect. The audio services forward to the rack and do nothing or
 * give a fixed fallback while there is none, as in a copy made by cloneWithoutRack.
 */
#include "effects/chain/Preset.h"

#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "foundation/Log.h"
#include "effects/runtime/ParamPath.h"
#include "effects/runtime/Parameter.h"
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/PresetHelpers.h"
#include "effects/chain/SharedRes.h"

namespace {

using preset_helpers::joined;
using preset_helpers::kAuxSendNames;

// The order matters: these become the reserved tags by position, cloneWithoutRack copies values by
// that position, and hasStandardLayout compares names index by index.
const char* const kReservedTagNames[] = {"Instrument", "Type", "Producer", "Genre"};
// Indexed by the kind of a channel address, so the order must match the channel numbers 0 to 3.
const char* const kChannelNames[] = {"in", "aux1", "aux2", "out"};

constexpr float kDefaultRate = 44100.0f;   // Hz
constexpr float kDefaultTempo = 120.0f;    // beats per minute

// A fresh effect of the key from the shared catalog. The built-in catalog
// holds every key the model itself asks for; should it ever miss one, a bare
// effect of that key stands in, so that a preset can always be built.
std::unique_ptr<qz::Effect> catalogEffect(const juce::String& key)
{
    if (auto effect = SharedRes::getInstance()->getCatalog().createEffect(key))
        return effect;
    logError("Preset: the effect catalog has no entry %s\n", key.toRawUTF8());
    return std::make_unique<qz::Effect>(key, key, SharedRes::kUnknownKeyId, juce::String(), 0.0f);
}

const juce::NamedValueSet& noProperties()
{
    // Static because getParameterProperties returns a reference; a local set would be gone by the
    // time the caller reads it.
    static const juce::NamedValueSet empty;
    return empty;
}

}  // namespace

// The delegated constructor must finish the model first, since rebuildRack reads the numeric id of
// the effect in each slot.
Preset::Preset() : Preset(NoRack{})
{
    rebuildRack(kDefaultRate, 2, 2, kDefaultTempo);
}

// Hands back the previous rack, so the caller decides when and where it is destroyed; on the first
// call that is null. The new rack gets its format and tempo before any engine is inserted.
std::unique_ptr<EffectRack> Preset::rebuildRack(float sampleRate, int inputCount, int outputCount,
                                                float beatsPerMinute)
{
    auto fresh = std::make_unique<EffectRack>();
    fresh->setFormat(sampleRate, inputCount, outputCount);
    fresh->setTempo(beatsPerMinute);
    // From here the member is the new rack and the local holds the old one. This is a plain
    // exchange without a lock, so process must not run on this preset at the same time.
    std::swap(rack, fresh);
    const SharedRes& shared = *SharedRes::getInstance();
    for (int c = 0; c < kNumChannels; ++c)
    {
        // Empty slots are inserted too: their placeholder effect has a numeric id like any other,
        // so rack positions match the model's channel and slot numbers.
        for (int s = 0; s < kNumSlots; ++s)
            rack->insertEngine(getEffect(c, s)->getNumericId(), c, s, false, nullptr);
    }
    // The output stage has no slot in the model, so its engine goes in separately, with the id
    // looked up by key.
    rack->insertEngine(shared.idForKey("TA_OUTPUT"), kOutputChannel, kOutputEngineSlot, false, nullptr);
    // Values are applied once the engines are in place, and the reset comes last so that it runs
    // on the configured rack.
    applyAll();
    rack->reset();
    return fresh;
}

// Builds the model and leaves the rack null. Each slot gets an effect here, and rebuildRack,
// cloneWithoutRack and getLoadRatio depend on that: they dereference slot effects without a null
// test.
Preset::Preset(NoRack)
{
    SharedRes::getInstance();
    for (const char* name : kReservedTagNames)
        reservedTags.push_back({name, {}});
    for (auto& channel : channels)
    {
        for (auto& slot : channel)
            slot.effect = catalogEffect("TA_DUMMY");
    }
    globalEffect = catalogEffect("TA_GLOBAL");
    outputEffect = catalogEffect("TA_OUTPUT");
}

// Defined here because destroying the owned effects and the rack needs their complete types, which
// the includes above supply.
Preset::~Preset() = default;

// The copy shares no effect, crossfader or XML with the source, so either can be changed or
// destroyed alone. It has no rack until rebuildRack is called on it.
std::unique_ptr<Preset> Preset::cloneWithoutRack() const
{
    auto copy = std::unique_ptr<Preset>(new Preset(NoRack{}));
    // Names need no copying, as the constructor has already set them in the same order; the double
    // bound covers lists of different length.
    for (size_t i = 0; i < reservedTags.size() && i < copy->reservedTags.size(); ++i)
        copy->reservedTags[i].value = reservedTags[i].value;
    copy->userTags = userTags;
    copy->file = file;
    copy->information = information;
    copy->modified = modified;
    for (int c = 0; c < kNumChannels; ++c)
    {
        for (int s = 0; s < kNumSlots; ++s)
        {
            const Slot& from = channels[c][s];
            Slot& to = copy->channels[c][s];
            to.effect = from.effect->clone();
            // Copies the whole element, because each preset owns the stored state of its unknown
            // effects.
            if (from.unknownState != nullptr)
                to.unknownState = std::make_unique<juce::XmlElement>(*from.unknownState);
        }
    }
    copy->globalEffect = globalEffect->clone();
    copy->outputEffect = outputEffect->clone();
    for (const auto& xfader : xfaders)
        copy->xfaders.push_back(xfader->clone());
    return copy;
}

// ---------------------------------------------------------------- tags

namespace {

// Gives null for any other list number, which the callers treat as an empty list or a failed
// lookup.
const std::vector<PresetTag>* tagList(const std::vector<PresetTag>& reserved, const std::vector<PresetTag>& user,
                                      int list)
{
    if (list == Preset::kReservedTags)
        return &reserved;
    if (list == Preset::kUserTags)
        return &user;
    return nullptr;
}

}  // namespace

int Preset::getNumTags(int list) const
{
    const auto* tags = tagList(reservedTags, userTags, list);
    return tags != nullptr ? static_cast<int>(tags->size()) : 0;
}

// On failure it leaves name and value untouched. getTagName and getTagValue rely on this to return
// an empty string for a bad list or index.
bool Preset::getTag(int list, int index, juce::String& name, juce::String& value) const
{
    const auto* tags = tagList(reservedTags, userTags, list);
    if (tags == nullptr || index < 0 || index >= static_cast<int>(tags->size()))
        return false;
    name = (*tags)[static_cast<size_t>(index)].name;
    value = (*tags)[static_cast<size_t>(index)].value;
    return true;
}

juce::String Preset::getTagName(int list, int index) const
{
    juce::String name, value;
    getTag(list, index, name, value);
    return name;
}

juce::String Preset::getTagValue(int list, int index) const
{
    juce::String name, value;
    getTag(list, index, name, value);
    return value;
}

// Returns the first match. User tags may repeat a name, since insertUserTag does not look for
// duplicates, and later ones are then reachable by index alone.
int Preset::findTag(int list, const juce::String& name) const
{
    const auto* tags = tagList(reservedTags, userTags, list);
    if (tags == nullptr)
        return -1;
    for (size_t i = 0; i < tags->size(); ++i)
    {
        if ((*tags)[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Raises the flag but never clears it, and passes its argument through so that a setter can mark
// and return in one step.
bool Preset::markChanged(bool changed)
{
    if (changed)
        modified = true;
    return changed;
}

bool Preset::setTagValue(int list, int index, const juce::String& value)
{
    // tagList is shared with the const readers. Casting the const away is legal here because the
    // vectors are members of this non-const object.
    auto* tags = const_cast<std::vector<PresetTag>*>(tagList(reservedTags, userTags, list));
    if (tags == nullptr || index < 0 || index >= static_cast<int>(tags->size()))
        return false;
    PresetTag& tag = (*tags)[static_cast<size_t>(index)];
    // An equal value leaves the modified flag alone. The caller gets false both for this and for a
    // bad index.
    if (tag.value == value)
        return false;
    tag.value = value;
    return markChanged(true);
}

bool Preset::setUserTagName(int index, const juce::String& name)
{
    if (index < 0 || index >= static_cast<int>(userTags.size()))
        return false;
    PresetTag& tag = userTags[static_cast<size_t>(index)];
    if (tag.name == name)
        return false;
    tag.name = name;
    return markChanged(true);
}

// An index of an existing tag inserts before it; anything else appends. With three tags, index 1
// makes the new tag the second, while 3 or -1 makes it the fourth.
bool Preset::insertUserTag(int index, const juce::String& name, const juce::String& value)
{
    if (index >= 0 && index < static_cast<int>(userTags.size()))
        userTags.insert(userTags.begin() + index, PresetTag{name, value});
    else
        userTags.push_back({name, value});
    return markChanged(true);
}

bool Preset::addUserTag(const juce::String& name, const juce::String& value)
{
    return insertUserTag(-1, name, value);
}

bool Preset::removeUserTag(int index)
{
    if (index >= 0 && index < static_cast<int>(userTags.size()))
        userTags.erase(userTags.begin() + index);
    return markChanged(true);
}

bool Preset::isReservedTagName(const juce::String& name)
{
    for (const char* reserved : kReservedTagNames)
    {
        if (name == reserved)
            return true;
    }
    return false;
}

// Checks names and their order, not values: the same four names in another order fail.
bool Preset::hasStandardLayout() const
{
    if (reservedTags.size() != std::size(kReservedTagNames))
        return false;
    for (size_t i = 0; i < reservedTags.size(); ++i)
    {
        if (reservedTags[i].name != kReservedTagNames[i])
            return false;
    }
    // The channel and slot arrays have their fixed sizes by construction.
    return true;
}

bool Preset::setInformation(const juce::String& text)
{
    if (information == text)
        return false;
    information = text;
    return markChanged(true);
}

int Preset::getSmart(int axis) const
{
    return axis >= 0 && axis < 3 ? smart[static_cast<size_t>(axis)] : -1;
}

bool Preset::setSmart(int axis, int xfaderIndex)
{
    // The range test must come first, because the comparison after it uses axis as an array index.
    if (axis < 0 || axis >= 3 || smart[static_cast<size_t>(axis)] == xfaderIndex)
        return false;
    smart[static_cast<size_t>(axis)] = xfaderIndex;
    return markChanged(true);
}

// ---------------------------------------------------------------- effects

bool Preset::validSlot(int channel, int slot)
{
    return validChannel(channel) && slot >= 0 && slot < kNumSlots;
}

// The shared bounds check for reading slots: a bad channel or slot gives null, which the getters
// below turn into an empty or zero result.
const Preset::Slot* Preset::slotAt(int channel, int slot) const
{
    return validSlot(channel, slot) ? &channels[static_cast<size_t>(channel)][static_cast<size_t>(slot)] : nullptr;
}

// The slot keeps ownership. The pointer is valid until putEffect replaces the effect or the preset
// is destroyed, so don't hold it across such a change.
qz::Effect* Preset::getEffect(int channel, int slot) const
{
    const Slot* s = slotAt(channel, slot);
    return s != nullptr ? s->effect.get() : nullptr;
}

juce::String Preset::getEffectKey(int channel, int slot) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    return effect != nullptr ? effect->getId() : juce::String();
}

juce::String Preset::getEffectLabel(int channel, int slot) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    return effect != nullptr ? effect->getLabel() : juce::String();
}

bool Preset::isEmptySlot(int channel, int slot) const
{
    // A channel or slot out of range has an empty key and therefore counts as not empty; check the
    // range first where that matters.
    return getEffectKey(channel, slot) == "TA_DUMMY";
}

std::unique_ptr<juce::XmlElement> Preset::createEffectXml(int channel, int slot) const
{
    const Slot* s = slotAt(channel, slot);
    if (s == nullptr)
        return nullptr;
    // The stored state wins over the slot's effect, so an effect the catalog does not know is
    // written out as it was read. The caller gets its own copy.
    if (s->unknownState != nullptr)
        return std::make_unique<juce::XmlElement>(*s->unknownState);
    return s->effect->createXml();
}

bool Preset::hasUnknownEffect(int channel, int slot) const
{
    const Slot* s = slotAt(channel, slot);
    return s != nullptr && s->unknownState != nullptr;
}

juce::String Preset::getUnknownEffectKey(int channel, int slot) const
{
    const Slot* s = slotAt(channel, slot);
    return s != nullptr && s->unknownState != nullptr ? s->unknownState->getStringAttribute("id") : juce::String();
}

// The caller must pass a valid channel and slot and a non-null effect, as nothing is checked here.
// The old effect is destroyed. The rack is not touched, so its engine has to be changed
// separately.
void Preset::putEffect(int channel, int slot, std::unique_ptr<qz::Effect> effect)
{
    Slot& s = channels[static_cast<size_t>(channel)][static_cast<size_t>(slot)];
    s.effect = std::move(effect);
    // Without this, createEffectXml would go on returning the old unknown state instead of the new
    // effect.
    s.unknownState.reset();
}

int Preset::getNumEffectParameters(int channel, int slot) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    return effect != nullptr ? effect->getNumParameters() : 0;
}

juce::String Preset::getEffectParameterName(int channel, int slot, int index) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    const qz::Parameter* parameter = effect != nullptr ? effect->getParameter(index) : nullptr;
    return parameter != nullptr ? parameter->getName() : juce::String();
}

int Preset::getNumEffectGroups(int channel, int slot) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    return effect != nullptr ? effect->getNumGroups() : 0;
}

juce::String Preset::getEffectGroupLabel(int channel, int slot, int group) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    const qz::ParameterGroup* record = effect != nullptr ? effect->getGroup(group) : nullptr;
    return record != nullptr ? record->label : juce::String();
}

juce::StringArray Preset::getEffectGroupParameterNames(int channel, int slot, int group) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    const qz::ParameterGroup* record = effect != nullptr ? effect->getGroup(group) : nullptr;
    return record != nullptr ? record->parameterNames : juce::StringArray();
}

// Returns a writable parameter although the method is const. The lookup neither marks the preset
// modified nor tells the rack, so a caller that writes through the pointer has to see to both.
qz::Parameter* Preset::slotParameter(int channel, int slot, const juce::String& name) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    return effect != nullptr ? effect->getParameter(name) : nullptr;
}

qz::Parameter* Preset::getEffectParameter(int channel, int slot, const juce::String& name) const
{
    return slotParameter(channel, slot, name);
}

juce::String Preset::getEffectParameterLabel(int channel, int slot, const juce::String& name) const
{
    const qz::Parameter* parameter = slotParameter(channel, slot, name);
    return parameter != nullptr ? parameter->getLabel() : juce::String();
}

int Preset::getEffectParameterKind(int channel, int slot, const juce::String& name) const
{
    const qz::Parameter* parameter = slotParameter(channel, slot, name);
    return parameter != nullptr ? parameter->getKind() : 0;
}

// ---------------------------------------------------------------- addresses

qz::Parameter* Preset::getParameter(const ParamAddress& address) const
{
    // Slot and channel addresses share the kinds 0 to 3 and differ by index: (0, 2, "threshold")
    // is slot 2 of channel 0, while (0, -1, "volume") belongs to the channel itself.
    if (address.isSlot())
        return slotParameter(address.kind, address.index, address.name);
    if (address.isChannel())
    {
        // Channels have no effect of their own; their parameters sit in the global or output
        // effect under a combined name. Address (1, -1, "volume") becomes the join of "ch", "aux1"
        // and "volume".
        const juce::String name = joined("ch", kChannelNames[address.kind], address.name);
        return (address.kind == kOutputChannel ? outputEffect : globalEffect)->getParameter(name);
    }
    if (address.isAuxSend())
    {
        // isAuxSend tests the kind alone, so the index is checked here before it reaches the name
        // array. A bad index leaves the middle part empty.
        const juce::String send =
            address.index >= 0 && address.index < kNumAuxSends ? kAuxSendNames[address.index] : "";
        return globalEffect->getParameter(joined("auxsend", send, address.name));
    }
    // The index goes into the name as a number without a range check: (-100, 1, "speed") looks up
    // the join of "lfo", "1" and "speed".
    if (address.isLfo())
        return globalEffect->getParameter(joined("lfo", juce::String(address.index), address.name));
    // Stricter than isGlobal, which ignores the index: (-1, 3, "in_lev") gives null rather than a
    // global parameter.
    if (address.kind == -1 && address.index == -1)
        return globalEffect->getParameter(address.name);
    // Reached for addresses outside the known forms, such as slot 7 of channel 0 or kind 5.
    return nullptr;
}

int Preset::getParameterKind(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getKind() : 0;
}

// A missing parameter reads as 0, which can also be a real value; call getParameter and test for
// null to tell them apart. The same holds for the numeric getters that follow.
float Preset::getParameterValue(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getUserValue() : 0.0f;
}

float Preset::getParameterNormalized(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getNormalizedValue() : 0.0f;
}

float Preset::getParameterDefaultNormalized(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getDefaultNormalizedValue() : 0.0f;
}

bool Preset::getParameterBool(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr && parameter->getBoolValue();
}

juce::String Preset::getParameterString(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getStringValue() : juce::String();
}

int Preset::getParameterIndex(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getIndex() : 0;
}

int Preset::getParameterStepCount(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getNumSteps() : 0;
}

bool Preset::isParameterSynced(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr && parameter->isSynced();
}

juce::String Preset::getParameterPositionText(const ParamAddress& address, int stepIndex) const
{
    juce::String text;
    if (const qz::Parameter* parameter = getParameter(address))
        parameter->getStepText(stepIndex, text);
    return text;
}

// The reference points into the parameter when it exists, so it must not outlive that parameter;
// otherwise it is the shared empty set.
const juce::NamedValueSet& Preset::getParameterProperties(const ParamAddress& address) const
{
    const qz::Parameter* parameter = getParameter(address);
    return parameter != nullptr ? parameter->getProperties() : noProperties();
}

// ---------------------------------------------------------------- rack services

void Preset::setFormat(float sampleRate, int inputCount, int outputCount)
{
    // The format is passed on but not kept in the preset, so rebuildRack has to be given it again.
    // The tempo works the same way.
    if (rack)
        rack->setFormat(sampleRate, inputCount, outputCount);
}

void Preset::setTempo(float beatsPerMinute)
{
    if (rack)
        rack->setTempo(beatsPerMinute);
}

void Preset::setSongPosition(double beats)
{
    if (rack)
        rack->setSongPosition(beats);
}

void Preset::process(float* const* outs, const float* const* ins, int frameCount, const float* const* sidechain,
                     int sidechainChannels)
{
    // Without a rack the output buffers are not written, so the caller finds in them whatever they
    // held before.
    if (rack)
        rack->processHost(outs, ins, frameCount, false, sidechain, sidechainChannels);
}

void Preset::resetRack()
{
    if (rack)
        rack->reset();
}

void Preset::setTunerActive(bool on)
{
    if (rack)
        rack->setTunerOn(on);
}

void Preset::getTunerValue(int* note, float* cents) const
{
    if (rack)
    {
        rack->getTunerReading(note, cents);
        return;
    }
    // The fallback accepts null for either pointer and reports no pitch as note -1 with 0 cents.
    if (note != nullptr)
        *note = -1;
    if (cents != nullptr)
        *cents = 0.0f;
}

float Preset::getMixerMeter(int number) const
{
    // The meter number is checked here against the rack's count; a bad number or a missing rack
    // gives -10000 dB, far below any audible level.
    return rack && number >= 0 && number < EffectRack::kPeakCount ? rack->readRackPeakDb(number) : -10000.0f;
}

int Preset::getLatency() const
{
    // Without a rack this is 0, a usable delay in samples, unlike the picker queries below, which
    // give -1.
    return rack ? rack->getLatency() : 0;
}

float Preset::getMeter(int row, int slot, int kind, int a, int b) const
{
    // The arguments go to the rack unchecked; -1 is the answer when there is no rack.
    return rack ? rack->getMeter(row, slot, kind, a, b) : -1.0f;
}

int Preset::pickerChannels() const
{
    return rack ? rack->pickerChannels() : -1;
}

int Preset::pickerLatency() const
{
    return rack ? rack->pickerLatency() : -1;
}

int Preset::readPickerCapture(float* const* destination, int count) const
{
    return rack ? rack->readPickerCapture(destination, count) : -1;
}

// Computed from the model, so it also works on a copy without a rack. A fixed base of 7 is added
// to the slots' weights, and the global and output effects are not counted. Slot weights adding up
// to 13 with a budget of 40 give 20 / 40 = 0.5; above 1 the preset exceeds the budget.
float Preset::getLoadRatio() const
{
    float load = 7.0f;
    for (const auto& channel : channels)
    {
        for (const auto& slot : channel)
            load += slot.effect->getProcessingWeight();
    }
    return load / SharedRes::getInstance()->getLoadBudget();
}
