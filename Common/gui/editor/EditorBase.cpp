/*
 * Carries an editor window from open to close: the frame is created in the host's window, the
 * views are built inside open or, if the instrument is not ready yet, later through
 * buildViewsIfPending, and close tears them down before the frame goes. Between the two, the idle
 * pass runs posted commands, focuses a waiting text field, expires the tooltip and calls the
 * concrete editor's periodic update. Control reports go to the open modal page first and reach the
 * concrete editor only if there is no page or the page passes them on. The opened and built flags
 * and pendingIdleCommand together decide whether a report is accepted at all.
 */
#include "gui/editor/EditorBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/widgets/SkinImages.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CControl.h"
#include "gui/editor/CDropFrame.h"
#include "platform/vstgui/view/CFileSelector.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/FileSystem.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "plugin/Gorvik.h"
#include "foundation/Log.h"
#include "gui/widgets/ModalPage.h"
#include "gui/editor/OttTextLabel.h"
#include "platform/vst2/VstFileType.h"

using namespace VSTGUI;

namespace {

// The veil of a dialog picture smaller than the window, laid round the
// picture (outside hole; everywhere with no hole) so that the whole window
// dims alike while the page is open.
class ModalSurround : public CView
{
public:
    ModalSurround(const CRect& area, const CRect& hole, const CColor& veil) : CView(area), hole(hole), veil(veil)
    {
        // The veil is only painted; with the mouse disabled it is no target for clicks itself.
        setMouseEnabled(false);
        setTransparency(true);
    }

    void draw(CDrawContext* context) override
    {
        context->setFillColor(veil);
        // Four bands that never overlap, since a translucent veil painted twice would come out
        // darker there. For an area of 1024 x 768 and a hole from 200,100 to 824,668 they are 1024
        // x 100 above and below and 200 x 568 at either side. With an empty hole at 0,0 the second
        // band alone covers the area and the others have no width or height.
        const CRect bands[] = {CRect(size.left, size.top, size.right, hole.top),
                               CRect(size.left, hole.bottom, size.right, size.bottom),
                               CRect(size.left, hole.top, hole.left, hole.bottom),
                               CRect(hole.right, hole.top, size.right, hole.bottom)};
        for (const CRect& band : bands)
            if (band.getWidth() > 0 && band.getHeight() > 0)
                context->drawRect(band, kDrawFilled);
        setDirty(false);
    }

private:
    CRect hole;
    CColor veil;
};

// The veil that the dialog pictures lay over the editor: the corner of the
// dialogs' shared picture.
CColor dialogVeil()
{
    // The bitmap is used without a null check, so skinImage has to return an object here; an image
    // without pixels gives the transparent colour, which callers take as no veil.
    const CBitmap* dialog = skinImage("dialog_bg.png");
    return dialog->getWidth() > 0 && dialog->getHeight() > 0 ? dialog->getPixel(0, 0) : kTransparentCColor;
}

// A surround for view when it leaves part of area bare: a picture with a
// veil (see-through at its corner) has that veil laid round it; a card (a
// picture opaque along its edges, its corners perhaps rounded, or a box
// filled with an opaque colour) has the dialogs' veil laid over the whole
// area under it. None for a picture that leaves the window in sight on
// purpose (clear along its edges), nor without a veil.
CView* makeModalSurround(const CRect& area, CView* view)
{
    const CRect box = view->getViewSize();
    // A view that covers the whole area leaves nothing bare to dim.
    if (box.left <= area.left && box.top <= area.top && box.right >= area.right && box.bottom >= area.bottom)
        return nullptr;
    CBitmap* picture = view->getBackground();
    const int width = picture ? picture->getWidth() : 0;
    const int height = picture ? picture->getHeight() : 0;
    // Without a picture only an opaque, filled container counts as a card; the empty hole puts the
    // veil under the box as well, where the opaque fill hides it.
    if (width <= 0 || height <= 0) {
        const auto* container = dynamic_cast<const CViewContainer*>(view);
        const bool filled = container && !container->getTransparency() && container->getBackgroundColor().alpha == 255;
        const CColor veil = filled ? dialogVeil() : kTransparentCColor;
        return veil.alpha > 0 && veil.alpha < 255 ? new ModalSurround(area, CRect(), veil) : nullptr;
    }
    const CColor corner = picture->getPixel(0, 0);
    // A rounded card has a see-through corner pixel, so the middles of the top and left edges are
    // tested too: both opaque means a card even when the corner is clear.
    const bool card = corner.alpha == 255
                      || (picture->getPixel(width / 2, 0).alpha == 255 && picture->getPixel(0, height / 2).alpha == 255);
    const CColor veil = card ? dialogVeil() : corner;
    // Alpha 0 would paint nothing and alpha 255 would blot out the window, so only a translucent
    // colour makes a veil.
    if (veil.alpha == 0 || veil.alpha == 255)
        return nullptr;
    return new ModalSurround(area, card ? CRect() : box, veil);
}

}  // namespace

