// The spine of the instrument's editor windows. EditorBase stands on the
// kit's editor adapter and answers the instrument's hooks; EditorBase35 opens
// the frame in the host's window, lets the concrete editor build its views
// once the instrument is ready, runs the idle pass, shows one modal page at a
// time, a floating tooltip that lives while its owner refreshes it, the file
// dialogs, the knob mode, shell opens and file drags out. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/AEffGUIEditor.h"
#include "gui/editor/GlobalDropListener.h"
#include "plugin/Mrv2Editor.h"
#include "gui/widgets/ShellOpener.h"
#include "gui/widgets/ValueTooltip.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
class CControl;
class CTextEdit;
class CView;
class CViewContainer;
}

class FloaterLabel;
class Gorvik;
class ModalPage;
struct VstFileType;

// A control's tag: the command id in bits 0-10, index 1 in bits 11-17,
// index 2 in bits 18-24 and index 3 above (arithmetic shift).
struct TagParts
{
    int32_t id;
    int32_t index1;
    int32_t index2;
    int32_t index3;
};
constexpr TagParts splitTag(int32_t tag)
{
    return {tag & 0x7ff, (tag >> 11) & 0x7f, (tag >> 18) & 0x7f, tag >> 25};
}
constexpr int32_t makeTag(int32_t id, int32_t index1 = 0, int32_t index2 = 0, int32_t index3 = 0)
{
    return id + index1 * 2048 + index2 * 262144 + int32_t(uint32_t(index3) * 33554432u);
}

// The instrument's hooks, in the order the instrument knows them. The
// instrument reaches them through the names of Mrv2Editor, which this class
// maps: basicInit → BasicInitialize, refreshKitDisplay (a kit was loaded) and
// rebuildViews / updateAllViews (a state was applied) → the reload
// notifications, markForUpdate → sampleRateChanged, setStatusText,
// refreshTransport, notify (update kind) and writeStateBlock are kept.
class EditorBase : public AEffGUIEditor, public Mrv2Editor
{
public:
    explicit EditorBase(AudioEffect* effect);

    AEffEditor* kitEditor() override { return this; }

    virtual void BasicInitialize() {}
    virtual void soundLibrarySelected() {}
    bool isEditorOpen() override { return false; }
    void buildViewsIfPending() override {}
    // After a kit was loaded, and after a state text was applied.
    virtual void reloadNotification() { buildViewsIfPending(); }
    virtual void stateReloadNotification() { buildViewsIfPending(); }
    virtual void PlugWorking(bool /*on*/) {}
    virtual void stateChanged() {}
    virtual void sampleRateChanged() { sampleRateChangedFlag = 1; }

    // The instrument's calls.
    void basicInit() override { BasicInitialize(); }
    void markForUpdate() override { sampleRateChanged(); }
    void refreshKitDisplay() override { reloadNotification(); }
    void rebuildViews() override { reloadNotification(); }
    void updateAllViews() override { stateReloadNotification(); }
    void midiInputLight(bool on) override { (void)on; }

    int sampleRateChangedFlag = 0;   // the periodic update reacts and clears it

protected:
    void setRectSize(int width, int height);
};

