// The main window's command routing as data: which part of the editor
// answers each command number that a control's tag carries. The dispatcher
// reads it; a test walks it to find every command's sender in the window.
#pragma once

#include <cstdint>
#include <span>

enum class CommandGroup
{
    kNone,
    kParameter,         // bound to an editor parameter: set, or the MIDI-learn menu on a right click
    kMixerKitPresets,
    kTransport,
    kSongBlocks,
    kBrowser,
    kKnockseek,
    kMainMenu,
};

// Commands first to last (both included) go to group.
struct CommandRoute
{
    int32_t first;
    int32_t last;
    CommandGroup group;
};

inline constexpr CommandRoute kCommandRoutes[] = {
    // Parameter-bound: mixer strips, the host slots' relay knobs, the transport, the master volume.
    {1, 7, CommandGroup::kParameter},
    {29, 29, CommandGroup::kParameter},
    {51, 52, CommandGroup::kParameter},
    {54, 55, CommandGroup::kParameter},
    {107, 107, CommandGroup::kParameter},
    // Mixer, kit and presets.
    {31, 38, CommandGroup::kMixerKitPresets},
    {40, 44, CommandGroup::kMixerKitPresets},
    {67, 69, CommandGroup::kMixerKitPresets},
    {76, 77, CommandGroup::kMixerKitPresets},
    {106, 106, CommandGroup::kMixerKitPresets},
    {124, 124, CommandGroup::kMixerKitPresets},
    {126, 126, CommandGroup::kMixerKitPresets},
    {134, 135, CommandGroup::kMixerKitPresets},
    {144, 144, CommandGroup::kMixerKitPresets},
    {147, 149, CommandGroup::kMixerKitPresets},
    {173, 174, CommandGroup::kMixerKitPresets},
    // Transport, tempo and the song track.
    {78, 79, CommandGroup::kTransport},
    {86, 86, CommandGroup::kTransport},
    {88, 88, CommandGroup::kTransport},
    {90, 92, CommandGroup::kTransport},
    {117, 118, CommandGroup::kTransport},
    {120, 121, CommandGroup::kTransport},
    {131, 132, CommandGroup::kTransport},
    {146, 146, CommandGroup::kTransport},
    {157, 157, CommandGroup::kTransport},
    {182, 182, CommandGroup::kTransport},
    // Song blocks and MIDI editing.
    {73, 74, CommandGroup::kSongBlocks},
    {96, 105, CommandGroup::kSongBlocks},
    {122, 123, CommandGroup::kSongBlocks},
    {125, 125, CommandGroup::kSongBlocks},
    // The groove browser, the preview, the database and user MIDI.
    {47, 47, CommandGroup::kBrowser},
    {61, 62, CommandGroup::kBrowser},
    {64, 66, CommandGroup::kBrowser},
    {80, 85, CommandGroup::kBrowser},
    {89, 89, CommandGroup::kBrowser},
    {110, 111, CommandGroup::kBrowser},
    {113, 116, CommandGroup::kBrowser},
    {127, 129, CommandGroup::kBrowser},
    {152, 153, CommandGroup::kBrowser},
    {156, 156, CommandGroup::kBrowser},
    {158, 158, CommandGroup::kBrowser},
    {162, 165, CommandGroup::kBrowser},
    {167, 172, CommandGroup::kBrowser},
    {175, 180, CommandGroup::kBrowser},
    // Knockseek.
    {56, 56, CommandGroup::kKnockseek},
    {136, 143, CommandGroup::kKnockseek},
    // The main menu, help, settings and the pages.
    {45, 46, CommandGroup::kMainMenu},
    {57, 59, CommandGroup::kMainMenu},
    {70, 72, CommandGroup::kMainMenu},
    {75, 75, CommandGroup::kMainMenu},
    {145, 145, CommandGroup::kMainMenu},
    {151, 151, CommandGroup::kMainMenu},
    {154, 154, CommandGroup::kMainMenu},
    {181, 181, CommandGroup::kMainMenu},
};

inline constexpr std::span<const CommandRoute> commandRoutes()
{
    return kCommandRoutes;
}

// kNone for a command no part answers (the pad, output, bleed, send and
// effect parameters 8 to 27 among them: their own views change them).
inline constexpr CommandGroup commandGroupOf(int32_t command)
{
    for (const CommandRoute& route : kCommandRoutes)
        if (command >= route.first && command <= route.last)
            return route.group;
    return CommandGroup::kNone;
}
