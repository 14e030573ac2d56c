// The product's groove columns and their rows.
#include "gui/widgets/fileselector/MVPFileSelector.h"

#include <algorithm>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "gui/widgets/CDelHoverKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CPosView.h"
#include "gui/widgets/fileselector/PieceSelector.h"

using namespace VSTGUI;

namespace {

// A left press with kApple held does not count as a plain left press, so
// MVPDragLabel::onMouseDown() sends it down the same path as the other buttons.
bool leftWithoutCommand(CButtonState buttons)
{
    return (buttons & kLButton) && !(buttons & kApple);
}

}  // namespace

// --- MVPDragLabel ------------------------------------------------------------------

MVPDragLabel::MVPDragLabel(const CRect& size, const char* text, MVPLSEntry* entry, const ListStyle* style,
                           LabelSelector* list, MouseCoordListener* dragListener)
    : SLabel(size, text, entry, style, list), mvpEntry(entry), dragListener(dragListener)
{
}

MVPDragLabel::~MVPDragLabel()
{
    // Gives back the reference that setBackgroundImage() took.
    if (backImage)
        backImage->forget();
}

void MVPDragLabel::setBackgroundImage(CBitmap* image)
{
    // The new image is retained before the old one is released, so setting the image that is
    // already in place cannot drop its last reference in between.
    if (image)
        image->remember();
    if (backImage)
        backImage->forget();
    backImage = image;
    // With an image, the picture itself shows the inverted state; without one, the label has to
    // fill its background for that.
    setFillWhenInverted(image == nullptr);
}

void MVPDragLabel::draw(CDrawContext* context)
{
    // The image holds two looks stacked, inverted on top and normal below. For an image 40 pixels
    // high frameHeight is 20, so a normal row is drawn from y = 20 and an inverted one from y = 0.
    if (folder && !hidden && backImage && backImage->getHeight() > 0) {
        const int frameHeight = static_cast<int>(backImage->getHeight()) / 2;
        backImage->draw(context, size, CPoint(0, isInverted() ? 0 : frameHeight));
    }
    Label::draw(context);
    setDirty(false);
}

CMouseEventResult MVPDragLabel::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (hidden)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!entry || !list)
        return kMouseEventHandled;
    if (leftWithoutCommand(buttons)) {
        // Returns before pressed is set, so a Shift press changes no selection here and cannot
        // turn into a drag-out.
        if (buttons & kShift)
            return kMouseEventHandled;
        pressed = true;
        // A row that already shows as selected is not selected again, and the list gets a null
        // row. A Control press passes the row with the second argument true; MVKfsLabel treats
        // that press as a context click and does not let it come this far.
        if (showsSelected() || (buttons & kControl)) {
            if (!(buttons & kControl))
                list->rowClicked(nullptr, false, buttons);
            else
                list->rowClicked(this, true, buttons);
        } else {
            select();
            list->rowClicked(this, false, buttons);
        }
        return kMouseEventHandled;
    }
    // Reached by other buttons and by left with kApple. An unselected row is selected first, so
    // the list hears of it twice: once with false as for a plain click, then with true.
    if (!showsSelected()) {
        select();
        list->rowClicked(this, false, buttons);
    }
    list->rowClicked(this, true, buttons);
    return kMouseEventHandled;
}

