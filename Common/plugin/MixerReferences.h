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
#include <cstdint>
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

    // Nothing compares with the texts of a library that went.
    void forgetReferences()
    {
        reference.clear();
        kitReference.clear();
        userMixer.clear();
    }
    // The library's default routing starts again: no mic routed, the effect
    // buses no mic feeds directly (reverbs and delays to pair 8, compressors
    // and distortions to pair 9); the caller enters each mic's route.
    void resetKitMap(int32_t library)
    {
        kitMap.clear();
        kitMap.library = kitMap.mappedLibrary = library;
        kitMap.outputKinds[8] = 1;
        kitMap.outputKinds[9] = 2;
    }
};
