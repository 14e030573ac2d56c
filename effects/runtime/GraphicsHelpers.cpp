#include "effects/runtime/GraphicsHelpers.h"

#include "foundation/Log.h"
#include "effects/runtime/ScaledImage.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

constexpr float kPi = juce::MathConstants<float>::pi;

}  // namespace

// HSL saturation from HSB saturation and brightness. For lightness 0 or 1 the
// formula divides by zero: black and white are greys, saturation 0.
float guardedHslSaturation(float hsbSaturation, float brightness, float lightness)
{
    const float denominator = 1.0f - std::abs(2.0f * lightness - 1.0f);
    if (denominator <= 0.0f)
        return 0.0f;
    return std::clamp(hsbSaturation * brightness / denominator, 0.0f, 1.0f);
}

TintShade makeTintShade(juce::Colour tint)
{
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    tint.getHSB(hue, saturation, brightness);
    const float lightness = (2.0f - saturation) * brightness / 2.0f;
    return makeTintShade(hue, guardedHslSaturation(saturation, brightness, lightness), 2.0f * lightness - 1.0f,
                         tint.getFloatAlpha());
}

TintShade makeTintShade(float hue, float saturation, float d, float alpha)
{
    TintShade shade;
    shade.base = juce::Colour::greyLevel(0.5f).interpolatedWith(juce::Colour::fromHSV(hue, 1.0f, 1.0f, 1.0f),
                                                                saturation);
    shade.d = d;
    shade.alpha = alpha;
    return shade;
}

juce::Colour shadeColour(const TintShade& shade, float brightness)
{
    const float d = shade.d;
    const float m = d >= 0.0f ? (1.0f - d) * 2.0f * (brightness - 1.0f) + 1.0f : (d + 1.0f) * 2.0f * brightness - 1.0f;
    return m >= 0.0f ? shade.base.interpolatedWith(juce::Colours::white, m)
                     : shade.base.interpolatedWith(juce::Colours::black, -m);
}

namespace {

juce::Colour tintWithShade(const TintShade& shade, juce::Colour pixel)
{
    if (pixel.getAlpha() == 0)
        return pixel;
    return shadeColour(shade, pixel.getBrightness()).withAlpha(pixel.getAlpha()).withMultipliedAlpha(shade.alpha);
}

}  // namespace

int getMaxStringWidth(const juce::StringArray& strings, const juce::Font& font)
{
    int widest = 0;
    for (const auto& text : strings)
        widest = std::max(widest, font.getStringWidth(text));
    return widest;
}

void copyOptionalFont(juce::Font& destination, bool& hasFont, const juce::Font* source)
{
    hasFont = source != nullptr;
    if (source != nullptr)
        destination = *source;
}

void addRoundedRectangle(juce::Path& path, float x, float y, float w, float h, float r, bool topLeft, bool topRight,
                         bool bottomRight, bool bottomLeft)
{
    // Each rounded corner is the quarter arc from -pi/2 to 0 (clockwise from
    // twelve o'clock) of a circle rotated a quarter turn further per corner.
    if (topLeft)
    {
        path.startNewSubPath(x, y + r);
        path.addCentredArc(x + r, y + r, r, r, 0.0f, -kPi / 2, 0.0f, false);
    }
    else
        path.startNewSubPath(x, y);

    if (topRight)
    {
        path.lineTo(x + w - r, y);
        path.addCentredArc(x + w - r, y + r, r, r, kPi / 2, -kPi / 2, 0.0f, false);
    }
    else
        path.lineTo(x + w, y);

    if (bottomRight)
    {
        path.lineTo(x + w, y + h - r);
        path.addCentredArc(x + w - r, y + h - r, r, r, kPi, -kPi / 2, 0.0f, false);
    }
    else
        path.lineTo(x + w, y + h);

    if (bottomLeft)
    {
        path.lineTo(x + r, y + h);
        path.addCentredArc(x + r, y + h - r, r, r, 3 * kPi / 2, -kPi / 2, 0.0f, false);
    }
    else
        path.lineTo(x, y + h);

    path.closeSubPath();
}

void addRoundedRectangle(juce::Path& path, juce::Rectangle<float> area, float radius, bool topLeft, bool topRight,
                         bool bottomRight, bool bottomLeft)
{
    addRoundedRectangle(path, area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, topLeft, topRight,
                        bottomRight, bottomLeft);
}

void fillRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float radius, bool topLeft, bool topRight,
                          bool bottomRight, bool bottomLeft)
{
    juce::Path path;
    addRoundedRectangle(path, area, radius, topLeft, topRight, bottomRight, bottomLeft);
    g.fillPath(path);
}

void drawRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float radius, bool topLeft, bool topRight,
                          bool bottomRight, bool bottomLeft, float lineThickness)
{
    juce::Path path;
    addRoundedRectangle(path, area, radius, topLeft, topRight, bottomRight, bottomLeft);
    g.strokePath(path, juce::PathStrokeType(lineThickness));
}

void getHSL(juce::Colour colour, float& hue, float& saturation, float& lightness)
{
    float hsbSaturation = 0.0f, brightness = 0.0f;
    colour.getHSB(hue, hsbSaturation, brightness);
    lightness = (2.0f - hsbSaturation) * brightness / 2.0f;
    saturation = guardedHslSaturation(hsbSaturation, brightness, lightness);
}

void toHSB(float& hue, float& saturation, float& lightnessToBrightness)
{
    juce::ignoreUnused(hue);
    const float lightness = lightnessToBrightness;
    const float brightness = (1.0f - std::abs(2.0f * lightness - 1.0f)) * saturation / 2.0f + lightness;
    saturation = brightness > 0.0f ? 2.0f * (brightness - lightness) / brightness : 0.0f;
    lightnessToBrightness = brightness;
}

juce::Colour fromHSL(float hue, float saturation, float lightness, float alpha)
{
    toHSB(hue, saturation, lightness);
    return juce::Colour::fromHSV(hue, saturation, lightness, alpha);
}

juce::Colour fromHSLInts(int hue, int saturation, int lightness, float alpha)
{
    return fromHSL(static_cast<float>(hue) / 360.0f, static_cast<float>(saturation) / 100.0f,
                   static_cast<float>(lightness + 100) / 200.0f, alpha);
}

juce::Colour tintColour(juce::Colour pixel, juce::Colour tint)
{
    if (pixel.getAlpha() == 0)
        return pixel;
    return tintWithShade(makeTintShade(tint), pixel);
}

void tintImage(juce::Image& image, juce::Colour tint)
{
    if (!image.isValid())
        return;
    if (tint.isTransparent())
    {
        clearImage(image);
        return;
    }
    const TintShade shade = makeTintShade(tint);
    recolourVisiblePixels(image, [&shade](juce::Colour pixel) { return tintWithShade(shade, pixel); });
}

juce::Image rescaleImage(const juce::Image& source, float scale, std::optional<juce::Point<float>> anchor)
{
    if (!source.isValid())
        return {};
    if (!(scale > 0.0f) || !std::isfinite(scale))
    {
        logError("Image rescaling by %g refused\n", static_cast<double>(scale));
        return {};
    }
    float a = 0.0f, b = 0.0f;
    if (anchor)
    {
        const juce::Point<int> scaled = scalePoint(*anchor, scale);
        a = (static_cast<float>(scaled.x) + 0.5f - scale * anchor->x) / scale;
        b = (static_cast<float>(scaled.y) + 0.5f - scale * anchor->y) / scale;
    }
    const double width = std::ceil((static_cast<double>(source.getWidth()) + a) * scale);
    const double height = std::ceil((static_cast<double>(source.getHeight()) + b) * scale);
    if (width < 1.0 || height < 1.0 || width * height > static_cast<double>(kMaxImagePixels))
    {
        logError("Rescaling a %d x %d image by %g gives %.0f x %.0f pixels; refused\n", source.getWidth(),
                 source.getHeight(), static_cast<double>(scale), width, height);
        return {};
    }
    juce::Image result(source.getFormat(), static_cast<int>(width), static_cast<int>(height), true);
    juce::Graphics g(result);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed(source, juce::AffineTransform::translation(a, b).scaled(scale));
    return result;
}

juce::Image getGridCell(const juce::Image& source, int row, int column, int numRows, int numColumns)
{
    if (!source.isValid())
        return {};
    if (numRows < 1 || numColumns < 1)
    {
        logError("A grid of %d x %d cells has no cell\n", numRows, numColumns);
        return {};
    }
    const int w = source.getWidth() / numColumns;
    const int h = source.getHeight() / numRows;
    return source.getClippedImage({column * w, row * h, w, h});
}

juce::Point<int> scalePoint(juce::Point<float> point, float scale)
{
    return {juce::roundToInt(point.x * scale), juce::roundToInt(point.y * scale)};
}

}  // namespace qz
