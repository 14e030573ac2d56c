// The colours the skin generator gave the built-in test images, as kit colours.
#pragma once

#include <string>

#include "CColor.h"
#include "SkinPainter.h"
#include "SkinTable.h"

inline VSTGUI::CColor skinColour(const std::string& fileName, int index)
{
    const skingen::Rgba c = skingen::testColour(skingen::resourceName(fileName), index);
    return {c.red, c.green, c.blue, c.alpha};
}
