// Drawing helpers of the framework's GUI: text measuring, rounded rectangles
// whose corners are chosen one by one, conversions between the HSB model of
// juce::Colour and the HSL model, tinting an image to one hue, rescaling an
// image around a pixel-aligned anchor and cutting grid cells. Message thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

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
