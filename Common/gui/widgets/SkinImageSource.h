// What a view that only fetches skin images needs of an image cache: images by
// file name or number, kept by the source (a view that keeps one remember()s
// it). BitmapCache is the program's source; views that build from it take
// this, so they need nothing of how the images are found and kept.
#pragma once

#include <cstdint>

namespace VSTGUI {
class CBitmap;
}

class SkinImageSource
{
public:
    virtual ~SkinImageSource() = default;

    // Never null: an image found nowhere is an empty bitmap (width 0).
    virtual VSTGUI::CBitmap* get(const char* name, const char* folder = nullptr) = 0;
    virtual VSTGUI::CBitmap* getById(int32_t id, const char* folder = nullptr) = 0;
};
