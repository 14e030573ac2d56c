// The mixer, kit and preset commands of the main window (the dispatcher's
// group for the mixer page, the kit page and the preset menus).
#include "Mrv2MainEditor.h"

#include "CControl.h"
#include "Log.h"

void Mrv2MainEditor::mixerKitCommand(VSTGUI::CControl* control, int32_t command, int32_t index)
{
    // Until the mixer, kit and preset actions land, the command is only logged.
    logDebug("Mixer/kit command %d (index %d, value %.2f)\n", int(command), int(index),
             control ? double(control->getValue()) : 0.0);
}
