// The preview keyboard with its note ranges.
#include "gui/editor/kit/PreviewKeyboard.h"

#include <algorithm>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/EditorViewSupport.h"
#include "gui/editor/kit/KeyButtons.h"

using namespace VSTGUI;

namespace {

// White keys C D E F G A B and black keys C# D# F# G# A# within an octave.
constexpr int kWhite[] = {0, 2, 4, 5, 7, 9, 11};
// Entry b pairs with kBlackLeft[b], so the two tables must keep the same length and order. keyAt
// also searches this table to tell black keys from white ones.
constexpr int kBlack[] = {1, 3, 6, 8, 10};
// Left edges of the black keys from the octave's first white key (pixels).
constexpr int kBlackLeft[] = {11, 26, 56, 71, 86};
// The sixth octave starts the second row.
constexpr int kSecondRowOctave = 5;

// Either way the caller ends up holding one reference: an image from the source is retained here,
// and an empty bitmap made without a source starts with its own. The destructor can therefore
// forget all six images alike.
CBitmap* kept(SkinImageSource* images, const char* name)
{
    CBitmap* image = images ? images->get(name) : new CBitmap(0, 0);
    if (images)
        image->remember();
    return image;
}

}  // namespace

// anchor, first and last are key indices counted from the keyboard's first key, not MIDI notes.
// The keyboard adds firstNote() when it reports them to its owner.
NoteRangeRect::NoteRangeRect(const CRect& rect, CBitmap* left, CBitmap* middle, CBitmap* right, int32_t anchor,
                             int32_t first, int32_t last, bool extended)
    : StretchableRect(rect, left, middle, right), anchor(anchor), first(first), last(last), extended(extended)
{
}

// The channel is masked to 0..15 so that adding it to 0x80 or 0x90 in valueChanged cannot spill
// into the status bits: channel 9 gives 0x89 and 0x99.
CPreviewKeyboard::CPreviewKeyboard(const CRect& rect, PreviewKeyboardOwner* owner, SkinImageSource* images, CFrame* frame,
                                   int32_t firstOctave, int32_t octaves, int32_t channel)
    : CViewContainer(rect, frame, nullptr), owner(owner), images(images), firstOctave(firstOctave),
      octaves(std::max(0, octaves)), channel(channel & 0x0F)
{
    setTransparency(true);
    CBitmap* white = images ? images->get("keyV_white_big.png") : nullptr;
    CBitmap* black = images ? images->get("keyV_black_big.png") : nullptr;
    const int whiteW = white ? white->getWidth() : 16;
    // The key image holds two frames stacked vertically, so a key is half as high as its image.
    const int whiteH = white ? white->getHeight() / 2 : 40;
    const int blackW = black ? black->getWidth() : 10;
    const int blackH = black ? black->getHeight() / 2 : 25;
    // Uses the member, which is clamped to zero or more; the parameter of the same name could be
    // negative and turn into a huge size. The twelve offsets in kWhite and kBlack fill every slot
    // of an octave, so no entry stays null after the loop.
    keys.assign(static_cast<size_t>(this->octaves) * 12, nullptr);
    int x = 0;
    int top = kFirstRowTop;
    std::vector<CDelXKickButtonWithFilters*> blacks;
    for (int o = 0; o < this->octaves; ++o) {
        // Only this octave resets the position; later ones carry on to the right in the second
        // row.
        if (o == kSecondRowOctave) {
            x = kSecondRowLeft;
            top = kSecondRowTop;
        }
        const int octaveLeft = x;
        for (int w : kWhite) {
            const int tag = 12 * o + w;
            auto* key = new CDelXKickButtonWithFilters(CRect(x, top, x + whiteW, top + whiteH), this, tag, white);
            keys[static_cast<size_t>(tag)] = key;
            addView(key);
            // Neighbouring white keys share one pixel column. With 16 px keys the left edges are
            // 0, 15, 30 and so on, and the first black key at 11 to 21 straddles the border at 15.
            x += whiteW - 1;
        }
        for (int b = 0; b < 5; ++b) {
            const int tag = 12 * o + kBlack[b];
            const int left = octaveLeft + kBlackLeft[b];
            auto* key = new CDelXKickButtonWithFilters(CRect(left, top, left + blackW, top + blackH), this, tag, black);
            keys[static_cast<size_t>(tag)] = key;
            blacks.push_back(key);
        }
    }
    // Black keys lie on top of the white ones.
    for (auto* key : blacks)
        addView(key);
    disabledFilter = kept(images, "disabled_key_filter.png");
    selectedFilter = kept(images, "selected_key_filter.png");
    extendedFilter = kept(images, "extended_selection_filter.png");
    rangeLeft = kept(images, "range_left.png");
    rangeMid = kept(images, "range_mid.png");
    rangeRight = kept(images, "range_right.png");
    // The hotspots start hidden and take no mouse input. placeHotspots shows and moves them, while
    // the drags themselves begin in onMouseDown or press.
    for (auto*& hotspot : hotspots) {
        hotspot = new CHSizeHotspot(CRect(0, 0, 8, whiteH), this);
        hotspot->setVisible(false);
        hotspot->setMouseEnabled(false);
        addView(hotspot);
    }
}

