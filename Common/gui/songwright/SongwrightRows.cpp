// The rows of the Songwright's suggestion and structure lists.
#include "gui/songwright/SongwrightRows.h"

#include <cmath>

#include "gui/widgets/SkinImageSource.h"
#include "gui/widgets/CDelHoverKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/widgets/CPosView.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "midi/LoopContainer.h"
#include "midi/SongTrack.h"
#include "gui/widgets/StretchableRect.h"

using namespace VSTGUI;

namespace {

// The new image is remembered before the old one is forgotten, so putting the same picture into
// its own slot cannot drop its last reference in between. A null image just empties the slot.
void keep(CBitmap*& slot, CBitmap* image)
{
    if (image)
        image->remember();
    if (slot)
        slot->forget();
    slot = image;
}

// A left click with the Apple modifier held counts as a right click, so both open the context path
// in onMouseDown.
bool contextClick(CButtonState buttons)
{
    return (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
}

// Frames stacked in a picture: the height of one.
int frameHeightOf(const CBitmap* image, int frames)
{
    // Integer division drops any remainder: a picture 60 high with 3 frames gives 20. No picture
    // gives 0.
    return image ? static_cast<int>(image->getHeight()) / frames : 0;
}

}  // namespace

// --- SongPartEntry --------------------------------------------------------------------------

SongPartEntry::SongPartEntry(const char* name, std::string path, StringList pathParts,
                             MouseCoordListener* dragListener, const FileSelectorStyle* style,
                             const LabelStyle* headerLook)
    : MVPLSEntry(name, style, nullptr, dragListener, false), filePath(std::move(path)),
      browserPathParts(std::move(pathParts)), headerStyle(headerLook)
{
}

// The row keeps a plain pointer back to this entry in songEntry, so it is told first that the
// entry is going. Then the picture references taken by setPictures are released.
SongPartEntry::~SongPartEntry()
{
    if (SongPartLabel* row = partLabel())
        row->forgetEntry();
    for (CBitmap** slot : {&shared.play, &shared.menu, &shared.selection, &shared.loopMarker})
        keep(*slot, nullptr);
}

// Takes one reference per picture and releases the ones held before. createView and addButtons
// read these slots, so they have to be filled before the row is built.
void SongPartEntry::setPictures(const Pictures& pictures)
{
    keep(shared.play, pictures.play);
    keep(shared.menu, pictures.menu);
    keep(shared.selection, pictures.selection);
    keep(shared.loopMarker, pictures.loopMarker);
}

SongPartLabel* SongPartEntry::partLabel() const
{
    // The cast holds as long as label is only set from makeLabel, which makes a SongPartLabel or a
    // class derived from it. It is null until createView has run.
    return static_cast<SongPartLabel*>(label);
}

SongPartLabel* SongPartEntry::makeLabel(const CRect& r, LabelSelector* list)
{
    return new SongPartLabel(r, text.c_str(), this, &style(), list, dragListener);
}

// The buttons and the marker are added to the container beside the row, not inside it, and after
// it, so they lie above it. They start hidden; select, hovering and updateLoopMarker show them.
// The row is their listener, so clicks end in its valueChanged. A header gets none of them, a
// folder only the menu button.
void SongPartEntry::addButtons(SongPartLabel* row, CViewContainer* container, const CRect& r, int playLeft,
                               bool markerFromButtonBottom)
{
    if (header)
        return;
    if (CBitmap* menu = shared.menu; menu && menu->getWidth() > 0) {
        const int w = static_cast<int>(menu->getWidth());
        // One pixel is left free at the right: with r.right 200 and a picture 16 wide the button
        // spans 183 to 199. The picture holds three frames stacked, so its height is a third of
        // the bitmap's.
        const CRect place(r.right - w - 1, r.top, r.right - 1, r.top + frameHeightOf(menu, 3));
        auto* button = new CDelHoverKickButton(place, row, kMenuTag, frameHeightOf(menu, 3), menu);
        button->setVisible(false);
        container->addView(button);
        row->menuButton = button;
    }
    if (folder)
        return;
    if (CBitmap* play = shared.play; play && play->getWidth() > 0) {
        const int w = static_cast<int>(play->getWidth());
        const CRect place(playLeft, r.top + 1, playLeft + w, r.top + 1 + frameHeightOf(play, 6));
        auto* button = new MVKBrowserPlayButton(place, row, kPlayTag, play, 1);
        button->setVisible(false);
        container->addView(button);
        row->playButton = button;
        // The marker starts 6 pixels above the play button's bottom, or 5 above the row's. For a
        // row from 100 to 120 with a 14-pixel button, the button ends at 115, so the marker starts
        // at 109 in the first case and at 115 in the second.
        const int markerTop = markerFromButtonBottom ? static_cast<int>(place.bottom) - 6 : r.top + r.height() - 5;
        // The marker's horizontal span, from the play button's right edge to the row's, is also
        // the scale onMouseDown uses to turn a click into a seek fraction.
        auto* marker = new CPosView(CRect(place.right, markerTop, r.right, r.bottom), shared.loopMarker);
        marker->setVisible(false);
        container->addView(marker);
        row->loopMarker = marker;
    }
}

SLabel* SongPartEntry::createView(CViewContainer* container, LabelSelector* list, const CRect& rect)
{
    CRect r = rect;
    r.left += style().rowMargin;
    r.right -= style().rowMargin;
    SongPartLabel* row = makeLabel(r, list);
    row->selectionPicture = shared.selection;
    row->setHeader(header);
    // label must be set before updateLook, which does nothing without it.
    label = row;
    // This runs before addButtons, so the button pointers are still unset here and deselect has to
    // check each one.
    row->deselect();
    updateLook();
    container->addView(row);
    addButtons(row, container, r, 2, false);
    return row;
}

void SongPartEntry::updateLook()
{
    if (!label)
        return;
    if (header && headerStyle) {
        LabelStyle::applyTo(*headerStyle, label);
        return;
    }
    // The text starts after the play button that shows over the row's left.
    const int inset = shared.play && !folder ? static_cast<int>(shared.play->getWidth()) + 4 : 0;
    // The rect carries four insets, not edges. Only the left one changes here, so the vertical
    // offset set by select survives: a play picture 14 wide gives a left inset of 18, a folder or
    // a missing picture gives 0.
    const CRect now = label->getTextInsets();
    label->setTextInsets(inset, static_cast<int>(now.top), static_cast<int>(now.right), static_cast<int>(now.bottom));
}

// --- SongPresetEntry -----------------------------------------------------------------------

const char* SongPresetEntry::structureIconOf(int partType)
{
    static constexpr const char* kIcons[8] = {
        "structure_icon_grey.png",   "structure_icon_blue.png",     "structure_icon_green.png",
        "structure_icon_yellow.png", "structure_icon_purple.png",   "structure_icon_darkblue.png",
        "structure_icon_orange.png", "structure_icon_red.png",
    };
    // A part type outside 0 to 7 has no icon, and buildStructurePreview leaves such a block out.
    return partType >= 0 && partType < 8 ? kIcons[partType] : nullptr;
}

SongPresetEntry::SongPresetEntry(const char* name, std::string path, MouseCoordListener* dragListener,
                                 const FileSelectorStyle* style, int g, int i, const LabelStyle* headerLook)
    : SongPartEntry(name, std::move(path), StringList(), dragListener, style, headerLook), group(g), index(i)
{
}

SongPresetEntry::~SongPresetEntry() = default;

SongPartLabel* SongPresetEntry::makeLabel(const CRect& r, LabelSelector* list)
{
    return new SongPresetLabel(r, text.c_str(), this, &style(), list, dragListener);
}

// Follows the same steps as the base version, but sets the play button in by the row margin plus
// one and hangs the marker from the button's bottom. It also notes the container and the row's
// rect, which buildStructurePreview needs later.
SLabel* SongPresetEntry::createView(CViewContainer* into, LabelSelector* list, const CRect& rect)
{
    CRect r = rect;
    r.left += style().rowMargin;
    r.right -= style().rowMargin;
    SongPartLabel* row = makeLabel(r, list);
    row->selectionPicture = shared.selection;
    row->setHeader(header);
    label = row;
    row->deselect();
    updateLook();
    into->addView(row);
    addButtons(row, into, r, style().rowMargin + 1, true);
    container = into;
    rowRect = r;
    // Emptying the list also lets buildStructurePreview run again, since it returns early while
    // any bar is listed.
    previews.clear();   // a new view: the old bars went with the old container
    return row;
}

void SongPresetEntry::select()
{
    // A mouse press selects the label before the list hears of it, so the label may already be
    // selected by the time this runs.
    if (label && !label->showsSelected())
        label->select();
    for (StretchableRect* bar : previews)
        bar->setVisible(true);
}

void SongPresetEntry::deselect()
{
    if (label)
        label->deselect();
    restyle();
    // The bars are only hidden, so selecting the row again shows them without rebuilding.
    for (StretchableRect* bar : previews)
        bar->setVisible(false);
}

// Draws the song as a strip of coloured bars, one per block with a known part type, scaled to the
// row's width. It builds once per view and needs createView to have run; an empty track leaves the
// row without bars.
void SongPresetEntry::buildStructurePreview(const SongTrack& track, SkinImageSource& images)
{
    if (!previews.empty() || !container || track.containerCount() == 0)
        return;
    // The end of the last placement is taken as the song's length, which relies on the blocks
    // being in time order.
    const double total = track.placementAt(track.containerCount() - 1)->getEndPosition();
    if (total <= 0.0)
        return;
    const int playWidth = shared.play ? static_cast<int>(shared.play->getWidth()) : 0;
    int x0 = static_cast<int>(rowRect.left) + playWidth + 2;
    int width = static_cast<int>(rowRect.width()) - playWidth - 4;
    // Maps beats to a rounded pixel: with 32 beats in all, a width of 160 and x0 at 20, a block
    // from beat 8 to 16 spans 60 to 100. Blocks that touch in time share the same edge, so
    // rounding leaves no gap. x0 and width are captured by reference, so the correction below
    // applies to later blocks too.
    const auto edge = [&](double beats) { return static_cast<int>(std::trunc(beats / total * width + x0 + 0.5)); };
    for (int i = 0; i < track.containerCount(); ++i) {
        const LoopContainer* block = track.placementAt(i);
        const char* iconName = structureIconOf(block->type);
        if (!iconName)
            continue;
        CBitmap* icon = images.get(iconName);
        int left = edge(block->getStartPosition());
        int right = edge(block->getEndPosition());
        if (i == 0 && right - left < 3) {
            // A first bar too thin to see moves the preview right by one.
            x0 += 1;
            // Taking the pixel back from the width keeps the right end, x0 + width, where it was.
            width -= 1;
            left = edge(block->getStartPosition());
            right = edge(block->getEndPosition());
        }
        const int top = static_cast<int>(rowRect.top) + 14;
        const int bottom = top + static_cast<int>(icon->getHeight());
        auto* bar = new StretchableRect(CRect(left, top, right, bottom), icon);
        bar->setMargins(2, 0, 1, 0);
        // Clicks on a bar must reach the row underneath.
        bar->setMouseEnabled(false);
        // The preview may be built before or after the row is selected, so each bar takes on the
        // row's present state.
        bar->setVisible(label && label->showsSelected());
        container->addView(bar);
        previews.push_back(bar);
    }
    // The loop marker stays above the bars.
    if (SongPartLabel* row = partLabel(); row && row->loopMarker) {
        // removeView gives up the container's reference. The extra one keeps the marker alive
        // until addView takes it over, and adding it last puts it on top.
        row->loopMarker->remember();
        container->removeView(row->loopMarker, true);
        container->addView(row->loopMarker);
    }
}

// --- SongPartLabel -------------------------------------------------------------------------

SongPartLabel::SongPartLabel(const CRect& size, const char* text, SongPartEntry* entry, const ListStyle* style,
                             LabelSelector* list, MouseCoordListener* dragListener)
    : MVPDragLabel(size, text, entry, style, list, dragListener), songEntry(entry)
{
}

// The drag listener works in frame space. The point is copied, so the caller's stays in local
// coordinates.
CPoint SongPartLabel::inFrame(const CPoint& where) const
{
    CPoint p = where;
    localToFrame(p);
    return p;
}

// The play button's own state is the only record of playing; a row without one, such as a header
// or folder, never plays.
bool SongPartLabel::isPlaying() const
{
    return playButton && playButton->isOn();
}

void SongPartLabel::select()
{
    SLabel::select();
    selected = true;
    if (enabled) {
        if (playButton)
            playButton->setVisible(true);
        if (menuButton)
            menuButton->setVisible(true);
    }
    // The offset is assigned, not added, so calling select twice is harmless; setRowEnabled relies
    // on that. deselect puts both vertical insets back to 0.
    const int up = selectedTextOffset();
    setTextInsets(insetLeft, -up, insetRight, -up);
}

// Also clears the playing look: the play button is reset and the marker goes back to the start, so
// a row that loses the selection no longer shows as playing.
void SongPartLabel::deselect()
{
    invalid();
    SLabel::deselect();
    selected = false;
    if (playButton) {
        playButton->resetState();
        playButton->setVisible(false);
    }
    if (loopMarker) {
        loopMarker->setValue(0.f);
        loopMarker->setVisible(false);
    }
    if (menuButton) {
        menuButton->setValue(0.f);
        menuButton->setVisible(false);
    }
    setTextInsets(insetLeft, 0, insetRight, 0);
}

// Disabling hides the controls but leaves the play button's state alone, so a row still marked as
// playing gets its marker back when enabled again. Enabling shows the buttons only on a selected
// row, by way of select.
void SongPartLabel::setRowEnabled(bool on)
{
    enabled = on;
    if (on) {
        if (selected)
            select();
    } else {
        for (CView* view : {static_cast<CView*>(menuButton), static_cast<CView*>(playButton),
                            static_cast<CView*>(loopMarker)})
            if (view)
                view->setVisible(false);
    }
    updateLoopMarker();
    invalid();
}

void SongPartLabel::updateLoopMarker()
{
    if (!loopMarker)
        return;
    const bool show = isPlaying() && enabled;
    if (!show)
        loopMarker->setValue(0.f);
    loopMarker->setVisible(show);
    loopMarker->invalid();
}

// The button changes first, because updateLoopMarker reads the playing state from it.
void SongPartLabel::setPlayState(bool on)
{
    if (playButton) {
        if (on)
            playButton->setOnState(true);
        else
            playButton->resetState();
        playButton->invalid();
    }
    updateLoopMarker();
}

void SongPartLabel::setPlayPosition(float fraction)
{
    // Positions that arrive while the marker is hidden are dropped, so a late update cannot move
    // the marker of a stopped row.
    if (!loopMarker || !loopMarker->isVisible())
        return;
    loopMarker->setValue(fraction);
    loopMarker->invalid();
}

void SongPartLabel::valueChanged(CControl* control)
{
    if (control == menuButton) {
        if (control->getValue() != 0.f && dragListener) {
            CPoint corner(control->getViewSize().left, control->getViewSize().bottom);
            control->localToFrame(corner);
            // The menu button stands in for a right click at its own lower left corner. The press
            // goes straight to the drag listener, past onMouseDown.
            dragListener->mousePressed(corner, kRButton);
            // Back to zero, so the next press counts as a new one.
            control->setValue(0.f);
            control->invalid();
        }
        return;
    }
    if (!list)
        return;
    // The play button also shows on an unselected row while the mouse is over it. A click at the
    // last mouse position is replayed first, so the row is selected before the list gets the play
    // toggle.
    if (!selected && playButton && playButton->isOn()) {
        CPoint at = lastPoint;
        onMouseDown(at, kLButton);
        onMouseUp(at, kLButton);
    }
    list->rowClicked(this, true, kApple);   // the play toggle
    updateLoopMarker();
}

void SongPartLabel::draw(CDrawContext* context)
{
    if (selected && selectionPicture && selectionPicture->getWidth() > 0)
        selectionPicture->draw(context, size);
    // The right inset is changed for this draw only: a button starting at 183 in a row ending at
    // 200 gives -17. It is restored because select and deselect pass insetRight on.
    const int savedRight = insetRight;
    if (menuButton && menuButton->isVisible())
        insetRight = static_cast<int>(menuButton->getViewSize().left - size.right);
    MVPDragLabel::draw(context);
    insetRight = savedRight;
}

CMouseEventResult SongPartLabel::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (header)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    movedSincePress = false;
    lastPoint = where;
    const bool context = contextClick(buttons);
    // A plain left click in the bottom kSeekStrip pixels of a playing row is a seek, not a
    // selection. The row only records it in pendingSeek and seekFraction and returns before the
    // drag listener hears of a press.
    if ((buttons & kLButton) && !context && isPlaying() && loopMarker && where.x >= size.left &&
        where.x < size.right && where.y >= size.bottom - kSeekStrip && where.y < size.bottom) {
        const CRect marker = loopMarker->getViewSize();
        if (where.x >= marker.left && where.x < marker.right && marker.width() > 0) {
            pendingSeek = true;
            // With a marker from 20 to 220, a click at 70 gives 0.25. The right edge is excluded
            // above, so the fraction stays below 1.
            seekFraction = static_cast<float>(static_cast<double>(where.x - marker.left) / marker.width());
            return kMouseEventHandled;
        }
    }
    if (context) {
        // The row under the pointer is selected before the listener gets the press, so a menu
        // opened there refers to it. The list is told of an ordinary left click.
        if (!showsSelected() && list && songEntry) {
            select();
            list->rowClicked(this, false, kLButton);
        }
    } else if ((buttons & kLButton) && !(buttons & kShift)) {
        // SongPresetLabel::onMouseExited reads this flag. A left press with Shift neither sets it
        // nor selects, but still reaches the drag listener.
        pressed = true;
        if (list && songEntry) {
            if (!showsSelected()) {
                select();
                list->rowClicked(this, false, buttons);
            } else {
                // A press on the row already selected is reported without a row, so the list can
                // tell it from a new choice.
                list->rowClicked(nullptr, false, buttons);
            }
        }
    }
    if (dragListener)
        dragListener->mousePressed(inFrame(where), buttons);
    // After a context click the row asks for no move or release events, so the listener gets that
    // press without a matching release.
    return context ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventHandled;
}

