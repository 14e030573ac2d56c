// Drum properties: per kit position (and extra percussion slot) a volume and
// a pitch factor, a velocity offset and a drum of another library, one line
// per position that differs from the defaults; and the kit preset text, which
// carries them in a "drumprops" block. Holds the instrument's names for these
// operations.
//
// Thread rule: the message thread only (state text, presets, the editor).
#pragma once

#include <cstdint>
#include <string>

class DrumSlotChooser;
class InstrumentSetup;
class MV2BaseClass;
class MicSet;
class ReaderContext;
class TextStream;
struct LibraryCatalogue;
struct StateTextContext;
template <typename Base>
class XPadPlug;

class DrumProperties
{
public:
    // kit holds the positions, their property rows and the extra slots;
    // chooser exchanges a position's drum for one a line names.
    DrumProperties(XPadPlug<MV2BaseClass>& kit, InstrumentSetup& kitSetup, MicSet& micSet,
                   const LibraryCatalogue& catalogue, StateTextContext& state, DrumSlotChooser& chooser)
        : kit(kit), kitSetup(kitSetup), micSet(micSet), catalogue(catalogue), state(state), chooser(chooser)
    {
    }

    void writeDrumProperties(TextStream& out, bool withExtraSlots);
    void writeExtraSlotProperties(TextStream& out);
    void writePositionProperties(TextStream& out, int32_t row);
    int readDrumProperties(ReaderContext& ctx);
    int readExtraSlotProperties(ReaderContext& ctx);
    int readDrumPropertyLine(ReaderContext& ctx);
    void writeKitPresetText(TextStream& out);
    // The kit preset text with an empty drum property block: the kit's drum
    // choice alone, as a built-in kit preset is measured against it.
    void writeKitChoiceText(TextStream& out);
    int readKitPresetText(ReaderContext& ctx);
    void readKitPresetString(const std::string& text, const char* name);

private:
    XPadPlug<MV2BaseClass>& kit;
    InstrumentSetup& kitSetup;
    MicSet& micSet;
    const LibraryCatalogue& catalogue;
    StateTextContext& state;
    DrumSlotChooser& chooser;
};
