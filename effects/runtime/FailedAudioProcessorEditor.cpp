#include "effects/runtime/FailedAudioProcessorEditor.h"

#include "effects/runtime/MessageBoxes.h"
#include "effects/runtime/PluginResources.h"

namespace qz {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
// Texts are laid out at this height, then scaled to 0.9 of the width.
constexpr float kLayoutFontHeight = 100.0f;
constexpr float kTextWidthShare = 0.9f;

const juce::Colour kGradientTop(0xFF202020);
const juce::Colour kGradientBottom(0xFF8F2020);
const juce::Colour kShadow(0xFF171717);
const juce::Colour kText(0xFFF0F0F0);

juce::Font fittedFont(juce::Font font, const juce::String& text, int width)
{
    const float textWidth = font.getStringWidthFloat(text);
    if (textWidth > 0.0f)
        font.setHeight(font.getHeight() * kTextWidthShare * static_cast<float>(width) / textWidth);
    return font;
}

}  // namespace

FailedAudioProcessorEditor::FailedAudioProcessorEditor(juce::AudioProcessor& processor)
    : juce::AudioProcessorEditor(processor)
{
    setSize(kWidth, kHeight);
    setInterceptsMouseClicks(true, false);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    triggerAsyncUpdate();
}

FailedAudioProcessorEditor::~FailedAudioProcessorEditor()
{
    cancelPendingUpdate();
}

void FailedAudioProcessorEditor::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 9 || h <= 4)
        return;

    g.setGradientFill(juce::ColourGradient(kGradientTop, 0.0f, 0.0f, kGradientBottom, 0.0f, static_cast<float>(h), false));
    g.fillRect(0, 0, w, h);

    g.setFont(fittedFont(juce::Font(kLayoutFontHeight, juce::Font::bold), kTitle, w));
    g.setColour(kShadow);
    g.drawText(kTitle, juce::Rectangle<int>(3, 3, w, h / 2), juce::Justification::centredBottom, true);
    g.setColour(kText);
    g.drawText(kTitle, juce::Rectangle<int>(0, 0, w, h / 2), juce::Justification::centredBottom, true);

    g.setFont(fittedFont(juce::Font(kLayoutFontHeight, juce::Font::underlined), kHint, w));
    g.setColour(kShadow);
    g.drawText(kHint, juce::Rectangle<int>(2, h / 2 + 12, w, h / 2 - 10), juce::Justification::centredTop, true);
    g.setColour(kText);
    g.drawText(kHint, juce::Rectangle<int>(0, h / 2 + 10, w, h / 2 - 10), juce::Justification::centredTop, true);
}

void FailedAudioProcessorEditor::mouseUp(const juce::MouseEvent&)
{
    showReason();
}

void FailedAudioProcessorEditor::handleAsyncUpdate()
{
    showReason();
}

void FailedAudioProcessorEditor::showReason()
{
    getMessageBoxes().showMessage(kMessageBoxTitle, lastErrorText());
}

}  // namespace qz
