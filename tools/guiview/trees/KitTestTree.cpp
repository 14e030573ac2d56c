/*
 * Builds the fixed set of views that tests address by the positions, tags and entry numbers in the
 * header. The registry stores build as the tree's builder, and guiview calls it once on a new
 * frame, for a window or a PNG alike. The frame takes over the views added to it, while bitmaps
 * are shared by reference count. A change to the order, size or colour of a view here has to agree
 * with the header's constants.
 */
#include "tools/guiview/trees/KitTestTree.h"

#include <string>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CTextLabel.h"

using namespace VSTGUI;

namespace guiview::kittree {

namespace {

CTextEdit* makeField(const CRect& size, CControlListener* listener, int32_t tag, const char* text)
{
    auto* field = new CTextEdit(size, listener, tag, text);
    field->setFont(kNormalFont);
    field->setFontColor(kBlackCColor);
    field->setBackColor(kWhiteCColor);
    field->setFrameColor(MakeCColor(90, 90, 90));
    field->setHoriAlign(kLeftText);
    return field;
}

}  // namespace

// The table holds twelve colours, as many as the list has rows, so each row differs. Higher
// numbers wrap round: row 12 has the colour of row 0.
CColor rowColour(int row)
{
    static constexpr CColor kColours[] = {{200, 40, 40, 255},  {40, 200, 40, 255},  {40, 40, 200, 255},
                                          {200, 200, 40, 255}, {200, 40, 200, 255}, {40, 200, 200, 255},
                                          {120, 120, 120, 255}, {250, 140, 0, 255}, {0, 90, 160, 255},
                                          {90, 0, 60, 255},     {160, 220, 90, 255}, {230, 120, 180, 255}};
    return kColours[static_cast<size_t>(row) % (sizeof(kColours) / sizeof(kColours[0]))];
}

void build(CFrame* frame, CControlListener* listener)
{
    // owned drops this function's reference at the end of the scope; the frame holds its own, so
    // the image lives on.
    auto background = owned(new CBitmap(CResourceDescription("kit_test_window.png")));
    frame->setBackground(background.get());

    auto kickLooks = owned(new CBitmap(CResourceDescription("kit_test_kick.png")));
    frame->addView(new CKickButton(kKickRect, listener, kKickTag, kickLooks.get()));

    auto* label = new CTextLabel(kLabelRect, kLabelText, nullptr, kNoFrame);
    label->setFont(kNormalFont);
    label->setFontColor(kBlackCColor);
    label->setBackColor(kWhiteCColor);
    label->setHoriAlign(kLeftText);
    frame->addView(label);

    frame->addView(makeField(kFieldRect, listener, kFieldTag, kFieldText));
    frame->addView(makeField(kSecondFieldRect, listener, kSecondFieldTag, "Snare 38"));

    auto* menu = new COptionMenu(kMenuRect, listener, kMenuTag);
    menu->setFont(kNormalFont);
    menu->setFontColor(kBlackCColor);
    menu->setBackColor(kWhiteCColor);
    menu->setFrameColor(MakeCColor(90, 90, 90));
    menu->setHoriAlign(kLeftText);
    // The order of these calls gives the entries their numbers, and the separator and the title
    // count too. kTomsEntry is 2 because the sub-menu is added third.
    menu->addEntry("Kick");
    menu->addEntry("Snare");
    // The rectangle is empty because the sub-menu is not placed in the frame itself; it has the
    // same listener and tag as the menu that holds it.
    auto* toms = new COptionMenu(CRect(), listener, kMenuTag);
    for (int i = 1; i <= kTomCount; ++i)
        toms->addEntry(("Tom " + std::to_string(i)).c_str());
    menu->addEntry(toms, "Toms");
    toms->forget();   // the entry keeps it
    menu->addSeparator();
    // The "-T" prefix marks a title; the text shown is "Cymbals".
    menu->addEntry("-TCymbals");
    menu->addEntry("Ride", -1, CMenuItem::kDisabled);
    menu->addEntry("Crash", -1, CMenuItem::kChecked);
    auto icon = owned(new CBitmap(CResourceDescription("kit_test_colour.png")));
    menu->addEntry(new CMenuItem("Splash", CMenuItem::kNoFlags, nullptr, icon.get()));
    menu->setCurrent(0);
    frame->addView(menu);

    // The rows are 12 * 20 = 240 pixels high in a view of 200, which leaves 40 to scroll, or two
    // wheel steps. The scroll bar gets 100 - 84 = 16 pixels.
    auto* list = new CScrollView(kListRect, CRect(0, 0, kListWidth, kListRows * kListRowHeight), nullptr,
                                 CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame,
                                 kListRect.width() - kListWidth);
    list->setWheelStep(kListRowHeight);
    for (int row = 0; row < kListRows; ++row) {
        // Placed in the list's content, not in the frame: row 3 covers 60 to 80 from the top of
        // the content.
        auto* rowView = new CViewContainer(CRect(0, row * kListRowHeight, kListWidth, (row + 1) * kListRowHeight));
        rowView->setBackgroundColor(rowColour(row));
        list->addView(rowView);
    }
    frame->addView(list);
}

}  // namespace guiview::kittree
