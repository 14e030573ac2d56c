// The mixer's mix presets and the strips' second inputs. The mixer's mix
// preset menu is the preset builder's (the library's mixes and those saved
// by the user); commands 33 and 34 step it, and a step loads like a choice
// in the menu: muted, with processing suspended.
// A strip's second-input bypass leaves out its microphones' bleed; it is
// changed under the instrument's front lock, since the audio thread reads it
// block by block.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPageViews.h"

#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "foundation/Log.h"
#include "mixer/MixChannel.h"
#include "mixer/Mixer.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

bool Mrv2MainEditor::setSecondInputBypass(int32_t strip, float value)
{
    if (!pageViews->mixerView || !instrument || strip < 0 || strip >= pageViews->mixerView->stripCount())
        return false;
    const MixerStrip& s = pageViews->mixerView->strips()[size_t(strip)];
    auto* main = dynamic_cast<MixChannel*>(s.leftMic);
    if (!main)
        return false;   // a bus strip has no microphones
    auto* pair = dynamic_cast<MixChannel*>(s.rightMic);
    const int bypass = value == 0.0f ? 1 : 0;
    // The mic's pre-fader step reads the flag in every block.
    const bool held = instrument->lockFront();
    if (held) {
        main->noBleed = bypass;
        if (pair)
            pair->noBleed = bypass;
    } else {
        logError("The second inputs were not changed: the audio thread did not leave its block\n");
    }
    instrument->unlockFront();
    return held;
}
