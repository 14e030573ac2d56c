// The parameter layers of the instrument object, above the sampler core:
// the ten host parameters (ParameterPlug) and the pool of parameter changes
// timed to the sample (ParameterPlugWithSampler). MIDI learn (the
// MidiActionUser part) and the host parameters (hostBindings) drive the
// instrument's parameter objects; an unbound host parameter reads 0 and shows
// nothing. Parameter changes made elsewhere reach the host through the
// ParamSetListener part.
#pragma once

#include "platform/vst2/AEffect.h"
#include "plugin/HostParameterBindings.h"
#include "plugin/LayerPresetHolders.h"
#include "plugin/MidiActionUser.h"
#include "sampler/TimedRequest.h"
#include "platform/vst2/VstStrings.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

class Sampler;

template <typename Base, int NParams, int NSlots>
class ParameterPlug : public Base, public MidiActionUser, public ParamSetListener
{
public:
    static constexpr int kHostParameters = NParams;
    static constexpr int kLearnSlots = NSlots;
    static_assert(NSlots == MidiActionUser::kSlotCount, "MIDI learn has one slot per learnable controller");

    ParameterPlug(audioMasterCallback audioMaster, int32_t numPrograms)
        : Base(audioMaster, numPrograms, NParams)
    {
        // Bindings replaced by the editor are freed after the audio thread passed two blocks.
        setBlockClock(&this->blockCounter);
    }

    // First refusal on host-parameter calls (the instrument refuses while a
    // program or bank change is pending).
    virtual int32_t parameterOverride(int32_t /*index*/) { return 0; }

    void setParameter(int32_t index, float value) override
    {
        if (!validIndex(index) || parameterOverride(index) || reentryGuard)
            return;
        reentryGuard = 1;
        applyBinding(index, value);
        reentryGuard = 0;
    }

    // The real value, also while a change is pending: a host that reads its
    // parameters back then must not store zeros.
    float getParameter(int32_t index) override
    {
        return validIndex(index) ? boundValue(index) : 0.0f;
    }

    void getParameterDisplay(int32_t index, char* text) override
    {
        *text = 0;
        if (validIndex(index) && !parameterOverride(index))
            bindingDisplay(index, boundValue(index), text);
    }

    void getParameterName(int32_t index, char* text) override
    {
        if (validIndex(index))
            std::snprintf(text, 24, "Param %d", index + 1);   // the dispatcher gives room and cuts
    }

    bool parameterValueText(int32_t index, char* text, float value) override
    {
        if (text)
            *text = 0;
        if (!text || !validIndex(index) || parameterOverride(index))
            return false;
        return bindingDisplay(index, value, text);
    }

    float parameterTextValue(int32_t index, const char* text) override
    {
        if (!text || !validIndex(index) || parameterOverride(index))
            return 0.0f;
        return bindingParse(index, text);
    }

    // A parameter changed elsewhere (editor, MIDI learn, a knob): every host
    // index bound to that parameter instance reports its new value.
    void parameterSet(MLParameterBase& parameter, float value, const ParamIndex& index) override
    {
        if (reentryGuard)
            return;
        reentryGuard = 1;
        hostBindings.forEachBoundTo(parameter, index, value, [this](int32_t i, float normalized) {
            if (!noGestures)
                this->beginEdit(i);
            this->setParameterAutomated(i, normalized);
            if (!noGestures)
                this->endEdit(i);
        });
        reentryGuard = 0;
    }

    // The ten host parameters' bindings; texts of the "Parameters" presets.
    HostParameterBindings hostBindings{*this, NParams};

protected:
    static bool validIndex(int32_t index) { return index >= 0 && index < NParams; }

    // The bindings of the host parameters.
    virtual float boundValue(int32_t index) { return hostBindings.value(index); }
    virtual void applyBinding(int32_t index, float value) { hostBindings.apply(index, value); }
    // Writes the display text of a normalized value; false without a binding.
    // The VST2 dispatcher gives at least kVstMaxParamStrLen + 1 bytes and cuts.
    virtual bool bindingDisplay(int32_t index, float value, char* text)
    {
        return hostBindings.display(index, value, std::span<char>(text, kVstMaxParamStrLen + 1));
    }
    virtual float bindingParse(int32_t index, const char* text) { return hostBindings.parse(index, text); }

    int32_t reentryGuard = 0;
    uint8_t noGestures = 0;
};

// Adds the pool of sample-timed parameter changes: a MIDI-learn slot's value
// applied a number of host frames later, in the sampler's sample clock.
template <typename Base, int NParams, int NSlots, int NRequests>
class ParameterPlugWithSampler : public ParameterPlug<Base, NParams, NSlots>, public ProcessRequestListener
{
public:
    static constexpr int kRequests = NRequests;

    ParameterPlugWithSampler(audioMasterCallback audioMaster, int32_t numPrograms)
        : ParameterPlug<Base, NParams, NSlots>(audioMaster, numPrograms)
    {
        for (int i = 0; i < NRequests; ++i) {
            requestPool[size_t(i)].listener = this;
            requestPool[size_t(i)].next = i + 1 < NRequests ? &requestPool[size_t(i + 1)] : nullptr;
        }
        freeRequests = &requestPool[0];
    }

    // MIDI learn's apply: value to slot target after delay host frames (at once
    // without a delay or without a free record). Answers false when the slot
    // has no action.
    bool applySlot(int32_t target, float value, int32_t delay) override;

    void requestDue(TimedRequest* request) override
    {
        applySlotNow(request->target, request->value);
        request->next = freeRequests;
        freeRequests = request;
    }

    int32_t freeRequestCount() const
    {
        int32_t count = 0;
        for (const TimedRequest* r = freeRequests; r; r = r->next)
            ++count;
        return count;
    }

    // Presets of the MIDI-learn bindings and of the host parameters' bindings.
    MidiLearnPresetHolder midiLearnPresets{*this};
    ParameterPresetHolder parameterPresets{this->hostBindings};

protected:
    // The MIDI-learn slots.
    virtual bool slotHasAction(int32_t target)
    {
        const ActionBinding* binding = this->target(target);
        return binding && binding->action;
    }
    virtual void applySlotNow(int32_t target, float value)
    {
        if (const ActionBinding* binding = this->target(target))
            binding->apply(value, 0);
    }

    Sampler* sampler = nullptr;   // set by the sampler layer
    std::array<TimedRequest, NRequests> requestPool{};
    TimedRequest* freeRequests = nullptr;
};
