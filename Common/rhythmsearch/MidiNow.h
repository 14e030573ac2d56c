// The rhythm engine: one bar of a groove as a grid of eighth-of-a-beat
// positions by 8 instrument lanes, and the network of the bar's meter that
// rates how plausible a hit is in every cell.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ChunkReader.h"
#include "midi/MidiNoteInfo.h"
#include "rhythmsearch/RhythmNetwork.h"
#include "rhythmsearch/RhythmTraining.h"

class DrumBlockMoreLess;
class DrumBlockQuery;
class MidiDrumContainerListener;
class MidiLoop;
class MidiNowListener;
class PieceLookup;
class PieceMapping;
class HitPatternMaker;

// Grid positions per beat: one position is an eighth of a beat.
inline constexpr int kGridPositionsPerBeat = 8;
// Half a position (beats): times round to the nearest position, halves up.
inline constexpr double kGridHalfPosition = 0.0625;
// A hit this close before a bar start was meant on it (beats) ...
inline constexpr double kBarStartSnap = 0.02;
// ... and in the loop the user edits in a song block, this close.
inline constexpr double kEditedBarStartSnap = 0.06;
// Hit strings and free-position masks cover at most this many positions.
inline constexpr int kMaxGridPositions = 63;

// Tempo of tapped rhythms: the onset envelope has this many steps per second,
// and the autocorrelation looks at lags up to 2 s.
inline constexpr int kEnvelopeStepsPerSecond = 220;
inline constexpr int kTempoLags = 440;
// Candidates above this tempo (beats per minute) are not rated by the network
// and are halved when chosen.
inline constexpr float kMaxRatedTempo = 180.0f;
// A tapped pattern is re-timed onto this grid (beats) and each tap lasts this
// long before the grid is applied (beats).
inline constexpr double kTappedGrid = 0.125;
inline constexpr double kTappedNoteLength = 0.1;

// A tempo candidate: first a lag (envelope steps), later a tempo (beats per
// minute) in value.
struct TempoCandidate
{
    float score = 0.0f;
    float value = 0.0f;
};
using TempoCandidates = std::vector<TempoCandidate>;

// The stages of the tempo estimate of tapped notes, kept for inspection.
struct TapTempoAnalysis
{
    std::vector<float> envelope;          // velocity per 1/220 s
    std::vector<float> autocorrelation;   // kTempoLags values, the largest 1
    std::vector<int> peakLags;            // in the order they were found
    bool triple = false;                  // the triple scores won
    TempoCandidates candidates;           // tempos, strongest first
};

// The tempo candidates of note records whose starts and ends are beats at
// hostTempo (beats per minute, above 0); the records are converted to
// seconds in place.
TapTempoAnalysis analyseTapTempo(NoteInfoList& notes, double hostTempo);

// floor((time - barStart + 1/16) x 8).
int gridPosition(double time, double barStart);

// Whether the layout is a Latin percussion one: its product name contains
// "Latin Percussion". Such layouts have lanes and weight sets of their own.
bool isLatinLayout(const PieceLookup& vendor);
// Lane 0..7 of a kit piece, from its lower-cased name; Latin percussion
// layouts have lanes of their own.
int laneForPiece(const PieceLookup& vendor, int piece);

// Name tests on a piece name, case ignored.
bool isCymbalPieceName(std::string_view name);
bool isKickPieceName(std::string_view name);
bool isSnarePieceName(std::string_view name);
bool isTomPieceName(std::string_view name);
bool isHiHatPieceName(std::string_view name);
// The same tests on the piece that plays an instrument's main note; false
// when no piece plays it.
bool isCymbalInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor);
bool isKickInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor);
bool isSnareInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor);
bool isTomInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor);
bool isHiHatInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor);

// Grid positions in [from, to) (beats; to of -1: the loop's length) that
// note-ons of the instrument above minVelocity fall on; notes on one position
// count once unless another position lies between them.
int countGridOnsets(int instrument, const MidiLoop& loop, int minVelocity, double from, double to,
                    MidiNowListener& listener);

// The digit of a hit string at a position (0 or 1); 0 beyond the string.
int hitDigit(std::string_view hits, int position);

// More/Less amounts that differ by 0.00099 or more are different amounts.
bool differsFromAmount(double oldAmount, double newAmount);