CMouseEventResult MVPDragLabel::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // A draggable row reports no moves to the listener; its drag starts in onMouseExited()
    // instead. Releases are still reported for draggable file rows.
    if (draggable)
        return kMouseEventHandled;
    if (!folder && dragListener)
        dragListener->mouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult MVPDragLabel::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    pressed = false;
    if (!folder && dragListener)
        dragListener->mouseReleased(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult MVPDragLabel::onMouseExited(CPoint& /*where*/, const CButtonState& buttons)
{
    // The drag-out starts when the pointer leaves the row with the left button still down after a
    // plain press in it. The flag is cleared before dragOut(), so an exit event that arrives
    // during the drag cannot start a second one.
    if (draggable && pressed && (buttons & kLButton)) {
        pressed = false;
        dragOut();
    }
    pressed = false;
    return kMouseEventHandled;
}

// --- MVKBrowserPlayButton -------------------------------------------------------------

CMouseEventResult MVKBrowserPlayButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // An exit event can come while the pointer is still inside the button's rectangle, so the end
    // of the edit is sent only when it is really outside. MVKfsLabel::controlEndEdit() answers by
    // hiding the button on an unselected row.
    if (!size.pointInside(where) && listener)
        listener->controlEndEdit(this);
    return COnOffButtonHexa::onMouseExited(where, buttons);
}

// --- MVKfsLabel -------------------------------------------------------------------------

void MVKfsLabel::select()
{
    SLabel::select();
    selected = true;
    if (playButton)
        playButton->setVisible(true);
    if (dropDownButton)
        dropDownButton->setVisible(true);
    // Only file rows get the bottom inset of -4; deselect() sets it back to 0 for folders and
    // files alike.
    if (!folder)
        setTextInsets(insetLeft, insetTop, insetRight, -4);
}

void MVKfsLabel::deselect()
{
    invalid();
    SLabel::deselect();
    selected = false;
    if (playButton) {
        // Resetting before hiding keeps the button from coming back in its playing state when the
        // row is hovered or selected again.
        playButton->resetState();
        playButton->setVisible(false);
    }
    if (dropDownButton)
        dropDownButton->setVisible(false);
    if (positionView)
        positionView->setVisible(false);
    if (flashView)
        flashView->setVisible(false);
    setTextInsets(insetLeft, insetTop, insetRight, 0);
}

void MVKfsLabel::setPlayState(bool on)
{
    if (playButton) {
        // Switching off goes through resetState(), the same call deselect() uses, so both ways of
        // stopping leave the button alike.
        if (on)
            playButton->setOnState(true);
        else
            playButton->resetState();
        playButton->invalid();
    }
    if (positionView) {
        // The bar goes back to the start before it is hidden, so the next start does not briefly
        // show the old position.
        if (!on)
            positionView->setValue(0.f);
        positionView->setVisible(on);
        positionView->invalid();
    }
}

void MVKfsLabel::setPlayPosition(float fraction)
{
    // This moves the bar but does not show it; setPlayState(true) has to make it visible first.
    if (!positionView)
        return;
    positionView->setValue(fraction);
    positionView->invalid();
}

void MVKfsLabel::flash()
{
    if (!flashView)
        return;
    flashView->setVisible(true);
    // The previous fade left the view at alpha 0, so without this a second flash could not be
    // seen. The animator takes ownership of the animation and timing objects, and a new "FadeOut"
    // on the same view replaces one that is still running.
    flashView->setAlphaValue(1.f);
    if (CFrame* frame = getFrame())
        frame->getAnimator()->addAnimation(flashView, "FadeOut", new Animation::AlphaValueAnimation(0.f),
                                           new Animation::LinearTimingFunction(kFlashMs));
}

void MVKfsLabel::valueChanged(CControl* control)
{
    if (control == dropDownButton) {
        // The arrow acts as a right click at its own bottom left corner, with the same two calls
        // in the same order as a context press in onMouseDown(). The value then returns to 0, so
        // the arrow is ready for the next press and a change to 0 does nothing here.
        if (control->getValue() != 0.f && dragListener) {
            dragListener->contextClick(this);
            CPoint corner(control->getViewSize().left, control->getViewSize().bottom);
            dragListener->mousePressed(corner, kRButton);
            control->setValue(0.f);
            control->invalid();
        }
        return;
    }
    if (control != playButton || !list)
        return;
    // Play works on a single row: if several are chosen, the choice is first narrowed to this one.
    // chosenCount() is 0 for a column that is not shown, which skips this step.
    if (dragListener && dragListener->chosenCount() > 1 && mvpEntry) {
        list->deselectAll();
        list->select(mvpEntry);
    }
    // The row must be selected before the play click is passed on, so that the list handles that
    // click for this row and not for the one selected before.
    if (!showsSelected()) {
        select();
        list->rowClicked(this, false, kLButton);
    }
    list->rowClicked(this, true, kApple);   // the play control's click
    // The button is read again after rowClicked(), so the position bar follows whatever state the
    // click left it in.
    setPlayState(playButton->isOn());
}

