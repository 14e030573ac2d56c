// The label of a tooltip: one line of text on a light background that sizes
// itself to its text around an anchor and never takes the mouse. With a
// background picture the picture is stretched to the label's width by three
// slices (8 px caps). FloaterLabel is the same label centred on its anchor.
#pragma once

#include "platform/vstgui/view/CTextLabel.h"

class OttTextLabel : public VSTGUI::CTextLabel
{
public:
    static constexpr int kPadding = 10;      // px around the text
    static constexpr int kKeepSlack = 20;    // px a fitted label may be too wide before it shrinks
    static constexpr int kCapWidth = 8;      // px of each end of the background picture

    OttTextLabel(int anchorX, const VSTGUI::CRect& size, const char* text, VSTGUI::CBitmap* background,
                 int32_t style, bool centred = false);
    OttTextLabel(const OttTextLabel& other);
    ~OttTextLabel() override;

    void setText(const char* newText) override;
    // Sizes the label to its text around the anchor, inside its parent.
    void fitToText();
    bool isFitted() const { return fitted; }
    int getAnchorX() const { return anchorX; }
    bool isCentred() const { return centred; }

    void draw(VSTGUI::CDrawContext* context) override;
    bool hitTest(const VSTGUI::CPoint&, const VSTGUI::CButtonState& = -1) const override { return false; }

    CLASS_METHODS(OttTextLabel, CTextLabel)

protected:
    int anchorX;
    bool fitted = false;
    bool centred;
    VSTGUI::CBitmap* tooltipBackground;   // retained
};

class FloaterLabel : public OttTextLabel
{
public:
    FloaterLabel(int anchorX, const VSTGUI::CRect& size, const char* text, VSTGUI::CBitmap* background,
                 int32_t style)
        : OttTextLabel(anchorX, size, text, background, style, true)
    {
    }

    CLASS_METHODS(FloaterLabel, OttTextLabel)
};

// The background picture stretched to width by three slices: the left part
// (all but the right cap), middle pieces without the caps, then the right end.
VSTGUI::CBitmap* composeThreeSlice(VSTGUI::CBitmap* image, int width, int height);
