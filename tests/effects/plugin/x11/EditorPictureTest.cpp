// Pictures of the test product's editor with each of its two contents, taken
// from the window on the test's Xvfb and kept for review.
#include "tests/effects/plugin/x11/EditorFixture.h"

#include <gtest/gtest.h>

namespace testproduct {
namespace {

// Renders the editor's bounds at scale 1.0, so a pixel of the picture has the same coordinates as
// in the editor, and writes the PNG into the working directory.
juce::Image snapshot(qz::PluginEditorComponent& editor, const char* fileName)
{
    const juce::Image picture = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile(fileName);
    // JUCE's FileOutputStream appends to a file that exists, so an older picture has to go first.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, stream));
    return picture;
}

// The colour of frame `index` of a test strip, at the centre of its circle.
juce::Colour frameColour(int index, int numFrames, juce::Colour colour)
{
    // Brightness climbs evenly from 0.3 to 0.9: of four frames, index 1 gives 0.5 and index 2
    // gives 0.7. A strip of one frame would divide by zero.
    return colour.withBrightness(0.3f + 0.6f * static_cast<float>(index) / static_cast<float>(numFrames - 1));
}

TEST_F(EditorTest, BothContentsShowTheCoresValuesOnScreen)
{
    // Both values are set before the window opens, so the new editor has to take them from the
    // core.
    start(Core::Editor::factories, true);
    core->setParameterIndex(handles::shape, 2, true);
    core->setParameterSynced(handles::time, false, true);
    open();
    ASSERT_TRUE(editor->isShowing());
    move(centre(*factory().time));
    ASSERT_TRUE(factory().timeTap->isVisible());
    auto picture = snapshot(*editor, "editor-with-properties.png");
    EXPECT_EQ(picture.getWidth(), 560);
    EXPECT_EQ(picture.getPixelAt(300, 340), juce::Colour(0xFFF2EFEAu));
    const auto sprite = factory().shapeSprite->getBoundsInParent().getCentre();
    EXPECT_EQ(picture.getPixelAt(sprite.x, sprite.y), frameColour(2, 4, juce::Colours::darkorange));
    close();

    start(Core::Editor::carers, false);
    core->setParameterIndex(handles::shape, 1, true);
    core->setDirty(true, true);
    core->setPresetNameAndIdentifier("Warm room", "", true);
    open();
    picture = snapshot(*editor, "editor-with-carers.png");
    const auto carerSprite = carers().shapeSprite->getBoundsInParent().getCentre();
    EXPECT_EQ(picture.getPixelAt(carerSprite.x, carerSprite.y), frameColour(1, 4, juce::Colours::darkorange));
    const auto dot = carers().dirty->getBoundsInParent();
    // The dot need not fill its bounds, so one pure red pixel anywhere within them is enough.
    bool red = false;
    for (int y = dot.getY(); y < dot.getBottom(); ++y)
        for (int x = dot.getX(); x < dot.getRight(); ++x)
            red = red || picture.getPixelAt(x, y) == juce::Colours::red;
    EXPECT_TRUE(red) << "the dirty dot";
    EXPECT_EQ(carers().presetName->getText(), "Warm room");
}

}  // namespace
}  // namespace testproduct