void MVKfsLabel::controlEndEdit(CControl* control)
{
    if (control != playButton)
        return;
    hover = false;
    // A selected row keeps its play button, as select() set it; only a button shown by hovering
    // goes away.
    if (!selected)
        playButton->setVisible(false);
}

CMouseEventResult MVKfsLabel::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (hidden)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // onMouseUp() reads this flag to tell a click from a drag, so each press has to clear it.
    movedSincePress = false;
    lastPoint = where;
    const bool context = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kControl));
    // A right press, or a left press with Control, is a context click. The listener learns the row
    // from contextClick() before mousePressed() gives it the position, and the returned result
    // asks for no move or release events afterwards.
    if (context) {
        if (dragListener) {
            dragListener->contextClick(this);
            dragListener->mousePressed(where, buttons);
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // The selection is updated first, so the listener's mousePressed() already sees the pressed
    // row as selected.
    const CMouseEventResult result = MVPDragLabel::onMouseDown(where, buttons);
    if (dragListener)
        dragListener->mousePressed(where, buttons);
    return result;
}

CMouseEventResult MVKfsLabel::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    movedSincePress = true;
    lastPoint = where;
    // hover is set anywhere in the row, but the play button appears only while the pointer is over
    // its own rectangle. Telling the listener lets the column take the hover look off other rows.
    if (!selected && playButton) {
        const bool over = playButton->getViewSize().pointInside(where);
        playButton->setVisible(over);
        hover = true;
        if (dragListener)
            dragListener->hoverLabel(this);
    }
    return MVPDragLabel::onMouseMoved(where, buttons);
}

CMouseEventResult MVKfsLabel::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = MVPDragLabel::onMouseUp(where, buttons);
    // Pressing a row of a multiple selection leaves the selection alone, so that all of it can be
    // dragged; only a release without movement narrows it to this row. With three rows chosen, a
    // still click on the second leaves just that one, while a press that moved keeps all three.
    // Shift and Control releases are left out because they extend or alter a selection.
    if (!movedSincePress && dragListener && dragListener->chosenCount() > 1 && !(buttons & (kShift | kControl)) &&
        mvpEntry && list) {
        list->deselectAll();
        list->select(mvpEntry);
    }
    return result;
}

CMouseEventResult MVKfsLabel::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    hover = false;
    if (!selected && playButton)
        playButton->setVisible(false);
    return MVPDragLabel::onMouseExited(where, buttons);
}