// Both modes are static and so shared by the editors in the process. The user's choice wins while
// it is in range; -1 means that none was made and the host's mode applies.
int32_t EditorBase35::hostKnobMode = kLinearMode;
int32_t EditorBase35::userKnobMode = -1;

// --- EditorBase -------------------------------------------------------------------------

EditorBase::EditorBase(AudioEffect* effect) : AEffGUIEditor(effect)
{
    logDebug("EditorBase\n");
    logDebug("SetRectOrigin %d %d\n", 0, 0);
    // The origin has to be set before setRectSize, which adds the width and height to left and
    // top.
    rect.left = 0;
    rect.top = 0;
    logDebug("Did SetRectOrigin %d %d\n", 0, 0);
    logDebug("1EditorBase\n");
    setRectSize(0, 0);
    logDebug("2EditorBase\n");
}

void EditorBase::setRectSize(int width, int height)
{
    logDebug("SetRect %d %d\n", width, height);
    // The rectangle holds 16-bit coordinates, so left + width and top + height must stay within
    // 32767.
    rect.right = int16_t(rect.left + width);
    rect.bottom = int16_t(rect.top + height);
}

// --- EditorBase35: lifecycle ----------------------------------------------------------------

EditorBase35::EditorBase35(Gorvik* plug, int32_t options) : EditorBase(plug), plug(plug), options(options)
{
    setRectSize(1024, 768);
}

EditorBase35::~EditorBase35()
{
    // The concrete editor's part is already destroyed here, so close reaches this class's
    // destroyViews and not an override. An editor with clean-up of its own in destroyViews has to
    // close before this destructor runs.
    if (frame)
        close();
    delete modalPage;
    modalPage = nullptr;
    replaceShared(tooltipBitmap, static_cast<CBitmap*>(nullptr));
    replaceShared(backgroundBitmap, static_cast<CBitmap*>(nullptr));
}

bool EditorBase35::open(void* parentWindow)
{
    // Opening again is a no-op only once the views exist.
    if (built && opened)
        return true;
    built = 0;
    ticksValid = false;
    // The kit draws text in the instrument's own fonts: once per process.
    Gorvik::setFontInstaller(&VSTGUI::installFontFromMemory);
    Gorvik::addFonts();
    // An instrument that is still initialising gets a frame without views; its later reload
    // notifications reach buildViewsIfPending, which fills it.
    const bool ready = plug && plug->isInitialized();
    logDebug("Editor open ptr %ld %d\n", long(reinterpret_cast<intptr_t>(parentWindow)), ready ? 1 : 0);
    AEffGUIEditor::open(parentWindow);
    createFrame(parentWindow);
    modalView = nullptr;
    modalPage = nullptr;
    if (ready)
        buildViews();
    opened = true;
    return true;
}

CRect EditorBase35::frameRect()
{
    // The frame's own coordinates start at 0,0, whatever the origin of the window rectangle.
    CRect size(rect.left, rect.top, rect.right, rect.bottom);
    size.offset(-size.left, -size.top);
    if (backgroundBitmap) {
        const int width = backgroundBitmap->getWidth();
        const int height = backgroundBitmap->getHeight();
        logDebug("SetRect %d %d\n", width, height);
        // The min and max keep the rectangle ordered, left <= right and top <= bottom, even for a
        // negative size.
        size = CRect(std::min(0, width), std::min(0, height), std::max(0, width), std::max(0, height));
        setRectSize(width, height);
    }
    return size;
}

void EditorBase35::installFrame(CFrame* created)
{
    // Tests for no options at all, not for a missing kDropFrame bit: any other option leaves the
    // frame's drop setting alone.
    if (options == 0)
        created->setDropActive(false);
    if (backgroundBitmap)
        created->setBackground(backgroundBitmap);
    setFrame(created);
}

