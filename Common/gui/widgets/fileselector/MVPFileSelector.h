// The product's groove columns: rows that can be dragged and report the
// mouse to their column, a column that keeps its width when only slightly
// narrower, and a kit-piece column after a selected groove file whose
// choice is kept while the selection moves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "gui/widgets/MultiStateButtons.h"

// Declares the rows and columns of a groove chain and the mouse path between them. An MVPLSEntry
// holds the data of one row and makes the label that draws it; the label keeps plain pointers back
// to its entry and to a MouseCoordListener, the role a column takes for its own rows.
// MVPFileSelector adds an owned piece column to the child chain inherited from FileSelector, and
// hands the chosen pieces around as names. Listeners and vendors are held by raw pointer, so they
// have to outlive the labels and columns that use them.
class KitPieceProvider;
class PieceVendor;
class PieceSelector;
class MVPLSEntry;
class CPosView;
class CDelHoverKickButton;

// How row labels report the mouse to their column.
class MouseCoordListener
{
public:
    // The empty bodies let a column override just the events it handles; PieceSelector takes moves
    // and releases and leaves presses to this default.
    virtual void mouseMoved(const VSTGUI::CPoint& /*where*/, VSTGUI::CButtonState /*buttons*/) {}
    virtual void mouseReleased(const VSTGUI::CPoint& /*where*/, VSTGUI::CButtonState /*buttons*/) {}
    virtual void mousePressed(const VSTGUI::CPoint& /*where*/, VSTGUI::CButtonState /*buttons*/) {}
    virtual void unusedA() {}
    virtual void unusedB() {}
    virtual int32_t chosenCount() { return 0; }
    virtual bool isPlaying() { return false; }
    // The class is named inside the parameter list because MVPDragLabel is defined further down
    // and itself needs this interface.
    virtual void contextClick(class MVPDragLabel* /*label*/) {}
    virtual void hoverLabel(class MVPDragLabel* /*label*/) {}

protected:
    // Protected and not virtual, so a label cannot delete its column through this interface.
    ~MouseCoordListener() = default;
};

// A row label tied to the entry it shows and to the column that hears its mouse events. Both are
// raw pointers that the label does not own.
class MVPDragLabel : public SLabel
{
public:
    MVPDragLabel(const VSTGUI::CRect& size, const char* text, MVPLSEntry* entry, const ListStyle* style,
                 LabelSelector* list, MouseCoordListener* dragListener);
    ~MVPDragLabel() override;

    void setBackgroundImage(VSTGUI::CBitmap* image);
    VSTGUI::CBitmap* getBackgroundImage() const { return backImage; }
    MVPLSEntry* getMvpEntry() const { return mvpEntry; }
    // Lets the entry go before its label. getMvpEntry returns null from then on, so handlers that
    // run later have to test it; the listener link stays.
    void detachEntry() { mvpEntry = nullptr; }

    void draw(VSTGUI::CDrawContext* context) override;
    // After a press, VSTGUI sends the drag moves and the release to a view only if its onMouseDown
    // returned kMouseEventHandled, so the result decides whether a drag can be followed.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // The NOCOPY macro makes newCopy return null: a label belongs to one entry and cannot be
    // cloned.
    CLASS_METHODS_NOCOPY(MVPDragLabel, SLabel)

    bool folder = false;
    bool hidden = false;
    bool draggable = false;

protected:
    MVPLSEntry* mvpEntry;
    // The listener handed to the entry; PieceSelector passes itself. Labels must be gone before it
    // is.
    MouseCoordListener* dragListener;
    VSTGUI::CBitmap* backImage = nullptr;
};

// Takes over the constructors and behaviour of COnOffButtonHexa and changes just the reaction to
// the mouse leaving.
class MVKBrowserPlayButton : public COnOffButtonHexa
{
public:
    using COnOffButtonHexa::COnOffButtonHexa;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(MVKBrowserPlayButton, COnOffButtonHexa)
};

// The row of a groove column: play button, drop-down arrow, position bar and
// flash highlight (made by the entry that makes the label).
class MVKfsLabel : public MVPDragLabel, public VSTGUI::CControlListener
{
public:
    // The two tags differ so that valueChanged, which receives just a control pointer, can tell
    // the children apart by getTag.
    static constexpr int kPlayTag = 100;
    static constexpr int kDropDownTag = 200;
    static constexpr uint32_t kFlashMs = 700;

    using MVPDragLabel::MVPDragLabel;

    void select() override;
    void deselect() override;
    void setPlayState(bool on);
    void setPlayPosition(float fraction);
    void flash();
    void setMarkFlag(bool on) { markFlag = on; }
    // The selected file's label is drawn with the "* " mark.
    bool hasMarkFlag() const { return markFlag; }

