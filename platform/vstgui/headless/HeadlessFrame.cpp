/*
 * Plays both sides of a window for a test. Injected mouse, key and drag events go straight to the
 * frame's callback, and the requests that come back are painted into a bitmap, recorded in the
 * backend or answered from its scripts. Everything runs synchronously inside the call. The backend
 * pointer becomes null when the backend is destroyed first, so the methods that use it check it
 * and then fall back to a plain refusal, a cancelled choice or no record.
 */
#include "platform/vstgui/headless/HeadlessFrame.h"

#include <cairo.h>

#include "platform/vstgui/view/AEffGUIEditor.h"
#include "platform/vstgui/view/CDragContainer.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "foundation/Log.h"

namespace VSTGUI::Headless {

namespace {
// Each code point of a UTF-8 text; bytes that are not UTF-8 count as Latin-1.
std::vector<int32_t> codePoints(std::string_view text)
{
    std::vector<int32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence length. A byte that cannot start a
        // sequence, or whose sequence would run past the end of the text, is taken alone by the
        // branch below: a final 0xE9 becomes code point 233.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            points.push_back(lead);
            ++i;
            continue;
        }
        // The mask strips the length bits, and each following byte adds six more. For C3 A9 the
        // lead leaves 3, and 3 * 64 + 41 is 233.
        int32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        points.push_back(code);
        i += static_cast<size_t>(length);
    }
    return points;
}
}  // namespace

// The picture is at least 1 x 1 even for an empty size, so that there is a bitmap to paint into
// from the start. Nothing is painted yet; that begins with the first invalidRect.
HeadlessFrame::HeadlessFrame(Backend* backend, IPlatformFrameCallback* callback, const CRect& size, void* parent)
    : backend(backend), callback(callback), parent(parent)
    , picture(owned(new CBitmap(std::max(1, size.width()), std::max(1, size.height()))))
{
    if (backend)
        backend->attach(this);
}

HeadlessFrame::~HeadlessFrame()
{
    if (backend)
        backend->detach(this);
}

CFrame* HeadlessFrame::getFrame() const
{
    // Null when the callback is not a CFrame; hostIdle then does nothing.
    return dynamic_cast<CFrame*>(callback);
}

// --- the user ----------------------------------------------------------------------------------

CMouseEventResult HeadlessFrame::mouseDown(const CPoint& where, CButtonState buttons)
{
    // Noted before the callback runs, so that code called from it already finds the button held.
    // The point is copied, which keeps the caller's unchanged whatever the callback does with its
    // own.
    heldButtons = buttons & kAllMouseButtons;
    CPoint p = where;
    return callback->platformOnMouseDown(p, buttons);
}

CMouseEventResult HeadlessFrame::mouseMove(const CPoint& where, CButtonState buttons)
{
    CPoint p = where;
    return callback->platformOnMouseMoved(p, buttons);
}

CMouseEventResult HeadlessFrame::mouseUp(const CPoint& where, CButtonState buttons)
{
    // Clears every held button, whichever ones are passed, and does so before the callback sees
    // the release.
    heldButtons = 0;
    CPoint p = where;
    return callback->platformOnMouseUp(p, buttons);
}

CMouseEventResult HeadlessFrame::click(const CPoint& where, CButtonState buttons)
{
    // The answer is that of the press. The release is sent whatever the press answered, so no
    // button stays held; key works the same way.
    const CMouseEventResult result = mouseDown(where, buttons);
    mouseUp(where, buttons);
    return result;
}

void HeadlessFrame::mouseLeave()
{
    // A point outside the picture, with no buttons.
    CPoint p(-1, -1);
    callback->platformOnMouseExited(p, 0);
}

bool HeadlessFrame::wheel(const CPoint& where, float distance, CMouseWheelAxis axis, CButtonState buttons)
{
    return callback->platformOnWheel(where, axis, distance, buttons);
}

bool HeadlessFrame::keyDown(int32_t character, unsigned char virt, unsigned char modifier)
{
    VstKeyCode code {character, virt, modifier};
    return callback->platformOnKeyDown(code);
}

bool HeadlessFrame::keyUp(int32_t character, unsigned char virt, unsigned char modifier)
{
    VstKeyCode code {character, virt, modifier};
    return callback->platformOnKeyUp(code);
}

bool HeadlessFrame::key(int32_t character, unsigned char virt, unsigned char modifier)
{
    const bool used = keyDown(character, virt, modifier);
    keyUp(character, virt, modifier);
    return used;
}

void HeadlessFrame::typeText(std::string_view utf8)
{
    // Each code point becomes a full press and release with no virtual key or modifier named here,
    // and whether it was used is not reported.
    for (const int32_t code : codePoints(utf8))
        key(code);
}