void EditorBase35::createFrame(void* parentWindow)
{
    const CRect size = frameRect();
    CFrame* created = nullptr;
    if (options & kDropFrame) {
        auto* dropFrame = new CDropFrame(size, parentWindow, this);
        dropFrame->setDropListener(this);
        created = dropFrame;
    } else {
        created = new CFrame(size, parentWindow, this);
    }
    installFrame(created);
}

void EditorBase35::buildViewsIfPending()
{
    // Reload notifications may come at any time and repeatedly; this lets the build run only for
    // an open frame that has no views yet.
    if (opened && !built && frame)
        buildViews();
}

void EditorBase35::finishBuild()
{
    if (frame)
        frame->invalid();
    // Both flags are set before the hook, so onViewsBuilt already finds the editor open and built.
    // A buildViews that does not end here leaves built at 0, and control reports stay refused.
    built = 1;
    opened = true;
    onViewsBuilt();
}

void EditorBase35::close()
{
    logDebug("Close editor\n");
    // Cleared first, so that reports sent by controls while they are torn down are turned away by
    // acceptsControls.
    opened = false;
    // Has to come before the base class's close, because the views are removed through the frame
    // that it releases.
    destroyViews();
    AEffGUIEditor::close();   // releases the frame
    // A command left over would run in the next session's first idle pass and block its controls
    // until then.
    pendingIdleCommand = 0;
}

void EditorBase35::destroyViews()
{
    built = 0;
    if (frame) {
        frame->setModalView(nullptr);
        if (modalView)
            modalView->forget();   // setModalView handed the frame's reference back
        frame->removeAll(true);
    } else if (modalView) {
        modalView->forget();
    }
    delete modalPage;
    modalView = nullptr;
    modalPage = nullptr;
    pendingTextEdit = nullptr;
    // The label was a child in the frame and went with removeAll, so the pointers are only
    // dropped, not released again.
    tooltipLabel = nullptr;
    tooltipContainer = nullptr;
}

// --- idle ------------------------------------------------------------------------------------

uint32_t EditorBase35::currentTicks()
{
    // The clock is read at most once per idle pass; idle clears ticksValid, and callers within the
    // pass then share one value. Without a frame the count is 0.
    if (!ticksValid) {
        cachedTicks = frame ? frame->getTicks() : 0;
        ticksValid = true;
    }
    return cachedTicks;
}

void EditorBase35::idle()
{
    ticksValid = false;
    // The command number stays set while the command runs, so acceptsControls refuses control
    // reports until it has finished.
    if (pendingIdleCommand != 0) {
        logDebug("Idle command %d\n", pendingIdleCommand);
        runIdleCommand();
        pendingIdleCommand = 0;
        logDebug("Idle command done\n");
    }
    // Tested after the command, which may itself have closed the editor or taken its views down.
    if (opened && built && frame) {
        ++idleCount;
        // The field waits until nothing has the focus. The pointer is cleared before beginEdit, so
        // the request is served once.
        if (pendingTextEdit && !frame->getFocusView()) {
            CTextEdit* field = pendingTextEdit;
            pendingTextEdit = nullptr;
            field->beginEdit();
            frame->setFocusView(field);
        }
        // Unsigned subtraction survives a wrap of the tick counter: shown at 0xffffff00 and
        // checked at 0x200 gives 768, which is above 600, so the tooltip goes.
        if (tooltipLabel && currentTicks() - tooltipShownAt > kTooltipLife)
            hideTooltip();
        periodicUpdate();
    }
    AEffGUIEditor::idle();
}

// --- controls ------------------------------------------------------------------------------------

void EditorBase35::valueChanged(CControl* control)
{
    if (!control || !acceptsControls())
        return;
    // onControl may close this page or open another, so the pointer is kept only for comparison: a
    // page opened by the handler must not be closed by the old page's answer.
    if (ModalPage* page = modalPage) {
        const int32_t answer = page->onControl(control);
        if ((answer & ModalPage::kClose) && modalPage == page)
            closeModalPage();
        // An open page swallows the report unless it answers with kPassOn. With kClose | kPassOn
        // the page is closed first and the editor gets the tag afterwards.
        if (!(answer & ModalPage::kPassOn))
            return;
    }
    // For example, id 5 with indices 3 and 2 is the tag 5 + 6144 + 524288 = 530437, and splitting
    // it yields 5, 3, 2 and 0 again.
    const TagParts parts = splitTag(control->getTag());
    controlChanged(control, parts.id, parts.index1, parts.index2, parts.index3);
}

