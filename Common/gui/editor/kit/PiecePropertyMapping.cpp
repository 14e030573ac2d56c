// The instrument properties panel's articulation mapping: a panel that
// slides out to the right of the panel ("View mapping details") with one
// row per articulation and the notes that play it, rows that flash when
// their articulation plays (a glow when the row is scrolled out of sight),
// and the "MIDI in:" line (see ArticulationMapping.h for the rules).
#include "gui/editor/kit/PiecePropertyView.h"

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/TextButtons.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CScrollView.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/CPict.h"
#include "gui/widgets/StretchableRect.h"

using namespace VSTGUI;

namespace {

// Builds the slide-out panel once, hidden, and refills its rows at each opening: showMapping()
// asks the host for the piece's articulations, makes two buttons per row and moves the panel. The
// articulation number travels in the buttons' tags, from which controlBeginEdit() plays it and
// flashArticulationRow() finds its row. Incoming notes are taken up by idleUpdate(), which calls
// updateMidiInText() and flashes a label. While mappingShown is false, no row is flashed or
// played. buildMappingPanel() must run before showMapping() and placeMidiInViews(), which use its
// views unchecked.
constexpr CColor kMappingText = MakeCColor(195, 195, 195, 255);

Label* mappingLabel(const CRect& rect, const char* text)
{
    auto* label = new Label(rect, text, kLeftText);
    label->setFont(getNamedFont("Tahoma", 11));
    label->setFontColor(kMappingText);
    label->setMouseEnabled(false);
    return label;
}

}  // namespace

// The panel starts tucked in, its right edge kPanelHiddenInset px inside the body's. The
// constructor calls this before adding the mask, so that the panel lies beneath it.
void PiecePropertyView::buildMappingPanel(const MappingImages& images)
{
    const int32_t width = drumBackground->getWidth();
    const int32_t pw = noteInfo->getWidth();
    const int32_t ph = noteInfo->getHeight();
    const int32_t left = width - pw - kPanelHiddenInset;
    mappingPanel = new CViewContainer(CRect(left, 27, left + pw, 27 + ph), noteInfo);
    mappingPanel->setVisible(false);   // shown while it is out (or sliding)
    addView(mappingPanel);
    // The content is pw - 18 wide because the scrollbar takes 10 px of the view's pw - 8. Its
    // height starts at 0 and is set by showMapping() once the row count is known.
    mappingScroll = new CScrollView(CRect(0, 25, pw - 8, ph - 30), CRect(0, 0, pw - 18, 0), nullptr,
                                    CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame |
                                        CScrollView::kAutoDragScrolling,
                                    10);
    mappingScroll->setTransparency(true);
    // The designed thumb alone, and nothing while every row is in view.
    mappingScrollDrawer = std::make_unique<LSScrollbarDrawer>(nullptr, images.scrollbarThumb, 4, 4, 0);
    mappingScrollDrawer->setHiddenWhenAllShown(true);
    if (CScrollbar* bar = mappingScroll->getVerticalScrollbar())
        bar->setDrawer(mappingScrollDrawer.get());
    mappingPanel->addView(mappingScroll);
    CBitmap* key = images.keyNames;
    const int32_t keyHeight = key->getHeight() / 4;
    keyNameButton = new CHoverOnOffButton(CRect(pw - key->getWidth() - 9, 3, pw - 9, 3 + keyHeight), this, kTagKeyNames,
                                          key);
    keyNameButton->setTooltipText("Switch between showing MIDI note number and key name");
    mappingPanel->addView(keyNameButton);
    CBitmap* bar = images.rowHighlight;
    auto* rowBar = new StretchableRect(CRect(10, 50, 10 + bar->getWidth(), 50 + bar->getHeight()), bar);
    rowBar->setMargins(10, 0, 10, 0);
    highlight = rowBar;
    highlight->setAlphaValue(0.f);
    highlight->setMouseEnabled(false);
    // This reference is the panel object's own and is released in its destructor.
    highlight->remember();   // kept across row rebuilds
    mappingScroll->addView(highlight);
    const CRect scroll = mappingScroll->getViewSize();
    CBitmap* up = images.glowUp;
    glowUp = new CPict(CRect(scroll.left + 10, scroll.top, scroll.left + 10 + up->getWidth(),
                             scroll.top + up->getHeight()),
                       up);
    glowUp->setAlphaValue(0.f);
    mappingPanel->addView(glowUp);
    CBitmap* down = images.glowDown;
    glowDown = new CPict(CRect(scroll.left + 10, scroll.bottom - down->getHeight(), scroll.left + 10 + down->getWidth(),
                               scroll.bottom),
                         down);
    glowDown->setAlphaValue(0.f);
    mappingPanel->addView(glowDown);
    midiInCaption = mappingLabel(CRect(), "MIDI in:");
    midiInValue = mappingLabel(CRect(), "-");
    midiInValue->setVisible(false);
    CBitmap* arrow = images.midiInArrow;
    midiInArrow = new CPict(CRect(0, 0, arrow->getWidth(), arrow->getHeight()), arrow);
    midiInArrow->setVisible(false);
    midiInResult = mappingLabel(CRect(), "-");
    for (CView* view : {static_cast<CView*>(midiInCaption), static_cast<CView*>(midiInValue),
                        static_cast<CView*>(midiInArrow), static_cast<CView*>(midiInResult)})
        mappingPanel->addView(view);
    placeMidiInViews();
}

