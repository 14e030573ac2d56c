// A font of the widget kit: family name, size in pixels and face bits. Fonts
// are reference counted; the kit's own fonts (kNormalFont and its sizes) live
// for the whole process.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/vstgui/draw/CReferenceCounter.h"

namespace VSTGUI {

// Face bits of a font; they combine.
enum CTxtFace
{
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4,
};

class CFontDesc : public CReferenceCounter
{
public:
    static constexpr size_t kMaxNameBytes = 63;

    // A longer name is cut to kMaxNameBytes bytes.
    constexpr CFontDesc(std::string_view name = "Arial", int size = 12, int style = kNormalFace)
        : fontSize(size), fontStyle(style)
    {
        setNameText(name);
    }

    const char* getName() const { return fontName; }
    int getSize() const { return fontSize; }   // pixels (the em size)
    int getStyle() const { return fontStyle; } // CTxtFace bits

    void setName(std::string_view name) { setNameText(name); }
    void setSize(int size) { fontSize = size; }
    void setStyle(int style) { fontStyle = style; }

    // Same family (any case), size and face.
    bool sameAs(const CFontDesc& other) const;

private:
    constexpr void setNameText(std::string_view name)
    {
        const size_t n = name.size() < kMaxNameBytes ? name.size() : kMaxNameBytes;
        for (size_t i = 0; i < n; ++i)
            fontName[i] = name[i];
        fontName[n] = '\0';
    }

    char fontName[kMaxNameBytes + 1] = {};
    int fontSize;
    int fontStyle;
};

using CFontRef = CFontDesc*;

// The kit's built-in fonts, Arial from very small to very big.
extern CFontRef const kNormalFontVerySmall;   // Arial 9
extern CFontRef const kNormalFontSmaller;     // Arial 10
extern CFontRef const kNormalFontSmall;       // Arial 11
extern CFontRef const kNormalFont;            // Arial 12
extern CFontRef const kNormalFontBig;         // Arial 14
extern CFontRef const kNormalFontVeryBig;     // Arial 18
extern CFontRef const kSystemFont;            // Arial 12, the contexts' first font

// A shared font of that family, size and face, made once per process and never
// freed ("Tahoma" 11 bold, "Arial" 14). Holders may remember() and forget() it
// like any font.
CFontRef getNamedFont(std::string_view name, int size, int style = kNormalFace);

}  // namespace VSTGUI