void EditorBase35::controlBeginEdit(CControl* control)
{
    if (!control || !acceptsControls())
        return;
    const TagParts parts = splitTag(control->getTag());
    controlEdit(true, control, parts.id, parts.index1, parts.index2, parts.index3);
}

void EditorBase35::controlEndEdit(CControl* control)
{
    if (!control || !acceptsControls())
        return;
    const TagParts parts = splitTag(control->getTag());
    controlEdit(false, control, parts.id, parts.index1, parts.index2, parts.index3);
}

// --- modal pages ------------------------------------------------------------------------------------

void EditorBase35::openModalPage(ModalPage* page)
{
    // One page at a time: the old one is deleted here, and a null page therefore just closes the
    // current one.
    if (modalPage)
        closeModalPage();
    modalPage = page;
    // The page is owned from here on even if there is no frame to show it in; closeModalPage or
    // destroyViews deletes it.
    if (!page || !frame)
        return;
    CRect area(rect.left, rect.top, rect.right, rect.bottom);
    CView* view = page->createView(area, frame, this);
    if (!view)
        return;
    modalView = view;
    modalSurround = makeModalSurround(area, view);
    // Added before the page's view, so the veil lies beneath it.
    if (modalSurround)
        frame->addView(modalSurround);
    // If the frame refuses the view because another modal view is showing, the page is shown as an
    // ordinary child; closeModalPage tells the two cases apart when it removes the view.
    if (!frame->setModalView(view)) {
        logError("openModalPage: the frame shows another modal view\n");
        frame->addView(view);
    }
    frame->invalid();
}

// The page's view leaves the frame and is released now; a button of the page
// whose own report closed it is kept alive by the kit until its handler has
// returned, so nothing needs to hide in the frame.
void EditorBase35::closeModalPage()
{
    if (frame) {
        if (modalView && frame->getModalView() == modalView) {
            frame->setModalView(nullptr);
            // Clearing the modal view leaves one reference with the editor, which is given up
            // here; for an ordinary child, removeView releases it instead.
            modalView->forget();
        } else if (modalView && frame->isChild(modalView)) {
            frame->removeView(modalView, true);
        }
        if (modalSurround && frame->isChild(modalSurround))
            frame->removeView(modalSurround, true);
        frame->invalid();
    }
    modalView = nullptr;
    modalSurround = nullptr;
    // The page's text field goes with it: the next idle must not focus it.
    pendingTextEdit = nullptr;
    // The member is cleared before the delete, so code reached from the page's destructor finds no
    // open page. The page outlives its view, which was released above.
    ModalPage* page = modalPage;
    modalPage = nullptr;
    delete page;
}

// --- tooltips ------------------------------------------------------------------------------------------

void EditorBase35::setTooltipBitmap(CBitmap* bitmap)
{
    replaceShared(tooltipBitmap, bitmap);
    // The flag tells an own bitmap from none: setting null goes back to the drop frame's image.
    tooltipBitmapSet = bitmap != nullptr;
}

void EditorBase35::setTooltipColors(const CColor& text, const CColor& back)
{
    tooltipTextColor = text;
    tooltipBackColor = back;
}

void EditorBase35::showTooltip(const CPoint& where, const char* text, CViewContainer* container)
{
    if (!frame)
        return;
    // The anchor identifies the tooltip. Calling again with the same point only renews the text
    // and the time, which is how an owner keeps it alive; another point starts a new label.
    if (tooltipLabel && tooltipAnchor != where)
        hideTooltip();
    if (tooltipLabel) {
        tooltipLabel->setText(text);
        tooltipLabel->fitToText();
    } else {
        tooltipAnchor = where;
        tooltipContainer = container ? container : frame;
        // A generous strip to be cut down by fitToText: an anchor at 500,100 gives -524,92 to
        // 1524,108, centred on the anchor.
        const CRect area(where.x - kTooltipHalfWidth, where.y - kTooltipHalfHeight, where.x + kTooltipHalfWidth,
                         where.y + kTooltipHalfHeight);
        auto* dropFrame = dynamic_cast<CDropFrame*>(frame);
        CBitmap* image = tooltipBitmapSet ? tooltipBitmap : (dropFrame ? dropFrame->getTooltipBitmap() : nullptr);
        auto* label = new FloaterLabel(where.x, area, text, image, 0);
        CColor back = tooltipBackColor;
        // Own colour first, then the drop frame's; if both have alpha 0 the label keeps the
        // colours it was created with.
        if (back.alpha == 0 && dropFrame)
            back = dropFrame->getTooltipBackColor();
        if (back.alpha != 0)
            label->setBackColor(back);
        CColor ink = tooltipTextColor;
        if (ink.alpha == 0 && dropFrame)
            ink = dropFrame->getTooltipTextColor();
        if (ink.alpha != 0) {
            label->setFontColor(ink);
            label->setFrameColor(ink);
        }
        // The container did not take the label, so it is released here, and tooltipLabel stays
        // null for the next attempt.
        if (!tooltipContainer->addView(label)) {
            label->forget();
            return;
        }
        tooltipLabel = label;
        label->fitToText();
    }
    // Read straight from the frame, because the cached count may date from an earlier idle pass
    // and would shorten the tooltip's life.
    tooltipShownAt = frame->getTicks();
    tooltipLabel->invalid();
}

