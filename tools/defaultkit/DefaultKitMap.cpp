// The mapping table of the default kit: GMRockKit's recordings as kit
// positions, drums and articulations, on six microphones, played by the
// General MIDI drum keys.
#include "tools/defaultkit/DefaultKit.h"

#include "foundation/StringUtil.h"

namespace defaultkit {

namespace {

// Hydrogen's five layers meet at velocities 26, 47, 93 and 110: the knees
// keep its softest and hardest recordings where it plays them. The velocity
// sets the level (velvol) between the layers, whose recordings the builder
// scales to the velocities they play at (layerGain); below the soft knee the
// level falls to nothing at velocity 1, as a real drum does.
#define MAROVIA_DYNAMICS " velocityknee L 26 H 110\n velvol\n velocitycutoff 26\n"
constexpr const char* kKnees = MAROVIA_DYNAMICS;
// Cymbals fade out over 0.15 s when choked by aftertouch (a note-off leaves
// them ringing).
constexpr const char* kChoke = MAROVIA_DYNAMICS " fade\n fadestart 0\n fadetime 0.15\n blocknoteoff\n";
// One recording: its level follows the velocity alone, about as a real clap
// does (-10 dB at velocity 40, -20 dB at 10).
constexpr const char* kSingle = " velvol\n maxslope 3.5\n";
#undef MAROVIA_DYNAMICS

}  // namespace

float layerGain(int layer, int layers)
{
    if (layers != 5 || layer < 0 || layer >= layers)
        return 1.0f;
    // The centres of the velocity map with the knees above: the soft layer
    // at the soft knee, the three middle layers in the thirds between the
    // knees, the hard layer at the hard knee.
    constexpr int kLow = 26, kHigh = 110;
    constexpr int step = (kHigh - kLow) / 3;
    const int centre = layer == 0 ? kLow : layer == 4 ? kHigh : kLow + int((layer - 1 + 0.5) * step);
    return float(centre) / float(kHigh);
}

const std::vector<Microphone>& microphones()
{
    static const std::vector<Microphone> mics = {
        {"Kick", 0.5f}, {"Snare", 0.5f}, {"HiHat", 0.35f}, {"Toms", 0.5f}, {"Cymbals", 0.55f}, {"Perc", 0.6f},
    };
    return mics;
}

const std::vector<Articulation>& mappingTable()
{
    static const std::vector<Articulation> table = {
        {"Kick", "Kick 22", "Hit", "Kick", "Kick", {36, 35, 0, 0},
         {"Kick-Softest.wav", "Kick-Soft.wav", "Kick-Med.wav", "Kick-Hard.wav", "Kick-Hardest.wav"}, kKnees},
        {"Snare", "Snare 14", "Center", "Snare", "Snare", {38, 0, 0, 0},
         {"Snare-Softest.wav", "Snare-Soft.wav", "Snare-Med.wav", "Snare-Hard.wav", "Snare-Hardest.wav"}, kKnees},
        {"Snare", "Snare 14", "Rimshot", "SnareRim", "Snare", {40, 0, 0, 0},
         {"SnareRimshot-Softest.wav", "SnareRimshot-Soft.wav", "SnareRimshot-Med.wav", "SnareRimshot-Hard.wav",
          "SnareRimshot-Hardest.wav"},
         kKnees},
        {"Snare", "Snare 14", "Sidestick", "SideStick", "Snare", {37, 0, 0, 0},
         {"SideStick-Softest.wav", "SideStick-Soft.wav", "SideStick-Med.wav", "SideStick-Hard.wav",
          "SideStick-Hardest.wav"},
         kKnees},
        {"HiHat", "Hi-Hat 14", "Closed", "HatClosed", "HiHat", {42, 0, 0, 0},
         {"HatClosed-Softest.wav", "HatClosed-Soft.wav", "HatClosed-Med.wav", "HatClosed-Hard.wav",
          "HatClosed-Hardest.wav"},
         kKnees},
        {"HiHat", "Hi-Hat 14", "Pedal", "HatPedal", "HiHat", {44, 0, 0, 0},
         {"HatPedal-Softest.wav", "HatPedal-Soft.wav", "HatPedal-Med.wav", "HatPedal-Hard.wav", "HatPedal-Hardest.wav"},
         kKnees},
        {"HiHat", "Hi-Hat 14", "Open", "HatOpen", "HiHat", {46, 0, 0, 0},
         {"HatOpen-Softest.wav", "HatOpen-Soft.wav", "HatOpen-Med.wav", "HatOpen-Hard.wav", "HatOpen-Hardest.wav"},
         kChoke},
        {"HiHat", "Hi-Hat 14", "Half Open", "HatHalf", "HiHat", {0, 0, 0, 0},
         {"HatSemiOpen-Softest.wav", "HatSemiOpen-Soft.wav", "HatSemiOpen-Med.wav", "HatSemiOpen-Hard.wav",
          "HatSemiOpen-Hardest.wav"},
         kChoke},
        {"Tom 1", "Rack Tom 12", "Hit", "TomHigh", "Toms", {48, 50, 0, 0},
         {"Tom1-Softest.wav", "Tom1-Soft.wav", "Tom1-Med.wav", "Tom1-Hard.wav", "Tom1-Hardest.wav"}, kKnees},
        {"Tom 2", "Rack Tom 13", "Hit", "TomMid", "Toms", {45, 47, 0, 0},
         {"Tom2-Softest.wav", "Tom2-Soft.wav", "Tom2-Med.wav", "Tom2-Hard.wav", "Tom2-Hardest.wav"}, kKnees},
        {"Floor Tom", "Floor Tom 16", "Hit", "TomFloor", "Toms", {43, 41, 0, 0},
         {"TomFloor-Softest.wav", "TomFloor-Soft.wav", "TomFloor-Med.wav", "TomFloor-Hard.wav", "TomFloor-Hardest.wav"},
         kKnees},
        {"Crash", "Crash 16", "Hit", "Crash", "Cymbals", {49, 57, 0, 0},
         {"Crash-Softest.wav", "Crash-Soft.wav", "Crash-Med.wav", "Crash-Hard.wav", "Crash-Hardest.wav"}, kChoke},
        {"Splash", "Splash 10", "Hit", "Splash", "Cymbals", {55, 0, 0, 0},
         {"Splash-Softest.wav", "Splash-Soft.wav", "Splash-Med.wav", "Splash-Hard.wav", "Splash-Hardest.wav"}, kChoke},
        {"Ride", "Ride 20", "Bow", "Ride", "Cymbals", {51, 0, 0, 0},
         {"Ride-Softest.wav", "Ride-Soft.wav", "Ride-Med.wav", "Ride-Hard.wav", "Ride-Hardest.wav"}, kChoke},
        {"Ride", "Ride 20", "Bell", "RideBell", "Cymbals", {53, 0, 0, 0},
         {"Bell-Softest.wav", "Bell-Soft.wav", "Bell-Med.wav", "Bell-Hard.wav", "Bell-Hardest.wav"}, kChoke},
        {"Ride 2", "Ride 24", "Bow", "RideBig", "Cymbals", {59, 0, 0, 0},
         {"24Ride-5.wav", "24Ride-4.wav", "24Ride-3.wav", "24Ride-2.wav", "24Ride-1.wav"}, kChoke},
        {"Cowbell", "Cowbell", "Hit", "Cowbell", "Perc", {56, 0, 0, 0},
         {"Cowbell-Softest.wav", "Cowbell-Soft.wav", "Cowbell-Med.wav", "Cowbell-Hard.wav", "Cowbell-Hardest.wav"},
         kKnees},
        {"Claps", "Hand Clap", "Clap", "Clap", "Perc", {39, 0, 0, 0}, {"HandClap.wav", nullptr, nullptr, nullptr, nullptr},
         kSingle},
    };
    return table;
}

std::string instrumentGroupsText()
{
    // The General MIDI layout's pieces that this kit plays, each with the
    // keys the mapping table gives it: grooves are named, coloured and
    // filtered as with any General MIDI kit, and the editor finds every
    // piece's keys on the kit.
    return std::string("# Kit pieces of the default kit: the General MIDI layout's pieces it plays.\n") +
           "Product \"" + kLibraryId + "\"\n"
           "name \"(nomatch)\" {\n  prio 10\n  note 0\n}\n"
           "name \"Kick\" {\n  prio 1\n  note 36 35\n}\n"
           "name \"Snare\" {\n  prio 1\n  note 38 40\n  group \"Strike\" {\n    \"Center\" 0\n    \"Rimshot\" 100\n  }\n}\n"
           "name \"Sidestick\" {\n  prio 1\n  note 37\n}\n"
           "name \"Claps\" {\n  prio 1\n  note 39\n}\n"
           "name \"Hi-Hat Closed\" {\n  note 42\n}\n"
           "name \"Hi-Hat Open\" {\n  note 46\n}\n"
           "name \"Hi-Hat Pedal\" {\n  prio 1\n  note 44\n}\n"
           "name \"Toms\" {\n  prio 1\n  mainkey 45\n"
           "  name \"Tom 1\" {\n    note 50\n  }\n"
           "  name \"Tom 2\" {\n    note 48\n  }\n"
           "  name \"Tom 3\" {\n    note 47\n  }\n"
           "  name \"Tom 4\" {\n    note 45\n  }\n"
           "  name \"Floortom 1\" {\n    note 43\n  }\n"
           "  name \"Floortom 2\" {\n    note 41\n  }\n"
           "}\n"
           "name \"Ride\" {\n  note 51 59\n  group \"Strike\" {\n    \"Bow\" 0\n    \"Bell\" 100\n  }\n}\n"
           "name \"Ride Bell\" {\n  note 53\n}\n"
           "name \"Crash\" {\n  prio 1\n  note 49 57\n}\n"
           "name \"Splash\" {\n  prio 1\n  note 55\n}\n"
           "name \"Cowbell\" {\n  note 56\n}\n";
}

namespace {

std::string quotedText(const std::string& text)
{
    return "\"" + escapeQuotes(text) + "\"";
}

}  // namespace

std::string knobConfText()
{
    // The ten controls the host automates ("Ctrl 1" to "Ctrl 10"), each
    // target naming its parameter by the editor's id (19 a mixer channel's
    // volume, 8 a pad's pitch, 107 the master volume): the six
    // microphone faders (the kit's mix puts each at -6 dB, position 0.6246
    // of -36 to +12 dB), the pitch of kick, snare and toms (6 semitones each
    // way of the pitch range's 27) and the master volume (0 dB at 24/36).
    std::string text = "# The host's ten controls of the default kit.\n";
    int knob = 0;
    const auto begin = [&](const std::string& name, const std::string& description, const char* def) {
        text += "knob " + std::to_string(knob++) + " {\nname " + quotedText(name) + "\ndesc " + quotedText(description) +
                "\ndef " + def + "\n";
    };
    int mic = 0;
    for (const Microphone& m : microphones()) {
        const std::string name = std::string(m.name) == "HiHat" ? "Hi-Hat" : std::string(m.name) == "Perc"
                                                                                   ? "Percussion"
                                                                                   : std::string(m.name);
        begin(name, "Level of the " + name + " microphone", "0.6246");
        text += "target 0 19 mics {\nix " + std::to_string(mic++) + " 0 0 0\n}\n}\n";
    }
    const auto pitch = [&](const std::string& name, std::initializer_list<int> positions) {
        begin(name + " Pitch", "Tuning of the " + name + ", 6 semitones down to 6 up", "0.5");
        int target = 0;
        for (int position : positions)
            text += "target " + std::to_string(target++) + " 8 basic {\nix " + std::to_string(position) +
                    " 0 0 0\nrange 0.3889 0.6111 0\n}\n";
        text += "}\n";
    };
    pitch("Kick", {0});
    pitch("Snare", {1});
    pitch("Toms", {3, 4, 5});
    begin("Master", "Master volume", "0.6667");
    text += "target 0 107 basic {\n}\n}\n";
    // The mixer page's row of these controls in three named panels: the
    // microphone levels, the tunings and the master (looks 11, 10 and 10:
    // the mixer's and the drums' second, all three on the same dark header
    // band; the drums' own look 9 is a light band for its dark title).
    const auto group = [&](int number, const char* name, int kind, int low, int high) {
        text += "knobgroup " + std::to_string(number) + " {\nname " + quotedText(name) + "\nkind " +
                std::to_string(kind) + "\nrange " + std::to_string(low) + " " + std::to_string(high) + "\n}\n";
    };
    const int levels = int(microphones().size());
    group(0, "Levels", 11, 0, levels - 1);
    group(1, "Tuning", 10, levels, knob - 2);
    group(2, "Master", 10, knob - 1, knob - 1);
    return text;
}

}  // namespace defaultkit
