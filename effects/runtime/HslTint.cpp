#include "effects/runtime/HslTint.h"

#include "effects/runtime/GraphicsHelpers.h"
#include "foundation/Log.h"

#include <cmath>

namespace qz {
namespace {

// An ARGB value has 32 bits: more digits would overflow it.
constexpr int kMaxHexDigits = 8;

bool isIntegerText(const juce::String& part)
{
    const auto digits = part.startsWithChar('-') || part.startsWithChar('+') ? part.substring(1) : part;
    return digits.isNotEmpty() && digits.containsOnly("0123456789");
}

bool isDecimalText(const juce::String& part)
{
    const auto digits = part.startsWithChar('-') || part.startsWithChar('+') ? part.substring(1) : part;
    return digits.isNotEmpty() && digits.containsOnly("0123456789.") && digits.containsAnyOf("0123456789")
           && digits.indexOfChar('.') == digits.lastIndexOfChar('.');
}

}  // namespace

HslTint::HslTint(const juce::String& text)
{
    parse(text);
}

void HslTint::set(float h, float s, float l, float a)
{
    hue = h;
    saturation = s;
    lightness = l;
    alpha = a;
}

void HslTint::setFromInts(int h, int s, int l, int a)
{
    set(static_cast<float>(h) / 360.0f, static_cast<float>(s) / 100.0f, static_cast<float>(l) / 100.0f,
        static_cast<float>(a) / 255.0f);
}

void HslTint::setFromColour(juce::Colour colour)
{
    float h = 0.0f, s = 0.0f, b = 0.0f;
    colour.getHSB(h, s, b);
    const float l = (2.0f - s) * b / 2.0f;
    set(h, guardedHslSaturation(s, b, l), 2.0f * l - 1.0f, colour.getFloatAlpha());
}

void HslTint::parse(const juce::String& text)
{
    if (text.isEmpty())
        return;
    if (text.containsChar(' '))
    {
        juce::StringArray parts;
        parts.addTokens(text, " ", "");
        // Runs of blanks separate like one.
        parts.removeEmptyStrings();
        if (parts.size() < 3)
        {
            logError("Tint \"%s\" has fewer than three numbers: ignored\n", text.toRawUTF8());
            return;
        }
        const int count = std::min(parts.size(), 4);
        if (text.containsAnyOf(".,"))
        {
            float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            for (int i = 0; i < count; ++i)
            {
                const auto part = parts[i].replaceCharacter(',', '.');
                if (!isDecimalText(part))
                {
                    logError("Tint \"%s\": \"%s\" is not a number: ignored\n", text.toRawUTF8(),
                             parts[i].toRawUTF8());
                    return;
                }
                values[i] = part.getFloatValue();
            }
            set(values[0], values[1], values[2], values[3]);
            return;
        }
        int values[4] = {0, 0, 0, 255};
        for (int i = 0; i < count; ++i)
        {
            if (!isIntegerText(parts[i]))
            {
                logError("Tint \"%s\": \"%s\" is not a number: ignored\n", text.toRawUTF8(), parts[i].toRawUTF8());
                return;
            }
            values[i] = parts[i].getIntValue();
        }
        setFromInts(values[0], values[1], values[2], values[3]);
        return;
    }
    if (!text.containsOnly("0123456789abcdefABCDEF"))
    {
        logError("Tint \"%s\" is neither numbers nor an ARGB colour: ignored\n", text.toRawUTF8());
        return;
    }
    if (text.length() > kMaxHexDigits)
    {
        logError("Tint \"%s\" has more than %d hexadecimal digits: ignored\n", text.toRawUTF8(), kMaxHexDigits);
        return;
    }
    setFromColour(juce::Colour(static_cast<juce::uint32>(text.getHexValue64())));
}

juce::Colour HslTint::applyToColour(juce::Colour colour) const
{
    if (!isSet() || colour.getAlpha() == 0)
        return colour;
    const TintShade shade = makeTintShade(hue, saturation, lightness, alpha);
    return shadeColour(shade, colour.getBrightness())
        .withAlpha(colour.getAlpha())
        .withMultipliedAlpha(juce::jlimit(0.0f, 1.0f, alpha));
}

void HslTint::applyToImage(juce::Image& image) const
{
    if (!isSet() || !image.isValid())
        return;
    if (alpha <= 0.0f)
    {
        clearImage(image);
        return;
    }
    const TintShade shade = makeTintShade(hue, saturation, lightness, alpha);
    const int alphaFixed = static_cast<int>(std::min(alpha, 1.0f) * 1024.0f);   // 10 fractional bits
    recolourVisiblePixels(image, [&shade, alphaFixed](juce::Colour pixel) {
        const auto scaledAlpha = static_cast<juce::uint8>((pixel.getAlpha() * alphaFixed) >> 10);
        return shadeColour(shade, pixel.getBrightness()).withAlpha(scaledAlpha);
    });
}

juce::Image HslTint::tintedCopy(const juce::Image& image) const
{
    juce::Image copy = image.createCopy();
    applyToImage(copy);
    return copy;
}

ScaledImage HslTint::tintedCopy(const ScaledImage& image) const
{
    ScaledImage copy = image.createCopy();
    juce::Image pixels = copy.getImage();
    applyToImage(pixels);
    return copy;
}

void HslTint::tintImageWithColour(juce::Image& image, juce::uint32 argb)
{
    tintImage(image, juce::Colour(argb));
}

}  // namespace qz
