// The whole state of one effect chain: four channels of five effect slots, the
// hidden global and output effects, crossfaders, the 3D pad's crossfader
// assignments, tags and information, and the effect rack whose engines make
// the sound, kept in step with every change made through the preset.
#pragma once

#include "effects/chain/ParamAddress.h"
#include "effects/chain/Xfader.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class EffectRack;
namespace qz {
class Effect;
class Parameter;
}  // namespace qz

struct PresetTag
{
    juce::String name;
    juce::String value;
};

// Channel c is row c of the rack and slot s of a channel is slot s of that
// row; row 3 carries a sixth slot with the output engine (TA_OUTPUT), which
// belongs to no channel. The global effect has no engine of its own: its
// engine-bound parameters are the rack's global parameters.
//
// Threads: a preset has no lock. It is read and edited on the thread that
// drives the chain; the audio thread sees only its rack, to which every
// change is handed over (EffectRack).
//
// Edits answer true when the stored state changed and then mark the preset
// modified. Channel (0..3), slot (0..4), tag, crossfader and interpolation
// indices outside their ranges read as neutral values and edit nothing.
class Preset
{
public:
    static constexpr int kNumChannels = 4;
    static constexpr int kNumSlots = 5;
    static constexpr int kNumLfos = 4;
    static constexpr int kNumAuxSends = 3;
    static constexpr int kOutputChannel = 3;
    // The rack slot of the output engine in row 3.
    static constexpr int kOutputEngineSlot = 5;
    static constexpr int kReservedTags = 0;
    static constexpr int kUserTags = 1;

    // The default preset: four empty reserved tags, 20 TA_DUMMY slots, the
    // catalog's global and output effects, a rack at 44100 Hz, 2 in, 2 out,
    // 120 beats per minute with every value applied.
    Preset();
    virtual ~Preset();
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;

    // A data copy without engines: tags, file, information, modified flag,
    // clones of every effect and crossfader. Its 3D pad stays unassigned, and
    // it must not be edited or processed.
    std::unique_ptr<Preset> cloneWithoutRack() const;

    // ---- tags (list 0 reserved, 1 user), information, file, flags ----
    int getNumTags(int list) const;
    bool getTag(int list, int index, juce::String& name, juce::String& value) const;
    juce::String getTagName(int list, int index) const;
    juce::String getTagValue(int list, int index) const;
    // The first tag with exactly that name; -1 when none.
    int findTag(int list, const juce::String& name) const;
    bool setTagValue(int list, int index, const juce::String& value);
    bool setUserTagName(int index, const juce::String& name);
    // Before index when 0 <= index < count, else appended; always true.
    bool insertUserTag(int index, const juce::String& name, const juce::String& value);
    bool addUserTag(const juce::String& name, const juce::String& value);
    // Marks the preset modified and answers true even when the index names
    // no tag.
    bool removeUserTag(int index);
    static bool isReservedTagName(const juce::String& name);
    bool hasStandardLayout() const;
    const juce::String& getInformation() const { return information; }
    bool setInformation(const juce::String& text);
    const juce::File& getFile() const { return file; }
    bool isModified() const { return modified; }
    // Crossfader index of the 3D pad's axis 0..2; -1 for none or another axis.
    int getSmart(int axis) const;
    bool setSmart(int axis, int xfaderIndex);

    // ---- effects in slots ----
    // Null only for indices outside the channels and slots.
    qz::Effect* getEffect(int channel, int slot) const;
    juce::String getEffectKey(int channel, int slot) const;
    juce::String getEffectLabel(int channel, int slot) const;
    bool isEmptySlot(int channel, int slot) const;
    // The slot's "effect" element; for a slot that keeps the state of an
    // effect this build does not know, a copy of that state.
    std::unique_ptr<juce::XmlElement> createEffectXml(int channel, int slot) const;
    // A slot read with an effect key this build does not know plays as an
    // empty slot but keeps the element, which is written back when the preset
    // is saved, until another effect is put into the slot.
    bool hasUnknownEffect(int channel, int slot) const;
    juce::String getUnknownEffectKey(int channel, int slot) const;

