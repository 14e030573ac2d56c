// The frame of the song editor area: the song track view, the song scroll
// bar below it and the two zoom buttons. MVSongViewContainer zooms on the
// buttons' tags (0 in, 1 out); MRV2SongViewContainer builds the children and
// takes grooves dropped on the track.
#pragma once

#include <string>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/StringList.h"

class SkinImageSource;
class MidiDrumContainerListener;
class MidiLoop;
class MRV2SongMidiTrackView;
class MVSongMidiTrack;
class MVSongMidiTrackView;
class SongScrollBar;
class SongViewEditor;

class MVSongViewContainer : public VSTGUI::CViewContainer, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kTagZoomIn = 0;
    static constexpr int32_t kTagZoomOut = 1;

    explicit MVSongViewContainer(const VSTGUI::CRect& size);
    void valueChanged(VSTGUI::CControl* control) override;
    void dragMidiLoop(const VSTGUI::CPoint& where, MidiLoop* loop, bool autoScroll);

    SongScrollBar* getScrollBar() const { return scrollBar; }
    MVSongMidiTrackView* getTrackView() const { return trackView; }

    CLASS_METHODS_NOCOPY(MVSongViewContainer, CViewContainer)

protected:
    SongScrollBar* scrollBar = nullptr;
    MVSongMidiTrackView* trackView = nullptr;
};

class DrumSongTrackContainer : public MVSongViewContainer
{
public:
    using MVSongViewContainer::MVSongViewContainer;
    CLASS_METHODS_NOCOPY(DrumSongTrackContainer, MVSongViewContainer)
};

class MRV2SongViewContainer : public DrumSongTrackContainer
{
public:
    // Editor coordinates of the zoom-in button; zoom-out lies 26 pixels lower.
    static constexpr int32_t kZoomButtonX = 858;
    static constexpr int32_t kZoomButtonY = 538;
    static constexpr int32_t kZoomButtonStep = 26;

    MRV2SongViewContainer(const VSTGUI::CRect& size, SkinImageSource* images, SongViewEditor* editor,
                          MidiDrumContainerListener* blockListener, MVSongMidiTrack* track);

    // A groove dropped at a point of the container; the loop is the
    // container's from here on. True when it became a block.
    bool dropLoopAt(const VSTGUI::CPoint& where, MidiLoop* loop, const std::string& fileName, const std::string& name,
                    const StringList& pathParts, bool selectNew, int type);

    MRV2SongMidiTrackView* songView() const;
    VSTGUI::CControl* zoomButton(int i) const { return zoomButtons[i]; }
    // A time (beats) the next dropLoopAt places its block at in place of the
    // point's, used once; negative: the point's time.
    double nextDropTime = -1.0;

    CLASS_METHODS_NOCOPY(MRV2SongViewContainer, DrumSongTrackContainer)

private:
    SongViewEditor* editor;
    VSTGUI::CControl* zoomButtons[2] = {};
};