void EditorBase35::hideTooltip()
{
    if (!tooltipLabel)
        return;
    FloaterLabel* label = tooltipLabel;
    // Cleared before the removal, so a nested call returns at the top instead of releasing the
    // label twice.
    tooltipLabel = nullptr;
    // Has to happen while the label still has its parent, so that the area under it is redrawn.
    label->invalid();
    if (CViewContainer* parent = label->getParentView())
        parent->removeView(label, true);
    else
        label->forget();
    tooltipContainer = nullptr;
}

void EditorBase35::showTooltipAtView(CView* view, const char* text, CViewContainer* container)
{
    if (!view)
        return;
    const CRect area = getViewRectIn(view, container);
    // Centred above the view: one spanning x 100 to 140 with its top at 50 gets the anchor 120,22.
    // With its top at 20 the result would be -8 and is raised to 8, which keeps the 16 px strip
    // from starting above 0.
    CPoint where((area.left + area.right) / 2, area.top - kTooltipAbove);
    if (where.y < kTooltipMinTop)
        where.y = kTooltipMinTop;
    showTooltip(where, text, container);
}

void EditorBase35::showTooltipNumber(CView* view, int number, CViewContainer* container)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", number);
    showTooltipAtView(view, text, container);
}

void EditorBase35::setTooltipsEnabled(bool on)
{
    if (frame)
        frame->setTooltipsEnabled(on);
}

void EditorBase35::setViewTooltip(CView* view, const char* text)
{
    if (view)
        view->setTooltipText(text);
}

// --- geometry ------------------------------------------------------------------------------------------------

void EditorBase35::raiseModalPage()
{
    if (!frame || !modalView || modalView->getParentView() != frame)
        return;
    // The veil is raised before the page; the other way round it would cover the page.
    if (modalSurround && frame->isChild(modalSurround))
        frame->bringToFront(modalSurround);
    frame->bringToFront(modalView);
    modalView->invalid();
}

void EditorBase35::bringViewToFront(CView* view)
{
    CViewContainer* parent = view ? view->getParentView() : nullptr;
    if (!parent)
        return;
    // The extra reference keeps the view alive through removeView, which releases one; addView
    // then appends it as the last child, drawn on top.
    view->remember();
    parent->removeView(view, true);
    parent->addView(view);
}

CRect EditorBase35::getViewRectIn(CView* view, CViewContainer* ancestor) const
{
    if (!view)
        return {};
    CRect area = view->getViewSize();
    if (!ancestor)
        ancestor = frame;
    // Adds the child offset of each container between the view and the ancestor: a view at 10,5
    // inside a container with offset 100,50 comes out at 110,55. If the ancestor is not among the
    // parents, the walk goes up to the outermost one.
    for (CViewContainer* parent = view->getParentView(); parent && parent != ancestor;
         parent = parent->getParentView())
        area.offset(parent->getChildOffset());
    return area;
}

CRect EditorBase35::frameRectOf(CView* view) const
{
    return view && frame ? getViewRectIn(view, frame) : CRect();
}

void EditorBase35::mirrorViewHorizontally(CView* view)
{
    if (!view)
        return;
    CRect area = view->getViewSize();
    // Reflects the rectangle about x = 0 and keeps its width: 10 to 30 moves by -40 to -30 to -10.
    // The mouse area moves by the same distance, so it stays aligned with the view.
    const int d = -(area.left + area.right);
    area.offset(d, 0);
    CRect mouse = view->getMouseableArea();
    mouse.offset(d, 0);
    view->setViewSize(area);
    view->setMouseableArea(mouse);
}

