// Sprite strips: cutting, fades, button and switch layouts, loaders from the
// repository and from files, painting, saving and reading back, and the
// two-resolution frame set.
#include "effects/gui/SpriteStripLoaders.h"
#include "effects/gui/TwoResolutionFrames.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/ImageTestBase.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

namespace {

using fixtures::near;

// Column x of a strip in a colour of its own.
juce::Colour columnColour(int x)
{
    // Red repeats every 256 columns and green steps by 60 at each repeat, so columns 37 and 293
    // share red 37 but have green 20 and 80. No two columns of the 300-pixel film look alike.
    return juce::Colour(static_cast<juce::uint8>(x % 256), static_cast<juce::uint8>(x / 256 * 60 + 20),
                        static_cast<juce::uint8>(200), static_cast<juce::uint8>(255));
}

class SpriteStrips : public ImageTest
{
protected:
    // Width and height are in logical pixels; the picture itself is scale times larger, so 4 x 3
    // at scale 2 is filled as 8 x 6 pixels.
    void add(const juce::String& name, juce::Colour colour, int width = 6, int height = 4, int scale = 1)
    {
        repository.setImage(name, qz::ScaledImage::fromImage(filled(width * scale, height * scale, colour), scale));
    }

    // The colour in the middle of a frame's picture; transparent for none.
    static juce::Colour middle(const qz::SpriteStrip& strip, int index)
    {
        // A missing picture gives the default, transparent colour, so an empty slot can be
        // compared in the same table as a painted one. getPixelAt takes logical coordinates here,
        // hence the logical size.
        const auto& image = strip.getFrame(index).image;
        return image.isNull() ? juce::Colour() : image.getPixelAt(image.getLogicalWidth() / 2,
                                                                   image.getLogicalHeight() / 2);
    }

    qz::StuffRepository repository;
};

TEST_F(SpriteStrips, CuttingGivesEqualFramesAndLeavesTheRestUnused)
{
    juce::Image film(juce::Image::ARGB, 300, 50, true);
    for (int x = 0; x < 300; ++x)
        film.clear({x, 0, 1, 50}, columnColour(x));
    repository.setImage("/film", qz::ScaledImage::fromImage(film, 1));
    struct Case
    {
        int count, width;
    };
    // The width is 300 / count rounded down, so 7 frames get 42 columns each. With 300 frames each
    // is a single column, the narrowest possible cut.
    for (const auto& c : {Case{4, 75}, Case{7, 42}, Case{300, 1}})
    {
        const auto strip = qz::cutSpriteStrip(repository, "/film", c.count, false);
        ASSERT_NE(strip, nullptr) << c.count;
        ASSERT_EQ(strip->getNumFrames(), c.count);
        for (int i = 0; i < c.count; ++i)
        {
            const auto& image = strip->getFrame(i).image.getImage();
            ASSERT_EQ(image.getWidth(), c.width);
            ASSERT_EQ(image.getHeight(), 50);
            EXPECT_EQ(image.getPixelAt(0, 10), columnColour(i * c.width)) << c.count << " frame " << i;
            EXPECT_EQ(image.getPixelAt(c.width - 1, 49), columnColour(i * c.width + c.width - 1));
        }
    }
    // Into 7: frame 6 ends at column 293; columns 294 to 299 are in no frame.
    const auto seven = qz::cutSpriteStrip(repository, "/film", 7, false);
    EXPECT_EQ(seven->getFrame(6).image.getImage().getPixelAt(41, 0), columnColour(293));

    // Frames share the film's pixels and keep its scale.
    repository.setImage("/film2x", qz::ScaledImage::fromImage(film, 2));
    // Cut vertically into 5, the 50 rows give 10 pixels each, or 5 logical pixels at scale 2; the
    // width of 300 pixels becomes 150.
    const auto vertical = qz::cutSpriteStrip(repository, "/film2x", 5, true);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getFrame(4).image.getScale(), 2);
    EXPECT_EQ(vertical->getFrame(4).image.getImage().getBounds(), juce::Rectangle<int>(0, 0, 300, 10));
    EXPECT_EQ(vertical->getFrame(4).image.getBounds(), juce::Rectangle<int>(0, 0, 150, 5));
    // This writes to the film after the cut. Row 45 lies in frame 4, which starts at row 40, so
    // the pixel turns up at row 5 there; a frame with pixels of its own would keep the old colour.
    film.setPixelAt(5, 45, juce::Colours::black);
    EXPECT_EQ(vertical->getFrame(4).image.getImage().getPixelAt(5, 5), juce::Colours::black);

