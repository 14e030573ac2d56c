// The Songwright panel of the editor window: the drop area at its top where
// a groove becomes the source groove (shown as a small song block with its
// play and clear buttons), the seven suggestion lists, the song structures
// at the left, the progress bar of a load, and the menus through which
// suggestions are searched, copied, added to the user MIDI or put on the
// song track. The panel keeps no data beyond its views: the lists live in
// the model, everything else is asked of the editor (SongwrightBridge).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "midi/DrumBlockPtr.h"
#include "gui/widgets/ContextMenu.h"
#include "songwright/SongwrightModel.h"
#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {
class CBitmap;
class CFrame;
class CKickButton;
class COnOffButton;
class CVuMeter;
}
class SkinImageSource;
class CIdMenu;
class CPict;
class CPosView;
class MidiDragRect;
class MidiDrumRect;
class RemoveFileDialog;
class RenameFileDialog;
class SongPartView;
class SongWizardView;
class SongwrightBridge;

class SongwrightGUI : public VSTGUI::CViewContainer, public VSTGUI::CControlListener, public SongwrightPanelLink
{
public:
    enum Tag : int32_t
    {
        kTagStructuresButton = 0,
        kTagStructuresMenu = 1,   // also the structure entry menu
        kTagRenameDialog = 2,
        kTagDeleteDialog = 3,
        kTagSourceClear = 4,
        kTagSuggestionMenu = 5,
        kTagSourceMenu = 6,
        kTagSourcePlay = 7,
        kTagSourceDrag = 8,
        kTagClose = 9,
        kTagStructureList = 327,
    };
    // The part lists' tags, by list index.
    static constexpr std::array<int32_t, 7> kPartListTags = {320, 321, 326, 324, 322, 323, 325};
    static constexpr int kSourceWidth = 145;    // pixels for the whole source block
    static constexpr int kSourceHeight = 22;    // pixels
    static constexpr int kStructuresWidth = 180;
    // The list rows' selection picture (a built-in image number).
    static constexpr int32_t kSelectionImage = 338;
    static constexpr int kNoteImageCount = 128;

    // The captions and plurals of the seven kinds.
    static const char* captionOf(int listIndex);
    static const char* pluralOf(int listIndex);

    // Builds the views over rect (the editor picks it open or closed), tells
    // the model about the panel and shows the model's source and lists.
    SongwrightGUI(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame, SongwrightBridge& bridge, SongwrightModel& model,
                  SkinImageSource& images, bool expanded);
    ~SongwrightGUI() override;

    // The editor's periodic update.
    void update();
    void refreshSourceBlock(bool show);
    // sourceFlag: the source groove's play state; otherwise the previewed entry's.
    void showPlayState(bool playing, bool sourceFlag);
    void setPlayPosition(float position);
    // A list got a selection: the others lose theirs.
    void selectionChanged(VSTGUI::CView* list);
    void clearPlayStates();
    // No suggestion and no structure stays selected (the panel was covered).
    void dropSelections();
    void resetSourcePlay();
    void clearLists();

    // Drop feedback (points in frame space).
    bool dragOver(const VSTGUI::CPoint& where);
    bool isOverDropArea(const VSTGUI::CPoint& where) const;
    void hideDropTarget();
    void endDropFeedback();

    // The source block's mouse.
    void sourceBlockMouseDown(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons);
    void sourceBlockClicked(const VSTGUI::CPoint& where);
    void sourceDragEnded();

    // The suggestion menu of a list (a right or command click).
    void showEntryMenu(SongPartView* list, VSTGUI::CButtonState buttons, const VSTGUI::CPoint& where,
                       int listIndex);
    // The menu of the selected structure row.
    void showStructureEntryMenu(const VSTGUI::CPoint& where, bool userStructure);
    void structureListWillScroll();
    bool isBusy() const;

    // The editor's questions while a suggestion is held (else 1, "" and "").
    void setSuggestionHeld(bool held) { suggestionHeld = held; }
    bool isSuggestionHeld() const { return suggestionHeld; }
    int getSelectedKindType() const;
    std::string getSelectedEntryName() const;
    std::string getSelectedEntryPath() const;

    // Structures.
    void showRenameDialog();
    void showDeleteDialog();
    void renameStructure(const std::string& name);
    void requestRename() { renameRequested = true; }
    void structuresChanged() { structuresDirty = true; }
    void rebuildStructureList();
    void selectStructure(int group, int index);
    void setStructuresEnabled(bool on);

    void setExpanded(bool on) { expanded = on; }
    // The lists follow the panel's height: it is built closed (no height)
    // and grows when it opens.
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;

    // SongwrightPanelLink
    bool isExpanded() override { return expanded; }
    void refreshSourceBlock() override { refreshSourceBlock(true); }
    void removeSourceBlockView() override;
    std::string selectedStructurePath() override;
    void refreshSelectedStructure() override;