    // The label itself is the CControlListener, so child controls that are given it as listener
    // report here and must not outlive it.
    void valueChanged(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS_NOCOPY(MVKfsLabel, MVPDragLabel)

    MVKBrowserPlayButton* playButton = nullptr;
    // The child pointers start as null and are filled in from outside, so code touching them has
    // to allow for a label without them.
    CDelHoverKickButton* dropDownButton = nullptr;
    CPosView* positionView = nullptr;
    VSTGUI::CView* flashView = nullptr;   // a stretchable bar, faded out after a load
    bool selected = false;
    bool hover = false;
    bool movedSincePress = false;
    VSTGUI::CPoint lastPoint;
    bool markFlag = false;
};

// The data side of a row. An entry can exist without a label, as the null tests in PieceSelector
// show, so state that must survive the label belongs here.
class MVPLSEntry : public FSEntry
{
public:
    // PieceSelector::createEntry shows the use: the style by address, no row image, the column as
    // listener and the style's draggable flag.
    MVPLSEntry(const char* text, const FileSelectorStyle* style, VSTGUI::CBitmap* rowImage,
               MouseCoordListener* dragListener, bool draggable);
    ~MVPLSEntry() override;

    // The label made here has to be an MVPDragLabel or a subclass, since dragLabel casts to that
    // type without a check.
    SLabel* createView(VSTGUI::CViewContainer* container, LabelSelector* list, const VSTGUI::CRect& rect) override;
    // Goes through the virtual updateLook, so a subclass that overrides that one method has its
    // look applied on a restyle too.
    void restyle() override { updateLook(); }
    virtual void updateLook();
    void setRowImage(VSTGUI::CBitmap* image);
    VSTGUI::CBitmap* getRowImage() const { return rowImage; }
    MVPDragLabel* dragLabel() const { return static_cast<MVPDragLabel*>(label); }

    MouseCoordListener* dragListener;
    bool draggable;

protected:
    VSTGUI::CBitmap* rowImage = nullptr;
};

class MVPFileSelector : public FileSelector, public MouseCoordListener
{
public:
    // A column at most this much narrower than the column width gets the full width (pixels).
    static constexpr int kWidthSlack = 5;

    MVPFileSelector(FSListener* listener, int32_t id, const char* folderPath, const VSTGUI::CRect& rect,
                    int32_t columnWidth, const FileSelectorStyle& style, PathTree* node, void* payload,
                    VSTGUI::CBitmap* folderImage, KitPieceProvider* catalogue, PieceVendor* vendor,
                    PieceVendor* secondVendor, GFileSystem* fileSystem, int32_t widthLeft = 0, bool readNow = true);
    // Defined outside this header because PieceSelector is just forward declared here and
    // destroying pieceColumn_ needs the complete type. PieceSelector.h includes this header, so it
    // cannot be included in return.
    ~MVPFileSelector() override;

    std::unique_ptr<FSEntry> createEntry(const char* text) override;
    void entrySelected(LSEntry* entry) override;
    void clicked(int32_t count) override;
    void entryClickedAgain(LSEntry* entry) override;
    void listMouseMoved(LabelSelector* list, const VSTGUI::CPoint& where) override;
    bool openChild() override;
    virtual bool openPieceColumn();
    void closeChild() override;
    void closePieceColumn();
    // A borrowed pointer: null without a piece column, and invalid once pieceColumn_ is replaced
    // or reset.
    PieceSelector* pieceColumn() const { return pieceColumn_.get(); }
    // Relies on createChild making columns of this class; an override returning another kind of
    // FileSelector would make the cast wrong.
    MVPFileSelector* mvpChild() const { return static_cast<MVPFileSelector*>(child_.get()); }

    void setPieceVendor(PieceVendor* vendor);
    // The second vendor wins whenever it is set. With neither set the result is null, which
    // PieceSelector accepts by leaving its column without rows.
    PieceVendor* activeVendor() const { return secondVendor ? secondVendor : vendor; }
    void clearPieceChoice();
    VSTGUI::CRect getSelectedRowRect();
    void setSelectedRowText(const char* text);
    std::vector<std::string> getPieceChoice();
    // Names are used because the row objects belong to one groove's column. PieceSelector matches
    // them by text: Kick and Snare restored on a groove with Kick and Tom choose just Kick.
    void restorePieceChoice(const std::vector<std::string>& names);

    bool selectPath(std::string_view path) override;
    void selectNext() override;
    void selectPrevious() override;
    void attachTo(VSTGUI::CViewContainer* container) override;
    void detachView() override;
    void setColumnHeight(int height) override;
    void setColumnWidth(int width, bool tellOwner) override;
    int32_t getColumnWidth() const { return columnWidth; }
    VSTGUI::CBitmap* getFolderImage() const { return folderImage; }

    // MouseCoordListener.
    void mouseMoved(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void mouseReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void mousePressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    int32_t chosenCount() override;

protected:
    std::unique_ptr<FileSelector> createChild(const char* path, const VSTGUI::CRect& rect, int32_t width,
                                              PathTree* node, void* childPayload, GFileSystem* fileSystem) override;
    // The last column of the chain.
    MVPFileSelector* lastColumn();
    // Steps the deepest column's selection keeping the chosen pieces.
    void stepKeepingPieces(int direction);
    bool selectedIsFolder() const;

    std::unique_ptr<PieceSelector> pieceColumn_;
    KitPieceProvider* catalogue;
    PieceVendor* vendor;
    PieceVendor* secondVendor;
    VSTGUI::CBitmap* folderImage = nullptr;
    int32_t columnWidth;
};
