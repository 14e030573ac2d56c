/*
 * Compares index and value with four-character codes to choose the open or save dialog, ignoring
 * others, and words the not-found message with the application's name.
 */
#include "host/Marovia2Frame.h"

void Marovia2Frame::onVendorSpecific(AEffect*, int32_t, int32_t index, intptr_t value, void*, float)
{
    if (index != vstFourCC("brwk"))
        return;
    if (value == vstFourCC("load"))
        openWithPrompt(std::string());
    else if (value == vstFourCC("save"))
        saveAs();
}

std::string Marovia2Frame::notFoundText()
{
    return "No " + appInfo().appName + " VST plug-in was found in the selected directory.";
}
