// Test helper: questions asked of a drawn image, pixel by pixel.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// An ARGB image of one colour.
inline juce::Image solidImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// The bounding box of the pixels that match (empty for none).
inline juce::Rectangle<int> boxOf(const juce::Image& image, const std::function<bool(juce::Colour)>& match)
{
    juce::Rectangle<int> box;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (match(image.getPixelAt(x, y)))
                box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({x, y, 1, 1});
    return box;
}

// The bounding box of the pixels of exactly this colour.
inline juce::Rectangle<int> boxOf(const juce::Image& image, juce::Colour colour)
{
    return boxOf(image, [colour](juce::Colour pixel) { return pixel == colour; });
}

// The bounding box of the pixels more opaque than alpha (0 ... 255).
inline juce::Rectangle<int> boxOfAlphaAbove(const juce::Image& image, int alpha)
{
    return boxOf(image, [alpha](juce::Colour pixel) { return pixel.getAlpha() > alpha; });
}

inline int countOf(const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y) == colour ? 1 : 0;
    return count;
}
