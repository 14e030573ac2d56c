// The vendor-specific codes between the instrument and the maker's standalone
// program (index 'brwk'): what the instrument answers, and the codes it sends
// while the standalone program is its host. Holds the instrument's
// vendorSpecific (given the base's answer for the other hosts' codes),
// sendToStandalone and setSongPlaying.
//
// Thread rule: the message thread (the host calls vendorSpecific on its GUI
// thread; the editor starts and stops the song); the values it stores for the
// audio thread are single atomics read once per block.
#pragma once

#include <cstddef>
#include <cstdint>

class MV2BaseClass;
struct ClickSounds;
template <typename Base>
class XPadPlug;

class VendorCodes
{
public:
    static constexpr size_t kHostTextBound = 64;   // 'vers' and 'bldn' texts, bytes

    // kit is the instrument's state, song and processing switch; clicks the
    // metronome whose fader 'cl1v' sets.
    VendorCodes(XPadPlug<MV2BaseClass>& kit, ClickSounds& clicks) : kit(kit), clicks(clicks) {}

    // base is what the instrument's base answered for the same call: the
    // answer for any index other than 'brwk'.
    intptr_t vendorSpecific(intptr_t base, int32_t index, intptr_t value, void* ptr, float opt);
    // The standalone program's codes go out only while it is the host.
    intptr_t sendToStandalone(const char* code, void* ptr, float opt);
    // The song starts or stops; under the standalone program through its
    // transport ('splp' from the song's position, 'stop').
    void setSongPlaying(bool play);

private:
    XPadPlug<MV2BaseClass>& kit;
    ClickSounds& clicks;
};