    clearErrorLog();
    EXPECT_EQ(qz::cutSpriteStrip(repository, "/none", 4, false), nullptr);
    EXPECT_EQ(qz::cutSpriteStrip(repository, "/film", 0, false), nullptr);
    EXPECT_EQ(qz::cutSpriteStrip(repository, "/film", 301, false), nullptr);
    EXPECT_NE(errorLogText().find("too small for 301 frames"), std::string::npos);
}

TEST_F(SpriteStrips, FadesBlendTheOnPictureOverTheOffPicture)
{
    add("/lamp/on", juce::Colour(0xffff0000), 4, 3, 2);
    const auto alone = qz::makeFadeSpriteStrip(repository, "/lamp", 3);
    ASSERT_NE(alone, nullptr);
    // Frame i of n has the on picture at opacity i / (n - 1): 0, 1/2 and 1 for three frames. With
    // no off picture beneath, that opacity is the alpha itself.
    const int alphas[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i)
    {
        const auto& image = alone->getFrame(i).image;
        EXPECT_EQ(image.getScale(), 2);
        EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 4, 3));
        EXPECT_NEAR(image.getPixelAt(2, 1).getAlpha(), alphas[i], 1) << i;
    }

    add("/lamp/off", juce::Colour(0xff0000ff), 4, 3, 2);
    const auto fade = qz::makeFadeSpriteStrip(repository, "/lamp/", 5);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(middle(*fade, 0), juce::Colour(0xff0000ff));
    // Half of red 255 and half of blue 255 are both about 0x80; at a quarter, red is 0x40 and blue
    // 0xbf. The tolerance of 2 takes up rounding, while the first and last frames must match
    // exactly.
    EXPECT_TRUE(near(middle(*fade, 2), juce::Colour(0xff800080), 2));
    EXPECT_TRUE(near(middle(*fade, 1), juce::Colour(0xff4000bf), 2));   // on at a quarter
    EXPECT_EQ(middle(*fade, 4), juce::Colour(0xffff0000));

    // A single frame would make n - 1 zero, so there is no fade to compute and no strip.
    EXPECT_EQ(qz::makeFadeSpriteStrip(repository, "/lamp", 1), nullptr);
    EXPECT_EQ(qz::makeFadeSpriteStrip(repository, "/missing", 3), nullptr);
}

