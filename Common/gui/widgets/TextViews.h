// Views that show more than one line of text (CMultiLineLabel, CTextDisplay),
// views that change the pointer and open a link (CCursorText, CWebLink,
// CCursorImage, CWebImage), the pane divider (CDivider), the translucent
// grey sheet (CViewContainerGrey), the draggable label (CArrangeLabel), the
// colour rectangle and two label builders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/view/CScrollView.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LabelStyle.h"

class ShellOpener;

class CMultiLineLabel : public Label
{
public:
    explicit CMultiLineLabel(const VSTGUI::CRect& size, const char* text = nullptr,
                             VSTGUI::CHoriTxtAlign alignment = VSTGUI::kCenterText, VSTGUI::CBitmap* background = nullptr);

    // Splits at every "\n"; null gives no lines, "" one empty line.
    void setText(const char* text) override;
    const std::vector<std::string>& getLines() const { return lines; }
    void setLineHeight(int32_t pixels) { lineHeight = pixels; setDirty(true); }
    int32_t getLineHeight() const { return lineHeight; }

    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CMultiLineLabel, Label)

private:
    std::vector<std::string> lines;
    int32_t lineHeight = 20;   // px
};

// A word-wrapping text area: rows of labels, one per line; with a scroll bar
// width above 0 it adds rows and scrolls, else its last visible line ends
// with "...".
class CTextDisplay : public VSTGUI::CScrollView
{
public:
    static constexpr int32_t kStyle = 28;          // vertical scroll bar, no frame, drag scrolling
    static constexpr size_t kMaxLineBytes = 255;
    static constexpr size_t kMaxCutLine = 252;     // room for "..."

    CTextDisplay(const VSTGUI::CRect& size, VSTGUI::CView* parent, const LabelStyle& style, int32_t lineHeight,
                 int32_t rowHeight, int32_t scrollbarWidth, int32_t gap, VSTGUI::CBitmap* background);

    void setText(const char* text);
    const std::string& getText() const { return text; }
    void setStyle(const LabelStyle& style);
    void setIndentation(int32_t rows, int32_t pixels);
    // Lays out now and grows to show every line, without a scroll bar.
    void fitHeight();
    int32_t usedRows();
    int32_t rowTextWidth(int32_t row);
    const std::vector<std::string>& getLines() const { return lines; }
    Label* getRow(int32_t index) const;
    int32_t getLineSpacing() const { return lineSpacing; }
    void setLayoutNeeded() { layoutNeeded = true; setDirty(true); }

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;

    CLASS_METHODS_NOCOPY(CTextDisplay, CScrollView)

private:
    void layout();
    void layoutWidth(VSTGUI::CDrawContext& context, int width, bool growing);
    void ensureRows(int32_t count);
    int32_t rowCapacity() const;

    std::string text;
    LabelStyle style;
    int32_t lineHeight;
    int32_t rowHeight;
    int32_t lineSpacing;
    int32_t scrollbarWidth;
    int32_t gap;
    std::vector<Label*> rows;
    std::vector<std::string> lines;
    bool layoutNeeded = true;
    bool growToFit = false;
    int32_t indentRows = 0;
    int32_t indentPixels = 0;
    float averageCharWidth = 5.5f;   // px, refined from measured text
    int64_t charsMeasured = 0;
};

class CCursorText : public Label
{
public:
    explicit CCursorText(const VSTGUI::CRect& size, const char* text = nullptr);
    void setCursorType(VSTGUI::CCursorType type) { cursorType = type; }
    VSTGUI::CCursorType getCursorType() const { return cursorType; }

    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CCursorText, Label)

protected:
    VSTGUI::CCursorType cursorType = VSTGUI::kCursorHand;
};

class CCursorImage : public VSTGUI::CControl
{
public:
    CCursorImage(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                 VSTGUI::CBitmap* background);
    void setCursorType(VSTGUI::CCursorType type) { cursorType = type; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CCursorImage, CControl)

protected:
    VSTGUI::CCursorType cursorType = VSTGUI::kCursorHand;
};

// The press and release of a link: opens it when released inside.
struct LinkPress
{
    bool pressed = false;
    bool inside = false;
};

// The link as opened: "http://" added when it has no scheme; empty (refused)
// when its scheme is not http, https or mailto.
std::string linkWithScheme(const std::string& link);

class CWebLink : public CCursorText
{
public:
    // link null: the text is the link.
    CWebLink(const VSTGUI::CRect& size, const char* text, const char* link, ShellOpener* editor);
    const std::string& getLink() const { return link; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CWebLink, CCursorText)

private:
    std::string link;
    ShellOpener* editor;
    LinkPress press;
};

class CWebImage : public CCursorImage
{
public:
    CWebImage(const VSTGUI::CRect& size, VSTGUI::CBitmap* background, const char* link, ShellOpener* editor);
    const std::string& getLink() const { return link; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CWebImage, CCursorImage)

private:
    std::string link;
    ShellOpener* editor;
    LinkPress press;
};

class CDivider;

// The editor that lays the panes out around a divider.
class DividerListener
{
public:
    virtual ~DividerListener() = default;
    // The divider's proposed top-left corner.
    virtual void dividerMoved(CDivider* divider, int32_t id, const VSTGUI::CPoint& topLeft) = 0;
};

class CDivider : public VSTGUI::CView
{
public:
    CDivider(const VSTGUI::CRect& size, DividerListener* editor, int32_t id, VSTGUI::CBitmap* background = nullptr);
    // 1: moves vertically (vertical-resize pointer); 0: horizontally.
    void setOrientation(uint8_t vertical) { orientation = vertical; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CDivider, CView)

private:
    void showPointer();
    DividerListener* editor;
    int32_t id;
    uint8_t orientation = 1;
    VSTGUI::CPoint grab;
};

class CViewContainerGrey : public VSTGUI::CViewContainer
{
public:
    CViewContainerGrey(const VSTGUI::CRect& size, uint8_t grey, uint8_t opacity);
    void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;

    CLASS_METHODS(CViewContainerGrey, CViewContainer)

private:
    uint8_t grey;
    uint8_t opacity;
};

class CArrangeLabel : public Label
{
public:
    CArrangeLabel(const VSTGUI::CRect& size, const char* text, VSTGUI::CControlListener* listener, int32_t tag);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CArrangeLabel, Label)

private:
    bool dragging = false;
    VSTGUI::CPoint last;
};

class CColorRect : public VSTGUI::CView
{
public:
    CColorRect(const VSTGUI::CRect& size, const VSTGUI::CColor& color, VSTGUI::CDrawStyle style);
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CColorRect, CView)

private:
    VSTGUI::CColor color;
    VSTGUI::CDrawStyle drawStyle;
};

// count labels one under the other from first (each as high as first),
// styled, taking no mouse; added to container. Answers them.
std::vector<Label*> addLabelColumn(VSTGUI::CViewContainer* container, const VSTGUI::CRect& first, int count,
                                   const LabelStyle& style);
// Shows text right-aligned in a row of one-character labels (leading ones
// empty when the text is shorter).
void showRightAligned(const std::vector<Label*>& row, const char* text);