void HeadlessFrame::dragEnter(CDragContainer* drag, const CPoint& where)
{
    callback->platformOnDragEnter(drag, where);
}

void HeadlessFrame::dragMove(CDragContainer* drag, const CPoint& where)
{
    callback->platformOnDragMove(drag, where);
}

void HeadlessFrame::dragLeave(CDragContainer* drag, const CPoint& where)
{
    callback->platformOnDragLeave(drag, where);
}

bool HeadlessFrame::drop(CDragContainer* drag, const CPoint& where)
{
    return callback->platformOnDrop(drag, where);
}

bool HeadlessFrame::dropFiles(const CPoint& where, const std::vector<std::string>& paths)
{
    auto drag = owned(new CDragContainer());
    for (const std::string& path : paths)
        drag->addItem(kDragFile, path);
    // The same sequence as a real drag: enter, move, then drop. No leave follows, because the drop
    // ends the drag. The container lives until this method returns, and the answer is the drop's.
    dragEnter(drag.get(), where);
    dragMove(drag.get(), where);
    return drop(drag.get(), where);
}

bool HeadlessFrame::dropText(const CPoint& where, std::string_view text)
{
    auto drag = owned(new CDragContainer());
    drag->addItem(kDragText, text);
    dragEnter(drag.get(), where);
    dragMove(drag.get(), where);
    return drop(drag.get(), where);
}

// --- what it shows -------------------------------------------------------------------------------

SharedPointer<CBitmap> HeadlessFrame::render() const
{
    // Paints the whole frame into a fresh bitmap, so neither the window's picture nor the list of
    // painted areas changes. Comparing the result with the picture can show areas that were
    // changed but not invalidated.
    auto result = owned(new CBitmap(picture->getWidth(), picture->getHeight()));
    CDrawContext context(result.get());
    callback->platformDrawRect(&context, CRect(0, 0, picture->getWidth(), picture->getHeight()));
    context.flush();
    return result;
}

SharedPointer<CBitmap> HeadlessFrame::renderView(CView* view) const
{
    if (!view)
        return render();
    const CRect area = view->getViewSize();
    auto result = owned(new CBitmap(std::max(1, area.width()), std::max(1, area.height())));
    CDrawContext context(result.get());
    // Shifts the view's top left corner to the bitmap's origin: a view at (30, 20) is drawn with
    // the offset (-30, -20). The view is drawn directly, not through the frame's callback, so its
    // alpha value is set on the context here.
    context.setOffset(CPoint(-area.left, -area.top));
    context.setClipRect(area);
    context.setGlobalAlpha(view->getAlphaValue());
    view->drawRect(&context, area);
    context.flush();
    return result;
}

bool HeadlessFrame::renderToPNG(const std::string& path, CView* view) const
{
    return renderView(view)->writePNG(path);
}

ProbeReport HeadlessFrame::probe(const std::vector<PixelExpect>& probes, const std::string& name, CView* view) const
{
    return checkPixels(*renderView(view), probes, name);
}

void HeadlessFrame::hostIdle()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // Exactly one of the two idles runs. The editor's is chosen only if this is the frame it
    // reports as its own; another window that shares the editor gets its frame's idle instead.
    if (auto* editor = dynamic_cast<AEffGUIEditor*>(frame->getEditor()); editor && editor->getFrame() == frame)
        editor->idle();
    else
        frame->idle();
}

// --- IPlatformFrame --------------------------------------------------------------------------------

uint32_t HeadlessFrame::getTicks() const
{
    // Reads the kit's global tick source, which is the backend's clock while one is installed, and
    // so needs no backend pointer.
    return getPlatformTicks();
}

bool HeadlessFrame::isGUIThread() const
{
    return std::this_thread::get_id() == owner;
}

// Repaints at once instead of collecting areas for a later paint, so the picture is up to date
// when this returns.
void HeadlessFrame::invalidRect(const CRect& rect)
{
    CRect area = rect;
    // Cuts the area to the picture: in a 200 x 100 picture, (150, 50, 250, 150) becomes (150, 50,
    // 200, 100). A rectangle wholly outside paints nothing and is not recorded.
    if (!area.intersect(CRect(0, 0, picture->getWidth(), picture->getHeight())))
        return;
    // Clear the rectangle first: what lay there before must not show through.
    cairo_t* cr = cairo_create(picture->getSurface());
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_fill(cr);
    cairo_destroy(cr);
    CDrawContext context(picture.get());
    callback->platformDrawRect(&context, area);
    context.flush();
    // Records the cut area, not the one asked for, and only after it has been painted.
    painted.push_back(area);
}

