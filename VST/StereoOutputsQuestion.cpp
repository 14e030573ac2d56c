#include "VST/StereoOutputsQuestion.h"

#include "platform/vstgui/x11/ChoiceDialog.h"

int askStereoOutputsInWindow()
{
    // The window's close box answers as "&16" does.
    return VSTGUI::X11::runChoiceDialog("Stereo Outputs - Marovia 2", "Select number of Stereo Outputs for Marovia 2:",
                                        {"&8", "&16", "16 (&Keep This Setting)"}, 2);
}
