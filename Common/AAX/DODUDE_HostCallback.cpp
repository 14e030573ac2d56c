// The VST2 host the instrument sees inside an AAX host: automation and edit
// gestures become AAX parameter requests, the time request is answered from
// the AAX transport, the instrument's MIDI goes to the output node, latency
// and window size go to the controller and the editor's view container.
#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_IParameter.h"
#include "platform/aax/AAX_ITransport.h"
#include "platform/aax/AAX_IViewContainer.h"
#include "platform/aax/AAX_MIDI.h"
#include "platform/vst2/AEffect.h"
#include "AAX/DODUDE.h"
#include "foundation/Log.h"
#include "platform/vst2/VstOpcodes.h"

#include <cstring>

namespace {

constexpr const char* kVendorString = "Avid";
constexpr const char* kProductString = "ProTools";

}  // namespace

// The wrapper comes from the effect's own resvd1 when that is set. A null effect, or a resvd1 that
// is still null, falls back to currentWrapper, and with neither the request answers 0, so nothing
// below runs without an instance.
intptr_t aaxHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    DODUDE* wrapper = effect ? reinterpret_cast<DODUDE*>(effect->resvd1) : nullptr;
    if (!wrapper)
        wrapper = currentWrapper;
    if (!wrapper)
        return 0;
    return wrapper->dispatchHostRequest(effect, opcode, index, value, ptr, opt);
}

intptr_t DODUDE::dispatchHostRequest(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt)
{
    // While EffectInit builds the instrument the record is only in the request.
    const AEffect* record = effect_ ? effect_ : effect;
    // With no record the count is 0, so no index is known and automation and edit gestures are
    // dropped.
    const int32_t parameters = record ? record->numParams : 0;
    const bool knownParameter = index >= 0 && index < parameters;
    switch (opcode) {
    case audioMasterAutomate:
        // The instrument counts parameters from 0 while GetParameter is asked one higher: with
        // numParams 16, indices 0 to 15 reach GetParameter(1) to GetParameter(16), and index 16 or
        // -1 is ignored. The gesture requests below must keep the same shift.
        if (knownParameter)
            if (AAX_IParameter* parameter = GetParameter(index + 1))
                parameter->SetNormalizedValue(static_cast<double>(opt));
        return 0;
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterGetTime:
        fillTimeInfo(static_cast<int32_t>(value), timeInfo_);
        // The record is a member, so the pointer outlives this call, but the next time request
        // overwrites it. Fields count only where their flag is set.
        return reinterpret_cast<intptr_t>(&timeInfo_);
    case audioMasterProcessEvents:
        // The render thread writes no log: the lines are counted and written
        // by the next call on another thread.
        if (renderingOnThisThread())
            eventListsWhileRendering_.fetch_add(1, std::memory_order_relaxed);
        else
            logDebug("AudioMaster send Events\n");
        sendEventsToHost(static_cast<const VstEvents*>(ptr));
        return 0;
    case audioMasterIOChanged:
        if (AAX_IController* controller = Controller(); controller && record)
            controller->SetSignalLatency(record->initialDelay);
        return 0;
    case audioMasterSizeWindow:
        if (AAX_CEffectGUI* editor = editor_.load(std::memory_order_acquire); editor && instrumentEditorOpen())
            if (AAX_IViewContainer* container = editor->GetViewContainer()) {
                AAX_Point size;
                // The request carries the width in index and the height in value: index 800 with
                // value 600 gives horz 800 and vert 600.
                size.vert = static_cast<float>(value);
                size.horz = static_cast<float>(index);
                container->SetViewSize(size);
            }
        return 0;
    case audioMasterGetVendorString:
        // The extra byte copies the terminator, 5 bytes for "Avid", so the instrument's buffer
        // must hold the whole text.
        if (ptr)
            std::memcpy(ptr, kVendorString, std::strlen(kVendorString) + 1);
        return 0;
    case audioMasterGetProductString:
        if (ptr)
            std::memcpy(ptr, kProductString, std::strlen(kProductString) + 1);
        return 0;
    case audioMasterBeginEdit:
        // Touch opens the gesture that Release closes in audioMasterEndEdit; both need the same
        // index check and shift, or a parameter would stay held.
        if (knownParameter)
            if (AAX_IParameter* parameter = GetParameter(index + 1))
                parameter->Touch();
        return 0;
    case audioMasterEndEdit:
        if (knownParameter)
            if (AAX_IParameter* parameter = GetParameter(index + 1))
                parameter->Release();
        return 0;
    default:
        // A host that supports nothing else: canDo, vendor calls, rate and
        // block-size requests all answer 0.
        return 0;
    }
}

