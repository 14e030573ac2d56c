// What the instrument's mixer section keeps to compare and restore the mixer:
// the default and the user's mixer texts with the knob values, the reference
// texts that tell whether the sound still equals the preset or kit loaded
// last, the humanize text of the library's default, the output levels saved
// while the outputs are combined, and the library's default routing (kitMap)
// with the mixer reference's.
//
// Thread rule: the message thread only (library selection, presets, the
// state text, the editor's mixer commands). The audio thread never reads it.
#pragma once

#include "plugin/RoutingSnapshot.h"

#include <array>
#include <string>

struct MixerReferences
{
    std::string defaultUserMixer;
    std::string userMixer;
    std::array<float, 10> userKnobValues{};
    std::string reference;
    std::string kitReference;
    std::string defaultHumanizeText;
    bool multiOut = false;
    std::array<std::array<float, 2>, 16> savedOutputLevels{};
    RoutingSnapshot referenceKitMap;
    RoutingSnapshot kitMap;
    // Whether the state text writes every mic channel (not only those routed
    // to an output).
    bool writeEveryMic = false;
};