    int getNumEffectParameters(int channel, int slot) const;
    juce::String getEffectParameterName(int channel, int slot, int index) const;
    int getNumEffectGroups(int channel, int slot) const;
    juce::String getEffectGroupLabel(int channel, int slot, int group) const;
    juce::StringArray getEffectGroupParameterNames(int channel, int slot, int group) const;
    qz::Parameter* getEffectParameter(int channel, int slot, const juce::String& name) const;
    juce::String getEffectParameterLabel(int channel, int slot, const juce::String& name) const;
    // Kind code of the parameter; 0 when there is none.
    int getEffectParameterKind(int channel, int slot, const juce::String& name) const;

    qz::Effect& getGlobalEffect() const { return *globalEffect; }
    qz::Effect& getOutputEffect() const { return *outputEffect; }

    // ---- parameters by address ----
    // The parameter the address resolves to, or null.
    qz::Parameter* getParameter(const ParamAddress& address) const;
    // Reads through an address; an address without parameter reads 0, false,
    // empty text, kind 0.
    int getParameterKind(const ParamAddress& address) const;
    float getParameterValue(const ParamAddress& address) const;
    float getParameterNormalized(const ParamAddress& address) const;
    float getParameterDefaultNormalized(const ParamAddress& address) const;
    bool getParameterBool(const ParamAddress& address) const;
    juce::String getParameterString(const ParamAddress& address) const;
    int getParameterIndex(const ParamAddress& address) const;
    int getParameterStepCount(const ParamAddress& address) const;
    bool isParameterSynced(const ParamAddress& address) const;
    juce::String getParameterPositionText(const ParamAddress& address, int stepIndex) const;
    // Empty for an address without parameter.
    const juce::NamedValueSet& getParameterProperties(const ParamAddress& address) const;

    // ---- rack services (only while the rack exists) ----
    bool hasRack() const { return rack != nullptr; }
    EffectRack* getRack() const { return rack.get(); }
    // Builds a new rack for the preset's effects at this format and tempo
    // with every value applied, puts it in place of the current one and
    // answers the one it replaced (null for a preset without rack). The old
    // rack may still be playing: its owner frees it once the audio thread
    // has left it.
    std::unique_ptr<EffectRack> rebuildRack(float sampleRate, int inputCount, int outputCount,
                                            float beatsPerMinute);
    void setFormat(float sampleRate, int inputCount, int outputCount);
    void setTempo(float beatsPerMinute);
    void setSongPosition(double beats);
    // One host block through the rack (input chain and everything after it).
    void process(float* const* outs, const float* const* ins, int frameCount, const float* const* sidechain,
                 int sidechainChannels);
    void resetRack();
    void setTunerActive(bool on);
    void getTunerValue(int* note, float* cents) const;
    // Rack peak 0..7 in dB since the last read (the read clears it).
    float getMixerMeter(int number) const;
    // Samples from input to output: the slowest of the three paths plus the
    // output chain (and the block adapter's 16 once it runs its FIFO).
    int getLatency() const;
    float getMeter(int row, int slot, int kind, int a, int b) const;
    int pickerChannels() const;
    int pickerLatency() const;
    int readPickerCapture(float* const* destination, int count) const;

    // (7 + the processing weights of the 20 slot effects) / the load budget:
    // an empty preset gives 7 / 443, one full of the heaviest effect 1.
    float getLoadRatio() const;

    // ---- editing by address (each applies the stored value to the rack) ----
    // Kinds 2, 3, 6, 7, 8.
    bool setParameterValue(const ParamAddress& address, double value);
    // Kinds 2, 4, 5, 7, 9, 10.
    bool setParameterNormalized(const ParamAddress& address, double position);
    // Kinds 4, 5.
    bool setParameterBool(const ParamAddress& address, bool on);
    // Kind 10: the sync switch.
    bool setParameterSynced(const ParamAddress& address, bool synced);
    // Kind 12.
    bool setParameterString(const ParamAddress& address, const juce::String& text);

