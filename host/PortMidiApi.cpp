/*
 * Forwards each virtual call straight to the PortMidi or PortTime function behind it and returns
 * that library's result unchanged, so error codes and negative read counts reach the caller as
 * they are. The object has no state of its own.
 */
#include "host/PortMidiApi.h"

namespace {

class SystemPortMidi final : public PortMidiApi
{
public:
    PtError timerStart(int resolution, PtCallback* callback, void* user) override
    {
        return Pt_Start(resolution, callback, user);
    }
    PtError timerStop() override { return Pt_Stop(); }
    PtTimestamp timerTime() override { return Pt_Time(); }
    PmError initialize() override { return Pm_Initialize(); }
    PmError terminate() override { return Pm_Terminate(); }
    int countDevices() override { return Pm_CountDevices(); }
    const PmDeviceInfo* deviceInfo(PmDeviceID id) override { return Pm_GetDeviceInfo(id); }
    PmError openInput(PortMidiStream** stream, PmDeviceID id, int32_t bufferSize) override
    {
        // The last two nulls are the time procedure and its data; without them, events are stamped
        // by the library's own clock.
        return Pm_OpenInput(stream, id, nullptr, bufferSize, nullptr, nullptr);
    }
    PmError close(PortMidiStream* stream) override { return Pm_Close(stream); }
    PmError poll(PortMidiStream* stream) override { return Pm_Poll(stream); }
    int read(PortMidiStream* stream, PmEvent* buffer, int32_t length) override
    {
        return Pm_Read(stream, buffer, length);
    }
    PmError setChannelMask(PortMidiStream* stream, int mask) override { return Pm_SetChannelMask(stream, mask); }
};

}  // namespace

PortMidiApi& PortMidiApi::system()
{
    // Constructed on the first call, which C++ makes thread-safe, and shared by every later
    // caller.
    static SystemPortMidi api;
    return api;
}

#if defined(__SANITIZE_ADDRESS__)
// PortMidi keeps a few small allocations for the life of the process (the
// default devices' names, the timer thread's parameters): not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    // Each line names a function; a leak with a matching frame in its allocation stack is not
    // reported.
    return "leak:find_default_device\nleak:Pt_Start\n";
}
#endif
