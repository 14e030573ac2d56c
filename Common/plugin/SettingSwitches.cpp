// The settings window's switches kept as host options and settings.
#include "plugin/SettingSwitches.h"

#include "plugin/HostOptions.h"
#include "plugin/MV2BaseClass.h"
#include "plugin/XPad.h"
#include "platform/vst2/AEffect.h"

#include <atomic>

void SettingSwitches::setUserPresetRoutes(bool on)
{
    // The byte serves the running instrument, the text keeps the choice as a setting; both change
    // together so they agree.
    options.userPresetRoutes = on ? 1 : 0;
    kit.setSetting("UserPresetRouts", on ? "1" : "0");
}

void SettingSwitches::setTransportStopsAll(bool on)
{
    options.stopSongOnHostStop = on ? 1 : 0;
    kit.setSetting("TransportStopsAll", on ? "0" : "1");
}

void SettingSwitches::setMidiInChannel(int32_t channel)
{
    kit.midiInChannel.store(channel, std::memory_order_release);
    // Sent one higher than stored: -1 (every channel) goes out as 0, channel 15 as 16.
    if (kit.hostIsStandalone)
        kit.hostVendorSpecific(vstFourCC("brwk"), vstFourCC("mich"), nullptr, float(channel + 1));
}