void MVKfsLabel::draw(CDrawContext* context)
{
    if (backImage && backImage->getHeight() > 0) {
        // Three looks stacked: the row is drawn in 20-px pieces, ends and a repeated middle.
        const int frameHeight = static_cast<int>(backImage->getHeight()) / 3;
        // Look 0 is for a selected, inverted row; a hovered unselected row and a normal one both
        // use look 1. With an image 60 pixels high, look 1 starts at y = 20.
        const int look = (hover && !selected) || !isInverted() ? 1 : 0;
        const int top = look * frameHeight;
        const int imageWidth = static_cast<int>(backImage->getWidth());
        constexpr int kPiece = 20;
        const int left = static_cast<int>(size.left);
        const int right = static_cast<int>(size.right);
        for (int x = left; x < right; x += kPiece) {
            // The first piece comes from the image's left end, middle pieces repeat the part from
            // x = 20, and the last is taken from the right end. For a row from 0 to 70 and an
            // image 100 wide, the source positions are 0, 20, 20 and 90, the last piece being 10
            // wide. An image of 40 pixels or less has no middle, so position 0 is used there.
            int sourceX = x == left ? 0 : std::min(kPiece, std::max(0, imageWidth - 2 * kPiece) > 0 ? kPiece : 0);
            const int w = std::min(kPiece, right - x);
            if (x + kPiece >= right)
                sourceX = std::max(0, imageWidth - w);
            // The height is capped at one look, otherwise a taller row would also show the top of
            // the look below.
            const CRect piece(x, size.top, x + w, size.top + std::min<int>(frameHeight, size.getHeight()));
            backImage->draw(context, piece, CPoint(sourceX, top));
        }
    }
    CRect saved = getViewSize();
    std::string shown = text ? text : "";
    if (markFlag && selected && !folder)
        shown = "* " + shown;
    const int dx = hidden ? 2 : (isInverted() ? -1 : 0);
    int rightInset = insetRight;
    // The text must end before a visible arrow. With the row's right edge at 200 and the arrow's
    // left at 184, the right inset becomes at least 16.
    if (dropDownButton && dropDownButton->isVisible())
        rightInset = std::max(rightInset, static_cast<int>(size.right - dropDownButton->getViewSize().left));
    // The insets are changed for this one drawing only and put back below; without that, the
    // shifts would add up with every redraw.
    const int oldLeft = insetLeft, oldTop = insetTop, oldRight = insetRight, oldBottom = insetBottom;
    insetLeft += dx;
    insetTop += 1;
    insetRight = rightInset;
    {
        // While the lock is held, text points into a local copy that carries the mark. The
        // original pointer has to be restored before the block ends, because the copy is destroyed
        // there and text would be left dangling.
        std::lock_guard<std::mutex> guard(textLock);
        char* original = text;
        std::string copy = shown;
        text = copy.data();
        const bool fill = fillWhenInverted;
        // A row with a background image must not be filled, or the fill would cover the picture
        // just drawn.
        fillWhenInverted = fill && !backImage;
        drawLocked(context);
        fillWhenInverted = fill;
        text = original;
    }
    insetLeft = oldLeft;
    insetTop = oldTop;
    insetRight = oldRight;
    insetBottom = oldBottom;
    (void)saved;
    setDirty(false);
}

// --- MVPLSEntry --------------------------------------------------------------------------

MVPLSEntry::MVPLSEntry(const char* text, const FileSelectorStyle* style, CBitmap* image,
                       MouseCoordListener* dragListener, bool draggable)
    : FSEntry(text, style), dragListener(dragListener), draggable(draggable)
{
    setRowImage(image);
}

MVPLSEntry::~MVPLSEntry()
{
    // The label is a view that may outlive this entry, and it holds a pointer back to it, so the
    // link is cut before the entry goes.
    if (label)
        static_cast<MVPDragLabel*>(label)->detachEntry();
    if (rowImage)
        rowImage->forget();
}

void MVPLSEntry::setRowImage(CBitmap* image)
{
    if (image)
        image->remember();
    if (rowImage)
        rowImage->forget();
    rowImage = image;
}

SLabel* MVPLSEntry::createView(CViewContainer* container, LabelSelector* list, const CRect& rect)
{
    CRect r = rect;
    // The offset is taken from both sides: a row from 0 to 200 with an offset of 4 gives a label
    // from 4 to 196.
    r.left += fsStyle->labelOffset;
    r.right -= fsStyle->labelOffset;
    auto* row = new MVPDragLabel(r, text.c_str(), this, &style(), list, dragListener);
    label = row;
    row->folder = folder;
    row->hidden = hidden;
    // Section headers and warning rows get no folder picture, even when they are marked as
    // folders.
    if (folder && !hidden && !warning)
        row->setBackgroundImage(rowImage);
    row->draggable = draggable;
    row->deselect();
    // updateLook() does nothing until label is set, so it has to come after the assignment above.
    updateLook();
    container->addView(row);
    return row;
}