CPreviewKeyboard::~CPreviewKeyboard()
{
    for (CBitmap* image : {disabledFilter, selectedFilter, extendedFilter, rangeLeft, rangeMid, rangeRight})
        if (image)
            image->forget();
}

// Takes a key index, not a note. Callers pass note - firstNote() and test for null, which makes
// notes beyond the keyboard harmless to them.
CDelXKickButtonWithFilters* CPreviewKeyboard::key(int32_t index) const
{
    return validIndex(index) ? keys[static_cast<size_t>(index)] : nullptr;
}

// A key's tag is its index, so adding firstNote() gives the MIDI note. Value 0 sends a note-off,
// and any other value a note-on at the fixed velocity 127.
void CPreviewKeyboard::valueChanged(CControl* control)
{
    if (!control || !owner)
        return;
    const int32_t note = control->getTag() + firstNote();
    if (control->getValue() == 0.f)
        owner->sendNote(note, 0, 0x80 + channel);
    else
        owner->sendNote(note, 127, 0x90 + channel);
}

void CPreviewKeyboard::setKeyEnabled(int32_t note, bool enabled)
{
    if (CDelXKickButtonWithFilters* k = key(note - firstNote())) {
        k->setDisabledOverlay(enabled ? nullptr : disabledFilter);
        k->invalid();
    }
}

void CPreviewKeyboard::setKeyValue(int32_t note, float v)
{
    if (CDelXKickButtonWithFilters* k = key(note - firstNote())) {
        k->setValue(v);
        k->invalid();
    }
}

void CPreviewKeyboard::releaseAllKeys()
{
    for (auto* k : keys) {
        k->setValue(0.f);
        k->invalid();
    }
}

// Returns a MIDI note, or -1 when no key is hit. With 16 px white keys, a point at x = 18 near the
// top lies in both D (15 to 31) and C# (11 to 21); the first pass returns C#.
int32_t CPreviewKeyboard::keyAt(const CPoint& where) const
{
    // Black keys first: they lie on top.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < keyCount(); ++i) {
            const bool black = std::find(std::begin(kBlack), std::end(kBlack), i % 12) != std::end(kBlack);
            if ((pass == 0) == black && keys[static_cast<size_t>(i)]->hitTest(where))
                return i + firstNote();
        }
    return -1;
}

// While the current range is extended, no note counts as free. Otherwise both ends of a range are
// taken: a range over indices 4 to 7 leaves 3 and 8 free.
bool CPreviewKeyboard::isNoteFree(int32_t note) const
{
    if (currentRange && currentRange->extended)
        return false;
    const int32_t index = note - firstNote();
    for (const NoteRangeRect* range : rangeViews)
        if (index >= range->first && index <= range->last)
            return false;
    return true;
}

