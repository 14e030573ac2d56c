// The PortMidi and PortTime calls the MIDI input makes, behind one interface:
// the system's library in the program, a stand-in in tests.
#pragma once

#include <portmidi.h>
#include <porttime.h>

#include <cstdint>

class PortMidiApi
{
public:
    virtual ~PortMidiApi() = default;

    virtual PtError timerStart(int resolution, PtCallback* callback, void* user) = 0;   // Pt_Start
    virtual PtError timerStop() = 0;                                                     // Pt_Stop
    virtual PtTimestamp timerTime() = 0;                                                 // Pt_Time
    virtual PmError initialize() = 0;                                                    // Pm_Initialize
    virtual PmError terminate() = 0;                                                     // Pm_Terminate
    virtual int countDevices() = 0;                                                      // Pm_CountDevices
    virtual const PmDeviceInfo* deviceInfo(PmDeviceID id) = 0;                           // Pm_GetDeviceInfo
    // Pm_OpenInput without driver information, PortMidi's own clock.
    virtual PmError openInput(PortMidiStream** stream, PmDeviceID id, int32_t bufferSize) = 0;
    virtual PmError close(PortMidiStream* stream) = 0;                                   // Pm_Close
    virtual PmError poll(PortMidiStream* stream) = 0;                                    // Pm_Poll
    virtual int read(PortMidiStream* stream, PmEvent* buffer, int32_t length) = 0;        // Pm_Read
    virtual PmError setChannelMask(PortMidiStream* stream, int mask) = 0;                // Pm_SetChannelMask

    // The system's PortMidi.
    static PortMidiApi& system();
};