void MVPLSEntry::updateLook()
{
    if (!label)
        return;
    auto* row = static_cast<MVPDragLabel*>(label);
    // The right inset of folders is passed negated, unlike the left one. Hidden rows match neither
    // case and keep their insets.
    if (folder && !hidden)
        label->setTextInsets(fsStyle->folderLeftInset, 0, -fsStyle->folderRightInset, 0);
    else if (!folder && !hidden)
        label->setTextInsets(fsStyle->fileLeftInset, 0, 0, 0);
    // The hidden look takes precedence: a hidden row that also has a node gets neither the linked
    // look nor its tooltip. The warning colour is applied after the look so that the look does not
    // overwrite it.
    if (hidden) {
        row->hidden = true;
        LabelStyle::applyTo(fsStyle->hiddenLook, label);
        if (warning)
            label->setFontColor(kWarningColour);
    } else if (node) {
        LabelStyle::applyTo(fsStyle->linkedLook, label);
        if (!fsStyle->linkedTooltip.empty())
            label->setTooltipText(fsStyle->linkedTooltip.c_str());
    }
}

// --- MVPFileSelector -----------------------------------------------------------------------

MVPFileSelector::MVPFileSelector(FSListener* listener, int32_t id, const char* folder, const CRect& r,
                                 int32_t columnWidth, const FileSelectorStyle& style, PathTree* node, void* payload,
                                 CBitmap* image, KitPieceProvider* catalogue, PieceVendor* vendor,
                                 PieceVendor* secondVendor, GFileSystem* fileSystem, int32_t widthLeft, bool readNow)
    : FileSelector(listener, 0, nullptr, r, id, style, node, payload, fileSystem, {}, widthLeft), catalogue(catalogue),
      vendor(vendor), secondVendor(secondVendor), folderImage(image), columnWidth(columnWidth)
{
    // Widths just short of a full column are rounded up to it. If columnWidth were 200 and the
    // slack 5, widths from 195 to 199 would become 200, while 194 would stay as it is.
    const int width = static_cast<int>(rect.width());
    if (width >= columnWidth - kWidthSlack && width <= columnWidth - 1)
        rect.right = rect.left + columnWidth;
    if (folderImage)
        folderImage->remember();
    // Virtual calls made in a constructor run this class's versions, so a derived class with its
    // own readFolder() or createEntry() must pass false and read the folder from its own
    // constructor.
    if (readNow)
        readFolder(folder);
}

MVPFileSelector::~MVPFileSelector()
{
    // Columns to the right go first, then the view is taken down, and only then are the entries
    // that the labels point to deleted.
    closePieceColumn();
    closeChild();
    detachView();
    deleteEntries();
    if (folderImage)
        folderImage->forget();
}

std::unique_ptr<FSEntry> MVPFileSelector::createEntry(const char* text)
{
    // Rows keep pointers to this column as their mouse listener and to its style_, so they must
    // not outlive the column.
    return std::make_unique<MVPLSEntry>(text, &style_, folderImage, this, style_.draggable);
}

std::unique_ptr<FileSelector> MVPFileSelector::createChild(const char* p, const CRect& r, int32_t width,
                                                           PathTree* node, void* childPayload,
                                                           GFileSystem* fileSystem)
{
    return std::make_unique<MVPFileSelector>(owner, ownerId, p, r, columnWidth, style_, node, childPayload,
                                             folderImage, catalogue, vendor, secondVendor, fileSystem, width);
}

// With nothing selected this is false, the same answer as for a file, so callers that need a real
// file have to check currentEntry() too.
bool MVPFileSelector::selectedIsFolder() const
{
    const FSEntry* e = currentEntry();
    return e && e->folder;
}

