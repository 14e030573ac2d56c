// A hue-saturation-lightness tint with an alpha and a text form, recolouring
// monochrome GUI pictures to one hue. Plain value; image work on the message
// thread.
#pragma once

#include "effects/runtime/ScaledImage.h"

#include <juce_graphics/juce_graphics.h>

namespace qz {

class HslTint
{
public:
    HslTint() = default;
    // Unset, then parse.
    explicit HslTint(const juce::String& text);

    // hue 0 ... 1, saturation 0 ... 1, lightness -1 (black) ... 1 (white),
    // alpha 0 ... 1.
    void set(float hue, float saturation, float lightness, float alpha);
    // Hue in degrees, saturation in percent, lightness in percent -100 ... 100,
    // alpha 0 ... 255.
    void setFromInts(int hue, int saturation, int lightness, int alpha);
    void setFromColour(juce::Colour colour);

    // "210 50 -20" (degrees, percent, percent[, alpha 0 ... 255]),
    // "0.58 0.5 -0.2" (floats, "," as decimal point too[, alpha 0 ... 1]) or
    // up to eight hexadecimal digits of an ARGB colour ("FF3366CC"). Any other
    // text leaves the tint as it was and is logged; an empty one is ignored.
    void parse(const juce::String& text);

    bool isSet() const noexcept { return hue >= 0.0f; }

    // The colour recoloured to the tint (alpha times the tint's alpha); a
    // fully transparent colour, and any colour under an unset tint, unchanged.
    juce::Colour applyToColour(juce::Colour colour) const;
    // Recolours every pixel that is not fully transparent, its alpha scaled by
    // the tint's in 10-bit fixed point; a tint of alpha 0 clears the image.
    // Nothing for an unset tint or a null image.
    void applyToImage(juce::Image& image) const;
    juce::Image tintedCopy(const juce::Image& image) const;
    ScaledImage tintedCopy(const ScaledImage& image) const;

    // Tints the image to the colour (tintImage).
    static void tintImageWithColour(juce::Image& image, juce::uint32 argb);

    float hue = -1.0f;
    float saturation = -1.0f;
    float lightness = -1.0f;
    float alpha = -1.0f;
};

}  // namespace qz
