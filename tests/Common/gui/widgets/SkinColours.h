// The colours the skin generator gave the built-in test images, as kit colours.
#pragma once

#include <string>

#include "platform/vstgui/draw/CColor.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"

inline VSTGUI::CColor skinColour(const std::string& fileName, int index)
{
    const skingen::Rgba c = skingen::testColour(skingen::resourceName(fileName), index);
    return {c.red, c.green, c.blue, c.alpha};
}
