// Drawing helpers of the framework's GUI: text measuring, rounded rectangles
// whose corners are chosen one by one, conversions between the HSB model of
// juce::Colour and the HSL model, tinting an image to one hue, rescaling an
// image around a pixel-aligned anchor and cutting grid cells. Message thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <optional>

namespace qz {

// The widest of the strings in the font (0 for none).
int getMaxStringWidth(const juce::StringArray& strings, const juce::Font& font);

// Copies the source into destination and sets the flag, or clears the flag
// when there is no source.
void copyOptionalFont(juce::Font& destination, bool& hasFont, const juce::Font* source);

// Adds a closed rectangle to the path whose corners, in drawing order top
// left, top right, bottom right, bottom left, are quarter arcs of the radius
// where their flag is set and square where not.
void addRoundedRectangle(juce::Path& path, float x, float y, float width, float height, float radius, bool topLeft,
                         bool topRight, bool bottomRight, bool bottomLeft);
void addRoundedRectangle(juce::Path& path, juce::Rectangle<float> area, float radius, bool topLeft, bool topRight,
                         bool bottomRight, bool bottomLeft);
void fillRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float radius, bool topLeft, bool topRight,
                          bool bottomRight, bool bottomLeft);
// Strokes the outline with a plain stroke of that thickness.
void drawRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float radius, bool topLeft,
                          bool topRight, bool bottomRight, bool bottomLeft, float lineThickness);

// HSL of the colour (all 0 ... 1). Black and white, whose HSL saturation is
// undefined, have saturation 0.
void getHSL(juce::Colour colour, float& hue, float& saturation, float& lightness);
// Turns HSL values into HSB values in place (lightness in, brightness out);
// black has saturation 0.
void toHSB(float& hue, float& saturation, float& lightnessToBrightness);
juce::Colour fromHSL(float hue, float saturation, float lightness, float alpha);
// Hue in degrees, saturation in percent, lightness from -100 (black) to 100
// (white).
juce::Colour fromHSLInts(int hue, int saturation, int lightness, float alpha);

// HSL saturation from HSB saturation and brightness; black and white (HSL
// lightness 0 or 1, where the formula divides by zero) have saturation 0.
float guardedHslSaturation(float hsbSaturation, float brightness, float lightness);

// What a tint contributes to tinting, worked out once per image: the base
// colour (50 % grey moved towards the pure hue by the HSL saturation) and
// d = 2 L - 1, from -1 (every pixel black) to 1 (every pixel white).
struct TintShade
{
    juce::Colour base;
    float d = 0.0f;
    float alpha = 1.0f;
};
TintShade makeTintShade(juce::Colour tint);
TintShade makeTintShade(float hue, float saturation, float d, float alpha);
// The colour of a pixel of that brightness (0 ... 1) under the shade, opaque.
juce::Colour shadeColour(const TintShade& shade, float brightness);

// Replaces every pixel that is not fully transparent by recolour (its
// un-premultiplied colour: each channel x 255 / alpha, limited to 255).
template <typename Recolour>
void recolourVisiblePixels(juce::Image& image, Recolour&& recolour)
{
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    if (image.getFormat() != juce::Image::ARGB)
    {
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (const juce::Colour pixel = pixels.getPixelColour(x, y); pixel.getAlpha() != 0)
                    pixels.setPixelColour(x, y, recolour(pixel));
        return;
    }
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* p = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
        for (int x = 0; x < pixels.width; ++x, p = juce::addBytesToPointer(p, pixels.pixelStride))
        {
            const juce::uint32 alpha = p->getAlpha();
            if (alpha == 0)
                continue;
            // Stored premultiplied.
            const auto straight = [alpha](juce::uint32 channel) {
                return static_cast<juce::uint8>(std::min<juce::uint32>(255, channel * 255 / alpha));
            };
            const juce::Colour pixel(straight(p->getRed()), straight(p->getGreen()), straight(p->getBlue()),
                                     static_cast<juce::uint8>(alpha));
            *p = recolour(pixel).getPixelARGB();
        }
    }
}

// The pixel recoloured to the tint's hue: the pixel's brightness chooses a
// colour between black, the tint's base colour (50 % grey moved towards the
// pure hue by the tint's HSL saturation) and white, the tint's lightness
// deciding where the base sits. Keeps the pixel's alpha, times the tint's.
// A fully transparent pixel is returned unchanged.
juce::Colour tintColour(juce::Colour pixel, juce::Colour tint);
// tintColour on every pixel that is not fully transparent; a fully
// transparent tint clears the image. Nothing for a null image.
void tintImage(juce::Image& image, juce::Colour tint);

// The image scaled by the factor (medium resampling quality). With an anchor
// (in source pixels) the picture is shifted so that the anchor lands on the
// centre of an output pixel, and the result grows to hold the shift. Null for
// a null image or a factor that is not positive.
juce::Image rescaleImage(const juce::Image& source, float scale,
                         std::optional<juce::Point<float>> anchor = std::nullopt);

// The cell at (row, column) of a grid of numRows x numColumns equal cells
// (integer division; left-over pixels belong to no cell), sharing the
// source's pixels. Null for a null image or a grid without cells.
juce::Image getGridCell(const juce::Image& source, int row, int column, int numRows, int numColumns);

// (round(x x scale), round(y x scale)), halves to even.
juce::Point<int> scalePoint(juce::Point<float> point, float scale);

}  // namespace qz
