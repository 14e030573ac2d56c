#include "effects/gui/TallyButton.h"

namespace qz {

TallyButton::TallyButton(const juce::String& componentName, const SpriteStrip& strip)
    : juce::Button(componentName), sprite(componentName + ".sprite", strip, 0)
{
    sprite.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(sprite);
    setInterceptsMouseClicks(true, false);
}

int TallyButton::getFrameForStep(int step) const noexcept
{
    const int frames = sprite.getSprite().getNumFrames();
    if (frames <= 0)
        return 0;
    // The same as adding the frame count until the step is not negative.
    const int wrapped = ((step % frames) + frames) % frames;
    return static_cast<int>((static_cast<int64_t>(wrapped) + count) % frames + frames) % frames;
}

void TallyButton::refreshFrame()
{
    sprite.setFrame(getFrameForStep(isDown() ? 1 : 0));
}

void TallyButton::clicked()
{
    count = getFrameForStep(1);
    refreshFrame();
}

void TallyButton::mouseDown(const juce::MouseEvent& event)
{
    juce::Button::mouseDown(event);
    refreshFrame();
}

void TallyButton::mouseUp(const juce::MouseEvent& event)
{
    juce::Button::mouseUp(event);
    refreshFrame();
}

void TallyButton::resized()
{
    sprite.setBounds(getLocalBounds());
}

}  // namespace qz
