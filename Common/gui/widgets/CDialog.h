// The dialog pages of the editor: a modal page that draws the dialog
// picture over the editor and places a title, a picture and buttons on it by
// fixed insets (the insets refer to the picture, which is larger than the
// visible box). Also the small views of the editor's dialogs: a copyable
// list of text lines, a one-line rename field and a removal question.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/ModalPage.h"

namespace VSTGUI {
class CBitmap;
class CTextEdit;
}
class CDelKickButton;
class CMultiLineLabel;
class LSScrollbarDrawer;

class CDialog : public ModalPage
{
public:
    static constexpr int kButtonGap = 8;   // px between buttons placed from the right

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    virtual void addText(const char* text, bool big);
    virtual void addPicture(VSTGUI::CBitmap* image);
    virtual CDelKickButton* addRightButton(VSTGUI::CBitmap* image, int32_t tag, VSTGUI::CControlListener* listener);
    virtual CDelKickButton* addCentredButton(VSTGUI::CBitmap* image, int32_t tag, VSTGUI::CControlListener* listener);

    VSTGUI::CViewContainer* getContainer() const { return container; }

protected:
    // A container of the image's size centred on rect, with the image as
    // background; nextButtonRight follows its width.
    VSTGUI::CViewContainer* makeContainer(const VSTGUI::CRect& rect, VSTGUI::CBitmap* image);

    VSTGUI::CViewContainer* container = nullptr;
    int nextButtonRight = 0;
    int rightInset = 260;
    int centreOffset = 0;
    int bottomInset = 222;
    int textTop = 262;
    VSTGUI::CColor colour = VSTGUI::colorFromWord(0xff484848);
    VSTGUI::CColor textColour = VSTGUI::colorFromWord(0xff484848);
};

// A scrolling list of text lines whose text can be copied (right click).
class AboutVersionScrollView : public VSTGUI::CScrollView
{
public:
    static constexpr int kLineStep = 14;   // px
    static constexpr int kGap = 5;         // px

    AboutVersionScrollView(const VSTGUI::CRect& size, int32_t style = kVerticalScrollbar | kDontDrawFrame);

    void addLine(const char* text, const char* copyText = nullptr);
    void addBoldLine(const char* text, const char* copyText = nullptr);
    void addGap();
    void fitContainer();
    void copyToClipboard();
    const std::string& getCopyText() const { return copyText; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(AboutVersionScrollView, CScrollView)

private:
    void addLabel(const char* text, const char* copy, bool bold);
    std::string copyText;
    int nextY = 0;
    // The skin's list scroll bar, drawn only while some line is out of view.
    std::unique_ptr<LSScrollbarDrawer> barDrawer;
};

// A one-line field that edits a name; tells its owner when the edit ends.
class RenameFileDialog : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    RenameFileDialog(const char* name, VSTGUI::CControlListener* owner, int32_t tag, const VSTGUI::CRect& size,
                     VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);

    void beginTyping();
    void commitText();
    void setFont(VSTGUI::CFontRef font);
    const std::string& getName() const { return name; }
    VSTGUI::CTextEdit* getTextField() const { return textField; }

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    void valueChanged(VSTGUI::CControl*) override {}

    CLASS_METHODS_NOCOPY(RenameFileDialog, CViewContainer)

private:
    int32_t tag;
    VSTGUI::CControlListener* owner;
    VSTGUI::CTextEdit* textField;
    std::string name;
};

// A removal question with a confirm and a cancel button.
class RemoveFileDialog : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    RemoveFileDialog(VSTGUI::CBitmap* confirmImage, VSTGUI::CBitmap* cancelImage, VSTGUI::CControlListener* owner,
                     int32_t tag, const char* message, const VSTGUI::CRect& size, VSTGUI::CFrame* frame,
                     VSTGUI::CBitmap* background);

    bool isConfirmed() const { return confirmed; }
    CMultiLineLabel* getMessage() const { return message; }
    CDelKickButton* getConfirmButton() const { return confirmButton; }
    CDelKickButton* getCancelButton() const { return cancelButton; }
    int32_t getTag() const { return tag; }

    void valueChanged(VSTGUI::CControl* control) override;

    CLASS_METHODS_NOCOPY(RemoveFileDialog, CViewContainer)

private:
    int32_t tag;
    VSTGUI::CControlListener* owner;
    CMultiLineLabel* message;
    CDelKickButton* confirmButton;
    CDelKickButton* cancelButton;
    bool confirmed = false;
};
