// Test helper: JUCE set up for drawing (headless), a scratch folder, and the
// display scale a test asks for.
#pragma once

#include "tests/effects/runtime/MessageLoop.h"
#include "effects/runtime/ScaledImage.h"
#include "tests/support/TestSupport.h"

#include <juce_graphics/juce_graphics.h>

class ImageTest : public MessageLoopTest
{
protected:
    ~ImageTest() override { qz::setCachedDesktopScale(0.0); }

    // A file in the scratch folder.
    juce::File file(const std::string& name) const { return juce::File(folder.file(name)); }
    juce::File scratch() const { return juce::File(folder.path()); }

    static void displayScale(double scale) { qz::setCachedDesktopScale(scale); }

    // A cleared ARGB image filled with the colour.
    static juce::Image filled(int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        return image;
    }

    testsupport::TempDir folder;
};
