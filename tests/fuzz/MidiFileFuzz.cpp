// Standard MIDI files as users and libraries bring them: read, their groove
// tags gathered, every track decoded, the groove transformed (quantised, its
// note-offs balanced, and a rule set like an e-drum mapping's), written and read
// again. Beyond crashes: a file the program writes must read back whole,
// with the notes it was given.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/ConfigFile.h"
#include "midi/GrooveFileInfo.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "midi/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Rules of every kind: ranges, fixed targets, velocity conditions, scaling,
// removal, channel moves, controllers and markers.
constexpr const char* kRules =
    "note 35-36 transpose 36\n"
    "note 38 velocities 0-40 scale 0.5 shift 12\n"
    "note 42 transpose 8 channel 10\n"
    "note 44 kill\n"
    "note 49 aftertouch 100-127 transpose 57\n"
    "controller 1 transpose 4\n"
    "controller 4 cc 4 64-127 shift -3\n"
    "marker \"Fill\" rename \"Break\"\n"
    "marker \"Count\" kill\n";

Transform* rules = nullptr;

int noteOnsOf(const MidiLoop& loop)
{
    int count = 0;
    for (const MidiMessage& e : loop.events)
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
            ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    rules = new Transform();
    ConfigFile text(kRules, "fuzz rules");
    rules->readText(text);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        fuzzsupport::writeScratchFile("input.mid", std::string_view(reinterpret_cast<const char*>(data), size));
    GrooveFileInfo info;
    info.read(path.c_str());

    MidiFile file;
    file.Read(path.c_str());
    for (MidiTrack* track : file.items())
        for (bool meta : {false, true})
            if (const auto list = track->GetLoop(file.division, meta))
                for (const MidiMessageL& e : *list)
                    (void)e;
    std::unique_ptr<MidiLoop> loop = file.toMidiLoop(true);
    if (!loop)
        return 0;

    loop->computeIntensity();
    loop->detectGrid(0, 127, -1, 0.1);
    loop->quantize(0.25, 0, 127, -1, loop->getRoundedLength());
    loop->balanceNoteOffs();
    MidiLoopL list(*loop);
    rules->applyToLoop(list, file.division);
    const MidiLoop transformed(list);

    MidiFile out;
    out[0]->setFromMidiLoop(transformed, out.division);
    const std::string written = fuzzsupport::scratchFolder() + "/written.mid";
    fuzzsupport::require(out.Write(written.c_str()) == 1, "a groove could not be written");
    MidiFile again;
    fuzzsupport::require(again.Read(written.c_str()) == 1, "a written groove does not read back");
    const std::unique_ptr<MidiLoop> back = again.toMidiLoop(false);
    fuzzsupport::require(back != nullptr && noteOnsOf(*back) == noteOnsOf(transformed),
                         "a written groove reads back with other notes");
    return 0;
}