// An end that is not set is reported as -1 rather than as a note.
void CPreviewKeyboard::getSelection(int32_t& first, int32_t& last) const
{
    first = selectionFirst >= 0 ? selectionFirst + firstNote() : -1;
    last = selectionLast >= 0 ? selectionLast + firstNote() : -1;
}

void CPreviewKeyboard::selectRange(int32_t anchorNote, int32_t firstNoteOfRange, int32_t lastNoteOfRange,
                                   bool extended)
{
    // The old overlays have to go first, while anchorKey and the selection still name the old
    // keys.
    if (CDelXKickButtonWithFilters* old = key(anchorKey))
        old->setSelectionOverlay(nullptr);
    for (int32_t i = std::max(0, selectionFirst); i <= selectionLast && validIndex(i); ++i)
        keys[static_cast<size_t>(i)]->setSelectionOverlay(nullptr);

    // A note outside the keyboard becomes -1, which later tests read as not set.
    auto toIndex = [this](int32_t note) {
        const int32_t i = note - firstNote();
        return validIndex(i) ? i : -1;
    };
    anchorKey = toIndex(anchorNote);
    if (CDelXKickButtonWithFilters* k = key(anchorKey))
        k->setSelectionOverlay(selectedFilter);
    // A selection that is not extended shrinks to the anchor key, whatever range the caller
    // passed.
    selectionFirst = extended ? toIndex(firstNoteOfRange) : anchorKey;
    selectionLast = extended ? toIndex(lastNoteOfRange) : anchorKey;

    // There is at most one bar per anchor made here: a range already held for this anchor becomes
    // current again, and a new one is created only when none is found and both ends are valid.
    currentRange = nullptr;
    for (NoteRangeRect* range : rangeViews)
        if (range->anchor == anchorKey && anchorKey >= 0)
            currentRange = range;
    if (!currentRange && selectionFirst >= 0 && selectionLast >= selectionFirst) {
        const CRect& from = keys[static_cast<size_t>(selectionFirst)]->getViewSize();
        const CRect& to = keys[static_cast<size_t>(selectionLast)]->getViewSize();
        const int h = rangeLeft->getHeight() > 0 ? rangeLeft->getHeight() : 6;
        // The bar sits directly above the keys, from the left edge of the first to the right edge
        // of the last.
        currentRange = new NoteRangeRect(CRect(from.left, from.top - h, to.right, from.top), rangeLeft, rangeMid,
                                         rangeRight, anchorKey, selectionFirst, selectionLast, extended);
        // As listener, the keyboard gets the bar's mouse actions through press and move.
        currentRange->setListener(this);
        rangeViews.push_back(currentRange);
        addView(currentRange);
    }
    // Runs after the anchor got its own overlay; it skips that key, so the anchor keeps its
    // distinct look.
    if (extended)
        markExtendedSelection();
    placeHotspots();
}

void CPreviewKeyboard::clearRanges()
{
    // The views are removed before the list is emptied, because rangeViews and currentRange hold
    // plain pointers to them. Disabled overlays are cleared too, so callers that need them must
    // set them again.
    for (NoteRangeRect* range : rangeViews)
        removeView(range, true);
    rangeViews.clear();
    currentRange = nullptr;
    for (auto* k : keys) {
        k->setSelectionOverlay(nullptr);
        k->setDisabledOverlay(nullptr);
    }
    anchorKey = selectionFirst = selectionLast = -1;
    placeHotspots();
}

