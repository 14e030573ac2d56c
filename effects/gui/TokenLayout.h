// A small word-wrapping layout of plain text runs and images: the text is cut
// into tokens (non-blank runs, blank runs, line breaks), each with its own
// font and colour, placed on lines for a width, aligned and drawn. Message
// thread only.
#pragma once

#include "effects/runtime/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class LayoutToken
{
public:
    explicit LayoutToken(bool isBlank) : blank(isBlank) {}
    virtual ~LayoutToken() = default;
    LayoutToken(const LayoutToken&) = delete;
    LayoutToken& operator=(const LayoutToken&) = delete;

    // Draws the token with the layout's origin at (dx, dy).
    virtual void draw(juce::Graphics& g, int dx, int dy) = 0;

    int x = 0;           // left edge from the layout's origin
    int y = 0;           // top of the token's line
    int width = 0;       // advance
    int height = 0;
    int line = 0;
    int lineHeight = 0;  // the largest height on the line
    // Neither drawn nor measured, and never moved to a new line on its own.
    bool blank;
    bool lineBreak = false;  // the line ends after this token
};

class TextLayoutToken : public LayoutToken
{
public:
    TextLayoutToken(const juce::String& text, const juce::Font& font, juce::Colour colour, bool blank,
                    bool centredInLine);

    void draw(juce::Graphics& g, int dx, int dy) override;

    juce::String text;
    juce::Font font;
    juce::Colour colour;
    bool centredInLine;  // else bottom aligned in the line
};

// An image always ends its line.
class ImageLayoutToken : public LayoutToken
{
public:
    explicit ImageLayoutToken(const ScaledImage& image);

    void draw(juce::Graphics& g, int dx, int dy) override;

    ScaledImage image;
};

class TokenLayout
{
public:
    TokenLayout() = default;
    TokenLayout(const TokenLayout&) = delete;
    TokenLayout& operator=(const TokenLayout&) = delete;

    void addText(const juce::String& text, const juce::Font& font, const juce::Colour& colour, bool centredInLine);
    void setText(const juce::String& text, const juce::Font& font, const juce::Colour& colour, bool centredInLine);
    void addImage(const ScaledImage& image);
    // Keeps the layout width.
    void clear();

    // Balancing narrows the width in steps of kBalanceStep pixels, down to
    // half, until the last line is nearly as wide as the one before.
    void layOut(int width, const juce::Justification& justification, bool balance);

    int getLayoutWidth() const noexcept { return layoutWidth; }
    int getNumLines() const noexcept { return numLines; }
    // Right edges of the visible (non-blank) tokens; 0 when none.
    int getLineWidth(int line) const;
    int getWidth() const;
    int getHeight() const;

    int getNumTokens() const noexcept { return tokens.size(); }
    LayoutToken* getToken(int index) const noexcept { return tokens[index]; }

    // Last token first.
    void draw(juce::Graphics& g, int dx, int dy) const;
    void drawWithin(juce::Graphics& g, int x, int y, int w, int h, const juce::Justification& j) const;

    static constexpr int kBalanceStep = 10;  // pixels
    static constexpr float kBalancedRatio = 0.9f;

private:
    void layOutUnbalanced(int width, const juce::Justification& justification);
    void appendToken(const juce::String& text, const juce::Font& font, const juce::Colour& colour, bool blank,
                     bool centredInLine);

    juce::OwnedArray<LayoutToken> tokens;
    int numLines = 0;
    int layoutWidth = -1;
};

}  // namespace qz