bool MVPFileSelector::openChild()
{
    FSEntry* e = currentEntry();
    if (!e || !e->folder)
        return false;
    const int own = static_cast<int>(rect.width());
    // widthLeft counts this column as well as the free room. With columns of 200 and 300 left, the
    // owner is asked for 200 + 200 - 300 = 100 more; if it agrees, widthLeft becomes 400 and the
    // child gets 200. If it refuses, nothing opens. The max() keeps widthLeft from shrinking when
    // this column is narrower than usual.
    if (widthLeft < 2 * columnWidth) {
        if (!owner || !owner->resizeRequest(columnWidth + own - widthLeft, ownerId))
            return false;
        widthLeft = std::max(widthLeft, columnWidth + own);
    }
    const CRect r(rect.right, rect.top, rect.right + columnWidth, rect.bottom);
    // A linked folder opens at its target with the node's own payload and no file system of this
    // column. Other folders are joined to folderPath without adding a separator, so folderPath has
    // to end with one.
    if (e->node && e->node->hasTarget())
        child_ = createChild(e->node->target.c_str(), r, widthLeft - own, e->node, e->node->payload, nullptr);
    else
        child_ = createChild((folderPath + e->fileName).c_str(), r, widthLeft - own, e->node, payload, fs);
    if (child_ && isShown())
        child_->attachTo(container);
    return child_ != nullptr;
}

bool MVPFileSelector::openPieceColumn()
{
    FSEntry* e = currentEntry();
    PieceVendor* v = activeVendor();
    // Pieces exist only for files and only when a vendor is active; callers use the result to
    // decide whether there is a choice to restore.
    if (!v || !e || e->folder)
        return false;
    const int own = static_cast<int>(rect.width());
    if (widthLeft < 2 * columnWidth) {
        if (!owner || !owner->resizeRequest(columnWidth + own - widthLeft, ownerId))
            return false;
        widthLeft = std::max(widthLeft, columnWidth + own);
    }
    const CRect r(rect.right, rect.top, rect.right + columnWidth, rect.bottom);
    pieceColumn_ = std::make_unique<PieceSelector>(owner, (folderPath + e->fileName).c_str(), r, widthLeft - own,
                                                   style_, v, payload, fs, ownerId);
    if (isShown())
        pieceColumn_->attachTo(container);
    return true;
}

void MVPFileSelector::closeChild()
{
    // The base version closes just the child; this override drops the piece column too.
    // entrySelected() calls the base version by name when the piece column has to survive a little
    // longer.
    FileSelector::closeChild();
    closePieceColumn();
}

void MVPFileSelector::closePieceColumn()
{
    if (!pieceColumn_)
        return;
    pieceColumn_->detachView();
    pieceColumn_.reset();
}

MVPFileSelector* MVPFileSelector::lastColumn()
{
    MVPFileSelector* c = this;
    // Follows child columns only, so a piece column is not counted; without a child the result is
    // this column itself, never null.
    while (c->mvpChild())
        c = c->mvpChild();
    return c;
}

void MVPFileSelector::entrySelected(LSEntry* entry)
{
    auto* e = static_cast<FSEntry*>(entry);
    // The chosen pieces live in the last column's piece column, so they are copied before anything
    // is closed.
    std::vector<std::string> pieces = lastColumn()->getPieceChoice();
    std::string remembered;
    if (child_) {
        // The child's file name is kept so that the same file can be selected in the next folder.
        // With "beat.mid" selected in folder A, moving to folder B selects B's "beat.mid" if there
        // is one.
        remembered = child_->currentFileName();
        FileSelector::closeChild();
    }
    if (!e)
        return;
    if (e->folder) {
        closePieceColumn();
        // A multiple selection opens no child, since there would be no single folder to show.
        if (selectedCount() <= 1 && openChild()) {
            if (!remembered.empty() && child_->selectFileByName(remembered)) {
                if (owner)
                    owner->selectionChanged(ownerId);
                // The new column's file is selected: its pieces open after it.
                if (auto* c = mvpChild(); c && !c->selectedIsFolder())
                    c->openPieceColumn();
            }
            lastColumn()->restorePieceChoice(pieces);
        }
        return;
    }
    // For a file, the choice is taken from this column's own piece column, which is closed and
    // then built anew for the new file.
    if (pieceColumn_) {
        pieces = pieceColumn_->getPieceChoice();
        closePieceColumn();
    }
    if (owner)
        owner->selectionChanged(ownerId);
    if (openPieceColumn())
        restorePieceChoice(pieces);
}

