// Word-wrapped text and images scrolling slowly upwards like a film's
// credits, restarting from below once they have left the top; optional dark
// fades at the edges and dragging by the mouse.
#pragma once

#include "effects/gui/TokenLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class LayoutScrollComponent : public juce::Component, public juce::Timer
{
public:
    LayoutScrollComponent(const juce::String& componentName, juce::Justification justification);
    ~LayoutScrollComponent() override;

    // The owner adds text and images here.
    TokenLayout& getLayout() noexcept { return layout; }

    void setAutoScroll(bool shouldScroll);
    bool isAutoScrolling() const noexcept { return autoScroll; }
    // Milliseconds per pixel; ignored unless above 0.
    void setScrollInterval(int milliseconds);
    int getScrollInterval() const noexcept { return intervalMs; }
    void setFadeHeight(int pixels);
    void setScrollOffset(int pixels);
    int getScrollOffset() const noexcept { return scrollOffset; }
    void setBackgroundColour(juce::Colour colour);
    void setDraggable(bool shouldBeDraggable) noexcept { draggable = shouldBeDraggable; }
    void setTopMargin(int pixels);
    void setBottomMargin(int pixels);
    void setLeftMargin(int pixels);
    void setRightMargin(int pixels);

    bool isScrolling() const noexcept { return isTimerRunning(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    // One tick: one pixel up.
    void timerCallback() override;

private:
    void setMargin(int& margin, int pixels);

    bool autoScroll = false;
    int intervalMs = 50;  // one pixel per tick: 20 pixels per second
    int fadeHeight = 0;
    bool draggable = false;
    int scrollOffset = 0;
    int dragStartOffset = 0;
    int topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
    juce::Colour backgroundColour;
    TokenLayout layout;
    juce::Justification justification;
};

}  // namespace qz
