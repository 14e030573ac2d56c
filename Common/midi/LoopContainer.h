// One groove block placed on a song track: a window of a loop's time axis at
// a position of the track. The base of the blocks (positions, where the groove
// comes from (BlockOrigin), part type, selection, the binding to the bar that
// shows it); MidiContainer adds the loop itself.
//
// Times are beats. Loop time is a time on the loop's own axis; track position
// = Offset + loop time.
#pragma once

#include <string>

#include "midi/BlockOrigin.h"
#include "foundation/ChunkReader.h"
#include "foundation/StringList.h"

class LoopGUIBox;
class TextStream;

class LoopContainer : public ChunkReader, public BlockOrigin
{
public:
    LoopContainer() = default;
    LoopContainer(const LoopContainer&) = delete;
    LoopContainer& operator=(const LoopContainer&) = delete;
    ~LoopContainer() override = default;

    // Chunk text: the base accepts and ignores every key.
    int handleEntry(ReaderContext& ctx) override;
    int endBlock(ReaderContext&) override { return 1; }

    virtual void setNotifyGui(bool on) { notifyGui = on; }
    // Called on every fresh copy made by clone.
    virtual void onCloned() {}
    virtual void refreshGui();
    virtual void setBrowserPathParts(const StringList& parts) { browserPathParts = parts; }
    virtual void setFavoritePathParts(const StringList& parts) { favoritePathParts = parts; }
    // Moves the block later by beats.
    virtual void slide(double /*beats*/) {}
    // Moves the visible start to a track position; false (nothing changes)
    // when it lies after the visible end.
    virtual bool resizeStart(double position);
    // Moves the visible end to a track position; false when it lies before
    // the visible start.
    virtual bool resizeEnd(double position);
    virtual void stretch(double /*factor*/) {}
    virtual void writeLoopText(TextStream& /*out*/) {}
    // Puts the playback cursor on the first event.
    virtual void rewind() {}
    // A copy the caller owns; none from the base.
    [[nodiscard]] virtual LoopContainer* clone() { return nullptr; }
    virtual void setSelected(bool value);
    virtual bool isSelected() const { return selected; }

    double getStartPosition() const { return Offset + StartTime; }
    double getEndPosition() const { return Offset + EndTime; }
    double getLength() const { return EndTime - StartTime; }
    double getRealEndPosition() const { return Offset + RealEndTime; }
    double getRealEndTime() const { return RealEndTime; }
    void setOffset(double x);
    // Places the block so that its visible start lies at x.
    void setStartPosition(double x) { setOffset(x - StartTime); }
    void resetStartTime();
    void resetEndTime();
    void setRow(int value, bool refresh);
    // After a read from text, whose times were each kept within the song's
    // bounds as they were read (songlimits::beatsWithinSong): the visible
    // part and the loop material no longer than the longest song.
    void keepTimesWithinSong();
    void setName(const std::string& text);
    // The part type the name tells (the browser path when the name is empty):
    // fill, intro, bridge, pre-chorus, chorus, outro or ending as its words
    // say, else verse.
    void setTypeFromName(const std::string& text);
    void clearGuiBox() { box = nullptr; }

    double RealStartTime = 0.0;   // beats; kept and saved only
    double RealEndTime = 0.0;     // beats: length of the loop material
    double StartTime = 0.0;       // loop time where the visible part begins
    double EndTime = 0.0;         // loop time where it ends
    double Offset = 0.0;          // track position of loop time 0
    bool notifyGui = true;
    bool mute = false;
    LoopGUIBox* box = nullptr;    // not owned
    int type = 1;
    int row = 0;
    double Stretch = 1.0;         // product of the stretch factors applied
    bool overlay = false;
    bool selected = false;

protected:
    bool guiRefreshWanted() const { return box != nullptr && notifyGui; }
};
