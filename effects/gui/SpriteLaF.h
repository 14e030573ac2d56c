// Look-and-feels that draw buttons and sliders from pre-rendered frame
// images: a frame container (SpriteLaF), a button in eight state frames
// (SpriteButtonLaF) and a knob or fader in N position frames
// (SpriteSliderLaF); the free helpers that ask any component for its sprite
// geometry; and button look-and-feels made from repository images. Message
// thread only.
#pragma once

#include "effects/runtime/ScaledImage.h"
#include "effects/gui/SettableHitArea.h"
#include "effects/gui/SpriteFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qz {

class StuffRepository;

class SpriteLaF : public juce::LookAndFeel_V2, public SettableHitArea
{
public:
    // numFrames empty frames (none for 0 or less); the count never changes.
    explicit SpriteLaF(int numFrames);
    ~SpriteLaF() override = default;

    // An index outside the frames is logged and ignored.
    void setFrame(int index, const ScaledImage& image, juce::Point<int> position);
    int getNumFrames() const noexcept { return frames.size(); }
    // The frame's image and position, writable. Outside the frames: a scratch
    // empty frame, emptied again on every such call.
    ScaledImage& getFrameImage(int index);
    juce::Point<int>& getFramePosition(int index);
    // Copies the frame out; an empty frame outside the frames.
    void getFrame(int index, ScaledImage& image, juce::Point<int>& position) const;

    // The union of the frames' logical rectangles, frames without a picture
    // or size left out; kept once it is not empty.
    juce::Rectangle<int> getBounds() const;

    void setCentre(juce::Point<int> newCentre) noexcept { centre = newCentre; }
    juce::Point<int> getCentre() const noexcept { return centre; }
    void setRadius(float newRadius) noexcept { radius = newRadius; }
    float getRadius() const noexcept { return radius; }
    void setActiveArea(juce::Rectangle<int> area) noexcept { activeArea = area; }
    juce::Rectangle<int> getActiveArea() const noexcept { return activeArea; }
    void setInactiveOpacity(float opacity) noexcept { inactiveOpacity = opacity; }
    float getInactiveOpacity() const noexcept { return inactiveOpacity; }

protected:
    // The frame at the index; nothing outside the frames.
    const SpriteFrame* findFrame(int index) const noexcept;
    // Draws a frame's picture at its position with the component's opacity.
    void paintFrame(juce::Graphics& g, const SpriteFrame& frame, bool enabled) const;

private:
    SpriteFrame& scratchFrame();

    juce::Array<SpriteFrame> frames;
    mutable juce::Rectangle<int> cachedBounds;
    juce::Point<int> centre;
    float radius = 0.0f;
    juce::Rectangle<int> activeArea;
    float inactiveOpacity = 0.5f;
    SpriteFrame scratch;
};

// Of eight frames by button state (0 off, 1 off and mouse over, 2 off and
// pressed, 3 off and disabled; 4 to 7 the same when toggled on), the first of
// the state's fall-backs for which hasPicture (index) holds: disabled falls
// back to normal, pressed to over and normal, over to normal. -1 when none.
template <typename HasPicture>
int chooseButtonStateFrame(bool toggledOn, bool enabled, bool over, bool down, HasPicture&& hasPicture)
{
    const int base = toggledOn ? 4 : 0;
    int order[3] = {base, -1, -1};
    if (!enabled)
        order[0] = base + 3, order[1] = base;
    else if (down)
        order[0] = base + 2, order[1] = base + 1, order[2] = base;
    else if (over)
        order[0] = base + 1, order[1] = base;
    for (const int index : order)
        if (index >= 0 && hasPicture(index))
            return index;
    return -1;
}

// Frames by button state: 0 off, 1 off and mouse over, 2 off and pressed,
// 3 off and disabled; 4 to 7 the same when toggled on.
class SpriteButtonLaF : public SpriteLaF
{
public:
    enum Frame
    {
        offNormal = 0,
        offOver = 1,
        offPressed = 2,
        offDisabled = 3,
        onNormal = 4,
        onOver = 5,
        onPressed = 6,
        onDisabled = 7
    };

    SpriteButtonLaF() : SpriteLaF(8) {}

    // The frame drawn for a button state: the first frame with a picture of
    // the state's fall-backs; -1 when none has one.
    int chooseFrame(bool toggledOn, bool enabled, bool over, bool down) const noexcept;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// Frame 0 at the minimum, frame N - 1 at the maximum; [0, 1] is cut into N
// equal bins.
class SpriteSliderLaF : public SpriteLaF
{
public:
    explicit SpriteSliderLaF(int numFrames) : SpriteLaF(numFrames) {}

    // The frame for a slider position 0 ... 1; -1 without frames.
    int frameForProportion(double proportion) const noexcept;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    void paintProportion(juce::Graphics& g, double proportion, const juce::Slider& slider) const;
};

// Sprite geometry of a component's look-and-feel when it is a SpriteLaF; the
// component's own geometry otherwise.
juce::Rectangle<int> getSpriteBounds(const juce::Component& component);
juce::Point<int> getSpriteCentre(const juce::Component& component);
float getSpriteRadius(const juce::Component& component);
juce::Rectangle<int> getSpriteActiveArea(const juce::Component& component);
// The same for a look-and-feel: empty, (0, 0) and 0 when it is no SpriteLaF.
juce::Rectangle<int> getSpriteBounds(juce::LookAndFeel* lookAndFeel);
juce::Point<int> getSpriteCentre(juce::LookAndFeel* lookAndFeel);
float getSpriteRadius(juce::LookAndFeel* lookAndFeel);
juce::Rectangle<int> getSpriteActiveArea(juce::LookAndFeel* lookAndFeel);

// Moves the component so that its sprite centre lies on the point (parent
// coordinates) and sizes it from its origin to the sprite's bottom-right
// corner.
void placeSpriteCentreAt(juce::Component& component, juce::Point<int> point);

// A push button from folder/"released" (frame 0) and folder/"pressed" (frame
// 2); null unless the repository has both.
std::unique_ptr<SpriteButtonLaF> createPushButtonLaF(const StuffRepository& repo, const juce::String& folder);

// A switch from the folder's on and off images, named by kind: 0 "up"/"down",
// 1 "down"/"up", 2 "left"/"right", 3 "right"/"left", 4 "on"/"off" (on image
// first). Off becomes frame 0, on frame 4, an optional "mid" frames 2 and 6.
// Null when neither image exists.
std::unique_ptr<SpriteButtonLaF> createSwitchButtonLaF(const StuffRepository& repo, const juce::String& folder,
                                                       int kind);

}  // namespace qz