    // Raw data of a slot effect's parameter of kind 11. Data that the engine
    // would not accept (see isAcceptableRawData) is refused with a log line.
    bool setParameterData(int channel, int slot, const juce::String& name, const juce::MemoryBlock& data);
    // The same, and the text into the kind-12 parameter name + "_name".
    bool setParameterDataAndName(int channel, int slot, const juce::String& name, const juce::String& text,
                                 const juce::MemoryBlock& data);
    // Sends float pairs to the engine at the parameter's engine index; the
    // parameter keeps its data. True when there were floats.
    bool sendFloatsToEngine(int channel, int slot, const juce::String& name, const std::vector<float>& floats);
    // The slot effect restores itself from the element (its result is not
    // looked at) and every parameter is applied. True; the modified flag is
    // left alone.
    bool restoreEffectParameters(int channel, int slot, const juce::XmlElement& element);

    // Reads an impulse response from a WAV file into the slot effect's "ir"
    // in the form its engine reads (impulseResponseFromWav) and sends it, as
    // setParameterData does. False, with a log line and nothing changed, for
    // a slot without an "ir" or a file that gives no response.
    bool loadImpulseResponse(int channel, int slot, const juce::String& path);

    // Whether a kind-11 parameter's data is what the engine of the effect
    // type key reads: the matching equaliser's "profiles" block is exactly
    // 32784 bytes; the cabinet's (TA_CABIR) "ir" is a response of plain
    // floats its engine plays (CabinetIrEngine::acceptsResponse); the
    // reverb's "ir" and samples are coded audio streams (a header of three
    // 32-bit words, a frame count within the engine's limit); loop points are
    // pairs of floats. Other parameters take any data.
    static bool isAcceptableRawData(const juce::String& effectKey, const juce::String& parameterName,
                                    const juce::MemoryBlock& data);

    // ---- slot power ----
    bool isSlotBypassed(int channel, int slot) const;
    bool setSlotBypassed(int channel, int slot, bool bypassed);

    // ---- effects in slots ----
    // Puts a new effect of the key into the slot. False, with nothing
    // changed, for the slot's own key or a key the catalog does not know;
    // otherwise the crossfader interpolations and LFO targets of the slot go
    // with the old effect.
    bool replaceEffect(int channel, int slot, const juce::String& key);
    // A copy of the source effect into the destination; its interpolations go.
    bool copyEffect(int channel, int slot, int destinationChannel, int destinationSlot);
    // The two effects change places; interpolations and LFO targets follow them.
    bool swapEffects(int channel, int slot, int otherChannel, int otherSlot);

    // ---- LFO targets ----
    ParamAddress getLfoTarget(int lfo) const;
    bool setLfoTarget(int lfo, const ParamAddress& target);

    // ---- crossfaders ----
    // Before position when 0 <= position < count, else appended; 3D pad
    // assignments at or after the new index move up by one.
    bool insertXfader(int position, int type);
    bool removeXfader(int index);
    bool setXfaderValue(int index, float position);
    bool setXfaderLabel(int index, const juce::String& text);
    // State false the off label, true the on label.
    bool setXfaderStateLabel(int index, bool state, const juce::String& text);
    bool removeXfaderInterpolation(int index, int interpolation);
    bool setInterpolationMin(int index, int interpolation, float value);
    bool setInterpolationMax(int index, int interpolation, float value);
    bool setInterpolationCurve(int index, int interpolation, float value);
    // False when the crossfader already drives the target. The value reaches
    // the target with the next setXfaderValue or applyXfader.
    bool insertXfaderInterpolation(int index, int interpolation, const ParamAddress& target, float min,
                                   float max, float curve, bool enabled);
    void applyInterpolation(int index, int interpolation);
    void applyXfader(int index);
    void applyAllXfaders();
    int getNumXfaders() const { return static_cast<int>(xfaders.size()); }
    // Null outside the list.
    const Xfader* getXfader(int index) const;
    float getXfaderValue(int index) const;
    juce::String getXfaderLabel(int index) const;
    juce::String getXfaderStateLabel(int index, bool state) const;
    int getNumXfaderInterpolations(int index) const;
    juce::String getInterpolationLabel(int index, int interpolation) const;
    float getInterpolationMin(int index, int interpolation) const;
    float getInterpolationMax(int index, int interpolation) const;
    float getInterpolationCurve(int index, int interpolation) const;
    bool isInterpolationEnabled(int index, int interpolation) const;

