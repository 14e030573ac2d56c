// The rows of the Songwright's lists: a suggestion row (SongPartEntry and
// its label SongPartLabel) with a play button, a menu button and a loop
// marker that shows how far the preview has played, and a song-structure
// row (SongPresetEntry, SongPresetLabel) that also draws a small coloured
// preview of the structure's blocks.
//
// Rows report the mouse to their list's drag listener with points in frame
// space; plays and choices reach the list through its LabelSelector (a play
// toggle is the modified click, clicked(-1)).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widgets/fileselector/MVPFileSelector.h"
#include "foundation/StringList.h"

class SkinImageSource;
class SongTrack;
class SongPartLabel;

class SongPartEntry : public MVPLSEntry
{
public:
    static constexpr int32_t kPlayTag = 100;
    static constexpr int32_t kMenuTag = 200;

    // The pictures every row of a list shares (the entry keeps references).
    struct Pictures
    {
        VSTGUI::CBitmap* play = nullptr;        // six states stacked
        VSTGUI::CBitmap* menu = nullptr;        // three states stacked
        VSTGUI::CBitmap* selection = nullptr;   // drawn over a selected row
        VSTGUI::CBitmap* loopMarker = nullptr;  // the position strip's handle
    };

    SongPartEntry(const char* name, std::string path, StringList pathParts, MouseCoordListener* dragListener,
                  const FileSelectorStyle* style, const LabelStyle* headerStyle = nullptr);
    ~SongPartEntry() override;

    void setPictures(const Pictures& pictures);
    const Pictures& pictures() const { return shared; }

    SLabel* createView(VSTGUI::CViewContainer* container, LabelSelector* list, const VSTGUI::CRect& rect) override;
    // Header rows take the header look.
    void updateLook() override;
    SongPartLabel* partLabel() const;

    std::string filePath;        // empty for the source groove's own row
    StringList browserPathParts;
    bool header = false;         // a row that only titles a group

protected:
    // The label this kind of row makes (over r, the row less the style's margins).
    virtual SongPartLabel* makeLabel(const VSTGUI::CRect& r, LabelSelector* list);
    // Builds the play button, the loop marker and the menu button of the row.
    void addButtons(SongPartLabel* label, VSTGUI::CViewContainer* container, const VSTGUI::CRect& r, int playLeft,
                    bool markerFromButtonBottom);

    Pictures shared;
    const LabelStyle* headerStyle;
};

class SongPresetEntry : public SongPartEntry
{
public:
    // The structure icons by block part type (0 Intro … 7 Ending).
    static const char* structureIconOf(int partType);

    SongPresetEntry(const char* name, std::string path, MouseCoordListener* dragListener,
                    const FileSelectorStyle* style, int group, int index, const LabelStyle* headerStyle = nullptr);
    ~SongPresetEntry() override;

    SLabel* createView(VSTGUI::CViewContainer* container, LabelSelector* list, const VSTGUI::CRect& rect) override;
    void select() override;
    void deselect() override;
    void forgetPreview() { previews.clear(); }

    // Once per row, for a track with blocks: one bar per block in the colour
    // of its part type, scaled to the row's width after the play button.
    void buildStructurePreview(const SongTrack& track, SkinImageSource& images);
    const std::vector<StretchableRect*>& previewRects() const { return previews; }

    int group;   // -1 a user structure, 0 and up a factory group
    int index;   // within the group

protected:
    SongPartLabel* makeLabel(const VSTGUI::CRect& r, LabelSelector* list) override;

    std::vector<StretchableRect*> previews;    // owned by the container they lie in
    VSTGUI::CViewContainer* container = nullptr;
    VSTGUI::CRect rowRect;
};

class SongPartLabel : public MVPDragLabel, public VSTGUI::CControlListener
{
public:
    // Pixels at the bottom of a playing row where a click seeks.
    static constexpr int kSeekStrip = 10;

    SongPartLabel(const VSTGUI::CRect& size, const char* text, SongPartEntry* entry, const ListStyle* style,
                  LabelSelector* list, MouseCoordListener* dragListener);

    void select() override;
    void deselect() override;
    void setRowEnabled(bool on);
    bool isRowEnabled() const { return enabled; }
    bool isSelectedRow() const { return selected; }
    void setPlayState(bool on);
    void updateLoopMarker();
    void setPlayPosition(float fraction);
    // The seek a click on the loop marker left (the list applies it).
    bool hasPendingSeek() const { return pendingSeek; }
    float getSeekFraction() const { return seekFraction; }
    void clearPendingSeek() { pendingSeek = false; }
    bool isHeader() const { return header; }
    void setHeader(bool on) { header = on; }
    SongPartEntry* partEntry() const { return songEntry; }
    void forgetEntry() { songEntry = nullptr; }

    void valueChanged(VSTGUI::CControl* control) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(SongPartLabel, MVPDragLabel)

    MVKBrowserPlayButton* playButton = nullptr;
    CPosView* loopMarker = nullptr;
    CDelHoverKickButton* menuButton = nullptr;
    VSTGUI::CBitmap* selectionPicture = nullptr;   // the entry's; not owned

protected:
    // The label's point in frame space.
    VSTGUI::CPoint inFrame(const VSTGUI::CPoint& where) const;
    // The text moves up by this while the row is selected (pixels).
    virtual int selectedTextOffset() const { return 3; }
    bool isPlaying() const;

    SongPartEntry* songEntry;
    bool selected = false;
    bool movedSincePress = false;
    bool mouseInside = false;
    bool enabled = true;
    bool header = false;
    VSTGUI::CPoint lastPoint;
    bool pendingSeek = false;
    float seekFraction = 0.f;
};

class SongPresetLabel : public SongPartLabel
{
public:
    SongPresetLabel(const VSTGUI::CRect& size, const char* text, SongPresetEntry* entry, const ListStyle* style,
                    LabelSelector* list, MouseCoordListener* dragListener);

    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(SongPresetLabel, SongPartLabel)

protected:
    // Above the structure's bars (from 14 px down), whole inside the 20-px
    // row: 6 px cut the tops of the name's letters.
    int selectedTextOffset() const override { return 3; }
};
