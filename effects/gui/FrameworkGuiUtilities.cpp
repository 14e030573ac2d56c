#include "effects/gui/FrameworkGuiUtilities.h"

#include "foundation/Log.h"

namespace qz {

namespace {

// The write buffer of typeface files (bytes).
constexpr size_t typefaceWriteBufferBytes = 32768;

bool writeTypeface(juce::CustomTypeface& typeface, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file, typefaceWriteBufferBytes);
    if (out.failedToOpen())
    {
        logError("Cannot write the typeface file '%s': %s\n", file.getFullPathName().toRawUTF8(),
                 out.getStatus().getErrorMessage().toRawUTF8());
        return false;
    }
    return typeface.writeToStream(out);
}

const TypefaceRange standardRanges[] = {{0, 256}, {0x2022, 1}, {0x25cf, 1}, {0x221e, 1}, {0, 0}};

} // namespace

bool isFontInstalled(const juce::String& familyName, const juce::String& styleName)
{
    return juce::Font::findAllTypefaceNames().contains(familyName)
           && juce::Font::findAllTypefaceStyles(familyName).contains(styleName);
}

bool exportTypeface(const juce::String& familyName, const juce::String& styleName, int flags,
                    const juce::File& file, const TypefaceRange* ranges)
{
    const juce::Font font(familyName, styleName, 1.0f);
    juce::Typeface::Ptr source = font.getTypefacePtr();
    if (source == nullptr)
    {
        logError("No typeface for the font %s %s\n", familyName.toRawUTF8(), styleName.toRawUTF8());
        return false;
    }
    juce::CustomTypeface typeface;
    for (const TypefaceRange* range = ranges; range != nullptr && range->count != 0; ++range)
        typeface.addGlyphsFromOtherTypeface(*source, range->first, range->count);
    typeface.setCharacteristics(file.getFileNameWithoutExtension(), source->getAscent(),
                                (flags & typefaceBold) != 0, (flags & typefaceItalic) != 0, 0);
    return writeTypeface(typeface, file);
}

bool exportTypefaceStandard(const juce::String& familyName, const juce::String& styleName, int flags,
                            const juce::File& file)
{
    return exportTypeface(familyName, styleName, flags, file, standardRanges);
}

juce::Typeface::Ptr loadTypefaceFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
    {
        logError("Cannot read the typeface file '%s'\n", file.getFullPathName().toRawUTF8());
        return nullptr;
    }
    return new juce::CustomTypeface(in);
}

bool renameTypefaceFile(const juce::File& file, int flags, const juce::String& name)
{
    juce::Typeface::Ptr loaded = loadTypefaceFile(file);
    auto* typeface = dynamic_cast<juce::CustomTypeface*>(loaded.get());
    if (typeface == nullptr)
        return false;
    typeface->setCharacteristics(name.isEmpty() ? file.getFileNameWithoutExtension() : name, typeface->getAscent(),
                                 (flags & typefaceBold) != 0, (flags & typefaceItalic) != 0, 0);
    return writeTypeface(*typeface, file);
}

juce::Rectangle<int> getChildrenBounds(const juce::Component& component, bool includeHidden)
{
    juce::Rectangle<int> area;
    for (int i = component.getNumChildComponents(); --i >= 0;)
    {
        const auto* child = component.getChildComponent(i);
        if (includeHidden || child->isVisible())
            area = area.getUnion(child->getBounds());
    }
    return area;
}

void fitToChildren(juce::Component& component, bool includeHidden, bool marginRight, bool marginBottom)
{
    const auto u = getChildrenBounds(component, includeHidden);
    int width = u.getRight();
    int height = u.getBottom();
    if (marginRight && u.getX() >= 0)
        width += u.getX();
    if (marginBottom && u.getY() >= 0)
        height += u.getY();
    component.setSize(width, height);
}

} // namespace qz
