// Word-wrapping layout of text runs and images.
#include "effects/gui/TokenLayout.h"

#include <cmath>
#include <limits>

namespace qz {

namespace {

enum class CharClass
{
    lineBreak,
    blank,
    other
};

CharClass classify(char c)
{
    if (c == '\r' || c == '\n')
        return CharClass::lineBreak;
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
        return CharClass::blank;
    return CharClass::other;
}

bool isImage(const LayoutToken& token)
{
    return dynamic_cast<const ImageLayoutToken*>(&token) != nullptr;
}

}  // namespace

TextLayoutToken::TextLayoutToken(const juce::String& tokenText, const juce::Font& tokenFont, juce::Colour tokenColour,
                                 bool isBlank, bool centred)
    : LayoutToken(isBlank), text(tokenText), font(tokenFont), colour(tokenColour), centredInLine(centred)
{
    width = text.containsOnly("\n\r") ? 0 : font.getStringWidth(text);
    height = juce::roundToInt(font.getHeight());
    lineBreak = text.containsAnyOf("\r\n");
}

void TextLayoutToken::draw(juce::Graphics& g, int dx, int dy)
{
    if (blank)
        return;
    g.setFont(font);
    g.setColour(colour);
    const int v = centredInLine ? (lineHeight - height) / 2 : lineHeight - height;
    g.drawSingleLineText(text.trimEnd(), dx + x, dy + y + juce::roundToInt(font.getAscent()) + v,
                         juce::Justification::left);
}

ImageLayoutToken::ImageLayoutToken(const ScaledImage& scaledImage) : LayoutToken(false), image(scaledImage)
{
    if (!image.isNull())
    {
        width = image.getLogicalWidth();
        height = image.getLogicalHeight();
    }
    lineBreak = true;
}

void ImageLayoutToken::draw(juce::Graphics& g, int dx, int dy)
{
    if (blank || image.isNull())
        return;
    image.paintAt(g, dx + x, dy + y + lineHeight - height);
}

void TokenLayout::appendToken(const juce::String& text, const juce::Font& font, const juce::Colour& colour,
                              bool blank, bool centredInLine)
{
    tokens.add(new TextLayoutToken(text, font, colour, blank, centredInLine));
}

void TokenLayout::addText(const juce::String& text, const juce::Font& font, const juce::Colour& colour,
                          bool centredInLine)
{
    // Bytes of UTF-8: the bytes of a multi-byte character are all "other".
    const juce::CharPointer_UTF8 utf8 = text.toUTF8();
    const char* bytes = utf8.getAddress();
    const size_t size = utf8.sizeInBytes() - 1;
    std::string pending;
    CharClass previous = CharClass::lineBreak;
    for (size_t i = 0; i < size; ++i)
    {
        const char ch = bytes[i];
        const CharClass c = classify(ch);
        if (c == CharClass::lineBreak || c != previous)
        {
            if (!pending.empty())
                appendToken(juce::String::fromUTF8(pending.data(), static_cast<int>(pending.size())), font, colour,
                            previous != CharClass::other, centredInLine);
            pending.assign(1, ch);
            if (ch == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                pending.push_back(bytes[++i]);
        }
        else
            pending.push_back(ch);
        previous = c;
    }
    if (!pending.empty())
        appendToken(juce::String::fromUTF8(pending.data(), static_cast<int>(pending.size())), font, colour,
                    previous == CharClass::blank, centredInLine);
}

void TokenLayout::setText(const juce::String& text, const juce::Font& font, const juce::Colour& colour,
                          bool centredInLine)
{
    clear();
    addText(text, font, colour, centredInLine);
}

void TokenLayout::addImage(const ScaledImage& image)
{
    tokens.add(new ImageLayoutToken(image));
}

void TokenLayout::clear()
{
    tokens.clear();
    numLines = 0;
}

void TokenLayout::layOutUnbalanced(int width, const juce::Justification& justification)
{
    numLines = 0;
    int x = 0, y = 0, lh = 0;
    int lineStart = 0;
    auto closeLine = [&](int last) {
        for (int i = lineStart; i <= last; ++i)
            tokens[i]->lineHeight = lh;
        lineStart = last + 1;
        ++numLines;
    };
    for (int i = 0; i < tokens.size(); ++i)
    {
        LayoutToken& t = *tokens[i];
        t.y = y;
        t.x = x;
        x += t.width;
        lh = std::max(lh, t.height);
        t.line = numLines;
        if (i == tokens.size() - 1)
            break;
        const LayoutToken& next = *tokens[i + 1];
        if (t.lineBreak || (!next.blank && x + next.width > width))
        {
            closeLine(i);
            y += lh;
            x = 0;
            lh = 0;
        }
    }
    closeLine(tokens.size() - 1);

    if (!justification.testFlags(juce::Justification::left))
        for (int n = numLines - 1; n >= 0; --n)
        {
            const int free = width - getLineWidth(n);
            int s = 0;
            if (justification.testFlags(juce::Justification::horizontallyCentred))
                s = free / 2;
            else if (justification.testFlags(juce::Justification::right))
                s = free;
            for (auto* token : tokens)
                if (token->line == n)
                    token->x += isImage(*token) ? (width - token->width - token->x) / 2 : s;
        }
    layoutWidth = width;
}

void TokenLayout::layOut(int width, const juce::Justification& justification, bool balance)
{
    if (!balance)
    {
        layOutUnbalanced(width, justification);
        return;
    }
    int best = width;
    // NaN (two empty lines) compares false, so it is never a new maximum.
    float bestRatio = -std::numeric_limits<float>::infinity();
    for (int w = width; w > width / 2; w -= kBalanceStep)
    {
        layOutUnbalanced(w, justification);
        if (numLines < 2)
            return;
        const float ratio = static_cast<float>(getLineWidth(numLines - 1)) /
                            static_cast<float>(getLineWidth(numLines - 2));
        if (ratio > kBalancedRatio)
            return;
        if (ratio > bestRatio)
        {
            bestRatio = ratio;
            best = w;
        }
    }
    layOutUnbalanced(best, justification);
}

int TokenLayout::getLineWidth(int line) const
{
    int right = 0;
    for (const auto* token : tokens)
        if (token->line == line && !token->blank)
            right = std::max(right, token->x + token->width);
    return right;
}

int TokenLayout::getWidth() const
{
    int right = 0;
    for (const auto* token : tokens)
        if (!token->blank)
            right = std::max(right, token->x + token->width);
    return right;
}

int TokenLayout::getHeight() const
{
    int bottom = 0;
    for (const auto* token : tokens)
        if (!token->blank)
            bottom = std::max(bottom, token->y + token->height);
    return bottom;
}

void TokenLayout::draw(juce::Graphics& g, int dx, int dy) const
{
    for (int i = tokens.size(); --i >= 0;)
        tokens[i]->draw(g, dx, dy);
}

void TokenLayout::drawWithin(juce::Graphics& g, int x, int y, int w, int h, const juce::Justification& j) const
{
    const int contentHeight = getHeight();
    const int free = w - layoutWidth;
    if (j.testFlags(juce::Justification::horizontallyCentred))
        x += free / 2;
    else if (j.testFlags(juce::Justification::right))
        x += free;
    if (j.testFlags(juce::Justification::verticallyCentred))
        y += (h - contentHeight) / 2;
    else if (j.testFlags(juce::Justification::bottom))
        y += h - contentHeight;
    draw(g, x, y);
}

}  // namespace qz
