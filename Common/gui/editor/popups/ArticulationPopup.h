// The list of a kit piece's articulations that opens next to the piece in the
// song editor: hovering a row previews that articulation on the selected
// hits, a click applies it and closes the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/LabelSelector.h"

class StretchableRect;

// What the popup needs of the main editor window.
class ArticulationPopupEditor
{
public:
    virtual std::vector<std::string> getArticulationNames() = 0;
    // Moves the selected hits to the articulation; commit false is a preview.
    virtual void applyArticulationChoice(const std::string& name, bool commit) = 0;
    // The first selected piece alone selected, its notes highlighted.
    virtual void setPieceSelection() = 0;
    virtual void showBlockSign() = 0;
    virtual void updateSelectionLabel() = 0;
    virtual void selectInstrumentMenuEntry() = 0;
    virtual void clearPendingSigns() = 0;
    virtual void hideInstrumentPopups() = 0;

protected:
    ~ArticulationPopupEditor() = default;
};

// A row: draws the selection picture under its text while selected.
class ArticulationPopupLabel : public SLabel
{
public:
    ArticulationPopupLabel(const VSTGUI::CRect& size, const char* text, LSEntry* entry, const ListStyle* style,
                           LabelSelector* list, VSTGUI::CBitmap* selectionImage);
    ~ArticulationPopupLabel() override;
    ArticulationPopupLabel(const ArticulationPopupLabel&) = delete;

    void draw(VSTGUI::CDrawContext* context) override;

    bool isTypeOf(const char* className) const override
    {
        return (className && std::strcmp(className, "ArticulationPopupLabel") == 0) || SLabel::isTypeOf(className);
    }
    const char* getClassName() const override { return "ArticulationPopupLabel"; }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    VSTGUI::CBitmap* selectionImage;   // one reference
};

class ArticulationPopupEntry : public LSEntry
{
public:
    ArticulationPopupEntry(const char* name, const ListStyle* style, VSTGUI::CBitmap* selectionImage, int topOffset);
    ~ArticulationPopupEntry() override;
    ArticulationPopupEntry(const ArticulationPopupEntry&) = delete;

    SLabel* createView(VSTGUI::CViewContainer* container, LabelSelector* listener, const VSTGUI::CRect& rect) override;
    int getTopOffset() const { return topOffset; }

private:
    VSTGUI::CBitmap* selectionImage;   // one reference
    int topOffset;
};

class ArticulationPopup : public VSTGUI::CViewContainer, public LSListener, public VSTGUI::CControlListener
{
public:
    static constexpr int kRowHeight = 24;
    // The gap under the first row (pixels).
    static constexpr int kFirstRowGap = 3;
    static constexpr const char* kSkippedName = "Other";
    static constexpr const char* kSelectionImage = "articulation-select-bg.png";
    static constexpr const char* kBackgroundImage = "bg_articulation_list.png";
    // A popup that would end below its parent moves up and this far right.
    static constexpr int kShiftRight = 50;

    ArticulationPopup(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background,
                      ArticulationPopupEditor* editor);
    ~ArticulationPopup() override;
    ArticulationPopup(const ArticulationPopup&) = delete;

    void fill(const std::string& currentName);
    std::string currentName() const;

    LabelSelector& list() { return labels; }
    StretchableRect* getBackgroundRect() const { return backgroundRect; }

    // LSListener
    void entrySelected(LSEntry* entry) override;
    void clicked(int32_t) override {}
    void entryClickedAgain(LSEntry*) override {}
    void listMouseMoved(LabelSelector* list, const VSTGUI::CPoint& where) override;
    // CControlListener: nothing to do.
    void valueChanged(VSTGUI::CControl*) override {}

    bool isTypeOf(const char* className) const override
    {
        return (className && std::strcmp(className, "ArticulationPopup") == 0) || CViewContainer::isTypeOf(className);
    }
    const char* getClassName() const override { return "ArticulationPopup"; }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    static ListStyle makeStyle();

    ListStyle style;
    ArticulationPopupEditor* editor;
    StretchableRect* backgroundRect = nullptr;
    int rowHeight = kRowHeight;
    VSTGUI::CRect listInsets {14, 13, 16, 14};
    VSTGUI::CRect mouseInsets {9, 9, 11, 10};
    LabelSelector labels;
    VSTGUI::CBitmap* selectionImage = nullptr;   // one reference
    int imageWidth;
    int imageHeight;
};
