// The stereo-outputs question and its process-wide answer.
#include "plugin/StereoOutputs.h"

#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/Registry.h"
#include "plugin/Gorvik.h"

int32_t StereoOutputs::sOutputChannelCount = 32;
int32_t StereoOutputs::sOutputDialogChoice = 0;
uint8_t StereoOutputs::sShowOutputDialog = 0;
StereoOutputs::StereoOutputsQuestion StereoOutputs::sStereoOutputsQuestion = nullptr;

void StereoOutputs::askStereoOutputs()
{
    // Asked once per process, by the first instance in a Cakewalk-family
    // host, when "ShowOutputDialogOnStartup" is on: the deliverable's modal
    // question. Its answer is kept as the setting "StereoOutputs" ("8", "16"
    // or "keep"), which answers for it where it cannot be shown (the AAX
    // wrapper, a host without a display); with neither, it counts as
    // "16 (Keep This Setting)".
    if (!hostIsCakewalk || sOutputDialogChoice != 0 || Gorvik::liveInstances() != 1)
        return;
    if (auto show = instrument.getSetting("ShowOutputDialogOnStartup"); show && parseInt(*show) != 0)
        sShowOutputDialog = 1;
    if (!sShowOutputDialog)
        return;
    sOutputDialogChoice = sOutputChannelCount;
    int button = sStereoOutputsQuestion != nullptr ? sStereoOutputsQuestion() : 0;
    if (button >= 1 && button <= 3) {
        instrument.setSetting("StereoOutputs", button == 1 ? "8" : button == 2 ? "16" : "keep");
    } else if (const auto stored = instrument.getSetting("StereoOutputs")) {
        button = *stored == "keep" ? 3 : parseInt(*stored) == 8 ? 1 : parseInt(*stored) == 16 ? 2 : 0;
        if (button == 0)
            logError("Setting StereoOutputs '%s' is neither 8, 16 nor keep: the outputs stay\n", stored->c_str());
    }
    if (button == 1)
        sOutputDialogChoice = 16;
    else if (button == 2)
        sOutputDialogChoice = 32;
    else
        sShowOutputDialog = 0;
    if (!sShowOutputDialog) {
        // For the current user; a machine-wide value goes.
        registryWrite(5, "ShowOutputDialogOnStartup", "0");
    } else {
        sOutputChannelCount = sOutputDialogChoice;
    }
}

void StereoOutputs::forgetStereoOutputsAnswerForTesting()
{
    sOutputChannelCount = 32;
    sOutputDialogChoice = 0;
    sShowOutputDialog = 0;
}
