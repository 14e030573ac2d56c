// The framework's older film-strip look-and-feels: rotary sliders and button
// backgrounds drawn from pre-cut frame pictures, each at its own offset.
// Frames are plain images (no pixel scale); a disabled control is drawn at
// opacity 0.2. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz::legacy {

class FilmStripBaseLookAndFeel : public juce::LookAndFeel_V2
{
public:
    // Opacity of a disabled control's frame.
    static constexpr float kDisabledOpacity = 0.2f;

    // numFrames empty frames (none for 0 or less); the count never changes.
    explicit FilmStripBaseLookAndFeel(int numFrames);
    ~FilmStripBaseLookAndFeel() override = default;

    // An index outside the frames is logged and ignored.
    void setFrame(int index, const juce::Image& image, juce::Point<int> offset);
    int getNumFrames() const noexcept { return frames.size(); }
    // Writable; outside the frames a scratch empty frame's, emptied on each
    // such call.
    juce::Image& getFrameImage(int index);
    juce::Point<int>& getFrameOffset(int index);
    // An empty frame outside the frames.
    void getFrame(int index, juce::Image& image, juce::Point<int>& offset) const;

protected:
    struct Frame
    {
        juce::Image image;
        juce::Point<int> offset;
    };

    // Null outside the frames.
    const Frame* findFrame(int index) const noexcept;

private:
    Frame& scratchFrame();

    juce::Array<Frame> frames;
    Frame scratch;
};

// Frame 0 shows the minimum, frame N - 1 the maximum.
class FilmStripSliderLookAndFeel : public FilmStripBaseLookAndFeel
{
public:
    explicit FilmStripSliderLookAndFeel(int numFrames) : FilmStripBaseLookAndFeel(numFrames) {}

    // The frame for a position 0 ... 1: (int) (N x position), positions
    // outside taking the nearest end frame; -1 without frames.
    int frameForPosition(float sliderPosProportional) const noexcept;

    // The frame's picture at (x, y) plus its offset; width, height and the
    // angles play no part.
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

// Eight frames: 0 off, 1 off and mouse over, 2 off and pressed, 3 off and
// disabled; 4 to 7 the same toggled on.
class FilmStripButtonLookAndFeel : public FilmStripBaseLookAndFeel
{
public:
    static constexpr int kNumFrames = 8;

    FilmStripButtonLookAndFeel() : FilmStripBaseLookAndFeel(kNumFrames) {}

    // The first frame with a picture among the state's fall-backs; -1 when
    // none has one (nothing is drawn then).
    int chooseFrame(bool toggledOn, bool enabled, bool over, bool down) const noexcept;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

}  // namespace qz::legacy