// What trackBeats did for one tempo candidate (for inspection).
struct BeatCandidateTrace
{
    double period = 0.0;   // frames per beat
    int firstOffset = 0;   // the transition window's offsets, both included
    int lastOffset = 0;
    float score = 0.0f;    // the best chain's score
};

// The beat frames of an onset envelope (r frames per second) for the best of
// the first six tempo candidates (their values, beats per minute): dynamic
// programming with a log-gaussian transition penalty (tightness 680). The
// chain from the best end frame back to its first beat, both included, in
// ascending order. Candidates of no tempo (not above 0, NaN) and a frame rate
// that is not above 0 give nothing.
std::vector<int32_t> trackBeats(const std::vector<float>& envelope, const TempoCandidates& candidates,
                                float frameRate, std::vector<BeatCandidateTrace>* trace = nullptr);
// Kind 0: the first piece named exactly "Kick" or "kick"; kind 1: "Snare" or
// "snare"; -1 when no piece has the name. Kind 2: count. 0 for a layout
// without pieces.
int findPieceIndexByExactName(int kind, const PieceMapping& vendor, int count);
// Moves every note by one amount so that the first starts at x; answers the
// list's new length (the last new start + 0.1).
double shiftNotesToStart(NoteInfoList& notes, double x);

class MidiNow : public ChunkReader
{
public:
    MidiNow();
    ~MidiNow() override;
    MidiNow(const MidiNow&) = delete;
    MidiNow& operator=(const MidiNow&) = delete;

    // The set for the loop's meter (or the Latin set); see RhythmNetwork::load.
    bool loadWeightsForLoop(const MidiLoop& loop, bool latin);

    // Loads the set for the loop's meter (the Latin set for 4/4 and 6/8 of a
    // Latin percussion layout) and sizes the grid and the mask for one bar,
    // all cells 0 and all bits set. Leaves both as they were when no set can
    // be loaded (false).
    bool prepareGrid(const MidiLoop& loop, const PieceMapping& vendor, std::vector<bool>& mask);
    // The hits of the bar starting at barStart (beats) of a song block: its
    // edited loop, its More/Less loop and its active accents; the pad pieces
    // the block's listener names are left out.
    void fillGridFromBlock(const DrumBlockQuery& block, const PieceMapping& vendor, float barStart);
    // The grid from the hit strings of every piece in the bar starting at
    // barStart; a lane that several pieces share holds each one's hits.
    void fillGridFromHitStrings(const HitPatternMaker& hitPatterns, const MidiLoop& loop, const PieceMapping& vendor,
                                float barStart);
    // Sets every mask bit, then clears those of positions where two different
    // notes, neither the kick's nor the hi-hat pedal's, are struck together.
    void markFreePositions(const MidiLoop& loop, float barStart, const PieceMapping& vendor,
                           std::vector<bool>& mask) const;

    // Tapped rhythm clean-up (the provider's play loop, changed in place):
    // re-timed to the tempo at which the taps make musical sense, the first
    // tap at 0, snapped to an eighth of a beat and cut at two bars. A loop
    // without events stays as it is; a host tempo that is not above 0 counts
    // as 120. hitPatterns and vendor give the network its grid; without them
    // the strongest autocorrelation candidate wins.
    void cleanUpTappedLoop(const HitPatternMaker* hitPatterns, MidiLoop& loop, double hostTempo,
                           const PieceMapping* vendor);
    void retimeTappedLoop(const HitPatternMaker* hitPatterns, MidiLoop& loop, double hostTempo,
                          const PieceMapping* vendor);
    // The candidates of the notes (converted to seconds in place), reduced to
    // the one chosen tempo; empty when the taps give none.
    TempoCandidates estimateTempoCandidates(const HitPatternMaker* hitPatterns, NoteInfoList& notes,
                                            const MidiLoop& loop, double hostTempo, const PieceMapping* vendor);
    // Replaces the candidates by the one whose re-timed first bar the network
    // of the loop's meter rates highest (mean output at the hit cells).
    void chooseTempo(const HitPatternMaker* hitPatterns, TempoCandidates& candidates, const MidiLoop& loop,
                     const PieceMapping* vendor, double hostTempo);

    // One network pass over the grid: one row of positions x 8 values.
    FloatRows reconstructGrid() { return network.reconstruct(gridRows, static_cast<int>(gridRows.size()), kLanes); }

    static constexpr int kLanes = RhythmNetwork::kLanes;

