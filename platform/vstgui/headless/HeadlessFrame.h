// The platform frame of the headless backend: an in-memory picture the frame
// paints its dirty region into, and the entry points a test uses to play the
// user (points in frame space).
#pragma once

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/vst2/AEffEditor.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CReferenceCounter.h"
#include "platform/vstgui/view/IPlatformFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"

namespace VSTGUI {
class CFrame;
class CView;
}

namespace VSTGUI::Headless {

class Backend;

class HeadlessFrame final : public IPlatformFrame
{
public:
    HeadlessFrame(Backend* backend, IPlatformFrameCallback* callback, const CRect& size, void* parent);
    ~HeadlessFrame() override;

    CFrame* getFrame() const;

    // --- the user ---------------------------------------------------------------------
    CMouseEventResult mouseDown(const CPoint& where, CButtonState buttons = kLButton);
    CMouseEventResult mouseMove(const CPoint& where, CButtonState buttons = 0);
    CMouseEventResult mouseUp(const CPoint& where, CButtonState buttons = kLButton);
    // Down and up at one point.
    CMouseEventResult click(const CPoint& where, CButtonState buttons = kLButton);
    // The pointer leaves the window.
    void mouseLeave();
    bool wheel(const CPoint& where, float distance, CMouseWheelAxis axis = kMouseWheelAxisY, CButtonState buttons = 0);
    // A key down and up; answers whether the down was used.
    bool key(int32_t character, unsigned char virt = 0, unsigned char modifier = 0);
    bool keyDown(int32_t character, unsigned char virt = 0, unsigned char modifier = 0);
    bool keyUp(int32_t character, unsigned char virt = 0, unsigned char modifier = 0);
    // Every character of the UTF-8 text as a key.
    void typeText(std::string_view utf8);
    void dragEnter(CDragContainer* drag, const CPoint& where);
    void dragMove(CDragContainer* drag, const CPoint& where);
    void dragLeave(CDragContainer* drag, const CPoint& where);
    bool drop(CDragContainer* drag, const CPoint& where);
    // A whole drag of files (or a text): enter, move and drop at one point.
    bool dropFiles(const CPoint& where, const std::vector<std::string>& paths);
    bool dropText(const CPoint& where, std::string_view text);

    // --- what it shows --------------------------------------------------------------------
    // The window's picture as the idle repaints left it.
    const CBitmap& surface() const { return *picture; }
    // The rectangles painted so far, in order.
    const std::vector<CRect>& paintedRects() const { return painted; }
    void clearPaintedRects() { painted.clear(); }
    // A fresh drawing of the whole frame, or of one view alone (its own size).
    SharedPointer<CBitmap> render() const;
    SharedPointer<CBitmap> renderView(CView* view) const;
    bool renderToPNG(const std::string& path, CView* view = nullptr) const;
    // Draws the frame (or the view) afresh and checks the probes (frame space,
    // or the view's own picture).
    ProbeReport probe(const std::vector<PixelExpect>& probes, const std::string& name, CView* view = nullptr) const;

    // What the host's idle call does: the editor's idle, or the frame's.
    void hostIdle();
    // The GUI thread is the one that made the frame; a test may name another.
    void setGUIThread(std::thread::id thread) { owner = thread; }

    // --- IPlatformFrame -----------------------------------------------------------------------
    uint32_t getTicks() const override;
    bool isGUIThread() const override;
    void* getParentWindow() const override { return parent; }
    void invalidRect(const CRect& rect) override;
    bool setSize(const CRect& size) override;
    void setCursor(CCursorType type) override;
    bool setImageCursor(CBitmap* image, const CPoint& hotSpot) override;
    void setCursorVisible(bool visible) override;
    PopupChoice popupMenu(COptionMenu* menu, const CPoint& where) override;
    bool runFileSelector(CFileSelector& selector) override;
    bool setClipboardText(std::string_view text) override;
    std::string getClipboardText() override;
    int32_t doDragFile(std::string_view path) override;
    bool openUrl(std::string_view target, std::string_view workingFolder) override;
    bool revealInFileManager(std::string_view path) override;

private:
    friend class Backend;

    Backend* backend;
    IPlatformFrameCallback* callback;
    void* parent;
    SharedPointer<CBitmap> picture;
    std::vector<CRect> painted;
    std::string clipboard;
    std::thread::id owner = std::this_thread::get_id();
    CButtonState heldButtons = 0;
};

}  // namespace VSTGUI::Headless
