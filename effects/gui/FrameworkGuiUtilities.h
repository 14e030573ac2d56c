// Framework helpers that need JUCE's graphics: typeface files in JUCE's
// serialised custom-typeface format (zlib-compressed), and the bounds of a
// component's children. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

// Flags of an exported typeface.
enum TypefaceFlags
{
    typefaceBold = 1,
    typefaceItalic = 2
};

// Characters first … first + count − 1; a list of ranges ends at count 0.
struct TypefaceRange
{
    juce::juce_wchar first;
    int count;
};

// The family is installed and has this style (exact names).
bool isFontInstalled(const juce::String& familyName, const juce::String& styleName);

// Writes the glyphs of the ranges of the installed face as a typeface file,
// named by the file's name without extension, with the face's ascent and the
// flags' bold and italic. False when the face or the file fails.
bool exportTypeface(const juce::String& familyName, const juce::String& styleName, int flags,
                    const juce::File& file, const TypefaceRange* ranges);
// Characters 0 … 255 and the bullets and infinity sign (U+2022, U+25CF, U+221E).
bool exportTypefaceStandard(const juce::String& familyName, const juce::String& styleName, int flags,
                            const juce::File& file);
// Gives a typeface file a new name (the file's name without extension when
// empty) and the flags' bold and italic, keeping its glyphs and ascent.
bool renameTypefaceFile(const juce::File& file, int flags, const juce::String& name);

// Reads a typeface file written by the functions above; null when it cannot
// be read.
juce::Typeface::Ptr loadTypefaceFile(const juce::File& file);

// The union of the children's bounds, last child first; hidden children only
// with includeHidden; empty children do not enlarge it.
juce::Rectangle<int> getChildrenBounds(const juce::Component& component, bool includeHidden);
// Sizes the component to reach its children's far edges; a margin flag adds
// the children's distance from the near edge once more on that side.
void fitToChildren(juce::Component& component, bool includeHidden, bool marginRight, bool marginBottom);

} // namespace qz
