// A groove block that holds its loop: playback of one audio block's events on
// the audio thread (try-lock, never waits), transposition and velocity offset,
// section copies, controller-lane edits and the block's chunk text.
//
// Threads: renderEvents runs on the audio thread; everything else on the GUI
// thread. The audio thread only try-locks `lock`, then marks itself in
// `readers` and sets the loop's busy flag; an edit that must not overlap a
// playback pass takes the lock (waiting), waits until `readers` is 0 and marks
// itself in it, so the audio thread skips the block while the edit runs.
// Operations that move the block or replace its loop rely on the caller to
// keep playback away (the track's edit level, suspended processing).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "midi/LoopContainer.h"
#include "foundation/Lock.h"

class BlockEventBuffer;
class LoopGUIBox;
class LoopRect;
class MidiLoop;
class PieceParser;

class MidiContainer : public LoopContainer
{
public:
    // Takes one holder reference to the loop (none allowed); the visible part
    // is the loop's rounded length.
    explicit MidiContainer(MidiLoop* loop);
    ~MidiContainer() override;

    int handleEntry(ReaderContext& ctx) override;
    // True when the block has a loop.
    int endBlock(ReaderContext& ctx) override;
    int readBlock(ReaderContext& ctx) override;
    void refreshGui() override { updateGui(false); }
    void slide(double beats) override;
    void stretch(double factor) override;
    void writeLoopText(TextStream& out) override;
    void rewind() override;
    [[nodiscard]] MidiContainer* clone() override;

    virtual void updateGui(bool animate);
    // The events of one audio block. position: track position at the block's
    // first frame (beats); frames: frames to cover; tempo: beats per minute;
    // channel: 0..15 replaces every played event's channel, -1 keeps it;
    // velocityOffset: added to note-on velocities; frameOffset: added to every
    // frame; emit false advances the cursor without writing. Audio thread.
    virtual void renderEvents(double position, int32_t frames, double tempo, int channel,
                              int velocityOffset, float sampleRate, BlockEventBuffer& buffer,
                              int32_t frameOffset, bool emit);
    // The events of loop time [StartTime + from, min(EndTime, StartTime + to))
    // moved to 0, transposed and velocity-offset as they play; the caller owns
    // it. None without a loop.
    [[nodiscard]] virtual std::unique_ptr<MidiLoop> copySection(double from, double to) const;
    // The whole loop as a new block at track position 0; the caller owns it.
    [[nodiscard]] virtual MidiContainer* cloneUntrimmed();
    // The block's events as chunk lines (the track writes the braces).
    virtual void writeEventsText(TextStream& out, int part);
    // Copies one controller's lane of another block over [from, to) (loop
    // time), filling gaps in steps of `step` beats with the previous value.
    virtual void copyControllerLane(MidiContainer* source, int controller, double from, double to,
                                    double step);

    // Binds the bar (none unbinds); the bar learns its block and reads its loop.
    void setGuiBox(LoopGUIBox* newBox);
    LoopRect* getDrumRect();
    void setFileName(std::string text) { FileName = std::move(text); }
    MidiLoop* getLoop() const { return loop; }
    // Replaces the loop (one reference each); the visible part becomes the new
    // loop's rounded length. StartTime, Offset and Stretch stay.
    void setMidiLoop(MidiLoop* newLoop);
    // The cursor on the first event at or after a track position.
    void seek(double position);
    // Inserts an event at a track position (raised to loop time 0); the block
    // grows when it lands after its end. False without a loop.
    bool insertEventAt(double position, int status, int data1, int data2);
    // Sets the channel of every channel event; other values are ignored.
    void setChannel(int channel);
    void addTranspose(int delta);
    void setTranspose(int value);
    void addVelocity(int delta);
    void quantize(double grid, double wrapLength);
    // Removes a note's events inside [from, to) (track positions, cut to the
    // visible part), closing a note that sounds into the window.
    void clearNoteRange(int note, double from, double to);
    void mergeLoop(const MidiLoop& source);
    void mergeContainer(MidiContainer& other);
    // Replaces the loop with the first track (or all tracks merged) of a MIDI
    // file. False when the file cannot be read or yields no loop; the block is
    // then without a loop.
    bool loadMidiFile(const std::string& path);
    void setPieceParser(std::unique_ptr<PieceParser> parser);
    PieceParser* getPieceParser() const { return pieceParser.get(); }
    void removeControllerRange(double from, double to, int controller);
    void offsetControllerRange(double from, double to, int controller, int delta);
    void drawControllerLine(double from, int fromValue, double to, int toValue, int controller,
                            double step);

    Lock lock;
    std::string inputWrapper[2] = {"-", "-"};
    int Transpose = 0;            // semitones added to played notes
    int Velocity = 0;             // added to played note-on velocities
    // Next event to play (an index into the loop's events). The audio thread
    // moves it while playing and the track may rewind it from there, while a
    // rebuild on the GUI thread rewinds it too: atomic.
    std::atomic<std::size_t> cursor{0};
    bool controllerRecorded = false;
    bool eventsRead = false;
    std::atomic<int32_t> readers{0};

    // Takes the lock (waiting), waits until no playback pass runs and marks
    // the edit in `readers`; the guard undoes it.
    class EditGuard
    {
    public:
        explicit EditGuard(MidiContainer& container);
        ~EditGuard();
        EditGuard(const EditGuard&) = delete;
        EditGuard& operator=(const EditGuard&) = delete;

    private:
        MidiContainer& container_;
    };

protected:
    // Copies the fields clone and cloneUntrimmed share into a fresh copy.
    void copyCommonInto(MidiContainer& copy) const;
    // Takes a loop read from a file; the old one goes only when a new one came.
    bool readMidiFileKeepingLoop(const std::string& path);

    MidiLoop* loop = nullptr;     // one holder reference
    std::unique_ptr<PieceParser> pieceParser;
};
