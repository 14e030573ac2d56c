// The extra percussion slots: the percussion library's three pads ("One Shot
// Pad", "Shaker Pad", "Tambourine Pad") loaded into the slots behind the kit
// positions, and their pad settings as the state text keeps them ("perc n"
// blocks). Holds the instrument's loadPercussionSlots, percussionStateText
// and readPercussionState.
//
// Thread rule: the message thread only (library selection, the state text);
// the slots' pads are then played by the audio thread as the kit's are.
#pragma once

#include <string>

class MV2BaseClass;
class RawConfigFile;
struct LibraryCatalogue;
template <typename Base>
class XPadPlug;

class PercussionSlots
{
public:
    // kit holds the slots and the library list; the catalogue names the
    // percussion library (forgotten when it gives no kit).
    PercussionSlots(XPadPlug<MV2BaseClass>& kit, LibraryCatalogue& catalogue) : kit(kit), catalogue(catalogue) {}

    void loadPercussionSlots();
    std::string percussionStateText();
    void readPercussionState(RawConfigFile& text);

private:
    XPadPlug<MV2BaseClass>& kit;
    LibraryCatalogue& catalogue;
};