// Hangs the line from the panel's lower edge: in a panel 200 px high the texts lie from y 175 to
// 190. setPercussionLayout() calls it again after changing the panel's size.
void PiecePropertyView::placeMidiInViews()
{
    const int32_t ph = int32_t(mappingPanel->getViewSize().getHeight());
    auto place = [](CView* view, const CRect& r) {
        view->setViewSize(r);
        view->setMouseableArea(r);
    };
    place(midiInCaption, CRect(15, ph - 25, 80, ph - 10));
    place(midiInValue, CRect(76, ph - 25, 105, ph - 10));
    const int32_t aw = int32_t(midiInArrow->getViewSize().getWidth());
    const int32_t ah = int32_t(midiInArrow->getViewSize().getHeight());
    place(midiInArrow, CRect(105, ph - 23, 105 + aw, ph - 23 + ah));
    place(midiInResult, CRect(117, ph - 25, 152, ph - 10));
}

bool PiecePropertyView::keyNumbersShown() const
{
    return keyNameButton && keyNameButton->getValue() != 0.f;
}

void PiecePropertyView::addArticulationRow(const MappingRow& row, int32_t index)
{
    // The articulation goes above the low 11 bits, which hold the control's kind: articulation 3
    // gives 6144 + kRowTag, and shifting right by 11 gives 3 again. Readers mask with 0x7F, so
    // only 0 to 127 survive the trip. Both buttons of a row get this tag and therefore play the
    // same articulation.
    const int32_t tag = row.articulation * 2048 + kRowTag;
    const int32_t top = kRowHeight * index;
    auto button = [&](const CRect& rect, const std::string& caption, CHoriTxtAlign align) {
        auto* b = new CHoverKickButtonWithText(rect, this, tag, nullptr, caption.c_str());
        b->setFont(getNamedFont("Tahoma", 11));
        b->setTextColor(kMappingText);
        b->setAlignment(align);
        mappingScroll->addView(b);
        return b;
    };
    nameButtons.push_back(button(CRect(15, top, 110, top + kRowHeight), row.name + " ", kLeftText));
    noteButtons.push_back(
        button(CRect(95, top, 138, top + kRowHeight), mappingNoteText(row.note, keyNumbersShown()), kRightText));
}

// Opening asks the host for the rows anew; a call for the state the panel is already in returns at
// once. At the end the view is placed again at its anchor, since an open panel enlarges the box
// that moveTo() keeps on screen.
void PiecePropertyView::showMapping(bool show, bool animate)
{
    const int32_t width = getBackground() ? getBackground()->getWidth() : 0;
    const int32_t pw = int32_t(mappingPanel->getViewSize().getWidth());
    CRect target = mappingPanel->getViewSize();
    if (show) {
        if (mappingShown)
            return;
        mappingShown = true;
        mappingPanel->setVisible(true);
        // The highlight is taken out, with its reference kept, before removeAll() destroys the old
        // rows. The button lists are cleared too, since their pointers would dangle.
        mappingScroll->removeView(highlight, false);
        mappingScroll->removeAll(true);
        nameButtons.clear();
        noteButtons.clear();
        rowTexts.clear();
        const std::vector<MappingRow> mapping =
            host ? buildMappingRows(host->mappingCandidates(pieceIndex), keyNumbersShown()) : std::vector<MappingRow> {};
        for (const MappingRow& row : mapping) {
            rowTexts.push_back(row.text);
            addArticulationRow(row, int32_t(rowTexts.size()) - 1);
        }
        // The tooltips are the buttons' own copies of the row texts.
        for (size_t i = 0; i < rowTexts.size(); ++i) {
            nameButtons[i]->setTooltipText(rowTexts[i].c_str());
            noteButtons[i]->setTooltipText(rowTexts[i].c_str());
        }
        const CRect content = mappingScroll->getContainerSize();
        mappingScroll->setContainerSize(
            CRect(0, 0, content.getWidth(), kRowHeight * int32_t(rowTexts.size())));
        mappingScroll->addView(highlight);
        // Out, the panel's left edge lies at width - kPanelHiddenInset; tucked in, its right edge
        // lies there, so the slide covers exactly pw. Measuring from the current left edge makes a
        // call in mid-slide aim at the right place too.
        target.offset(width - kPanelHiddenInset - target.left, 0);
    } else {
        if (!mappingShown)
            return;
        mappingShown = false;
        target.offset(width - pw - kPanelHiddenInset - target.left, 0);
    }
    // An animated close leaves the panel visible; idleUpdate() hides it once it is back under the
    // body.
    if (animate && frame) {
        frame->getAnimator()->addAnimation(mappingPanel, show ? kShowMappingAnimation : kHideMappingAnimation,
                                           new Animation::ViewSizeAnimation(target),
                                           new Animation::LinearTimingFunction(kMoveTime));
    } else {
        mappingPanel->setViewSize(target);
        mappingPanel->setMouseableArea(target);
        mappingPanel->setVisible(show);
    }
    if (mappingButton)
        mappingButton->setValue(show ? 1.f : 0.f);
    moveTo(int32_t(anchor.x), int32_t(anchor.y), animate);
    invalid();
}

