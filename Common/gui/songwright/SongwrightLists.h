// The Songwright panel's scrolling lists: SongPartView, one per part kind,
// filled with the suggestions for the source groove, and SongWizardView, the
// song structures (the user's, then the factory groups). Both hear their
// rows through a LabelSelector (row chosen, play toggled) and a drag
// listener (press, drag, release), and reach the model, the panel and the
// editor's Songwright services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/LabelSelector.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/fileselector/MVPFileSelector.h"
#include "gui/songwright/SongwrightRows.h"
#include "foundation/StringList.h"

class SkinImageSource;
class CPict;
class MidiLoop;
class SongwrightBridge;
class SongwrightGUI;
class SongwrightListView;
class SongwrightModel;

// Every row of a list reports its mouse here; the list acts on it.
class SongPartViewDragListener : public MouseCoordListener
{
public:
    explicit SongPartViewDragListener(SongwrightListView& view) : view(view) {}
    void mouseMoved(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void mouseReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void mousePressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;

private:
    SongwrightListView& view;
};

// The scroll bar of the Songwright lists: 2 pixels short at both ends.
class SongwrightScrollDrawer : public LSScrollbarDrawer
{
public:
    SongwrightScrollDrawer(VSTGUI::CBitmap* track, VSTGUI::CBitmap* thumb) : LSScrollbarDrawer(track, thumb, 4, 4, 0) {}

protected:
    VSTGUI::CRect pieceRect(const VSTGUI::CRect& size, bool vertical) const override;
};

// What both lists share: the list and its look, the row pictures, the drag
// listener, the mouse-down handling that applies a seek.
class SongwrightListView : public VSTGUI::CViewContainer, public VSTGUI::CControlListener, public LSListener
{
public:
    // Everything a list is built with.
    struct Context
    {
        VSTGUI::CFrame* frame = nullptr;
        int32_t selectionImage = 0;   // a built-in image number (nine parts, 3-pixel edges)
        VSTGUI::CBitmap* background = nullptr;
        SongwrightModel* model = nullptr;
        SongwrightGUI* panel = nullptr;   // may be none
        SongwrightBridge* bridge = nullptr;
        SkinImageSource* images = nullptr;
    };

    SongwrightListView(const VSTGUI::CRect& size, const Context& context, bool structureLook);
    ~SongwrightListView() override;

    LabelSelector& list() { return labels; }
    SongPartEntry* selectedEntry() const;
    SongPartLabel* selectedLabel() const;
    // The playing indicator of the selected row.
    void showSelectedPlaying(bool on);
    void setPlayPosition(float fraction);
    void deselectRows();

    // From the rows (points in frame space).
    virtual void rowDragged(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) = 0;
    virtual void rowReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) = 0;
    virtual void rowPressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) = 0;

    // LSListener: 1 row chosen, 2 play toggled; the others do nothing.
    void clicked(int32_t count) override { playToggled(count); }
    void entryClickedAgain(LSEntry*) override {}
    virtual void playToggled(int32_t how) = 0;

    void valueChanged(VSTGUI::CControl*) override {}
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // The rows follow the list's size (the panel opens from no height).
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;

    bool isMousePressed() const { return mousePressed; }
    void setTag(int32_t value) { tag = value; }
    int32_t getTag() const { return tag; }
    const FileSelectorStyle& rowStyle() const { return style; }
    const LabelStyle& headerLook() const { return headerStyle; }

    CLASS_METHODS_NOCOPY(SongwrightListView, CViewContainer)

protected:
    SongPartEntry::Pictures rowPictures() const { return pictures; }
    // Shows the rows over the view's whole area.
    void layOut();
    void removeRows();

    // The row looks of the part lists, or of the structure list.
    static FileSelectorStyle makeStyle(bool structureLook, VSTGUI::IScrollbarDrawer* drawer);
    static LabelStyle makeHeaderStyle(bool structureLook);

    std::unique_ptr<SongwrightScrollDrawer> scrollDrawer;   // before the style that points at it
    FileSelectorStyle style;
    LabelStyle headerStyle;
    LabelSelector labels;
    SongPartViewDragListener dragListener {*this};
    SongPartEntry::Pictures pictures;
    SongwrightModel* model;
    SongwrightGUI* panel;
    SongwrightBridge* bridge;
    SkinImageSource* images;
    int32_t tag = 0;
    bool mousePressed = false;
    bool menuShownDuringPress = false;
};

class SongPartView : public SongwrightListView
{
public:
    // The picture a list of that part kind shows while empty.
    static const char* missingPictureOf(int kind);

    SongPartView(const VSTGUI::CRect& size, const Context& context, int kind, int partType);
    ~SongPartView() override;

    // One row per name, with the path and the path parts of the same index;
    // the missing picture when there are none.
    void fill(const std::vector<std::string>& names, const std::vector<std::string>& paths,
              const std::vector<StringList>& parts);
    void clear();

    int getKind() const { return kind; }
    int getPartType() const { return partType; }
    const MidiLoop* currentLoop() const { return loop.get(); }
    CPict* missingPicture() const { return missing; }

    void entrySelected(LSEntry* entry) override;
    void playToggled(int32_t how) override;
    void rowDragged(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void rowReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void rowPressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;

    CLASS_METHODS_NOCOPY(SongPartView, SongwrightListView)

private:
    int kind;       // 0 Intros … 6 Endings
    int partType;   // the block part type its suggestions carry
    CPict* missing = nullptr;
    std::unique_ptr<MidiLoop> loop;
};

class SongWizardView : public SongwrightListView
{
public:
    static constexpr int32_t kDragKind = 7;
    static constexpr const char* kUserHeader = "User Song Structures";
    static constexpr const char* kFactoryHeader = "Song Structures";

    SongWizardView(const VSTGUI::CRect& size, const Context& context);
    ~SongWizardView() override;

    void rebuildList();
    // Selects as a click would (the structure loads when it changed).
    void selectStructure(int group, int index);
    void selectByPath(const std::string& path);
    SongPresetEntry* selectedStructure() const;
    std::string selectedPath() const;
    // The selected row in frame space; empty when none.
    VSTGUI::CRect selectedRowRect() const;
    void setAllEnabled(bool on);
    bool allEnabled() const { return enabled; }

    void entrySelected(LSEntry* entry) override;
    void playToggled(int32_t how) override;
    void beforeWheelScroll(LabelSelector* list) override;
    void rowDragged(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void rowReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void rowPressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(SongWizardView, SongwrightListView)

private:
    SongPresetEntry* addStructure(const char* name, const std::string& path, int group, int index, bool header);

    SongPresetEntry* lastSelected = nullptr;
    bool enabled = false;
};