// --- knob mode ---------------------------------------------------------------------------------------------------

int32_t EditorBase35::getKnobMode() const
{
    return userKnobMode >= kCircularMode && userKnobMode <= kLinearMode ? userKnobMode : hostKnobMode;
}

bool EditorBase35::setKnobMode(int32_t mode)
{
    if (mode < kCircularMode || mode > kLinearMode)
        return false;
    // Accepted even while a user choice overrides it; getKnobMode falls back to it once that
    // choice is gone.
    hostKnobMode = mode;
    return true;
}

void EditorBase35::loadKnobMode()
{
    if (!plug)
        return;
    const auto text = plug->getSetting("KnobMode");
    // Exactly one digit from 0 to 2 is taken. Text such as "3" or "02" is logged and, like a
    // missing setting, leaves the current choice unchanged.
    if (text && text->size() == 1 && (*text)[0] >= '0' && (*text)[0] <= '2')
        userKnobMode = (*text)[0] - '0';
    else if (text)
        logDebug("KnobMode setting '%s' ignored\n", text->c_str());
}

void EditorBase35::saveKnobMode()
{
    if (!plug)
        return;
    if (userKnobMode >= kCircularMode && userKnobMode <= kLinearMode) {
        const char digit[2] = {char('0' + userKnobMode), 0};
        plug->setSetting("KnobMode", digit);
    } else if (userKnobMode == -1) {
        plug->setSetting("KnobMode", nullptr);
    }
}

// --- services ----------------------------------------------------------------------------------------------------------

std::vector<std::string> EditorBase35::runFileSelector(const char* title, int32_t style, const VstFileType* fileTypes,
                                                       int32_t count, const char* initialPath)
{
    std::vector<std::string> chosen;
    if (style < CFileSelector::kSelectFile || style > CFileSelector::kSelectDirectory || !frame)
        return chosen;
    CFileSelector selector(frame, CFileSelector::Style(style));
    if (title)
        selector.setTitle(title);
    if (initialPath)
        selector.setInitialDirectory(initialPath);
    selector.setAllowMultiFileSelection(style == CFileSelector::kSelectMultipleFiles);
    bool first = true;
    for (int32_t i = 0; fileTypes && i < count; ++i) {
        const VstFileType& type = fileTypes[i];
        // Entries without a dosType are skipped and do not count as first, so the default
        // extension comes from the first usable entry.
        if (type.dosType[0] == 0)
            continue;
        selector.addFileExtension(type.name, type.dosType);
        if (first)
            selector.setDefaultExtension(type.dosType);
        first = false;
        // A second extension is added only if it differs: "aif" with "aiff" adds both, "wav" with
        // "wav" just one.
        if (type.unixType[0] != 0 && std::strcmp(type.unixType, type.dosType) != 0)
            selector.addFileExtension(type.name, type.unixType);
    }
    if (selector.runModal())
        chosen = selector.getSelectedFiles();
    return chosen;
}

bool EditorBase35::shellOpen(const char* target, const char* workingFolder)
{
    if (!target || !frame) {
        logDebug("ShellExecute %d '%s' '%s'\n", 0, target ? target : "", workingFolder ? workingFolder : "");
        return false;
    }
    if (frame->openUrl(target, workingFolder ? workingFolder : ""))
        return true;
    logDebug("ShellExecute %d '%s' '%s'\n", 0, target, workingFolder ? workingFolder : "");
    return false;
}

bool EditorBase35::showFileInExplorer(const char* path)
{
    if (!path || !(fileExists(path) || isDirectory(path)) || !frame)
        return false;
    // True means that the path exists and the request was made; the file manager's outcome is not
    // reported.
    frame->revealInFileManager(path);
    return true;
}

int32_t EditorBase35::dragFileOut(std::string_view path)
{
    if (!frame)
        return 0;
    // The pressed view is let go before the drag starts, so the frame no longer treats it as
    // holding the mouse.
    frame->setMouseDownView(nullptr);
    draggingOut = true;
    const int32_t effect = frame->doDragFile(path);
    draggingOut = false;
    return effect;
}

void EditorBase35::setBackgroundBitmap(CBitmap* bitmap)
{
    // Read when the frame is created, for its size and its background, so it has to be set before
    // open; an existing frame is not changed.
    replaceShared(backgroundBitmap, bitmap);
}