// Also runs after a seek press, so the drag listener can get a release with no press before it.
CMouseEventResult SongPartLabel::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    pressed = false;
    if (dragListener)
        dragListener->mouseReleased(inFrame(where), buttons);
    movedSincePress = false;
    return kMouseEventHandled;
}

CMouseEventResult SongPartLabel::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    lastPoint = where;
    movedSincePress = true;
    // Hovering concerns unselected rows only; on a selected row select has already shown the
    // button.
    if (!selected && playButton && !header) {
        const bool over = playButton->getViewSize().pointInside(where);
        if (enabled && over) {
            playButton->setVisible(true);
            CPoint p = where;
            // The row received this move, so it passes it on to the button lying over it.
            playButton->onMouseMoved(p, buttons);
        } else if (playButton->isVisible() && !playButton->isPressed()) {
            playButton->setVisible(false);
        }
    }
    // Moves count as a drag only with a mouse button held, and folders are never dragged.
    if (dragListener && !folder && (buttons & kAllMouseButtons))
        dragListener->mouseMoved(inFrame(where), buttons);
    return kMouseEventHandled;
}

CMouseEventResult SongPartLabel::onMouseEntered(CPoint&, const CButtonState&)
{
    mouseInside = true;
    return kMouseEventHandled;
}

CMouseEventResult SongPartLabel::onMouseExited(CPoint&, const CButtonState&)
{
    mouseInside = false;
    if (!selected && playButton && !playButton->isPressed())
        playButton->setVisible(false);
    return kMouseEventHandled;
}

// --- SongPresetLabel -----------------------------------------------------------------------

SongPresetLabel::SongPresetLabel(const CRect& size, const char* text, SongPresetEntry* entry, const ListStyle* style,
                                 LabelSelector* list, MouseCoordListener* dragListener)
    : SongPartLabel(size, text, entry, style, list, dragListener)
{
    // Structure rows start disabled, so selecting one shows no buttons until setRowEnabled turns
    // it on.
    enabled = false;
}

CMouseEventResult SongPresetLabel::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    mouseInside = true;
    return DragLabel::onMouseEntered(where, buttons);
}

CMouseEventResult SongPresetLabel::onMouseExited(CPoint&, const CButtonState& buttons)
{
    mouseInside = false;
    // Leaving the row with the left button still down selects it if it is not selected by then.
    // Clearing the flag afterwards keeps this to once per press.
    if (pressed && (buttons & kLButton) && list && songEntry && !showsSelected()) {
        select();
        list->rowClicked(this, false, kLButton);
    }
    pressed = false;
    return kMouseEventHandled;
}