TEST_F(SpriteStrips, ButtonAndSwitchLayouts)
{
    const juce::Colour left(0xff101010), right(0xff202020), rightPressed(0xff303030), on(0xff404040),
        mid(0xff505050), released(0xff606060), pressed(0xff707070);
    add("/sw/left", left);
    add("/sw/right", right);
    add("/sw/right-pressed", rightPressed);
    add("/lit/on", on);
    add("/lit/mid", mid);
    add("/push/released", released);
    add("/half/pressed", pressed);
    add("/both/on", on);
    add("/both/off", left);
    add("/both/mid", mid);
    add("/both/off-pressed", pressed);
    const juce::Colour none;

    struct Case
    {
        const char* folder;
        int kind;
        // Slots 0 to 3 belong to off and 4 to 7 to on; 0 and 4 are the resting states, 2 and 6 the
        // pressed ones. An entry of none demands an empty slot.
        juce::Colour frames[8];
    };
    // In "/sw" the picture "right-pressed" follows "right": kind 2 uses "right" for off and so
    // puts it in slot 2, while kind 3 uses it for on and puts it in slot 6.
    const Case cases[] = {
        // Kind 2: off "right" at 0, on "left" at 4, the pressed off at 2.
        {"/sw", 2, {right, none, rightPressed, none, left, none, none, none}},
        {"/sw/", 2, {right, none, rightPressed, none, left, none, none, none}},
        {"/sw", 3, {left, none, none, none, right, none, rightPressed, none}},
        // Kind 4: "on" only, with "mid" for both pressed states.
        {"/lit", 4, {none, none, mid, none, on, none, mid, none}},
        // A pressed variant replaces "mid" in its own state only.
        {"/both", 4, {left, none, pressed, none, on, none, mid, none}},
    };
    for (const auto& c : cases)
    {
        const auto strip = qz::loadSwitchSpriteStrip(repository, c.folder, c.kind);
        ASSERT_NE(strip, nullptr) << c.folder << " " << c.kind;
        ASSERT_EQ(strip->getNumFrames(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(middle(*strip, i), c.frames[i]) << c.folder << " kind " << c.kind << " frame " << i;
        EXPECT_EQ(strip->getFrame(0).position, juce::Point<int>());
    }
    EXPECT_EQ(qz::loadSwitchSpriteStrip(repository, "/sw", 4), nullptr);   // no on/off pictures there
    EXPECT_EQ(qz::loadSwitchSpriteStrip(repository, "/sw", 9), nullptr);
    // No folder here holds "up" or "down", so the names of kind 0 are compared directly.
    EXPECT_EQ(qz::switchImageNames(0), std::make_pair(juce::String("up"), juce::String("down")));

    // One of the two pictures is enough for a push button strip; the other slot stays empty. "/sw"
    // has neither and gives no strip.
    const auto push = qz::loadPushButtonSpriteStrip(repository, "/push");
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(middle(*push, 0), released);
    EXPECT_EQ(middle(*push, 2), none);
    const auto half = qz::loadPushButtonSpriteStrip(repository, "/half");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(middle(*half, 2), pressed);
    EXPECT_EQ(qz::loadPushButtonSpriteStrip(repository, "/sw"), nullptr);

    const auto lamp = qz::loadOnOffSpriteStrip(repository, "/lit");
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->getNumFrames(), 2);
    EXPECT_EQ(middle(*lamp, 0), none);
    EXPECT_EQ(middle(*lamp, 1), on);
    EXPECT_EQ(qz::loadOnOffSpriteStrip(repository, "/sw"), nullptr);
}

TEST_F(SpriteStrips, LoadersFromTheRepositoryAndFromFiles)
{
    for (int i = 0; i < 3; ++i)
        add(juce::String::formatted("/knob/%02d", i), fixtures::blockColour(i, 0));
    const auto knob = qz::loadSpriteStripFromRepository(3, repository, "/knob/%02d");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(middle(*knob, 2), fixtures::blockColour(2, 0));
    // Index 3 would need "/knob/03", which is not there, and one missing picture fails the whole
    // strip.
    EXPECT_EQ(qz::loadSpriteStripFromRepository(4, repository, "/knob/%02d"), nullptr);
    // The index is an integer; a formatter given "%s" would take it for a pointer, so the pattern
    // has to be refused before it is used.
    EXPECT_EQ(qz::loadSpriteStripFromRepository(3, repository, "/knob/%s"), nullptr);

    // Files in full-path order ignoring case; every name needs a scale mark.
    const juce::File frames = scratch().getChildFile("frames");
    frames.createDirectory();
    // The files are written in reverse and with mixed case. Ignoring case the order is f0, F1, f2,
    // which matches the colours 0, 1, 2; ordered with case, "F1" would come first and frame 0
    // would show colour 1.
    const char* names[] = {"f2@2x.png", "F1@2x.png", "f0@2x.png"};
    for (int i = 0; i < 3; ++i)
    {
        fixtures::Png png;
        png.width = 8;
        png.height = 6;
        png.fill = fixtures::blockColour(2 - i, 1);
        fixtures::writePng(frames.getChildFile(names[i]).getFullPathName().toStdString(), png);
    }
    testsupport::writeFile(frames.getChildFile("notes.txt").getFullPathName().toStdString(), "not a frame");
    const auto fromFolder = qz::loadSpriteStripFromFolder(frames, "*.png");
    ASSERT_NE(fromFolder, nullptr);
    ASSERT_EQ(fromFolder->getNumFrames(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(middle(*fromFolder, i), fixtures::blockColour(i, 1)) << i;
        EXPECT_EQ(fromFolder->getFrame(i).image.getScale(), 2);
        EXPECT_EQ(fromFolder->getFrame(i).image.getBounds(), juce::Rectangle<int>(0, 0, 4, 3));
    }
    EXPECT_EQ(qz::loadSpriteStripFromFolder(frames, "*.jpg"), nullptr);
    EXPECT_EQ(qz::loadSpriteStripFromFolder(frames, "*"), nullptr);   // notes.txt gives no picture

    const auto numbered = qz::loadSpriteStripFromNumberedFiles(1, frames, "f%d@2x.png");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(middle(*numbered, 0), fixtures::blockColour(0, 1));
    // File names compare with case: "f1@2x.png" is not there.
    EXPECT_EQ(qz::loadSpriteStripFromNumberedFiles(3, frames, "f%d@2x.png"), nullptr);
}

TEST_F(SpriteStrips, BoundsExtentAndPainting)
{
    qz::SpriteStrip strip(3);
    EXPECT_TRUE(strip.getBounds().isEmpty());
    strip.setFrame(1, {qz::ScaledImage::fromImage(filled(80, 80, juce::Colours::red), 2), {10, 5}});
    EXPECT_EQ(strip.getBounds(), juce::Rectangle<int>(10, 5, 40, 40));
    // The bounds start at the picture's corner, the extent at the origin: 10 + 40 = 50 wide and 5
    // + 40 = 45 high.
    EXPECT_EQ(strip.getExtent(), juce::Rectangle<int>(0, 0, 50, 45));
    strip.setFrame(2, {qz::ScaledImage::fromImage(filled(10, 10, juce::Colours::blue), 1), {60, 0}});
    // The union runs from (10, 0) to (70, 45). The red picture of 80 pixels counts as 40 because
    // its scale is 2.
    EXPECT_EQ(strip.getBounds(), juce::Rectangle<int>(10, 0, 60, 45));
    strip.setFrame(3, {qz::ScaledImage::fromImage(filled(10, 10, juce::Colours::blue), 1), {100, 100}});
    EXPECT_EQ(strip.getNumFrames(), 3);   // never grows
    EXPECT_EQ(strip.getBounds(), juce::Rectangle<int>(10, 0, 60, 45));

    // Frame 1 painted at 1x: its 40 x 40 logical pixels at (10, 5), fully
    // opaque, then at the inactive opacity.
    juce::Image target(juce::Image::ARGB, 60, 50, true);
    {
        juce::Graphics g(target);
        strip.paintIndexedFrame(g, 1, true);
        strip.paintIndexedFrame(g, 0, true);    // no picture
        strip.paintIndexedFrame(g, 7, true);    // no frame
    }
    fixtures::keepPicture(target, "strip-frame-1");
    EXPECT_EQ(target.getPixelAt(10, 5), juce::Colours::red);
    EXPECT_EQ(target.getPixelAt(49, 44), juce::Colours::red);
    EXPECT_EQ(target.getPixelAt(9, 5).getAlpha(), 0);
    EXPECT_EQ(target.getPixelAt(50, 44).getAlpha(), 0);
    juce::Image dim(juce::Image::ARGB, 60, 50, true);
    {
        juce::Graphics g(dim);
        strip.paintIndexedFrame(g, 1, false);
    }
    EXPECT_NEAR(dim.getPixelAt(30, 20).getAlpha(), 128, 1);

    // Copies share the pictures and keep every field.
    strip.hitKind = 1;
    strip.inactiveOpacity = 0.25f;
    const qz::SpriteStrip copy = strip;
    EXPECT_EQ(copy.hitKind, 1);
    EXPECT_EQ(copy.inactiveOpacity, 0.25f);
    // juce::Image compares by shared pixel data, so this holds only if copying the strip did not
    // duplicate the picture.
    EXPECT_EQ(copy.getFrame(1).image.getImage(), strip.getFrame(1).image.getImage());
}

TEST_F(SpriteStrips, SavedStripsReadBackThroughLibpng)
{
    qz::SpriteStrip strip(3);
    for (int i = 0; i < 3; ++i)
    {
        // Each frame needs a new picture: copies share their pixels, so repainting one picture
        // three times would leave all frames with the last colour.
        auto image = qz::ScaledImage::createBlank(5, 4, 2);
        image.clearRegion({0, 0, 5, 4}, fixtures::blockColour(i, 2));
        // The white mark covers logical pixel (4, 3), that is pixels 8 to 9 by 6 to 7 at scale 2;
        // reading (9, 7) later checks that the far corner was saved as well.
        image.clearRegion({4, 3, 1, 1}, juce::Colours::white);
        strip.setFrame(i, {image, {}});
    }
    const juce::File out = scratch().getChildFile("saved/frames");
    ASSERT_TRUE(qz::saveSpriteStripFrames(strip, out, "knob_%02d"));
    for (int i = 0; i < 3; ++i)
    {
        const auto png = fixtures::readPng(out.getChildFile("knob_0" + juce::String(i) + "@2x.png")
                                               .getFullPathName()
                                               .toStdString());
        ASSERT_EQ(png.width, 10);
        ASSERT_EQ(png.height, 8);
        EXPECT_EQ(png.at(1, 1), fixtures::blockColour(i, 2));
        EXPECT_EQ(png.at(9, 7), juce::Colours::white);
    }
    // The save adds "@2x" to the name from the pictures' scale, but the loader does not, so here
    // the pattern has to contain it.
    const auto again = qz::loadSpriteStripFromNumberedFiles(3, out, "knob_%02d@2x.png");
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(middle(*again, i), fixtures::blockColour(i, 2));

    ASSERT_TRUE(qz::saveSpriteStripAsStrip(strip, scratch(), "stacked"));
    const auto stacked = fixtures::readPng(file("stacked@2x.png").getFullPathName().toStdString());
    ASSERT_EQ(stacked.width, 10);
    ASSERT_EQ(stacked.height, 24);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(stacked.at(3, 8 * i + 2), fixtures::blockColour(i, 2)) << i;
        EXPECT_EQ(stacked.at(9, 8 * i + 7), juce::Colours::white) << i;
    }
    // Read back and cut again, the frames are the saved ones.
    repository.setImage("/stacked", qz::ScaledImage::loadFromFile(file("stacked@2x.png")));
    const auto cut = qz::cutSpriteStrip(repository, "/stacked", 3, true);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(middle(*cut, 1), fixtures::blockColour(1, 2));

    // A frame without a picture cannot be saved; nor can an empty strip.
    strip.setFrame(1, {});
    EXPECT_FALSE(qz::saveSpriteStripFrames(strip, out, "gap_%d"));
    // The save reports failure for the gap at frame 1 but still writes frame 2, so a false result
    // does not mean that the folder is unchanged.
    EXPECT_TRUE(out.getChildFile("gap_2@2x.png").existsAsFile());
    EXPECT_FALSE(qz::saveSpriteStripAsStrip(qz::SpriteStrip(0), scratch(), "none"));
    testsupport::writeFile(folder.file("occupied"), "a file, not a folder");
    EXPECT_FALSE(qz::saveSpriteStripFrames(strip, file("occupied"), "x%d"));
}

using TwoResolution = SpriteStrips;

TEST_F(TwoResolution, FramesForBothDensitiesAndTheStripThatSuitsTheDisplay)
{
    qz::TwoResolutionFrames frames;
    frames.setUp(2, 32, 64, {32, 32});   // a 64-pixel picture shown at 32 logical pixels
    ASSERT_EQ(frames.getNumFrames(), 2);
    frames.setFrame(0, fixtures::blockPicture());
    frames.setFrame(5, fixtures::blockPicture());   // outside: ignored

    const auto& once = frames.frames1x.getFrame(0).image;
    const auto& twice = frames.frames2x.getFrame(0).image;
    EXPECT_EQ(once.getScale(), 1);
    EXPECT_EQ(twice.getScale(), 2);
    // The pictures are one logical pixel larger than the 32 asked for: 33 pixels at 1x and 66 at
    // 2x.
    EXPECT_EQ(once.getImage().getWidth(), 33);
    EXPECT_EQ(twice.getImage().getWidth(), 66);
    fixtures::keepPicture(twice.getImage(), "two-resolution-2x");
    // The same logical point shows the same block at both densities.
    for (const auto& [bx, by] : {std::pair{1, 1}, std::pair{5, 2}, std::pair{6, 6}})
    {
        // A block is 4 pixels wide at 1x and 8 at 2x, and the added half block reads its middle:
        // block (5, 2) is sampled at (22, 10) and (44, 20).
        EXPECT_TRUE(near(once.getImage().getPixelAt(4 * bx + 2, 4 * by + 2), fixtures::blockColour(bx, by)));
        EXPECT_TRUE(near(twice.getImage().getPixelAt(8 * bx + 4, 8 * by + 4), fixtures::blockColour(bx, by)));
    }
    // The hit circle: radius the source size around the offset, at 1x.
    EXPECT_EQ(frames.frames1x.hitKind, 1);
    EXPECT_EQ(frames.frames2x.hitCircleBox, frames.frames1x.hitCircleBox);
    EXPECT_EQ(frames.frames1x.hitCircleBox.getCentre(), juce::Point<float>(16.5f, 16.5f));
    EXPECT_EQ(frames.frames1x.hitCircleBox.getWidth(), 64.0f);
    // The box runs from -15.5 to 48.5 on both axes, so the rectangle around it goes from -16 to
    // 49, 65 pixels wide.
    EXPECT_EQ(frames.frames1x.hitRectangle, frames.frames1x.hitCircleBox.getSmallestIntegerContainer());

    displayScale(1.5);
    // Addresses are compared, so getFrames must return the member itself and follow the display
    // scale between calls. A scale of 1.5 already takes the 2x set.
    EXPECT_EQ(&frames.getFrames(), &frames.frames2x);
    displayScale(2.0);
    EXPECT_EQ(&frames.getFrames(), &frames.frames2x);
    displayScale(1.0);
    EXPECT_EQ(&frames.getFrames(), &frames.frames1x);

    qz::TwoResolutionFrames untouched;
    untouched.setUp(4, 0, 64, {});
    // With a size of 0 the set-up gives no frames: the count is 0 though 4 were asked for.
    EXPECT_EQ(untouched.getNumFrames(), 0);
}

TEST_F(TwoResolution, NumberedFilesAndGrids)
{
    for (int i = 0; i < 3; ++i)
    {
        fixtures::Png png;
        png.width = 16;
        png.height = 16;
        png.fill = fixtures::blockColour(i, 3);
        fixtures::writePng(folder.file("pos" + std::to_string(i) + ".png"), png);
    }
    qz::TwoResolutionFrames frames;
    frames.setUp(3, 16, 16, {8, 8});
    EXPECT_TRUE(frames.loadNumberedFiles(scratch(), "pos%d.png"));
    EXPECT_EQ(middle(frames.frames1x, 2), fixtures::blockColour(2, 3));
    EXPECT_EQ(middle(frames.frames2x, 1), fixtures::blockColour(1, 3));
    frames.setUp(4, 16, 16, {8, 8});
    // The strip loaders give no strip at all when a file is missing; this one fills the frames in
    // place, so a false result can leave a partly filled set.
    EXPECT_FALSE(frames.loadNumberedFiles(scratch(), "pos%d.png"));   // no pos3.png
    EXPECT_EQ(middle(frames.frames1x, 2), fixtures::blockColour(2, 3));   // those before stay

    // A grid of 2 rows x 3 columns of 10 x 10 cells, cell (row, column) in
    // blockColour(column, row).
    fixtures::Png grid;
    grid.width = 30;
    grid.height = 20;
    grid.blocks = 10;
    fixtures::writePng(folder.file("grid.png"), grid);
    struct Case
    {
        bool rowMajor;
        std::pair<int, int> cells[6];   // (column, row) of frame i
    };
    // Row by row, frame i is column i % 3 and row i / 3; column by column it is column i / 2 and
    // row i % 2. Frame 4 is thus cell (1, 1) in the first case and (2, 0) in the second.
    const Case cases[] = {{true, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
                          {false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}}};
    for (const auto& c : cases)
    {
        qz::TwoResolutionFrames cells;
        cells.setUp(6, 10, 10, {5, 5});
        ASSERT_TRUE(cells.loadGrid(file("grid.png"), 2, 3, c.rowMajor));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(middle(cells.frames1x, i), fixtures::blockColour(c.cells[i].first, c.cells[i].second))
                << "row major " << c.rowMajor << " frame " << i;
    }
    qz::TwoResolutionFrames none;
    none.setUp(2, 10, 10, {});
    EXPECT_FALSE(none.loadGrid(file("missing.png"), 2, 3, true));
    // No cells can be cut from zero rows, so the load fails even with a readable file.
    EXPECT_FALSE(none.loadGrid(file("grid.png"), 0, 3, true));
}

}  // namespace