// Returns whether the transport plays. Each group of fields is looked up only when the mask asks
// for it, and its flag is set only when the transport answered. The position must come before the
// meter, because the bar start is worked out from ppqPos and location.
bool DODUDE::fillTimeInfo(int32_t mask, VstTimeInfo& record)
{
    const AAX_ITransport* transport = transport_.load(std::memory_order_acquire);
    if (!transport)
        return false;
    bool playing = false;
    transport->IsTransportPlaying(&playing);
    uint32_t ticksPerQuarter = 0;
    // A failed or zero answer would make the divisions below meaningless, so the default
    // resolution stands in.
    if (transport->GetTicksPerQuarter(&ticksPerQuarter) != AAX_SUCCESS || ticksPerQuarter == 0)
        ticksPerQuarter = kDefaultTicksPerQuarter;
    // At 960000 ticks per quarter, a position of 1440000 ticks becomes 1.5 quarter notes.
    const double tick = 1.0 / static_cast<double>(ticksPerQuarter);   // quarter notes
    int32_t flags = playing ? kVstTransportPlaying : 0;

    if (mask & kVstTempoValid) {
        double tempo = 0.0;
        if (transport->GetCurrentTempo(&tempo) == AAX_SUCCESS) {
            flags |= kVstTempoValid;
            uint32_t ticksPerBeat = 0;
            // Scales a tempo counted in the meter's beats to quarter notes per minute: 120 beats
            // of 480000 ticks each, at 960000 ticks per quarter, give 60. Without a usable beat
            // length the tempo is kept as read.
            if (transport->GetCurrentTicksPerBeat(&ticksPerBeat) == AAX_SUCCESS && ticksPerBeat != 0)
                tempo = tempo * static_cast<double>(ticksPerBeat) / static_cast<double>(ticksPerQuarter);
            record.tempo = tempo;
        } else {
            record.tempo = 0.0;
        }
    }

    int64_t location = 0;
    bool positionValid = false;
    // A request for bars alone needs the position too, so it can also set the ppq flag.
    if (mask & (kVstPpqPosValid | kVstBarsValid)) {
        if (transport->GetCurrentNativeSampleLocation(&location) != AAX_SUCCESS) {
            location = 0;
            record.samplePos = 0.0;
            record.ppqPos = 0.0;
        } else {
            record.samplePos = static_cast<double>(location);
            int64_t ticks = 0;
            // The ticks belong to the sample location just read, so samplePos and ppqPos describe
            // the same moment.
            if (transport->GetCustomTickPosition(&ticks, location) == AAX_SUCCESS) {
                flags |= kVstPpqPosValid;
                positionValid = true;
                record.ppqPos = static_cast<double>(ticks) * tick;
            } else {
                record.ppqPos = 0.0;
            }
        }
    }

    if (mask & kVstCyclePosValid) {
        bool looping = false;
        int64_t start = 0;
        int64_t end = 0;
        if (transport->GetCurrentLoopPosition(&looping, &start, &end) == AAX_SUCCESS) {
            // The loop bounds are valid even while looping is off; the separate active flag tells
            // whether the cycle runs.
            flags |= kVstCyclePosValid;
            record.cycleStartPos = static_cast<double>(start) * tick;
            record.cycleEndPos = static_cast<double>(end) * tick;
            if (looping)
                flags |= kVstTransportCycleActive;
        } else {
            record.cycleStartPos = 0.0;
            record.cycleEndPos = 0.0;
        }
    }

    if (mask & (kVstTimeSigValid | kVstBarsValid)) {
        int32_t numerator = 0;
        int32_t denominator = 0;
        // The denominator divides in the bar start below, so zero or less counts as no meter.
        if (transport->GetCurrentMeter(&numerator, &denominator) == AAX_SUCCESS && denominator > 0) {
            flags |= kVstTimeSigValid;
            record.timeSigNumerator = numerator;
            record.timeSigDenominator = denominator;
            // The bar start only while playing, and only from a valid position.
            if (playing && (mask & kVstBarsValid) && positionValid) {
                int32_t bars = 0;
                int32_t beats = 0;
                int64_t displayTicks = 0;
                if (transport->GetBarBeatPosition(&bars, &beats, &displayTicks, location) == AAX_SUCCESS) {
                    flags |= kVstBarsValid;
                    // Beats count from 1, so the first beat adds nothing. In 6/8 on beat 4 with no
                    // ticks left over, (4 - 1) * 4 / 8 is 1.5 quarter notes, and a ppqPos of 7.5
                    // puts the bar start at 6.0.
                    record.barStartPos = record.ppqPos - ((beats - 1) * 4.0 / denominator
                                                          + static_cast<double>(displayTicks) * tick);
                }
            }
        }
    }

    // Assigned as a whole, so no flag from an earlier request survives.
    record.flags = flags;
    return playing;
}

void DODUDE::sendEventsToHost(const VstEvents* events)
{
    // Only inside this instance's render call, on its thread: the node is the
    // call's, and no other thread may post to it.
    if (!events || !midiOut_ || !renderingOnThisThread())
        return;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        // The cast below is valid only for MIDI events, so other types are skipped and the rest of
        // the list still goes out.
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        AAX_CMidiPacket packet;
        // A negative offset becomes 0; cast directly to unsigned, -1 would turn into 4294967295.
        packet.mTimestamp = static_cast<uint32_t>(midi->deltaFrames > 0 ? midi->deltaFrames : 0);
        packet.mLength = 3;
        for (int b = 0; b < 3; ++b)
            packet.mData[b] = static_cast<uint8_t>(midi->midiData[b]);
        packet.mIsImmediate = false;
        // A refused packet ends the list, and the events after it are dropped.
        if (midiOut_->PostMIDIPacket(&packet) != AAX_SUCCESS)
            break;
    }
}