void MVPFileSelector::clicked(int32_t count)
{
    if (owner && !selectedIsFolder())
        owner->fileClicked(count, this, ownerId);
}

void MVPFileSelector::entryClickedAgain(LSEntry* entry)
{
    auto* e = static_cast<FSEntry*>(entry);
    if (owner && e && !e->folder)
        owner->dragStarted();
}

void MVPFileSelector::listMouseMoved(LabelSelector*, const CPoint& where)
{
    if (owner && !selectedIsFolder())
        owner->rowMouseMoved(where, 0, 0);
}

void MVPFileSelector::setPieceVendor(PieceVendor* newVendor)
{
    // An open piece column was built with the old vendor, so it is closed and not reopened here.
    // The change is passed on down the whole chain of columns.
    vendor = newVendor;
    closePieceColumn();
    if (auto* c = mvpChild())
        c->setPieceVendor(newVendor);
}

void MVPFileSelector::clearPieceChoice()
{
    // Works on this column's own piece column, unlike getPieceChoice() and restorePieceChoice(),
    // which go to the last column.
    if (!pieceColumn_)
        return;
    pieceColumn_->restorePieceChoice({});
    pieceColumn_->deselectAll();
    if (owner)
        owner->selectionChanged(ownerId);
}

CRect MVPFileSelector::getSelectedRowRect()
{
    MVPFileSelector* last = lastColumn();
    FSEntry* e = last->currentEntry();
    if (!e || !e->getLabel())
        return CRect();
    // The label's position is relative to the scrolled content, so its top left corner is
    // converted to frame coordinates and the size added again. Without a selected row or its
    // label, the result is an empty rectangle.
    CRect r = e->getLabel()->getViewSize();
    CPoint topLeft(r.left, r.top);
    if (auto* view = last->getScrollView())
        view->localToFrame(topLeft);
    return CRect(topLeft.x, topLeft.y, topLeft.x + r.getWidth(), topLeft.y + r.getHeight());
}

void MVPFileSelector::setSelectedRowText(const char* newText)
{
    FSEntry* e = lastColumn()->currentEntry();
    if (!e)
        return;
    e->setText(newText);
    if (e->getLabel())
        e->getLabel()->setText(newText);
}

std::vector<std::string> MVPFileSelector::getPieceChoice()
{
    MVPFileSelector* last = lastColumn();
    return last->pieceColumn_ ? last->pieceColumn_->getPieceChoice() : std::vector<std::string>();
}

void MVPFileSelector::restorePieceChoice(const std::vector<std::string>& names)
{
    MVPFileSelector* last = lastColumn();
    if (last->pieceColumn_)
        last->pieceColumn_->restorePieceChoice(names);
}

