// Where the entries of one level of a pop-up menu lie and how it looks: the
// X11 backend draws its menus with the kit's own drawing context.
//
//   | check | icon | title ........................ | arrow |
//
// Entries are 20 px high, separators 7 px; the check column (18 px) is
// always there, the icon column (20 px) when any entry has an icon, the arrow
// column (16 px) when any entry opens a sub-menu; a 1 px border goes round.
// A level taller than its monitor shows a part of its entries between two
// scroll bands with arrows (16 px each).
#pragma once

#include <vector>

#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {
class CDrawContext;
class COptionMenu;
}

namespace VSTGUI::X11 {

class PopupMenuLayout
{
public:
    static constexpr int kEntryHeight = 20;       // pixels
    static constexpr int kSeparatorHeight = 7;
    static constexpr int kBorder = 1;
    static constexpr int kCheckColumn = 18;
    static constexpr int kIconColumn = 20;
    static constexpr int kArrowColumn = 16;
    static constexpr int kTextPadding = 6;        // after the title
    static constexpr int kMinWidth = 100;
    static constexpr int kScrollBand = 16;        // pixels, above and below a scrolling level's entries

    explicit PopupMenuLayout(const COptionMenu& menu);

    int width() const { return menuWidth; }
    int height() const { return menuHeight; }
    // The rectangle of entry i in the level's own space.
    const CRect& row(int index) const { return rows[static_cast<size_t>(index)]; }
    int rowCount() const { return static_cast<int>(rows.size()); }
    // The entry under a point of the level's space, -1 for none.
    int rowAt(const CPoint& where) const;
    // Entries the pointer and the keys stop at: enabled, not a title or separator.
    static bool isHighlightable(const COptionMenu& menu, int index);

    // Draws the level with entry `highlighted` lit (-1 for none); entries
    // outside the context's clip rectangle are left out.
    void draw(CDrawContext& context, const COptionMenu& menu, int highlighted) const;
    // The scroll bands of a scrolling level of that size, their arrows dark
    // where there is more to see that way.
    static void drawScrollBands(CDrawContext& context, int width, int height, bool moreAbove, bool moreBelow);

private:
    std::vector<CRect> rows;
    int menuWidth = kMinWidth;
    int menuHeight = 2 * kBorder;
    bool icons = false;
    bool arrows = false;
};

}  // namespace VSTGUI::X11
