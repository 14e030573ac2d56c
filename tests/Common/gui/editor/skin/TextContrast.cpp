/*
 * Measures how readable rendered text is by comparing two renders of the same window, one with a
 * text's colours and one with them made transparent. The view tree is walked first to gather the
 * displays, then each display is blanked, rendered and restored in turn, so one full render serves
 * as the reference for all of them. Pixels that differ supply the background colours, whose median
 * by luminance goes into the contrast ratio.
 */
#include "tests/Common/gui/editor/skin/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/Label.h"

using namespace VSTGUI;

namespace skintest {

namespace {

double luminance(const CColor& c)
{
    // Undoes the sRGB curve, since the weights below apply to linear light. Channel 255 gives 1
    // and channel 0 gives 0. Alpha is ignored, so translucent colours must be composited first.
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

bool shownInWindow(CView* view, CViewContainer* root)
{
    // Visibility is tested before the match with root, so a hidden root yields false, as does a
    // view whose parent chain never reaches root.
    for (CView* v = view; v; v = v->getParentView()) {
        if (!v->isVisible())
            return false;
        if (v == root)
            return true;
    }
    return false;
}

void collect(CViewContainer* container, CViewContainer* root, std::vector<CParamDisplay*>& out)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (auto* display = dynamic_cast<CParamDisplay*>(view); display && shownInWindow(display, root))
            out.push_back(display);
        if (auto* inner = dynamic_cast<CViewContainer*>(view); inner && inner->isVisible())
            collect(inner, root, out);
    }
}

std::string shownText(CParamDisplay* display)
{
    if (auto* label = dynamic_cast<Label*>(display))
        return label->getText() ? label->getText() : "";
    if (auto* text = dynamic_cast<CTextLabel*>(display))
        return text->getText();
    return display->textOfValue(display->getValue());
}

// The picture's colour, composited over black where it is not opaque.
CColor opaque(const CColor& c)
{
    // The products are computed as int, so they cannot overflow a byte before the division: red
    // 200 at alpha 128 becomes 25600 / 255 = 100.
    return {uint8_t(c.red * c.alpha / 255), uint8_t(c.green * c.alpha / 255), uint8_t(c.blue * c.alpha / 255), 255};
}

}  // namespace

double contrastRatio(const CColor& a, const CColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter. White on black gives 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<TextOnPicture> measureTexts(CFrame* frame, CViewContainer* root)
{
    std::vector<TextOnPicture> found;
    Headless::HeadlessFrame* window = Headless::Backend::of(frame);
    if (!window || !root)
        return found;
    std::vector<CParamDisplay*> displays;
    collect(root, root, displays);
    const SharedPointer<CBitmap> inked = window->render();
    for (CParamDisplay* display : displays) {
        const CColor ink = display->getFontColor();
        const CColor shadow = display->getShadowColor();
        if (ink.alpha == 0)
            continue;
        display->setFontColor(CColor(ink.red, ink.green, ink.blue, 0));
        display->setShadowColor(CColor(shadow.red, shadow.green, shadow.blue, 0));
        const SharedPointer<CBitmap> bare = window->render();
        // Restore both colours before any later continue, or the next display's bare render would
        // also lack this text.
        display->setFontColor(ink);
        display->setShadowColor(shadow);

        // Its place in the window, however deep its containers lie.
        CRect rect = display->getFrameRect();
        // Clipping to the bitmap keeps the pixel reads below within its bounds.
        rect.bound(CRect(0, 0, inked->getWidth(), inked->getHeight()));
        std::vector<CColor> under;
        for (int y = int(rect.top); y < int(rect.bottom); ++y) {
            for (int x = int(rect.left); x < int(rect.right); ++x) {
                const CColor a = inked->getPixel(x, y);
                const CColor b = bare->getPixel(x, y);
                // The channel differences are summed: 8 + 8 + 8 = 24 is ignored, 9 + 8 + 8 = 25
                // counts as a glyph pixel.
                if (std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 24)
                    under.push_back(opaque(b));
            }
        }
        // A few changed pixels are a caret or an antialiased edge, not text.
        if (under.size() < 6)
            continue;
        std::sort(under.begin(), under.end(),
                  [](const CColor& p, const CColor& q) { return luminance(p) < luminance(q); });
        TextOnPicture t;
        t.text = shownText(display);
        char where[160];
        std::snprintf(where, sizeof where, "%s at (%d, %d)-(%d, %d)", display->getClassName(), int(rect.left),
                      int(rect.top), int(rect.right), int(rect.bottom));
        t.where = where;
        t.ink = CColor(ink.red, ink.green, ink.blue, 255);
        // With an even count this takes the brighter of the two middle colours, index 3 of 6.
        t.background = under[under.size() / 2];
        t.ratio = contrastRatio(t.ink, t.background);
        t.glyphPixels = int(under.size());
        found.push_back(t);
    }
    return found;
}

}  // namespace skintest
