// The main editor's More/Less and velocity changes on worker threads. The GUI
// thread owns every field: it starts a worker on private copies of the
// selected blocks, and its idle pass collects the result and joins the
// worker. A worker writes only its copies and the results marked below,
// before its done flag (release); the GUI thread reads them after that flag
// (acquire). The rhythm engines are the amount worker's and the GUI
// thread's own (the room test), never shared between the two.
//
// The part holds the editor's changer methods (startAmountChange,
// startVelocityChange, stopChangerThreads, collectChangerThreads and the
// worker bodies computeAmountSteps, applyVelocityFactor,
// finishVelocityChange); the editor keeps them as forwards, since a derived
// editor may put its own worker bodies in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "songtrack/BlockAmountChanger.h"
#include "songtrack/BlockWorkCopies.h"
#include "gui/editor/main/ChangerThreads.h"

class ChangerListener;
class KitNoteListener;
class MidiDrumContainer;
class RhythmEngineLink;
struct SongAreaState;
struct SongAreaViews;

class EditorChangers
{
public:
    // What a change reaches of the window besides its own state.
    struct Window
    {
        ChangerWork& work;                                // the editor's worker bodies and done flags
        SongAreaViews& songArea;                          // the selected blocks and the track they live on
        ChangerListener& listener;                        // the percussion variations; hears the results
        std::function<std::vector<int32_t>()> selectedPieces;   // the kit pieces' selection
        SongAreaState& songState;                         // the sign piece a collected change focuses
        std::function<KitNoteListener&()> blockListener;  // the song blocks' kit (made on first use)
        std::function<int32_t()> drumViews;               // kit pieces that are drums
        std::function<void()> noRhythmNetwork;            // tells the user More/Less cannot work
    };
    explicit EditorChangers(Window window);

    void startAmountChange(double amount, int32_t index, bool flag);
    void startVelocityChange(double factor);
    // Asks running threads to stop and joins them.
    void stopChangerThreads();
    // GUI thread, idle pass: a finished change's copies swapped in.
    void collectChangerThreads();
    // The worker bodies (worker thread).
    int32_t computeAmountSteps(const Thread& thread, double amount, int32_t index, bool flag);
    void applyVelocityFactor(const Thread& thread, float factor);
    void finishVelocityChange(const Thread& thread);
    BlockAmountChanger::Context amountChangerContext();
    RhythmEngineLink& amountRhythm();
    RhythmEngineLink& roomRhythm();
    // The More/Less engine's network for the block's groove, read while no
    // change runs on it; false when there is none (or a change runs).
    bool loadKnockseekWeightsFor(const MidiDrumContainer& block);
    std::vector<MidiDrumContainer*> selectedSongBlocks() const;
    // Whether a change of piece index (-1 every piece) reaches a drum, which needs the engine.
    static bool changesDrums(const BlockAmountChanger::Context& context, int32_t index);

    std::unique_ptr<AmountChangerThread> amountThread;
    std::unique_ptr<VelocityChangerThread> velocityThread;
    int32_t collectedAmountSteps = 0;
    int32_t collectedVelocityChanges = 0;
    // Each change works on private copies of the selected blocks, taken on the
    // GUI thread at its start and swapped back in by the collection.
    BlockWorkCopies amountCopies;
    BlockWorkCopies velocityCopies;
    BlockAmountChanger::Context amountContext;
    std::vector<int32_t> velocityPieces;
    double amountReference = 0.5;
    // Written by the amount worker before its done flag (release), read after it (acquire).
    int32_t changerHits = 0;
    int32_t changerFocus = -1;
    bool changerSignRefresh = false;
    // The rhythm engines: the amount thread's, and the GUI's for the room test.
    std::unique_ptr<RhythmEngineLink> amountEngine;
    std::unique_ptr<RhythmEngineLink> roomEngine;

private:
    void swapInChangedBlocks(BlockWorkCopies& copies);

    Window window;
};
