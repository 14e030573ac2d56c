// A picture of the widget kit: a skin image found by name or number (in a skin
// folder or among the built-in PNG resources) or an empty picture to draw
// into. A picture that could not be found or decoded is a valid bitmap of
// width and height 0 that draws nothing; callers test its width.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/draw/CReferenceCounter.h"
#include "platform/vstgui/draw/CResourceDescription.h"

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CReferenceCounter
{
public:
    // Decoding refuses images wider or higher than this (pixels) ...
    static constexpr uint32_t kMaxSide = 16384;
    // ... or of more pixels than this (128 MB of pixel memory).
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 25;

    // Loads the image: from folder/name, folder/Graphics/name (a number n as
    // bmpNNNNN.png), else the built-in resource; folder null or empty for none.
    explicit CBitmap(const CResourceDescription& description, const char* folder = nullptr);
    // A transparent picture of that size to draw into (0 x 0 for sizes below 1
    // or beyond the limits above).
    CBitmap(int width, int height);
    ~CBitmap() override;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isLoaded() const { return surface != nullptr; }
    const CResourceDescription& getResourceDescription() const { return description; }

    // Draws the picture into rect without scaling, its point `offset` at the
    // rect's top-left corner, cut at the rect's edges; alpha 0 (nothing) to 1.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(), float alpha = 1.f);

    // Alpha of a pixel, 0 outside the picture.
    uint8_t getAlpha(int x, int y) const;
    // Colour of a pixel with straight (not premultiplied) components;
    // transparent outside the picture.
    CColor getPixel(int x, int y) const;

    // Writes the picture as a PNG file; false when it could not be written.
    bool writePNG(const std::string& path) const;

    // The picture as a cairo ARGB32 image surface (null when empty).
    cairo_surface_t* getSurface() const { return surface; }

private:
    void load(const char* folder);
    void adoptPixels(const uint8_t* rgba, int w, int h);

    CResourceDescription description;
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
};

}  // namespace VSTGUI