void CPreviewKeyboard::placeHotspots()
{
    const bool shown = anchorKey >= 0 && selectionFirst >= 0 && selectionLast >= 0;
    for (auto* hotspot : hotspots)
        hotspot->setVisible(shown);
    if (!shown)
        return;
    const CRect& left = keys[static_cast<size_t>(selectionFirst)]->getViewSize();
    const CRect& right = keys[static_cast<size_t>(selectionLast)]->getViewSize();
    // Each hotspot is 8 px wide and centred on the outer edge of the selection: a first key
    // starting at 30 gives 26 to 34.
    hotspots[0]->setViewSize(CRect(left.left - 4, left.top, left.left + 4, left.bottom));
    hotspots[0]->setMouseableArea(hotspots[0]->getViewSize());
    hotspots[1]->setViewSize(CRect(right.right - 4, right.top, right.right + 4, right.bottom));
    hotspots[1]->setMouseableArea(hotspots[1]->getViewSize());
}

// Writes every key except the anchor, so keys that drop out of the range during a drag lose their
// overlay.
void CPreviewKeyboard::markExtendedSelection()
{
    for (int32_t i = 0; i < keyCount(); ++i) {
        if (i == anchorKey)
            continue;
        const bool inside = i >= selectionFirst && i <= selectionLast;
        keys[static_cast<size_t>(i)]->setSelectionOverlay(inside ? extendedFilter : nullptr);
    }
}

// Finds the inclusive span of indices the range may grow into. With 60 keys, a range 10 to 14
// between 2 to 5 and 20 to 22 gets low 6 and high 19.
void CPreviewKeyboard::freeGap(const NoteRangeRect* range, int32_t& low, int32_t& high) const
{
    low = 0;
    high = keyCount() - 1;
    for (const NoteRangeRect* other : rangeViews) {
        if (other == range)
            continue;
        if (other->last < range->first)
            low = std::max(low, other->last + 1);
        if (other->first > range->last)
            high = std::min(high, other->first - 1);
    }
}

int32_t CPreviewKeyboard::keyForEdge(const CPoint& where, bool leftEdge) const
{
    // Walk the white keys of the pointer's row and take the key edge nearest it.
    int32_t best = -1;
    int bestDistance = 1 << 30;
    for (int32_t i = 0; i < keyCount(); ++i) {
        const CRect& r = keys[static_cast<size_t>(i)]->getViewSize();
        // Restricts the search to keys at the pointer's height, which separates the two rows.
        // Black keys take part as well while the pointer is level with them. Between the rows
        // nothing matches and the result is -1.
        if (where.y < r.top || where.y >= r.bottom)
            continue;
        const int edge = leftEdge ? r.left : r.right;
        const int distance = std::abs(where.x - edge);
        // On a tie the lower index wins. For left edges at 30 and 45, a pointer at x = 36 picks
        // the key at 30.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

CMouseEventResult CPreviewKeyboard::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) && (buttons & kShift) && selectionFirst >= 0 && selectionLast >= 0) {
        // The key rectangles are in child coordinates, so the pointer must be converted before it
        // is compared with them.
        const CPoint p = toChildSpace(where);
        const int left = keys[static_cast<size_t>(selectionFirst)]->getViewSize().left;
        const int right = keys[static_cast<size_t>(selectionLast)]->getViewSize().right;
        draggingLeft = std::abs(p.x - left) <= kEdgeGrab;
        // The left edge has priority, so the two flags are never both set, even when the selection
        // is so narrow that the pointer is near both edges.
        draggingRight = !draggingLeft && std::abs(p.x - right) <= kEdgeGrab;
        if (draggingLeft || draggingRight) {
            editorviews::setFrameCursor(this, kCursorHSize);
            return kMouseEventHandled;
        }
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CPreviewKeyboard::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if ((draggingLeft || draggingRight) && currentRange && anchorKey >= 0) {
        const CPoint p = toChildSpace(where);
        const int32_t edgeKey = keyForEdge(p, draggingLeft);
        // Without a key at the pointer's height the range stays as it was, but the event still
        // counts as handled and the drag goes on.
        if (edgeKey >= 0) {
            int32_t low = 0;
            int32_t high = keyCount() - 1;
            // The dragged edge is also held at the anchor, so the anchor stays inside the range.
            // With low 6 and anchor 12, a left edge dragged to key 3 stops at 6, and one dragged
            // to key 20 stops at 12.
            freeGap(currentRange, low, high);
            // Ranges never overlap: the edge stops one note before the next range.
            if (draggingLeft)
                selectionFirst = std::clamp(edgeKey, low, anchorKey);
            else
                selectionLast = std::clamp(edgeKey, anchorKey, high);
            // The range view carries its own copy of the bounds, which freeGap and isNoteFree
            // read, so it must follow the selection.
            currentRange->first = selectionFirst;
            currentRange->last = selectionLast;
            // A range dragged back to a single key stops being extended, which changes the anchor
            // that finishEdgeDrag reports.
            currentRange->extended = selectionFirst != selectionLast;
            const CRect& from = keys[static_cast<size_t>(selectionFirst)]->getViewSize();
            const CRect& to = keys[static_cast<size_t>(selectionLast)]->getViewSize();
            CRect r = currentRange->getViewSize();
            r.left = from.left;
            r.right = to.right;
            currentRange->setViewSize(r);
            // The clickable area is separate from the view size and has to be moved along with it.
            currentRange->setMouseableArea(r);
            markExtendedSelection();
            placeHotspots();
            invalid();
        }
        return kMouseEventHandled;
    }
    return CViewContainer::onMouseMoved(where, buttons);
}