    void valueChanged(VSTGUI::CControl* control) override;

    // The views, for the editor and for checks.
    SongPartView* partList(int listIndex) const;
    SongWizardView* structureList() const { return structures; }
    VSTGUI::CViewContainer* topArea() const { return top; }
    VSTGUI::CViewContainer* suggestionArea() const { return suggestions; }
    VSTGUI::CViewContainer* dropArea() const { return drop; }
    VSTGUI::CViewContainer* sourceArea() const { return sourceBox; }
    MidiDrumRect* sourceBlockView() const { return sourceView; }
    VSTGUI::COnOffButton* sourcePlayButton() const { return sourcePlay; }
    VSTGUI::CKickButton* sourceClearButton() const { return sourceClear; }
    CPict* dropHint() const { return hint; }
    CPict* emptyBlockLabel() const { return emptyLabel; }
    CPict* dropShown() const { return shownPicture; }
    CPict* dropHovered() const { return hoverPicture; }
    CPosView* playMarker() const { return marker; }
    VSTGUI::CVuMeter* progressBar() const { return progress; }
    VSTGUI::CKickButton* hideButton() const { return closeButton; }
    CIdMenu* suggestionMenu() const { return entryMenu.idMenu(); }
    CIdMenu* sourceMenu() const { return sourceBlockMenu.idMenu(); }
    CIdMenu* structuresMenu() const { return structureMenu.idMenu(); }
    CIdMenu* structureEntryMenu() const { return structureItemMenu.idMenu(); }
    RenameFileDialog* renameDialog() const { return rename; }
    RemoveFileDialog* deleteDialog() const { return remove; }
    int selectedListIndex() const { return selectedList; }

    CLASS_METHODS_NOCOPY(SongwrightGUI, CViewContainer)

private:
    void buildTopArea();
    void buildSuggestionArea();
    void layOutSuggestionArea();
    void buildMenus();
    // The structure selected in the list: its group and index (-666, -1 for none).
    void selectedStructureOf(int& group, int& index) const;
    int selectedUserIndex() const;
    void clearSource();
    void suggestionChosen(int32_t id);
    void sourceMenuChosen(int32_t id);
    // The path of the selected entry of the selected list ("Source File": the source's parts).
    std::string pathOfSelection() const;
    StringList partsOfSelection() const;
    // A block over a copy of the preview loop; none without one.
    DrumBlockPtr blockOfPreview(const StringList& parts, const std::string& name, int type) const;
    VSTGUI::CRect inFrame(const VSTGUI::CView* view) const;
    CPict* picture(VSTGUI::CViewContainer* into, const char* name, int x, int y, bool visible);

    SongwrightBridge& bridge;
    SongwrightModel& model;
    SkinImageSource& images;
    VSTGUI::CFrame* frameView;
    std::vector<VSTGUI::CBitmap*> noteImages;   // one reference to "midi_blob.png" for all

    VSTGUI::CViewContainer* top = nullptr;
    VSTGUI::CViewContainer* drop = nullptr;
    VSTGUI::CViewContainer* sourceBox = nullptr;
    VSTGUI::CViewContainer* suggestions = nullptr;
    VSTGUI::CViewContainer* structureColumn = nullptr;
    CPict* dropFrame = nullptr;
    CPict* shownPicture = nullptr;
    CPict* hoverPicture = nullptr;
    CPict* emptyLabel = nullptr;
    CPict* hint = nullptr;
    VSTGUI::COnOffButton* sourcePlay = nullptr;
    VSTGUI::CKickButton* sourceClear = nullptr;
    MidiDragRect* sourceDrag = nullptr;
    CPosView* marker = nullptr;
    MidiDrumRect* sourceView = nullptr;
    VSTGUI::CVuMeter* progress = nullptr;
    VSTGUI::CKickButton* closeButton = nullptr;
    VSTGUI::COnOffButton* structuresButton = nullptr;
    ContextMenu sourceBlockMenu;
    ContextMenu structureMenu;
    ContextMenu structureItemMenu;   // on the frame, with our own reference
    ContextMenu entryMenu;           // on the frame, with our own reference
    SongWizardView* structures = nullptr;
    std::array<SongPartView*, 7> parts {};
    std::array<VSTGUI::CViewContainer*, 7> columns {};
    VSTGUI::CPoint laidOut {-1, -1};   // the suggestion area's size the lists were laid out for
    RenameFileDialog* rename = nullptr;
    RemoveFileDialog* remove = nullptr;

    int selectedList = -1;
    bool suggestionHeld = false;
    bool renameRequested = false;
    bool structuresDirty = true;
    bool expanded = true;
};
