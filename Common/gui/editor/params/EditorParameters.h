// The editor's parameter objects: one object per kind of value (channel
// volume, pan, solo, a send, an insert effect's parameter, a host knob, the
// master volume), an index picks the channel or slot. The editor's controls,
// MIDI learn and host automation all set values through them, so that a
// change from any source moves the engine and every control showing it.
//
// Threads: on the editor's GUI thread a change writes the engine and moves
// the controls at once. Any other thread (host automation) only writes the
// engine value, atomically, and marks the parameter dirty; the editor's idle
// call (refreshDirty) then shows the value. Controls are never touched off
// the GUI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "mixer/ChannelMask.h"
#include "plugin/MLParameterBase.h"

namespace VSTGUI {
class CControl;
}
class Mixer;
class OutChannel;
struct PadEntry;
class PosHolder;
class Position;
class PresetParamUser;

// The registry ids of the editor's parameters.
enum EditorParameterId : int32_t
{
    kParamMixVol = 1,
    kParamMixSolo = 2,
    kParamMixMute = 3,
    kParamMixPhase = 4,
    kParamFade = 5,
    kParamMixPan = 6,
    kParamMixPanRight = 7,
    kParamPadPitch = 8,
    kParamPadSwell = 9,
    kParamPadEnvEnable = 10,
    kParamPadEnvTrig = 11,
    kParamPadRelease = 12,
    kParamPadHold = 13,
    kParamPadAttack = 14,
    kParamPadDecay = 15,
    kParamPadSustain = 16,
    kParamPadOffset = 17,
    kParamBleed = 18,
    kParamOutVolume = 19,
    kParamOutRightVolume = 20,
    kParamOutPan = 21,
    kParamOutPanRight = 22,
    kParamMicFade = 23,
    kParamMicBleed = 24,
    kParamEffect = 25,
    kParamSend = 26,
    kParamSendBleed = 27,
    kParamMasterVolume = 28,
    kParamRelay = 29,
};

// What the parameters need of the editor: whether its window is built, the
// thread, and the controls that show a value.
class ParameterEditor
{
public:
    virtual ~ParameterEditor() = default;
    // The window is open and its views are built.
    virtual bool isEditorOpen() const = 0;
    virtual bool hasMixerView() const = 0;
    // Whether the caller runs on the editor's GUI thread.
    virtual bool onGuiThread() const = 0;
    // The mixer page's control of a parameter id on a strip, or none.
    virtual VSTGUI::CControl* mixerControl(int32_t parameterId, int32_t strip) = 0;
    // The mixer page's fade control of the strip that shows a microphone
    // channel (the first strip's when none does), or none.
    virtual VSTGUI::CControl* micFadeControl(int32_t micChannel) = 0;
    virtual VSTGUI::CControl* relayKnob(int32_t /*slot*/) { return nullptr; }
    virtual VSTGUI::CControl* masterVolumeKnob() { return nullptr; }
    // The song transport's button of a parameter id (51 play, 52 stop, 54
    // loop, 55 record), or none.
    virtual VSTGUI::CControl* transportButton(int32_t /*parameterId*/) { return nullptr; }
    // The editor's song transport as the transport parameters drive it; any
    // thread (host automation): only the transport state changes, the
    // buttons follow in idle.
    virtual void startStopSong(bool /*start*/, bool /*fromAutomation*/) {}
    virtual void stopAndRewind(bool /*fromAutomation*/) {}
    // The record button pressed while the song stands (GUI thread).
    virtual void setArmedWhileStopped(bool /*armed*/) {}
    virtual void songChanged() {}
    // The preset builder panel's number field of a parameter id and the
    // target it shows (the panel's instrument and articulation, its channel,
    // its insert or its send), or none: no panel, or nothing of that kind
    // selected in it. GUI thread.
    virtual VSTGUI::CControl* builderField(int32_t /*parameterId*/, ParamIndex* /*shown*/) { return nullptr; }
};

