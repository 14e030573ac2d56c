// Reference counting of skin pictures that the widgets share.
#pragma once

#include <string>

#include "platform/vstgui/draw/CBitmap.h"

namespace bitmaprefs {

// The caller owns the new picture (forget() it when done).
inline VSTGUI::CBitmap* loadImage(const char* name)
{
    return new VSTGUI::CBitmap(VSTGUI::CResourceDescription(std::string(name)));
}

// A missing picture is no error: views draw without it.
inline void retain(VSTGUI::CBitmap* image)
{
    if (image)
        image->remember();
}

}  // namespace bitmaprefs