bool MVPFileSelector::selectPath(std::string_view p)
{
    std::string_view rest;
    // Each column handles one component and passes the rest on: for "Rock/Fills/a.mid", this
    // column selects "Rock" and its child receives "Fills/a.mid". The first entry with a matching
    // name decides; later duplicates are not tried.
    const std::string_view head = splitPathComponent(p, rest);
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        if (e->componentName() != head)
            continue;
        // A row that is already current is left alone, which keeps its open child or piece column.
        if (getCurrent() != e) {
            closeChild();
            if (isShown()) {
                deselectAll();
                select(e);
            } else {
                selectUnlessSelected(e);
            }
        }
        if (e->folder) {
            if (rest.empty())
                return true;
            // Selecting the row may already have opened the child, so it is opened here only if it
            // is still absent.
            if (!child_ && !openChild())
                return false;
            return child_->selectPath(rest);
        }
        if (rest.empty()) {
            if (owner)
                owner->selectionChanged(ownerId);
            return true;
        }
        // Whatever follows a file's name is looked up in its piece column, which is opened if
        // needed.
        if (!pieceColumn_ && !openPieceColumn())
            return false;
        const bool found = pieceColumn_->selectPath(rest);
        pieceColumn_->entrySelected(pieceColumn_->getCurrent());
        return found;
    }
    return false;
}

void MVPFileSelector::stepKeepingPieces(int direction)
{
    MVPFileSelector* column = this;
    // Finds the deepest column with a selected row. A child that is open but has no selection is
    // passed over, so the step then moves among the folders of its parent.
    while (column->mvpChild() && column->mvpChild()->currentEntry())
        column = column->mvpChild();
    // The chosen pieces are copied before their column closes, so the same ones can be chosen
    // again for the next file.
    std::vector<std::string> pieces = column->pieceColumn_ ? column->pieceColumn_->getPieceChoice()
                                                            : std::vector<std::string>();
    column->closePieceColumn();
    FSEntry* next = column->stepSelectable(direction);
    if (!next)
        return;
    if (column->isShown()) {
        column->deselectAll();
        column->select(next);
    } else {
        column->selectUnlessSelected(next);
    }
    if (owner)
        owner->selectionChanged(0);
    if (column->openPieceColumn())
        column->pieceColumn_->restorePieceChoice(pieces);
}

void MVPFileSelector::selectNext()
{
    stepKeepingPieces(1);
}

void MVPFileSelector::selectPrevious()
{
    stepKeepingPieces(-1);
}

void MVPFileSelector::attachTo(CViewContainer* into)
{
    FileSelector::attachTo(into);
    if (pieceColumn_)
        pieceColumn_->attachTo(into);
}

void MVPFileSelector::detachView()
{
    // The piece column is detached before this column, the reverse of the order in attachTo().
    if (pieceColumn_)
        pieceColumn_->detachView();
    FileSelector::detachView();
}

void MVPFileSelector::setColumnHeight(int height)
{
    FileSelector::setColumnHeight(height);
    if (pieceColumn_)
        pieceColumn_->setColumnHeight(height);
}

void MVPFileSelector::setColumnWidth(int width, bool tellOwner)
{
    // The same rounding as in the constructor, so a resize cannot leave a column a few pixels
    // short.
    if (width >= columnWidth - kWidthSlack && width <= columnWidth - 1)
        width = columnWidth;
    FileSelector::setColumnWidth(width, tellOwner);
}

void MVPFileSelector::mouseMoved(const CPoint& where, CButtonState buttons)
{
    // Moves without a pressed button are dropped, so the owner hears only of possible drags;
    // releases are always passed on when there is an owner.
    if (owner && (buttons & kAllMouseButtons))
        owner->rowMouseMoved(rowPointToPlacement(where), buttons, ownerId);
}

void MVPFileSelector::mouseReleased(const CPoint& where, CButtonState buttons)
{
    if (owner)
        owner->rowMouseReleased(rowPointToPlacement(where), buttons, ownerId);
}

void MVPFileSelector::mousePressed(const CPoint& where, CButtonState buttons)
{
    if (owner)
        owner->rowMousePressed(rowPointToPlacement(where), buttons, ownerId, nullptr);
}

int32_t MVPFileSelector::chosenCount()
{
    // A column that is not shown reports 0, so the labels' checks for more than one chosen row
    // fail there.
    return isShown() ? selectedCount() : 0;
}