    // Training windows of a drum MIDI file (every track merged): each
    // note-on on the grid (time rounded to the nearest position, lane from
    // the layout's piece of its note), then one window of `positions`
    // positions starting at every position in turn. False, with a log line,
    // when the file cannot be read.
    static bool makeTrainingPatterns(const PieceLookup& vendor, const std::string& midiPath, int positions,
                                     std::vector<TrainingPattern>& patterns);
    static void makeTrainingPatterns(const PieceLookup& vendor, const MidiLoop& loop, int positions,
                                     std::vector<TrainingPattern>& patterns);
    // Trains a network on the patterns and writes its W, C and B items into
    // the folder, named for the set: "W" / "c" / "b" + digits ("44"), or
    // "WLatin" / "CLatin" / "BLatin". False, with a log line, when training
    // is refused or a file cannot be written.
    static bool trainNetwork(const std::vector<TrainingPattern>& patterns, const std::vector<TrainingPattern>& heldOut,
                             const TrainingOptions& options, const std::string& folder, const std::string& setDigits,
                             TrainingReport& report);
    // The item names of a set: digits "34" ... or "Latin".
    static void weightItemNames(const std::string& setDigits, std::string& w, std::string& c, std::string& b);

    // --- More/Less editing and room for hits (MidiNowAmount.cpp) -------------------------
    // Rewrites one instrument's hits in the block's More/Less loop towards the
    // amount (0.5 as played; each 0.001 is one hit per bar), bar by bar inside
    // the block's window, one hit at a time where the network finds it most
    // (adding) or least (removing) plausible. note -1: the instrument's most
    // used note. The new loop is built aside and swapped into the block under
    // its rebuild lock; a stop request swaps what was done so far.
    void changeAmount(DrumBlockMoreLess& block, const PieceMapping& vendor, MidiNowListener& listener, int instrument,
                      int note, double amount);
    // The cell to fill (adding) or to clear (removing) of a lane within
    // [first, last]: by level first, then by the network's output; -1 when none.
    int pickCell(const FloatRows& rows, int lane, bool adding, int positions, int lanes, float& score, int last,
                 const std::vector<bool>& mask, const std::vector<int>& levels, int first);
    // The target of a cymbal's bar x given the bars' starting counts.
    static int adjustCymbalTarget(const std::vector<int>& counts, int target, int barIndex);
    // Whether every position the rules allow in the block's window already
    // holds a hit of the instrument's lane (false for instrument -1).
    bool isInstrumentFull(const DrumBlockMoreLess& block, const PieceMapping& vendor, MidiNowListener& listener,
                          int instrument);
    // The engine's one random source (velocities of added hits).
    void setRandomSeed(uint32_t seed) { random.seed(seed); }
    // The levels of the last bar changeAmount worked on, and the target it
    // asked of each bar (-1000 for a bar it left as it was).
    std::vector<int> lastLevels;
    std::vector<int> barTargets;

    // --- timing correction (MidiNowTiming.cpp) ----------------------------------------------
    // Moves each hit of the loop to the neighbouring grid position the
    // network finds more plausible, or onto its own, by strength (1: all the
    // way); instrumentFilter / noteFilter -1: every instrument / lane.
    void correctTiming(const HitPatternMaker& hitPatterns, MidiLoop& loop, const PieceMapping& vendor,
                       MidiNowListener& listener, float strength, int instrumentFilter, int noteFilter);
    void moveNotesToPosition(MidiLoop& loop, int source, int lane, int target, double barStart,
                             const PieceMapping& vendor, float strength, int instrumentFilter,
                             MidiNowListener& listener);
    // The grid of the window [from, to) from the hit strings of every piece.
    void fillGridFromWindow(const HitPatternMaker& hitPatterns, const MidiLoop& loop, const PieceMapping& vendor,
                            double from, double to, FloatRows& target);

    MidiDrumContainerListener* kitListener = nullptr;   // not owned
    FloatRows grid;       // one row of 8 lanes per position of one bar
    FloatRows gridRows;   // the same values, the form the network pass reads
    RhythmNetwork network;
    int32_t shortfall = 0;   // result of the last More/Less edit

private:
    // fillGridFromBlock over the loops given (the More/Less loop being built).
    void fillGridFromLoops(const MidiLoop* edited, const MidiLoop* moreLess, const DrumBlockQuery& block,
                           const PieceMapping& vendor, float barStart);
    int randomBelow(int n);
    std::mt19937 random {1};
    void zeroGrid();
    void publishGrid() { gridRows = grid; }
};