class EditorBase35 : public EditorBase, public VSTGUI::CControlListener, public GlobalDropListener, public ShellOpener,
                     public ValueTooltip
{
public:
    // Options: bit 2 makes the frame a CDropFrame; 0 switches drops off.
    static constexpr int32_t kDropFrame = 2;
    static constexpr uint32_t kTooltipLife = 600;    // ms a floating tooltip stays unrefreshed
    static constexpr int kTooltipHalfWidth = 1024;   // px either side of the anchor before fitting
    static constexpr int kTooltipHalfHeight = 8;     // px
    static constexpr int kTooltipAbove = 28;         // px above a view
    static constexpr int kTooltipMinTop = 8;         // px

    EditorBase35(Gorvik* plug, int32_t options);
    ~EditorBase35() override;

    // --- the kit's editor operations ----------------------------------------------
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    bool setKnobMode(int32_t mode) override;
    int32_t getKnobMode() const override;

    // --- hooks ------------------------------------------------------------------------
    bool isEditorOpen() override { return opened; }
    void buildViewsIfPending() override;

    // --- what concrete editors build on ---------------------------------------------
    virtual void createFrame(void* parentWindow);
    virtual void buildViews() = 0;
    virtual void destroyViews();
    virtual void onViewsBuilt() {}
    virtual void periodicUpdate() {}
    virtual void controlChanged(VSTGUI::CControl* /*control*/, int32_t /*id*/, int32_t /*index1*/,
                                int32_t /*index2*/, int32_t /*index3*/) {}
    virtual void runIdleCommand() {}
    virtual void controlEdit(bool /*begin*/, VSTGUI::CControl* /*control*/, int32_t /*id*/, int32_t /*index1*/,
                             int32_t /*index2*/, int32_t /*index3*/) {}
    virtual void hideTooltip();
    virtual uint32_t currentTicks();
    virtual void spareHook() {}
    virtual int32_t dragFileOut(std::string_view path);
    virtual void showTooltipNumber(VSTGUI::CView* view, int number, VSTGUI::CViewContainer* container = nullptr);
    virtual void showTooltipAtView(VSTGUI::CView* view, const char* text, VSTGUI::CViewContainer* container = nullptr);
    virtual void showTooltip(const VSTGUI::CPoint& where, const char* text, VSTGUI::CViewContainer* container = nullptr);

    // --- CControlListener -----------------------------------------------------------------
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    int32_t controlModifierClicked(VSTGUI::CControl*, VSTGUI::CButtonState) override { return 0; }

    // --- GlobalDropListener -------------------------------------------------------------------
    bool onGlobalDrop(VSTGUI::CDragContainer* /*drag*/, const VSTGUI::CPoint& /*where*/) override { return false; }

    // --- modal pages ----------------------------------------------------------------------------
    // Takes ownership of the page and shows it (closing the current one).
    void openModalPage(ModalPage* page);
    void closeModalPage();
    ModalPage* getModalPage() const { return modalPage; }
    VSTGUI::CView* getModalView() const { return modalView; }
    // Brings the page (and the veil round a page smaller than the window) to
    // the front of the frame's children, keeping it the frame's modal view.
    void raiseModalPage();
    // A text field of the shown page to open for typing once nothing has the
    // focus; forgotten when its page closes.
    void setPendingTextEdit(VSTGUI::CTextEdit* field) { pendingTextEdit = field; }
    VSTGUI::CTextEdit* getPendingTextEdit() const { return pendingTextEdit; }

    // The concrete editor's buildViews ends here.
    void finishBuild();

    // --- services ------------------------------------------------------------------------------
    // Style 0 open a file, 1 save, 2 open several, 3 choose a folder; the
    // chosen UTF-8 paths, empty when cancelled.
    std::vector<std::string> runFileSelector(const char* title, int32_t style, const VstFileType* fileTypes,
                                             int32_t count, const char* initialPath);
    // Opens a web or mail address, or an existing file or folder, with the
    // desktop's program (argument vector, never a shell).
    bool shellOpen(const char* target, const char* workingFolder) override;
    bool showFileInExplorer(const char* path);
    void setTooltipsEnabled(bool on);
    // The view keeps its own copy of the text.
    void setViewTooltip(VSTGUI::CView* view, const char* text);
    void bringViewToFront(VSTGUI::CView* view);
    VSTGUI::CRect getViewRectIn(VSTGUI::CView* view, VSTGUI::CViewContainer* ancestor) const;
    // A view's rectangle in the frame's coordinates (empty without the view or the frame).
    VSTGUI::CRect frameRectOf(VSTGUI::CView* view) const;
    void mirrorViewHorizontally(VSTGUI::CView* view);
    void loadKnobMode();
    void saveKnobMode();

    // The floating tooltip's own looks (colours with alpha 0: the frame's).
    void setTooltipBitmap(VSTGUI::CBitmap* bitmap);
    void setTooltipColors(const VSTGUI::CColor& text, const VSTGUI::CColor& back);
    FloaterLabel* getTooltipLabel() const { return tooltipLabel; }

    bool isBuilt() const { return built != 0; }
    int32_t getIdleCount() const { return idleCount; }
    bool isDraggingOut() const { return draggingOut; }
    void setBackgroundBitmap(VSTGUI::CBitmap* bitmap);
    void postIdleCommand(int32_t command) { pendingIdleCommand = command; }

    static int32_t hostKnobMode;
    static int32_t userKnobMode;

protected:
    // The frame's rectangle: the window's, or the background image's, which
    // then sizes the window ("SetRect" in the debug log).
    VSTGUI::CRect frameRect();
    // Drops off for options 0, the background, and the frame becomes the editor's.
    void installFrame(VSTGUI::CFrame* created);

    Gorvik* plug;
    bool opened = false;
    int built = 0;
    int32_t pendingIdleCommand = 0;
    VSTGUI::CView* modalView = nullptr;
    VSTGUI::CView* modalSurround = nullptr;   // the frame's child while the page is open
    ModalPage* modalPage = nullptr;
    VSTGUI::CBitmap* backgroundBitmap = nullptr;   // retained
    int32_t options;
    VSTGUI::CTextEdit* pendingTextEdit = nullptr;
    int32_t idleCount = 0;
    uint32_t tooltipShownAt = 0;
    uint32_t cachedTicks = 0;
    bool ticksValid = false;
    VSTGUI::CBitmap* tooltipBitmap = nullptr;      // retained
    bool tooltipBitmapSet = false;
    VSTGUI::CColor tooltipTextColor = VSTGUI::kTransparentCColor;
    VSTGUI::CColor tooltipBackColor = VSTGUI::kTransparentCColor;
    FloaterLabel* tooltipLabel = nullptr;
    VSTGUI::CViewContainer* tooltipContainer = nullptr;
    VSTGUI::CPoint tooltipAnchor;
    bool draggingOut = false;

private:
    bool acceptsControls() const { return opened && built && pendingIdleCommand == 0; }
};