// The owner hears of the new range once, when the button is released, not at each mouse move. An
// extended range is reported with kExtendedAnchor in place of its anchor note.
void CPreviewKeyboard::finishEdgeDrag()
{
    draggingLeft = draggingRight = false;
    editorviews::setFrameCursor(this, kCursorDefault);
    if (owner && currentRange)
        owner->rangeChanged(currentRange->extended ? kExtendedAnchor : anchorKey + firstNote(),
                            selectionFirst + firstNote(), selectionLast + firstNote(), 0);
}

CMouseEventResult CPreviewKeyboard::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (draggingLeft || draggingRight) {
        finishEdgeDrag();
        return kMouseEventHandled;
    }
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CPreviewKeyboard::press(CButtonState buttons, const CRect& rect, const CPoint& where)
{
    NoteRangeRect* clicked = nullptr;
    // The callback brings only a rectangle, so the pressed bar is recognised by its view size.
    for (NoteRangeRect* range : rangeViews)
        if (range->getViewSize() == rect)
            clicked = range;
    if (!clicked)
        return kMouseEventNotHandled;
    // Only the current range can be resized from its bar. A press on another bar first makes that
    // range current, and a second press near its end starts the drag.
    if (clicked == currentRange && (buttons & kLButton)) {
        if (std::abs(where.x - rect.left) <= kRangeEdgeGrab)
            draggingLeft = true;
        else if (std::abs(rect.right - where.x) <= kRangeEdgeGrab)
            draggingRight = true;
        if (draggingLeft || draggingRight)
            return kMouseEventHandled;
    }
    int32_t low = 0;
    int32_t high = keyCount() - 1;
    freeGap(clicked, low, high);
    clicked->first = std::max(clicked->first, low);
    clicked->last = std::min(clicked->last, high);
    currentRange = clicked;
    if (CDelXKickButtonWithFilters* old = key(anchorKey))
        old->setSelectionOverlay(nullptr);
    anchorKey = clicked->anchor;
    selectionFirst = clicked->first;
    selectionLast = clicked->last;
    if (CDelXKickButtonWithFilters* k = key(anchorKey))
        k->setSelectionOverlay(selectedFilter);
    placeHotspots();
    // Reached also when the current range is pressed away from its ends, so the owner may be told
    // of the same anchor again.
    if (owner)
        owner->rangeChosen(anchorKey + firstNote());
    return kMouseEventHandled;
}

void CPreviewKeyboard::move(CButtonState buttons, const CPoint& where, const CRect&)
{
    if (draggingLeft || draggingRight) {
        // onMouseMoved takes a non-const point, hence the copy. Drags started on a bar and drags
        // started on the keys thus share one path.
        CPoint p = where;
        onMouseMoved(p, buttons);
    }
}