bool HeadlessFrame::setSize(const CRect& size)
{
    // Unlike the constructor, which raises an empty size to 1, this refuses it and keeps the old
    // picture.
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    // The new bitmap takes over nothing from the old one, so all of it is painted right away. Only
    // the width and height count; the position of the rectangle is ignored.
    picture = owned(new CBitmap(size.width(), size.height()));
    invalidRect(CRect(0, 0, size.width(), size.height()));
    return true;
}

void HeadlessFrame::setCursor(CCursorType type)
{
    if (backend)
        backend->cursorRecords.push_back({type, false, CPoint(), 0, 0});
}

bool HeadlessFrame::setImageCursor(CBitmap* image, const CPoint& hotSpot)
{
    if (!image || image->getWidth() <= 0)
        return false;
    // The record keeps the size of the image and no pointer to it, so it stays valid after the
    // bitmap is gone. The answer is true even without a backend.
    if (backend)
        backend->cursorRecords.push_back({kCursorDefault, true, hotSpot, image->getWidth(), image->getHeight()});
    return true;
}

void HeadlessFrame::setCursorVisible(bool visible)
{
    if (backend)
        backend->cursorVisible = visible;
}

PopupChoice HeadlessFrame::popupMenu(COptionMenu* menu, const CPoint& where)
{
    if (!backend || !menu)
        return {};
    PopupRecord record {{}, where};
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        record.titles.emplace_back(menu->getEntry(i)->getTitle());
    // Recorded before the observer runs, so the observer already finds this pop-up last in
    // popups().
    backend->popupRecords.push_back(std::move(record));
    if (backend->popupObserver)
        backend->popupObserver(menu);
    // Looked at only after the observer has run, which lets the observer script the answer to the
    // very pop-up it is shown. Without an answer the pop-up counts as cancelled, so a test never
    // waits for a user.
    if (backend->popupScript.empty()) {
        logDebug("Headless pop-up without a scripted answer: cancelled\n");
        return {};
    }
    // A copy, because pop_front destroys the queued entry. The answer is used up even if its path
    // turns out to lead nowhere.
    const Backend::PopupScript script = backend->popupScript.front();
    backend->popupScript.pop_front();
    if (script.cancel)
        return {};
    // Walks down one sub-menu per path entry: the path {2} with index 5 answers the sub-menu at
    // entry 2 together with 5. An empty path stays in the top menu.
    COptionMenu* in = menu;
    for (const int32_t entry : script.path) {
        in = in->getSubMenu(entry);
        if (!in) {
            logDebug("Headless pop-up: entry %d opens no sub-menu: cancelled\n", entry);
            return {};
        }
    }
    return {in, script.index};
}

bool HeadlessFrame::runFileSelector(CFileSelector& selector)
{
    if (!backend)
        return false;
    // The request is recorded whatever the answer will be, so cancelled dialogs show up in
    // fileDialogs() too.
    backend->fileDialogRecords.push_back({selector.getStyle(), selector.getTitle(), selector.getInitialDirectory(),
                                          selector.getExtensions(), selector.getAllowMultiFileSelection()});
    if (backend->fileScript.empty()) {
        logDebug("Headless file dialog without a scripted answer: cancelled\n");
        return false;
    }
    const Backend::FileScript script = backend->fileScript.front();
    backend->fileScript.pop_front();
    if (script.cancel)
        return false;
    // The paths must be in the selector before true is returned, since the result itself carries
    // only yes or no.
    selector.setSelectedFiles(script.paths);
    return true;
}

bool HeadlessFrame::setClipboardText(std::string_view text)
{
    // The frame keeps its own copy as well, so that copying and pasting in this window still work
    // once the backend is gone.
    clipboard.assign(text.data(), text.size());
    if (backend)
        backend->clipboardRecords.push_back(clipboard);
    return true;
}

std::string HeadlessFrame::getClipboardText()
{
    // The newest record wins over the frame's own copy, because another frame or the kit's
    // clipboard hook may have written since.
    if (backend && !backend->clipboardRecords.empty())
        return backend->clipboardRecords.back();
    return clipboard;
}

int32_t HeadlessFrame::doDragFile(std::string_view path)
{
    if (!backend)
        return kDragEffectNone;
    backend->dragRecords.emplace_back(path);
    return backend->dragEffect;
}

bool HeadlessFrame::openUrl(std::string_view target, std::string_view workingFolder)
{
    if (!backend)
        return false;
    // Recorded even when the scripted result is false, so a test can check the request and the
    // handling of its failure together.
    backend->shellRecords.push_back({std::string(target), std::string(workingFolder)});
    return backend->shellResult;
}

bool HeadlessFrame::revealInFileManager(std::string_view path)
{
    if (!backend)
        return false;
    backend->revealRecords.emplace_back(path);
    return backend->shellResult;
}

}  // namespace VSTGUI::Headless