    // ---- engine binding ----
    void sendToRack(const ParamAddress& address, int engineIndex, float value);
    void applyParameter(const ParamAddress& address);
    void applySlotPower(int channel, int slot);
    void applyEffect(int channel, int slot);
    void applyChannel(int channel);
    void applyLfo(int lfo);
    void applyAuxSend(int send);
    void applyAll();

    // ---- effect-specific rules and display texts ----
    bool isParametricEq(int channel, int slot) const;
    bool isParametricEqMs(int channel, int slot) const;
    bool isExtendedEq(int channel, int slot) const;
    bool isMatchingEq(int channel, int slot) const;
    bool isGuitarAmp(int channel, int slot) const;
    // Gain-reduction meters the slot's dynamics effect shows: 4, 2, 1 or 0.
    int getDynamicsMeterCount(int channel, int slot) const;
    bool isProfileCaptureRunning(int channel, int slot) const;
    // After a capture switch of a matching equaliser went off with both
    // captures stopped: the engine's profiles become the "profiles" data.
    void storeMatchingProfiles(const ParamAddress& address);
    // The slot effect's "_graph" property; empty when absent.
    juce::String getGraphProperty(int channel, int slot) const;
    // count into data[0], then the engine's display data of that kind.
    bool getDisplayData(int channel, int slot, int count, float* data, int kind);
    // "IN 1, Threshold": channel prefix, slot + 1, the parameter's label.
    juce::String getParameterDisplayName(const ParamAddress& address) const;
    // "IN 0, Threshold": what a crossfader interpolation stores as its label.
    juce::String getInterpolationLabelFor(const ParamAddress& address) const;
    // The parameter's value text; the target's display name for an LFO's
    // target; other text parameters leave `text` as it was.
    void getParameterValueText(const ParamAddress& address, bool withUnit, juce::String& text) const;
    juce::String getXfaderDisplayName(int index) const;
    juce::String getXfaderStateText(int index, bool state) const;
    bool canXfaderDrive(const ParamAddress& address, int index) const;

private:
    struct Slot
    {
        std::unique_ptr<qz::Effect> effect;
        // The element of an effect whose key this build does not know.
        std::unique_ptr<juce::XmlElement> unknownState;
    };
    using Channel = std::array<Slot, kNumSlots>;

    struct NoRack {};
    explicit Preset(NoRack);

    static bool validSlot(int channel, int slot);
    static bool validChannel(int channel) { return channel >= 0 && channel < kNumChannels; }
    const Slot* slotAt(int channel, int slot) const;
    qz::Parameter* slotParameter(int channel, int slot, const juce::String& name) const;
    bool markChanged(bool changed);
    void putEffect(int channel, int slot, std::unique_ptr<qz::Effect> effect);
    void removeSlotInterpolations(int channel, int slot);
    void clearSlotLfoTargets(int channel, int slot);
    void sendLfoBinding(int lfo);
    void sendRawData(const ParamAddress& address, const qz::Parameter& parameter);
    void replaceAllEngines();
    Xfader* xfaderAt(int index) const;

    friend std::unique_ptr<Preset> readPresetXml(const juce::XmlElement& root, juce::String& failure);
    friend std::unique_ptr<Preset> loadPresetFromXml(const juce::XmlElement& element, bool modified,
                                                     const juce::File& file);
    friend bool savePresetToFile(Preset& preset, const juce::File& file);

    std::vector<PresetTag> reservedTags;
    std::vector<PresetTag> userTags;
    juce::File file;
    juce::String information;
    bool modified = false;
    std::unique_ptr<EffectRack> rack;
    std::array<Channel, kNumChannels> channels;
    std::vector<std::unique_ptr<Xfader>> xfaders;
    std::array<int, 3> smart{-1, -1, -1};
    std::unique_ptr<qz::Effect> globalEffect;
    std::unique_ptr<qz::Effect> outputEffect;
};
