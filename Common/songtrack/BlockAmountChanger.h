// The More/Less amount of song blocks: a drum piece's hits regenerated
// busier or sparser by the rhythm engine, a percussion piece stepped through
// its variations. It runs on the amount changer thread over private copies of
// the selected blocks (never a block the GUI thread draws or edits), or on the
// GUI thread for the percussion switches and Remove MIDI.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class MidiDrumContainer;
class MidiLoop;
class PercussionVariations;

// What the amount change needs of the rhythm engine.
class BlockRhythmEngine
{
public:
    virtual ~BlockRhythmEngine() = default;
    // Rewrites the instrument's hits in the block's loops towards the amount
    // (0.5 neutral), seeded with a note of the instrument (-1 none).
    virtual void changeInstrument(MidiDrumContainer& block, int32_t instrument, int32_t seedNote, double amount) = 0;
    // Steps of 0.001 the last change could not apply, or -1.
    virtual int32_t overshoot() const = 0;
    virtual void setOvershoot(int32_t steps) = 0;
    // Eighth-of-a-beat grid positions hit by the instrument's note-ons above
    // minVelocity in [from, to).
    virtual int32_t countGridOnsets(int32_t instrument, const MidiLoop& loop, int32_t minVelocity, double from,
                                    double to) = 0;
};

class BlockAmountChanger
{
public:
    static constexpr int32_t kNoResult = 100000;     // no block set a correction
    static constexpr double kSameAmount = 0.00099;   // amounts closer than this are equal

    struct Context
    {
        BlockRhythmEngine* engine = nullptr;
        PercussionVariations* percussion = nullptr;
        int32_t drumViews = 0;                  // drum pieces come first, then percussion
        std::vector<int32_t> selectedPieces;   // kit-piece selection of block editing
        double referenceAmount = 0.5;          // the MIDI edit popup's settled amount
        std::function<bool()> aborted;          // polled before each block and block change
        // Count the selected pieces' hits in the blocks after each block
        // change (countHitsOf); without it the hit count stays 0.
        bool countHits = false;
        // The rhythm engine may change the amount preview: a piece's amount
        // shown but not yet heard (the More/Less test at a block's start).
        std::function<bool(int32_t piece, double blockStart)> previewAllows;
    };

    explicit BlockAmountChanger(Context context) : ctx(std::move(context)) {}

    // One block, one instrument (a < 0: every instrument the block plays).
    void changeInstrumentAmount(MidiDrumContainer& block, double amount, int32_t instrument, bool noRebuild);
    // The selected blocks in track order. Answers the popup's step correction.
    int32_t computeAmountChange(const std::vector<MidiDrumContainer*>& blocks, double amount, int32_t piece,
                                int32_t reset);
    // The pieces' hits in the blocks' visible parts as the engine counts
    // them (distinct eighth-of-a-beat positions); a block's first accent is
    // taken off when the block's accents play and its note plays one of the
    // pieces.
    static int32_t countHitsOf(const std::vector<MidiDrumContainer*>& blocks, const std::vector<int32_t>& pieces,
                               BlockRhythmEngine* engine);

    // Results for the GUI thread's collection.
    int32_t hitCount = 0;
    int32_t focusedPiece = -1;
    bool signRefresh = false;
    bool blocksChanged = false;

private:
    bool isAborted() const { return ctx.aborted && ctx.aborted(); }
    Context ctx;
};