// The instrument's parts the parameters write.
struct ParameterTargets
{
    Mixer* mixer = nullptr;
    // The mixer page's channels in display order.
    const std::array<uint16_t, 128>* displayChannels = nullptr;
    const int32_t* displayChannelCount = nullptr;
    // The audience perspective: stereo pans are shown and set mirrored.
    const uint8_t* reverseStereo = nullptr;
    // Channels whose pair pans move together.
    const ChannelMask* panLinks = nullptr;
    PresetParamUser* knobs = nullptr;
    // The kit positions with their articulations (ix1 position, ix2 articulation).
    const PosHolder* positions = nullptr;
    // The position whose changes also reach the last position of the list
    // (the instrument's linked pad); none or -1: no position.
    const int32_t* linkedPad = nullptr;
    // A position's tuning: the pitch factor the instrument puts on all its
    // pads (none: 1). The pitch parameter counts from it.
    std::function<float(int32_t position)> positionTuning;
};

class EditorParameterBase : public MLParameterBase
{
public:
    EditorParameterBase(std::string name, std::string key, std::shared_ptr<const ParamFunction> function,
                        float defaultPosition = 0.0f);

    const std::string& key() const { return key_; }
    // The number of valid values of ix1, ix2 and ix3 (0: not used).
    virtual int32_t countFirst(const Index&) const { return 0; }
    virtual int32_t countSecond(const Index&) const { return 0; }
    virtual int32_t countThird(const Index&) const { return 0; }
    // The display name of one instance.
    virtual std::string displayName(const Index&) const { return plainName(); }
    // The control that shows the value of an index, or none.
    virtual VSTGUI::CControl* control(const Index& index) const = 0;
    // Shows the current value on the controls of an index.
    virtual void refresh(const Index& index) = 0;
    // Idle, GUI thread: shows what changed off the GUI thread.
    virtual void refreshDirty() = 0;
    bool isDirty() const { return dirty_.load(std::memory_order_acquire); }

protected:
    void markDirty() { dirty_.store(true, std::memory_order_release); }
    bool takeDirty() { return dirty_.exchange(false, std::memory_order_acq_rel); }

private:
    std::string key_;
    std::atomic<bool> dirty_{false};
};

// The common behaviour over the editor: controls are moved only on the GUI
// thread while the editor is open; the engine is written in every case.
template <class Editor>
class EditorParameter : public EditorParameterBase
{
public:
    EditorParameter(Editor* editor, ParameterTargets targets, std::string name, std::string key,
                    std::shared_ptr<const ParamFunction> function, float defaultPosition = 0.0f)
        : EditorParameterBase(std::move(name), std::move(key), std::move(function), defaultPosition)
        , editor(editor)
        , targets(targets)
    {
    }

    void setValue(float value, const Index& index, int32_t flags) override
    {
        if (!onGuiThread()) {
            setTargetValue(value, index);
            markDirty();
            return;
        }
        const bool open = isEditorOpen();
        VSTGUI::CControl* shown = open ? control(index) : nullptr;
        // A value without a control of its own shows in the preset builder's
        // field while that shows its target.
        const bool inBuilder = open && !shown && builderId() > 0;
        const bool changed = (shown || inBuilder) && !(getTargetValue(index) == value);
        if (shown) {
            if (changed)
                setControlValue(shown, value, flags != 0);
            setControlText(shown, value, flags != 0);
        }
        setTargetValue(value, index);
        if (inBuilder)
            showInBuilder(changed, value, index, flags != 0);
    }

    float getValue(const Index& index) const override
    {
        return accepts(index) ? getTargetValue(index) : function().toValue(defaultPosition());
    }

    void refresh(const Index& index) override
    {
        if (!accepts(index) || !isEditorOpen())
            return;
        if (VSTGUI::CControl* shown = control(index)) {
            const float value = getTargetValue(index);
            setControlValue(shown, value, true);
            setControlText(shown, value, true);
        }
    }

    void refreshDirty() override
    {
        if (!isEditorOpen() || !takeDirty())
            return;
        refreshBuilder();
        const int32_t first = countFirst(Index{});
        if (first <= 0) {
            refresh(Index{});
            return;
        }
        for (int32_t i = 0; i < first; ++i)
            refresh(Index{i, 0, 0, 0});
    }

