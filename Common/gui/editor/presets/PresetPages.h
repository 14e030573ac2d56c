// The small pages of the preset menus: the name page, the delete and
// overwrite confirmations (PresetPopUpBase and its bases), the message page
// (MessagePresetPopUpBase) and the box it draws (CViewContainerBox).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/widgets/ModalPage.h"

namespace VSTGUI {
class CTextEdit;
}
class EditorBase35;
class Label;
class PresetMenuCalls;

class PresetPopUpBase : public ModalPage
{
public:
    static constexpr int kButtonRowY = 128;
    static constexpr int kStripHeight = 16;   // px of a text line
    static constexpr size_t kShownNameChars = 24;

    explicit PresetPopUpBase(PresetMenuCalls* menu);

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    virtual int32_t confirmTag() const { return 1; }
    virtual void layoutText(VSTGUI::CViewContainer* container, VSTGUI::CControlListener* listener);
    virtual void createButtons(VSTGUI::CViewContainer* container, VSTGUI::CControlListener* listener);

    const VSTGUI::CRect& getTextRect() const { return textRect; }
    VSTGUI::CViewContainer* getContainer() const { return container; }

protected:
    struct ButtonPlace
    {
        const char* image;
        int x, y;
    };
    // The page's cancel and confirm buttons (image, position).
    virtual ButtonPlace cancelButton() const { return {"dialog_cancel_butt.png", 144, kButtonRowY}; }
    virtual ButtonPlace confirmButton() const = 0;

    PresetMenuCalls* menu;
    int32_t backgroundId = 0;             // skin image number; 0: none
    int buttonRowY = kButtonRowY;
    VSTGUI::CRect textArea {33, 34, -33, -75};   // right and bottom from the image's edges
    VSTGUI::CRect textRect;                       // all 0: derived
    VSTGUI::CRect cancelArea {5, -23, 76, -4};   // for pages without button images
    VSTGUI::CRect confirmArea;
    VSTGUI::CFontRef font;
    LabelStyle labelStyle;
    VSTGUI::CViewContainer* container = nullptr;
};

class PresetNamePageBase : public PresetPopUpBase
{
public:
    static constexpr const char* kNameCaption = "Name of the new preset";

    PresetNamePageBase(EditorBase35* editor, PresetMenuCalls* menu);

    int32_t onControl(VSTGUI::CControl* control) override;
    void layoutText(VSTGUI::CViewContainer* container, VSTGUI::CControlListener* listener) override;
    // The page that asks to overwrite the preset at index (null: none).
    virtual ModalPage* createOverwritePage(int32_t /*index*/) { return nullptr; }

    VSTGUI::CTextEdit* getNameField() const { return nameField; }

protected:
    ButtonPlace cancelButton() const override { return {"dialog_cancel_butt.png", 172, kButtonRowY}; }
    ButtonPlace confirmButton() const override { return {"dialog_ok_butt.png", 255, kButtonRowY}; }

    EditorBase35* editor;
    VSTGUI::CTextEdit* nameField = nullptr;
    bool overwriteDirectly = false;
};

class PresetNamePage : public PresetNamePageBase
{
public:
    PresetNamePage(EditorBase35* editor, PresetMenuCalls* menu);
    ModalPage* createOverwritePage(int32_t index) override;
};

class DeletePresetPageBase : public PresetPopUpBase
{
public:
    DeletePresetPageBase(PresetMenuCalls* menu, std::string name);

    int32_t onControl(VSTGUI::CControl* control) override;
    int32_t confirmTag() const override { return 6; }
    void layoutText(VSTGUI::CViewContainer* container, VSTGUI::CControlListener* listener) override;
    virtual const char* questionText() const { return "Do you want to remove preset"; }
    // The preset's name as shown: its first 24 characters and "?".
    std::string shownName() const;

protected:
    ButtonPlace confirmButton() const override { return {"dialog_remove_butt.png", 227, kButtonRowY}; }

    std::string name;
};

class DeletePresetPage : public DeletePresetPageBase
{
public:
    using DeletePresetPageBase::DeletePresetPageBase;
};

class OverwritePresetPageBase : public DeletePresetPageBase
{
public:
    OverwritePresetPageBase(PresetMenuCalls* menu, int32_t index);

    int32_t confirmTag() const override { return index * 2048 + 3; }
    const char* questionText() const override { return "Do you want to replace"; }
    int32_t getIndex() const { return index; }

protected:
    ButtonPlace confirmButton() const override { return {"dialog_replace_butt.png", 227, kButtonRowY}; }

    int32_t index;
};

class OverwritePresetPage : public OverwritePresetPageBase
{
public:
    using OverwritePresetPageBase::OverwritePresetPageBase;
};

// A box with lighter and darker edges (offsets added to red, green, blue).
class CViewContainerBox : public VSTGUI::CViewContainer
{
public:
    CViewContainerBox(const VSTGUI::CRect& size, const VSTGUI::CColor& colour, int left, int top, int right,
                      int bottom);
    void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;

    CLASS_METHODS(CViewContainerBox, CViewContainer)

private:
    VSTGUI::CColor colour;
    int offsetLeft, offsetTop, offsetRight, offsetBottom;
};

// A message over the editor; a click anywhere closes it. Lines may start
// with ",b" (bold), ",l" (left) or ",r" (right).
class MessagePresetPopUpBase : public ModalPage
{
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 148;
    static constexpr int kLineHeight = 16;
    static constexpr int kEmptyLineHeight = 8;
    static constexpr int kLinesTop = 42;

    explicit MessagePresetPopUpBase(const char* text);

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl*) override { return kClose; }

    const std::vector<std::string>& getLines() const { return lines; }
    // The labels made for the lines (empty lines make none).
    const std::vector<Label*>& getLineLabels() const { return lineLabels; }

private:
    std::vector<std::string> lines;
    std::vector<Label*> lineLabels;
    VSTGUI::CColor textColour = VSTGUI::MakeCColor(0xee, 0xee, 0xee);
    int marginLeft = 4;
    int marginTop = 4;
    int marginBottom = 4;
};
