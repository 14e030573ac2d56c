// Test helper: a typeface whose characters (32 ... 126) all advance the same
// share of the font height (2/3 unless given), so text widths are known
// without measuring: 10 pixels a character at height 15. Glyphs are boxes
// from 0.1 to 0.5 of the height across and 0.6 of it above the baseline.
#pragma once

#include <juce_graphics/juce_graphics.h>

inline juce::Font fixedAdvanceFont(float height, float advance = 2.0f / 3.0f)
{
    auto* typeface = new juce::CustomTypeface;
    typeface->setCharacteristics("Fixed", 0.8f, false, false, 'x');
    juce::Path box;
    box.addRectangle(0.1f, -0.6f, 0.4f, 0.6f);
    for (juce::juce_wchar c = 32; c < 127; ++c)
        typeface->addGlyph(c, box, advance);
    juce::Font font{juce::Typeface::Ptr(typeface)};
    font.setHeight(height);
    return font;
}