    // The registry id of the preset builder's field that shows this kind of
    // parameter (0: the panel shows none).
    virtual int32_t builderId() const { return 0; }
    // How many of the index numbers name one target (the channel; the pad
    // and articulation; those and the microphone...).
    virtual int32_t targetWidth() const { return 1; }
    // The panel's field while the panel shows the target of an index, or none.
    VSTGUI::CControl* builderControl(const Index& index) const;
    // Moves the panel's field to a value of that target when it changed;
    // the field reads its text through the parameter.
    void showInBuilder(bool changed, float value, const Index& index, bool redraw) const;
    // The panel's field shows its target's present value again.
    void refreshBuilder() const;

    virtual bool isEditorOpen() const { return editor && editor->isEditorOpen(); }
    // Moves a control to the value's normalized position.
    virtual void setControlValue(VSTGUI::CControl* shown, float value, bool redraw) const;
    virtual void setControlText(VSTGUI::CControl*, float, bool) const {}
    virtual void setTargetValue(float value, const Index& index) = 0;
    virtual float getTargetValue(const Index& index) const = 0;

protected:
    bool onGuiThread() const { return !editor || editor->onGuiThread(); }

    Editor* editor;
    ParameterTargets targets;
};

// The variant whose controls are the editor's own knobs.
template <class Editor>
class MV2EditorParameter : public EditorParameter<Editor>
{
public:
    using EditorParameter<Editor>::EditorParameter;
};

using EditorParam = EditorParameter<ParameterEditor>;

// --- mixer channels ----------------------------------------------------------------

// A value of a mixer channel and its stereo partner; a change is always
// addressed to the left channel of a pair (a right channel's index does nothing).
class ChannelParam : public EditorParam
{
public:
    using EditorParam::EditorParam;

    void setValue(float value, const Index& index, int32_t flags) override;
    std::string displayName(const Index& index) const override;
    void setTargetValue(float value, const Index& index) override;
    float getTargetValue(const Index& index) const override;

    // The channel number an index names (-1: none).
    virtual int32_t channelNumber(const Index& index) const = 0;
    virtual float readTarget(const OutChannel& channel, const Index& index) const = 0;
    virtual void writeTarget(float value, OutChannel& channel, const Index& index) = 0;
    // Shows a value in the control of the index after a change.
    virtual void showValue(bool changed, float value, const Index& index, bool redraw);
    // The partner takes the value scaled by its gain over the channel's (volumes).
    virtual bool keepsPairRatio() const { return false; }

protected:
    // The channel and, for the left channel of a pair, its partner.
    OutChannel* resolve(const Index& index, OutChannel** partner) const;
    // Writes the channel and its partner; answers whether a channel was found.
    bool writePair(float value, const Index& index, bool* changed);
};

// The channels of the mixer page in display order (ix1: the strip).
class DisplayChannelParam : public ChannelParam
{
public:
    using ChannelParam::ChannelParam;

    int32_t countFirst(const Index&) const override;
    bool accepts(const Index& index) const override;
    int32_t channelNumber(const Index& index) const override;
    bool isEditorOpen() const override { return EditorParam::isEditorOpen() && editor->hasMixerView(); }
    VSTGUI::CControl* control(const Index& index) const override;
    void showValue(bool changed, float value, const Index& index, bool redraw) override;

    int32_t id = 0;   // which strip control shows it
};

class MicVolParam : public DisplayChannelParam
{
public:
    MicVolParam(ParameterEditor* editor, ParameterTargets targets);
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
    bool keepsPairRatio() const override { return true; }
    void showValue(bool changed, float value, const Index& index, bool redraw) override;
    void setControlText(VSTGUI::CControl* shown, float value, bool redraw) const override;
};

class MicSoloParam : public DisplayChannelParam
{
public:
    MicSoloParam(ParameterEditor* editor, ParameterTargets targets);
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
};

class MicMuteParam : public DisplayChannelParam
{
public:
    MicMuteParam(ParameterEditor* editor, ParameterTargets targets);
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
};

// Value 1 is the normal polarity, 0 reversed.
class MicPhaseParam : public DisplayChannelParam
{
public:
    MicPhaseParam(ParameterEditor* editor, ParameterTargets targets);
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
};