// showMapping(true) does nothing for an open panel, so the panel is closed and opened again at
// once, without animation.
void PiecePropertyView::refreshMapping()
{
    if (!mappingShown)
        return;
    showMapping(false, false);
    showMapping(true, false);
}

// Takes the first row with this articulation. Searching the name buttons is enough, as the note
// button beside each has the same tag and height.
void PiecePropertyView::flashArticulationRow(int32_t articulation)
{
    if (!mappingShown)
        return;
    CHoverKickButtonWithText* row = nullptr;
    for (CHoverKickButtonWithText* button : nameButtons)
        if (((button->getTag() >> 11) & 0x7F) == articulation) {
            row = button;
            break;
        }
    if (!row)
        return;
    const CPoint offset = mappingScroll->getScrollOffset();
    const CRect r = row->getViewSize();
    // Row positions belong to the scrolled content, so the scroll offset is taken off first.
    // Scrolled by 60, a row ending at 45 gives -15 and lights the upper glow. A row that is partly
    // in view gets the highlight.
    const double top = r.top - offset.y;
    const double bottom = r.bottom - offset.y;
    const double visible = mappingScroll->getViewSize().getHeight();
    CView* flashed = highlight;
    if (bottom < 0)
        flashed = glowUp;
    else if (top > visible)
        flashed = glowDown;
    else {
        CRect bar = highlight->getViewSize();
        bar.top = r.top;
        bar.bottom = r.bottom;
        highlight->setViewSize(bar);
        highlight->invalid();
    }
    // A fade still running would go on lowering the alpha that is set next.
    if (frame)
        frame->getAnimator()->removeAnimation(flashed, kRowFlashAnimation);
    flashed->setAlphaValue(1.f);
    if (frame)
        frame->getAnimator()->addAnimation(flashed, kRowFlashAnimation, new Animation::AlphaValueAnimation(0.f),
                                           new Animation::LinearTimingFunction(kRowFlashTime));
}

// Notes outside 0 to 127 are not passed to the host and count as having no transformation. Returns
// true when the result stands alone, without incoming note and arrow; idleUpdate() picks the label
// to flash by this.
bool PiecePropertyView::updateMidiInText()
{
    const MidiInLine line =
        midiInLine(incoming, incoming >= 0 && incoming < 128 && host ? host->transformNote(incoming) : std::nullopt,
                   keyNumbersShown());
    midiInResult->setText(line.result.c_str());
    midiInValue->setText(line.incoming.c_str());
    midiInValue->setVisible(line.arrowShown);
    midiInArrow->setVisible(line.arrowShown);
    for (CView* view : {static_cast<CView*>(midiInValue), static_cast<CView*>(midiInArrow),
                        static_cast<CView*>(midiInResult)})
        view->invalid();
    return !line.arrowShown;
}

// Rows sound when the press begins, not through valueChanged(), where their tag matches no case.
// The tag test keeps out the panel's other controls, which can report here too.
void PiecePropertyView::controlBeginEdit(CControl* control)
{
    if (!control || !host || !mappingShown || (control->getTag() & 0x7FF) != kRowTag)
        return;
    host->playArticulation(pieceIndex, (control->getTag() >> 11) & 0x7F, 127);
}
