// The settings window's switches that the instrument keeps as host options
// and as settings: user presets with the mixer's routes ("UserPresetRouts"),
// the host's transport stop stopping the song ("TransportStopsAll", stored
// inverted) and the MIDI input channel (told to the standalone program while
// it is the host). Holds the instrument's setTransportStopsAll and
// setMidiInChannel; the preset menus set the user preset routes here.
//
// Thread rule: the message thread (the settings window); the audio thread
// reads the options' bytes and the channel (an atomic) once per block.
#pragma once

#include <cstdint>

class MV2BaseClass;
struct HostOptions;
template <typename Base>
class XPadPlug;

class SettingSwitches
{
public:
    // kit stores the settings, the MIDI channel and talks to the host.
    SettingSwitches(XPadPlug<MV2BaseClass>& kit, HostOptions& options) : kit(kit), options(options) {}

    void setUserPresetRoutes(bool on);
    void setTransportStopsAll(bool on);
    // 0 to 15, or -1 for every channel.
    void setMidiInChannel(int32_t channel);

private:
    XPadPlug<MV2BaseClass>& kit;
    HostOptions& options;
};
