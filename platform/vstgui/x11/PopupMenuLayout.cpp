#include "platform/vstgui/x11/PopupMenuLayout.h"

#include <algorithm>
#include <utility>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "platform/vstgui/x11/X11Palette.h"

namespace VSTGUI::X11 {

namespace {
constexpr CColor kPaper = {242, 242, 242, 255};
constexpr CColor kGreyInk = {150, 150, 150, 255};
constexpr CColor kTitleInk = {90, 90, 90, 255};
constexpr CColor kRule = {190, 190, 190, 255};
}  // namespace

PopupMenuLayout::PopupMenuLayout(const COptionMenu& menu)
{
    int textWidth = 0;
    int y = kBorder;
    for (int i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* item = menu.getEntry(i);
        const int height = item->isSeparator() ? kSeparatorHeight : kEntryHeight;
        rows.emplace_back(kBorder, y, 0, y + height);
        y += height;
        icons = icons || item->getIcon();
        arrows = arrows || item->getSubmenu();
        if (!item->isSeparator()) {
            const CFontDesc font(kNormalFont->getName(), kNormalFont->getSize(), item->isTitle() ? kBoldFace : kNormalFace);
            textWidth = std::max(textWidth, measureStringWidth(font, item->getTitle()));
        }
    }
    menuHeight = y + kBorder;
    menuWidth = std::max(kMinWidth, 2 * kBorder + kCheckColumn + (icons ? kIconColumn : 0) + textWidth + kTextPadding
                                        + (arrows ? kArrowColumn : kTextPadding));
    for (CRect& r : rows)
        r.right = menuWidth - kBorder;
}

int PopupMenuLayout::rowAt(const CPoint& where) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (rows[static_cast<size_t>(i)].pointInside(where))
            return i;
    return -1;
}

bool PopupMenuLayout::isHighlightable(const COptionMenu& menu, int index)
{
    const CMenuItem* item = menu.getEntry(index);
    return item && item->isEnabled() && !item->isTitle() && !item->isSeparator();
}

void PopupMenuLayout::draw(CDrawContext& context, const COptionMenu& menu, int highlighted) const
{
    const CRect all(0, 0, menuWidth, menuHeight);
    context.setFillColor(kPaper);
    context.fillRect(all);
    context.setLineWidth(1);
    context.setFrameColor(palette::kEdge);
    context.drawRect(all);
    const CRect clip = context.getClipRect();
    for (int i = 0; i < rowCount(); ++i) {
        const CMenuItem* item = menu.getEntry(i);
        const CRect& r = rows[static_cast<size_t>(i)];
        if (!r.rectOverlap(clip))
            continue;
        if (item->isSeparator()) {
            context.setFrameColor(kRule);
            const int middle = (r.top + r.bottom) / 2;
            context.drawLine(CPoint(r.left + 4, middle), CPoint(r.right - 5, middle));
            continue;
        }
        const bool lit = i == highlighted && isHighlightable(menu, i);
        if (lit) {
            context.setFillColor(palette::kLit);
            context.fillRect(r);
        }
        const CColor ink = lit                  ? palette::kLitInk
                           : !item->isEnabled() ? kGreyInk
                           : item->isTitle()    ? kTitleInk
                                                : palette::kInk;
        int x = r.left;
        if (menu.isCheckEntry(i)) {
            // A tick: down from the left, up to the right.
            context.setFrameColor(ink);
            context.setLineWidth(2);
            const int cy = (r.top + r.bottom) / 2;
            const CPoint tick[] = {CPoint(x + 4, cy), CPoint(x + 7, cy + 3), CPoint(x + 13, cy - 4)};
            context.drawLines(tick, 3);
            context.setLineWidth(1);
        }
        x += kCheckColumn;
        if (icons) {
            if (CBitmap* icon = item->getIcon()) {
                const int top = r.top + (r.height() - std::min(16, icon->getHeight())) / 2;
                context.drawBitmap(icon, CRect(x, top, x + 16, top + 16));
            }
            x += kIconColumn;
        }
        context.setFont(kNormalFont, 0, item->isTitle() ? kBoldFace : kNormalFace);
        context.setFontColor(ink);
        context.drawString(item->getTitle(), CRect(x, r.top, r.right - (arrows ? kArrowColumn : 0), r.bottom), kLeftText);
        if (item->getSubmenu()) {
            const int cx = r.right - kArrowColumn / 2;
            const int cy = (r.top + r.bottom) / 2;
            const CPoint arrow[] = {CPoint(cx - 3, cy - 4), CPoint(cx + 2, cy), CPoint(cx - 3, cy + 4)};
            context.setFillColor(ink);
            context.setFrameColor(ink);
            context.drawPolygon(arrow, 3, kDrawFilledAndStroked);
        }
    }
}

void PopupMenuLayout::drawScrollBands(CDrawContext& context, int width, int height, bool moreAbove, bool moreBelow)
{
    const CRect above(kBorder, kBorder, width - kBorder, kScrollBand);
    const CRect below(kBorder, height - kScrollBand, width - kBorder, height - kBorder);
    context.setFillColor(kPaper);
    context.fillRect(above);
    context.fillRect(below);
    context.setLineWidth(1);
    context.setFrameColor(kRule);
    context.drawLine(CPoint(above.left, above.bottom - 1), CPoint(above.right - 1, above.bottom - 1));
    context.drawLine(CPoint(below.left, below.top), CPoint(below.right - 1, below.top));
    const int cx = width / 2;
    const int upY = kScrollBand / 2;
    const int downY = height - kScrollBand / 2 - 1;
    const CPoint up[] = {CPoint(cx - 5, upY + 2), CPoint(cx, upY - 3), CPoint(cx + 5, upY + 2)};
    const CPoint down[] = {CPoint(cx - 5, downY - 2), CPoint(cx, downY + 3), CPoint(cx + 5, downY - 2)};
    for (const auto& [arrow, more] : {std::pair {up, moreAbove}, std::pair {down, moreBelow}}) {
        const CColor ink = more ? palette::kInk : kGreyInk;
        context.setFillColor(ink);
        context.setFrameColor(ink);
        context.drawPolygon(arrow, 3, kDrawFilledAndStroked);
    }
    context.setFrameColor(palette::kEdge);
    context.drawRect(CRect(0, 0, width, height));
}

}  // namespace VSTGUI::X11
