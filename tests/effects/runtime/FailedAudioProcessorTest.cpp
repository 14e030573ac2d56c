// The processor a host gets when a plug-in did not start: silent whatever
// comes in, and an error page that shows the stored reason when it opens and
// on each click, drawn as a red gradient with two texts (read back from a PNG
// through libpng).
#include "effects/runtime/FailedAudioProcessor.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "effects/runtime/PluginResources.h"
#include "tests/effects/runtime/ScriptedMessageBoxes.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace {

using testsupport::TempDir;

struct FailedCore
{
    explicit FailedCore(bool& destroyed) : destroyed(destroyed) {}
    ~FailedCore() { destroyed = true; }
    bool& destroyed;
};

using Processor = qz::FailedAudioProcessor<FailedCore>;

class FailedAudioProcessorTest : public MessageLoopTest
{
protected:
    bool coreDestroyed = false;
    std::unique_ptr<Processor> processor = std::make_unique<Processor>(std::make_unique<FailedCore>(coreDestroyed));
};

TEST_F(FailedAudioProcessorTest, EveryOutputIsSilentAndTheCoreGoesWithTheProcessor)
{
    // JUCE's default buses: one stereo input and output, enabled by the host.
    processor->enableAllBuses();
    EXPECT_EQ(processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor->getTotalNumOutputChannels(), 2);
    processor->prepareToPlay(48000.0, 256);

    juce::Random random(88);
    juce::AudioBuffer<float> buffer(4, 256);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(channel, i, random.nextFloat() * 2.0f - 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);
    processor->processBlock(buffer, midi);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        EXPECT_EQ(buffer.getMagnitude(channel, 0, buffer.getNumSamples()), 0.0f) << "channel " << channel;

    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_EQ(processor->getNumPrograms(), 1);
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    EXPECT_EQ(state.getSize(), 0u);

    processor.reset();
    EXPECT_TRUE(coreDestroyed);
}

TEST_F(FailedAudioProcessorTest, TheEditorShowsTheReasonWhenOpenedAndOnEachClick)
{
    ScriptedMessageBoxes boxes;
    qz::lastErrorText() = "Installation seems to be corrupted.\nRe-run the installer to fix the problem.";
    ASSERT_TRUE(processor->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    EXPECT_TRUE(boxes.shown.empty()) << "the box waits for the message loop";
    ASSERT_TRUE(pumpUntil([&] { return boxes.shown.size() == 1; }));
    EXPECT_EQ(boxes.shown[0].title, "Consolio Error");
    EXPECT_EQ(boxes.shown[0].message, qz::lastErrorText().toStdString());
    EXPECT_EQ(editor->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    const auto click = [&] {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at(150.0f, 100.0f);
        const juce::Time now = juce::Time::getCurrentTime();
        editor->mouseUp(juce::MouseEvent(source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(),
                                         now, at, now, 1, false));
    };
    click();
    click();
    EXPECT_EQ(boxes.shown.size(), 3u);

    // Opened again: shown again, once.
    editor.reset();
    editor.reset(processor->createEditor());
    ASSERT_TRUE(pumpUntil([&] { return boxes.shown.size() == 4; }));
    pump(50);
    EXPECT_EQ(boxes.shown.size(), 4u);
    editor.reset();
}

// The editor drawn into a picture, written as PNG and read back by libpng.
fixtures::ReadPng drawn(juce::AudioProcessorEditor& editor, const std::string& name, const TempDir& dir)
{
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, false);
    }
    fixtures::keepPicture(image, name);
    const juce::File file(juce::String(dir.file(name + ".png")));
    {
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    return fixtures::readPng(file.getFullPathName().toStdString());
}

bool isText(juce::Colour c)
{
    // Brighter than any point of the gradient (0x8F red at most) and grey.
    return c.getRed() > 0xC0 && c.getGreen() > 0xC0 && c.getBlue() > 0xC0;
}

bool isShadow(juce::Colour c)
{
    // Darker than the gradient's darkest point (0x20 in each channel).
    return c.getAlpha() == 0xFF && c.getRed() < 0x1D && c.getGreen() < 0x1D && c.getBlue() < 0x1D;
}

TEST_F(FailedAudioProcessorTest, TheErrorPageIsAGradientWithTitleAndHint)
{
    ScriptedMessageBoxes boxes;
    TempDir dir;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());

    const fixtures::ReadPng page = drawn(*editor, "failed-processor-page", dir);
    ASSERT_EQ(page.width, 300);
    ASSERT_EQ(page.height, 200);
    EXPECT_TRUE(fixtures::near(page.at(0, 0), juce::Colour(0xFF202020)));
    // The gradient runs from 0xFF202020 at the top to 0xFF8F2020 at y = 200.
    EXPECT_TRUE(fixtures::near(page.at(0, 199), juce::Colour(0xFF8E2020), 3)) << page.at(0, 199).toDisplayString(true);
    EXPECT_TRUE(fixtures::near(page.at(299, 100), juce::Colour(0xFF572020), 3)) << page.at(299, 100).toDisplayString(true);

    // Text rows: the title ends at the middle, the hint starts 10 below it.
    int titleLeft = 300, titleRight = -1, hintRows = 0, gapText = 0, titleShadow = 0;
    for (int y = 0; y < 200; ++y)
    {
        bool rowHasText = false;
        for (int x = 0; x < 300; ++x)
        {
            const juce::Colour c = page.at(x, y);
            if (isShadow(c) && y < 104)
                ++titleShadow;
            if (! isText(c))
                continue;
            rowHasText = true;
            if (y < 100)
            {
                titleLeft = std::min(titleLeft, x);
                titleRight = std::max(titleRight, x);
            }
            else if (y < 110)
                ++gapText;
        }
        if (rowHasText && y >= 110)
            ++hintRows;
    }
    // Scaled to 0.9 of the width: about 270 of 300 pixels, centred.
    EXPECT_GT(titleRight - titleLeft, 240);
    EXPECT_LT(titleRight - titleLeft, 290);
    EXPECT_NEAR((titleLeft + titleRight) / 2.0, 150.0, 8.0);
    EXPECT_GT(titleShadow, 50);
    EXPECT_EQ(gapText, 0);
    EXPECT_GT(hintRows, 5);

    editor->setSize(9, 200);
    const fixtures::ReadPng narrow = drawn(*editor, "failed-processor-narrow", dir);
    for (const juce::Colour& c : narrow.pixels)
        ASSERT_EQ(c.getAlpha(), 0) << "an editor 9 pixels wide paints nothing";
}

}  // namespace