// The pan of a mono or left channel; with the audience perspective the pair's
// image is mirrored (1 - value on the right channel when the pair is not linked).
class MicPanParam : public DisplayChannelParam
{
public:
    MicPanParam(ParameterEditor* editor, ParameterTargets targets, std::string name = "Pan",
                std::string key = "mixpan", float defaultPosition = 0.5f);
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index& index) override;
    // "<50", ">0<", "25>" on a control wider than twice its height, else "<", "-", ">".
    void setControlText(VSTGUI::CControl* shown, float value, bool redraw) const override;

protected:
    bool mirrored() const { return targets.reverseStereo && *targets.reverseStereo; }
    bool linked(const Index& index) const;
};

// The pan of the right channel of a pair (mirrored into the left one's in the
// audience perspective).
class MicPanRParam : public MicPanParam
{
public:
    MicPanRParam(ParameterEditor* editor, ParameterTargets targets);
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index& index) override;
};

// Any mixer channel by number: 0-63 microphones, 64-95 buses, 96-127 outputs.
class OutChannelParam : public ChannelParam
{
public:
    using ChannelParam::ChannelParam;

    int32_t countFirst(const Index&) const override { return 128; }
    bool accepts(const Index& index) const override;
    int32_t channelNumber(const Index& index) const override { return index.ix1; }
    VSTGUI::CControl* control(const Index&) const override { return nullptr; }
    // The preset builder panel shows these; without it nothing is shown.
    void showValue(bool changed, float value, const Index& index, bool redraw) override
    {
        showInBuilder(changed, value, index, redraw);
    }
};

class OCVolParam : public OutChannelParam
{
public:
    OCVolParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamOutVolume; }
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
    bool keepsPairRatio() const override { return true; }
};

// The right channel's gain relative to the left one's.
class OCVolRParam : public OutChannelParam
{
public:
    OCVolRParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamOutRightVolume; }
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
    float getTargetValue(const Index& index) const override;
};

class OCPanParam : public OutChannelParam
{
public:
    OCPanParam(ParameterEditor* editor, ParameterTargets targets, std::string name = "Pan", std::string key = "pan");
    int32_t builderId() const override { return kParamOutPan; }
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
};

class OCPanRParam : public OCPanParam
{
public:
    OCPanRParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamOutPanRight; }
    float readTarget(const OutChannel& channel, const Index&) const override;
    void writeTarget(float value, OutChannel& channel, const Index&) override;
    float getTargetValue(const Index& index) const override;
};

// Channels below 96; ix2 selects the send.
class PBAuxParam : public OutChannelParam
{
public:
    using OutChannelParam::OutChannelParam;
    int32_t countFirst(const Index&) const override { return 96; }
    int32_t countSecond(const Index&) const override { return 16; }
    int32_t targetWidth() const override { return 2; }
    bool accepts(const Index& index) const override;
    std::string displayName(const Index& index) const override;
};

class PBSendParam : public PBAuxParam
{
public:
    PBSendParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamSend; }
    float readTarget(const OutChannel& channel, const Index& index) const override;
    void writeTarget(float value, OutChannel& channel, const Index& index) override;
};

// Microphone channels only.
class PBMicParam : public OutChannelParam
{
public:
    using OutChannelParam::OutChannelParam;
    int32_t countFirst(const Index&) const override;
    bool accepts(const Index& index) const override;
    float readTarget(const OutChannel& channel, const Index& index) const override;
    void writeTarget(float value, OutChannel& channel, const Index& index) override;
    virtual float readChannel(const OutChannel& channel, const Index& index) const = 0;
    virtual void writeChannel(float value, OutChannel& channel, const Index& index) = 0;
};

class PBMicFadeParam : public PBMicParam
{
public:
    PBMicFadeParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamMicFade; }
    float readChannel(const OutChannel& channel, const Index&) const override;
    void writeChannel(float value, OutChannel& channel, const Index&) override;
};

class PBMicBleedParam : public PBMicParam
{
public:
    PBMicBleedParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamMicBleed; }
    float readChannel(const OutChannel& channel, const Index&) const override;
    void writeChannel(float value, OutChannel& channel, const Index&) override;
};

class PBSendBleedParam : public PBMicParam
{
public:
    PBSendBleedParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamSendBleed; }
    int32_t countSecond(const Index&) const override { return 16; }
    int32_t targetWidth() const override { return 2; }
    bool accepts(const Index& index) const override;
    std::string displayName(const Index& index) const override;
    float readChannel(const OutChannel& channel, const Index& index) const override;
    void writeChannel(float value, OutChannel& channel, const Index& index) override;
};

