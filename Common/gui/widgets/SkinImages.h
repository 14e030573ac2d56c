// The skin images of the dialogs and pages that keep no image cache of their
// own: one cache for the program, each image made on its first request and
// kept until the program ends. GUI thread only.
#pragma once

#include <cstdint>

namespace VSTGUI {
class CBitmap;
}

// The image of that file name (see BitmapCache::get); never null.
VSTGUI::CBitmap* skinImage(const char* name);
// The numbered image (see BitmapCache::getById); never null.
VSTGUI::CBitmap* skinImageById(int32_t id);
