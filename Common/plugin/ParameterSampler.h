// The sampler layer of the instrument object: the Sampler (kit model, key
// map, MIDI entry, voices) joins the parameter layers as a base, and the
// sample-timed parameter changes reach its clock and its request list.
#pragma once

#include "plugin/ParameterPlug.h"
#include "sampler/Sampler.h"

template <typename Base, int NParams, int NSlots, int NRequests>
class ParameterSampler : public ParameterPlugWithSampler<Base, NParams, NSlots, NRequests>, public Sampler
{
public:
    ParameterSampler(audioMasterCallback audioMaster, int32_t numPrograms)
        : ParameterPlugWithSampler<Base, NParams, NSlots, NRequests>(audioMaster, numPrograms)
    {
        this->sampler = this;
        setAudioLog(&this->audioLog());
        clearKeyState();
        resetPlayingState();
    }

    using ProcessRequestListenerBase = ParameterPlugWithSampler<Base, NParams, NSlots, NRequests>;
    // Both bases listen to timed requests: the sampler's own all-sound-off
    // goes to the sampler, every other request to the parameter pool.
    void requestDue(TimedRequest* request) override
    {
        if (request->listener == static_cast<Sampler*>(this))
            Sampler::requestDue(request);
        else
            ProcessRequestListenerBase::requestDue(request);
    }
};

template <typename Base, int NParams, int NSlots, int NRequests>
bool ParameterPlugWithSampler<Base, NParams, NSlots, NRequests>::applySlot(int32_t target, float value,
                                                                            int32_t delay)
{
    if (!slotHasAction(target))
        return false;
    TimedRequest* request = freeRequests;
    if (delay > 0 && request && sampler) {
        freeRequests = request->next;
        request->target = target;
        request->value = value;
        const double hostRate = this->getSampleRate() > 0.0f ? double(this->getSampleRate()) : 44100.0;
        const double libraryRate = sampler->libraryRate() > 0.0f ? double(sampler->libraryRate()) : hostRate;
        // A delay in host frames from the host's position lands where a note
        // at that frame would.
        request->dueTime = uint32_t(sampler->engineOffset(delay, hostRate / libraryRate)) + sampler->sampleClock();
        request->listener = this;
        sampler->scheduleRequest(request);
        return true;
    }
    applySlotNow(target, value);
    return true;
}