// --- microphones, effects, knobs, master ------------------------------------------------

// The fade of a microphone of the master set (ix1); the right microphone of a
// stereo pair follows its left one.
class MicFadeParam : public EditorParam
{
public:
    MicFadeParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t countFirst(const Index&) const override;
    bool accepts(const Index& index) const override;
    std::string displayName(const Index& index) const override;
    bool isEditorOpen() const override { return EditorParam::isEditorOpen() && editor->hasMixerView(); }
    VSTGUI::CControl* control(const Index& index) const override;
    void setTargetValue(float value, const Index& index) override;
    float getTargetValue(const Index& index) const override;
};

// Parameter ix3 (0-8) of the chain effect in insert slot ix2 (0-4) of channel ix1.
class EffectParam : public EditorParam
{
public:
    // The chain effect's nine macros are its parameters 0 to 8.
    static constexpr int32_t kFirstEngineParameter = 0;

    EffectParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t countFirst(const Index&) const override { return 128; }
    bool accepts(const Index& index) const override;
    std::string displayName(const Index& index) const override;
    VSTGUI::CControl* control(const Index&) const override { return nullptr; }
    int32_t builderId() const override { return kParamEffect; }
    int32_t targetWidth() const override { return 3; }
    // Without a chain effect in the slot nothing is written, shown or marked.
    void setValue(float value, const Index& index, int32_t flags) override;
    void setTargetValue(float value, const Index& index) override;
    float getTargetValue(const Index& index) const override;

    // The chain effect behind an index, or none.
    class EffectDSP* findInsertEngine(const Index& index) const;
};

// Host parameter slot ix1 of the instrument's preset knobs.
class RelayParam : public MV2EditorParameter<ParameterEditor>
{
public:
    RelayParam(ParameterEditor* editor, ParameterTargets targets);
    std::string displayName(const Index& index) const override;
    bool isEditorOpen() const override { return EditorParam::isEditorOpen() && editor->hasMixerView(); }
    VSTGUI::CControl* control(const Index& index) const override;
    void setTargetValue(float value, const Index& index) override;
    float getTargetValue(const Index& index) const override;
};

class MasterVolParam : public EditorParam
{
public:
    MasterVolParam(ParameterEditor* editor, ParameterTargets targets);
    VSTGUI::CControl* control(const Index&) const override;
    void setTargetValue(float value, const Index&) override;
    float getTargetValue(const Index&) const override;
};

// --- kit positions ---------------------------------------------------------------------

// A setting of articulation ix2 of kit position ix1. A change also reaches the
// position's other articulations: those that are aliases of the edited one,
// and, for articulation 0, every articulation that is no alias. When ix1 is
// the instrument's linked pad, the last position of the list follows by the
// same rule.
class PadParam : public EditorParam
{
public:
    using EditorParam::EditorParam;

    int32_t countFirst(const Index&) const override;
    int32_t countSecond(const Index& index) const override;
    bool accepts(const Index& index) const override;
    std::string displayName(const Index& index) const override;
    VSTGUI::CControl* control(const Index&) const override { return nullptr; }
    int32_t targetWidth() const override { return 2; }
    void setTargetValue(float value, const Index& index) override;
    float getTargetValue(const Index& index) const override;

    virtual float readPad(const PadEntry& entry, const Index& index) const = 0;
    virtual void writePad(float value, const PadEntry& entry, const Index& index) = 0;

protected:
    // The articulation's entry when its pad is connected; none otherwise.
    const PadEntry* entryAt(const Index& index) const;

private:
    // Writes the articulations of position that follow the edited pad.
    void propagate(float value, const Position& position, const PadEntry& edited, const Index& index);
};

// The pitch ratio over 2 octaves and 3 semitones each way, relative to the
// position's tuning (1: as the position plays it).
class PadPitchParam : public PadParam
{
public:
    PadPitchParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadPitch; }
    float baseRatio(int32_t position) const;
    float readPad(const PadEntry& entry, const Index&) const override;
    void writePad(float value, const PadEntry& entry, const Index&) override;
};

