// The stereo-outputs question, asked once per process by the first instance
// in a host of the Cakewalk family when "ShowOutputDialogOnStartup" is on: 8
// or 16 stereo outputs. Its answer is kept as the setting "StereoOutputs"
// ("8", "16" or "keep"), which answers for it where it cannot be shown.
// Holds the instrument's askStereoOutputs and its process-wide answer
// (outputChannels, setStereoOutputsQuestion,
// forgetStereoOutputsAnswerForTesting).
//
// Thread rule: the host's thread that opens the instrument (the answer is
// process-wide and settled before the instance's outputs are announced).
#pragma once

#include <cstdint>

class Gorvik;

class StereoOutputs
{
public:
    // The question as the deliverable shows it (a modal window of the widget
    // kit in the VST2 plug-in): the button chosen, 1 "8", 2 "16" (also the
    // window's close box) or 3 "16 (Keep This Setting)"; 0 when it cannot be
    // shown. None installed: never shown.
    using StereoOutputsQuestion = int (*)();

    // instrument reads and writes the settings; hostIsCakewalk is its mark
    // for hosts of that family.
    StereoOutputs(Gorvik& instrument, const int32_t& hostIsCakewalk)
        : instrument(instrument), hostIsCakewalk(hostIsCakewalk)
    {
    }

    void askStereoOutputs();

    // Output channels (two per stereo output) of every instance the process opens.
    static int32_t outputChannels() { return sOutputChannelCount; }
    static void setStereoOutputsQuestion(StereoOutputsQuestion question) { sStereoOutputsQuestion = question; }
    // Tests start a new "process" with this.
    static void forgetStereoOutputsAnswerForTesting();

private:
    Gorvik& instrument;
    const int32_t& hostIsCakewalk;

    static int32_t sOutputChannelCount;
    static int32_t sOutputDialogChoice;
    static uint8_t sShowOutputDialog;
    static StereoOutputsQuestion sStereoOutputsQuestion;
};
