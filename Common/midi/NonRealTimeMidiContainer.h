// A groove block whose playing loop is rebuilt from an unedited original
// whenever a block-wide setting (swing, flam, more/less) changes, so repeated
// processing never loses the original's edits. The base of the song editor's
// drum block.
#pragma once

#include <cstdint>

#include "midi/MidiContainer.h"

class MidiFile;

// Reads a MIDI file for the "FileName" key (a cache of groove files, or the disk).
class MidiFileSource
{
public:
    virtual ~MidiFileSource() = default;
    // Fills file from path (flags 0); true on success.
    virtual bool readMidiFile(int flags, const std::string& path, MidiFile& file) = 0;
};

// Changes the rebuilt playing loop in place at the end of every rebuild.
class LoopPostProcessor
{
public:
    virtual ~LoopPostProcessor() = default;
    virtual void process(MidiLoop& loop) = 0;
};

class NonRealTimeMidiContainer : public MidiContainer
{
public:
    // One holder reference to each loop (none allowed); the file source and
    // the post-processor are not owned and may be none.
    NonRealTimeMidiContainer(MidiLoop* playingLoop, MidiLoop* original, MidiFileSource* source,
                             LoopPostProcessor* processor);
    ~NonRealTimeMidiContainer() override;

    int handleEntry(ReaderContext& ctx) override;
    void writeLoopText(TextStream& out) override;
    // A copy with copies of both loops and the same settings.
    [[nodiscard]] NonRealTimeMidiContainer* clone() override;

    // Takes another block's original loop and settings, then rebuilds.
    virtual void copyEditsFrom(NonRealTimeMidiContainer& other);
    // Replaces one controller's events in both loops by the other block's.
    virtual void replaceControllerLane(NonRealTimeMidiContainer& other, int controller);

    MidiLoop* getOriginalLoop() const { return originalLoop; }
    // One reference to the new original (none allowed); no rebuild.
    void setOriginalLoop(MidiLoop* loop);
    // The playing loop anew from the original: copied, swung, post-processed.
    void rebuild();
    void setFlam(float amount, float value, bool doRebuild);
    void setSwing(float amount, bool doRebuild);
    void setMoreLess(float amount, bool doRebuild);
    // The playing loop becomes the new original; more/less and flam go neutral.
    void commitEdits();

    MidiLoop* originalLoop = nullptr;   // one holder reference
    MidiFileSource* fileSource = nullptr;
    LoopPostProcessor* postProcessor = nullptr;
    float Flam = 0.0f;
    float flamValue = 0.0f;              // stored with the flam amount; read by nothing
    float Swing = 0.0f;
    float MoreLess = 0.5f;               // 0.5 is neutral
    uint32_t Id = 0;

private:
    // Takes the lock, waits for a playback pass to end and marks the edit in
    // `readers` and the playing loop's busy flag.
    class RebuildGuard
    {
    public:
        explicit RebuildGuard(NonRealTimeMidiContainer& container);
        ~RebuildGuard();
        RebuildGuard(const RebuildGuard&) = delete;
        RebuildGuard& operator=(const RebuildGuard&) = delete;

    private:
        NonRealTimeMidiContainer& container_;
    };
};