// The articulation's swell: a gain of -12 to +12 dB on every new voice.
class PadSwellParam : public PadParam
{
public:
    PadSwellParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadSwell; }
    float readPad(const PadEntry& entry, const Index&) const override;
    void writePad(float value, const PadEntry& entry, const Index&) override;
};

// The articulation's envelope (attack, decay, sustain and the release fade) on or off.
class PadEnvEnableParam : public PadParam
{
public:
    PadEnvEnableParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadEnvEnable; }
    float readPad(const PadEntry& entry, const Index&) const override;
    void writePad(float value, const PadEntry& entry, const Index&) override;
};

// What starts the release fade: 0 the note-on (after hold), 0.5 aftertouch
// (a choke), 1 the note-off.
class PadEnvTrigParam : public PadParam
{
public:
    PadEnvTrigParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadEnvTrig; }
    float readPad(const PadEntry& entry, const Index&) const override;
    void writePad(float value, const PadEntry& entry, const Index&) override;
};

// A release time whose text reads as a share of the voice's length (0-200 %)
// when the articulation's envelope times are ratios of it.
class PadRatioCtrldParam : public PadParam
{
public:
    PadRatioCtrldParam(ParameterEditor* editor, ParameterTargets targets, std::string name, std::string key,
                       std::shared_ptr<const ParamFunction> function, float defaultPosition);

    void setText(std::string_view text, const Index& index, int32_t flags) override;
    char* getText(std::span<char> buffer, const Index& index) const override;
    char* normalizedToText(std::span<char> buffer, float normalized, const Index& index) const override;
    // Whether the articulation's envelope times are ratios of the voice's length.
    bool ratioControlled(const Index& index) const;
    const ParamFunction& ratioFunction() const { return *ratio; }

private:
    std::shared_ptr<const ParamFunction> ratio;
};

// The release fade's length (top of the knob: no release).
class PadReleaseParam : public PadRatioCtrldParam
{
public:
    PadReleaseParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadRelease; }
    float readPad(const PadEntry& entry, const Index&) const override;
    void writePad(float value, const PadEntry& entry, const Index&) override;
};

// How long a voice holds after its decay before a note-on release starts.
class PadHoldParam : public PadRatioCtrldParam
{
public:
    PadHoldParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadHold; }
    float readPad(const PadEntry& entry, const Index&) const override;
    void writePad(float value, const PadEntry& entry, const Index&) override;
};

// One value of the articulation's envelope record.
class PadEnvelopeParam : public PadParam
{
public:
    PadEnvelopeParam(ParameterEditor* editor, ParameterTargets targets, std::string name, std::string key,
                     std::shared_ptr<const ParamFunction> function, float defaultPosition, int slot);
    float readPad(const PadEntry& entry, const Index&) const override;
    void writePad(float value, const PadEntry& entry, const Index&) override;

private:
    int slot;
};

class PadAttackParam : public PadEnvelopeParam
{
public:
    PadAttackParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadAttack; }
};

class PadDecayParam : public PadEnvelopeParam
{
public:
    PadDecayParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadDecay; }
};

class PadSustainParam : public PadEnvelopeParam
{
public:
    PadSustainParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadSustain; }
};

// The sample start offset, -0.2 to +0.2 s.
class PadOffsetParam : public PadEnvelopeParam
{
public:
    PadOffsetParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamPadOffset; }
};

// A pad setting of one microphone (ix3) of the articulation.
class PadMicParam : public PadParam
{
public:
    using PadParam::PadParam;
    int32_t countThird(const Index& index) const override;
    int32_t targetWidth() const override { return 3; }
    bool accepts(const Index& index) const override;
    std::string displayName(const Index& index) const override;
};

// How loud the articulation sounds in microphone ix3 (its bleed, -36 to 0 dB);
// the right microphone of a stereo pair follows its left one.
class BleedParam : public PadMicParam
{
public:
    BleedParam(ParameterEditor* editor, ParameterTargets targets);
    int32_t builderId() const override { return kParamBleed; }
    float readPad(const PadEntry& entry, const Index& index) const override;
    void writePad(float value, const PadEntry& entry, const Index& index) override;
};
