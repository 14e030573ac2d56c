/*
 * Turns a bar of drum MIDI into a grid with one row per time position and one column per
 * instrument lane, for the network whose weights fit the meter. prepareGrid comes first, since it
 * loads the weights and sizes the grid that the fill methods write into. Those clear the grid,
 * sort each kit piece into a lane by its name, set the cells and publish the result.
 * markFreePositions works on the separate mask and clears the positions where different notes
 * sound together. The free functions answer the same name and position questions for other
 * callers.
 */
#include "rhythmsearch/MidiNow.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "midi/Accent.h"
#include "midi/DrumBlockQuery.h"
#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNowListener.h"
#include "kit/PieceMapping.h"
#include "database/HitPatternMaker.h"
#include "foundation/StringUtil.h"

namespace {

constexpr std::string_view kLatinProduct = "Latin Percussion";

std::string lowerCased(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

// Words match anywhere inside the text, and the text must already be in lower case because the
// words are.
bool containsAny(const std::string& text, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

// A hit while scanning a bar: a note-on with a velocity. Controllers,
// pressure and pitch bend are no hits, whatever their data bytes hold.
bool isHit(const MidiMessage& e)
{
    return e.isNoteOn();
}

// The event's time with a hit just before the bar start moved onto it.
double snappedTime(const MidiMessage& e, double barStart, double window)
{
    // Only note-ons are moved, and both limits are exclusive: a hit exactly one window before the
    // bar start keeps its own time and so falls outside the bar.
    if (e.isNoteOn() && e.time < barStart && e.time > barStart - window)
        return barStart;
    return e.time;
}

// The last piece whose name holds either spelling; -1 when none.
int lastPieceNamedEither(const PieceMapping& vendor, std::string_view a, std::string_view b)
{
    // The search does not stop at the first match, so of two kick pieces the later one is
    // returned.
    int found = -1;
    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        const std::string& name = vendor.getPiece(static_cast<int64_t>(i))->name();
        if (name.find(a) != std::string::npos || name.find(b) != std::string::npos)
            found = static_cast<int>(i);
    }
    return found;
}

template <class Test>
bool instrumentPieceIs(int instrument, MidiNowListener& listener, const PieceMapping& vendor, Test test)
{
    // An instrument is judged by the name of the piece that holds its main note. Without such a
    // note or piece the answer is false.
    const int note = listener.mainNoteOfInstrument(instrument);
    if (note < 0)
        return false;
    const PieceParser* piece = vendor.findPieceByNote(note);
    return piece != nullptr && test(piece->name());
}

}  // namespace

int gridPosition(double time, double barStart)
{
    // The added offset lets a hit slightly ahead of a position still count for it. Floor keeps
    // times further before the bar start negative; a plain cast would round them towards zero and
    // put them on position 0.
    return static_cast<int>(std::floor((time - barStart + kGridHalfPosition) * kGridPositionsPerBeat));
}

bool isLatinLayout(const PieceLookup& vendor)
{
    return vendor.productName().find(kLatinProduct) != std::string::npos;
}

// The first matching word wins, so the order of the tests is part of the result. Lane 7 also takes
// names that match nothing in the standard layout and pieces that do not exist.
int laneForPiece(const PieceLookup& vendor, int piece)
{
    const std::optional<PieceFacts> facts = vendor.factsAt(piece);
    if (!facts)
    {
        logError("No kit piece %d for a rhythm lane\n", piece);
        return 7;
    }
    const std::string name = lowerCased(facts->name);
    auto has = [&](std::string_view word) { return name.find(word) != std::string::npos; };
    if (isLatinLayout(vendor))
    {
        if (has("cajon"))
            return 0;
        if (has("timbale"))
            return 1;
        if (has("bongo"))
            return 2;
        if (has("udu"))
            return 3;
        if (has("shaker"))
            return 4;
        if (has("conga"))
            return 5;
        if (has("crash"))
            return 7;
        // In the Latin layout an unknown name goes to lane 6, while lane 7 is for crashes.
        return 6;
    }
    // "pedal" first: "Hi-Hat Pedal" is the pedal lane, not the hi-hat lane.
    if (has("pedal"))
        return 1;
    if (has("hihat") || has("hats") || has("hi-hat"))
        return 0;
    // Ride is tested before the cymbal words, so a name such as "Crash Ride" goes to lane 2, not
    // 3.
    if (has("ride"))
        return 2;
    if (has("cymbals") || has("crash") || has("china") || has("splash"))
        return 3;
    if (has("snare") || has("sidestick"))
        return 4;
    if (has("tom"))
        return 5;
    if (has("kick"))
        return 6;
    return 7;
}

// Rides are not included, although laneForPiece gives them a lane next to the cymbals.
bool isCymbalPieceName(std::string_view name)
{
    return containsAny(lowerCased(name), {"cymbals", "crash", "china", "splash"});
}

bool isKickPieceName(std::string_view name)
{
    return containsAny(lowerCased(name), {"kick"});
}

// Narrower than lane 4 of laneForPiece, which also takes "sidestick".
bool isSnarePieceName(std::string_view name)
{
    return containsAny(lowerCased(name), {"snare"});
}

bool isTomPieceName(std::string_view name)
{
    return containsAny(lowerCased(name), {"tom"});
}

// The pedal counts as hi-hat here, while laneForPiece keeps the two in separate lanes.
bool isHiHatPieceName(std::string_view name)
{
    return containsAny(lowerCased(name), {"pedal", "hihat", "hats", "hi-hat"});
}

bool isCymbalInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor)
{
    return instrumentPieceIs(instrument, listener, vendor, isCymbalPieceName);
}

bool isKickInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor)
{
    return instrumentPieceIs(instrument, listener, vendor, isKickPieceName);
}

bool isSnareInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor)
{
    return instrumentPieceIs(instrument, listener, vendor, isSnarePieceName);
}

bool isTomInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor)
{
    return instrumentPieceIs(instrument, listener, vendor, isTomPieceName);
}

bool isHiHatInstrument(int instrument, MidiNowListener& listener, const PieceMapping& vendor)
{
    return instrumentPieceIs(instrument, listener, vendor, isHiHatPieceName);
}

// Counts the grid positions where the instrument plays, not its notes: two hits on the same
// position count once. Velocity must be above minVelocity, and a hit exactly at the end is left
// out.
int countGridOnsets(int instrument, const MidiLoop& loop, int minVelocity, double from, double to,
                    MidiNowListener& listener)
{
    // -1 as the end means the whole loop.
    const double end = to == -1.0 ? loop.length : to;
    int count = 0;
    int previous = -1;
    for (const MidiMessage& e : loop.events)
    {
        // Stopping here relies on events sorted by time, as does comparing with the previous
        // position only.
        if (e.time > end)
            break;
        if (e.kind() != 0x90 || e.data2 <= minVelocity || e.time < from || e.time >= end)
            continue;
        if (listener.instrumentOfNote(e.data1) != instrument)
            continue;
        const int position = gridPosition(e.time, from);
        if (position != previous)
            ++count;
        previous = position;
    }
    return count;
}

// A position outside the string and a character that is no digit both read as 0, so callers can
// pass strings shorter than the grid.
int hitDigit(std::string_view hits, int position)
{
    if (position < 0 || static_cast<size_t>(position) >= hits.size())
        return 0;
    const char c = hits[static_cast<size_t>(position)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

MidiNow::MidiNow() = default;
MidiNow::~MidiNow() = default;

bool MidiNow::loadWeightsForLoop(const MidiLoop& loop, bool latin)
{
    return network.load(loop, latin);
}

// False means that no fitting weights could be loaded; grid and mask are then left as they were.
// On success the grid is empty and each mask position is free.
bool MidiNow::prepareGrid(const MidiLoop& loop, const PieceMapping& vendor, std::vector<bool>& mask)
{
    int num = loop.numerator;
    int den = loop.denominator;
    // The normalised meter is kept in local copies, so the loop itself does not change.
    normalizeMeter(num, den);
    const bool fourFourOrSixEight = (num == 4 && den == 4) || (num == 6 && den == 8);
    if (isLatinLayout(vendor) && !network.latin && fourFourOrSixEight)
    {
        if (!network.load(loop, true))
            return false;
    }
    else if (network.numerator != static_cast<uint32_t>(num) || network.denominator != static_cast<uint32_t>(den))
    {
        // A load that succeeds but brings weights for another meter is refused as well, since the
        // number of grid rows below follows from this meter.
        if (!network.load(loop, false) || network.numerator != static_cast<uint32_t>(num)
            || network.denominator != static_cast<uint32_t>(den))
            return false;
    }

    // 4/4 gives 4 * 32 / 4 = 32 positions, 6/8 gives 24 and 7/8 gives 28, up to the maximum.
    const int positions = std::min(num * 32 / den, kMaxGridPositions);
    mask.assign(static_cast<size_t>(positions), true);
    if (grid.size() == static_cast<size_t>(positions) && gridRows.size() == grid.size())
        zeroGrid();
    else
        grid.assign(static_cast<size_t>(positions), std::vector<float>(kLanes, 0.0f));
    publishGrid();
    return true;
}

// Clears the values but keeps the size, and does not publish; the callers do that once the grid is
// filled.
void MidiNow::zeroGrid()
{
    for (std::vector<float>& row : grid)
        std::fill(row.begin(), row.end(), 0.0f);
}

void MidiNow::fillGridFromBlock(const DrumBlockQuery& block, const PieceMapping& vendor, float barStart)
{
    fillGridFromLoops(block.getGrooveLoop(), block.getMoreLessLoop(), block, vendor, barStart);
}

void MidiNow::fillGridFromLoops(const MidiLoop* edited, const MidiLoop* moreLess, const DrumBlockQuery& block,
                                const PieceMapping& vendor, float barStart)
{
    // The grid must have been sized by prepareGrid: with no rows, nothing is written.
    zeroGrid();
    const int rows = static_cast<int>(grid.size());
    const double s = barStart;
    const std::vector<int>& padKeys = block.getPercussionLoopNotes();

    // Each loop is searched for the bar start once; every piece scans on
    // from there.
    struct Scan
    {
        const MidiLoop* loop;
        double window;
        size_t first;
    };
    std::vector<Scan> scans;
    for (const auto& [loop, window] : {std::pair {edited, kEditedBarStartSnap}, std::pair {moreLess, kBarStartSnap}})
    {
        if (loop == nullptr)
            continue;
        const auto& events = loop->events;
        // Finds the first event later than the start of the window. The test uses <= so that it
        // agrees with the exclusive limit in snappedTime. The events must be sorted by time.
        const auto at = std::lower_bound(events.begin(), events.end(), s - window,
                                         [](const MidiMessage& e, double t) { return e.time <= t; });
        scans.push_back({loop, window, static_cast<size_t>(at - events.begin())});
    }

    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        const PieceParser& piece = *vendor.getPiece(static_cast<int64_t>(i));
        // A piece whose main key is among the percussion loop notes is left out entirely, its
        // accents included.
        if (std::find(padKeys.begin(), padKeys.end(), piece.mainKey()) != padKeys.end())
            continue;
        // The name is examined once per piece, not once per event.
        const int lane = laneForPiece(vendor, static_cast<int>(i));
        for (const Scan& scan : scans)
        {
            const auto& events = scan.loop->events;
            for (size_t k = scan.first; k < events.size(); ++k)
            {
                const MidiMessage& e = events[k];
                const double t = snappedTime(e, s, scan.window);
                if (t < s || !isHit(e))
                    continue;
                const int p = gridPosition(t, s);
                // Later events lie even further on, so this scan can end; the other loop is still
                // searched for the same piece.
                if (p >= rows)
                    break;
                // Cells are set, not added up. Pieces that share a lane, or the same hit in both
                // loops, still give 1.
                if (piece.containsNote(e.data1, false))
                    grid[static_cast<size_t>(p)][static_cast<size_t>(lane)] = 1.0f;
            }
        }
        if (!block.playsAccents())
            continue;
        for (const Accent& accent : block.getAccents())
        {
            // An accent counts once it is placed and has its note.
            if (accent.time < s || accent.note <= 0)
                continue;
            const int p = gridPosition(accent.time, s);
            // An accent beyond the grid is skipped without ending the loop, so the accents need
            // not be sorted.
            if (p < rows && piece.containsNote(accent.note, false))
                grid[static_cast<size_t>(p)][static_cast<size_t>(lane)] = 1.0f;
        }
    }
    publishGrid();
}

// Cells get the digit from the hit string, 0 to 9, where fillGridFromLoops writes only 1.
void MidiNow::fillGridFromHitStrings(const HitPatternMaker& hitPatterns, const MidiLoop& loop,
                                     const PieceMapping& vendor, float barStart)
{
    zeroGrid();
    const int rows = static_cast<int>(grid.size());
    const float barEnd = barStart + static_cast<float>(loop.barLength());
    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        const std::vector<std::string> strings =
            hitPatterns.makeHitPatterns(loop, vendor.getPiece(static_cast<int64_t>(i)), barStart, barEnd);
        if (strings.empty())
            continue;
        const int lane = laneForPiece(vendor, static_cast<int>(i));
        for (int p = 0; p < rows; ++p)
        {
            float& cell = grid[static_cast<size_t>(p)][static_cast<size_t>(lane)];
            // When pieces share a lane, the first one with a nonzero digit keeps the cell: a 2
            // from an earlier piece is not replaced by a 5 from a later one.
            if (cell == 0.0f)
                cell = static_cast<float>(hitDigit(strings.front(), p));
        }
    }
    publishGrid();
}

// A position becomes false when at least two different notes fall on it, pedal and kick aside.
// Snare and hi-hat together block it, while kick and hi-hat, or the same note twice, leave it
// free.
void MidiNow::markFreePositions(const MidiLoop& loop, float barStart, const PieceMapping& vendor,
                                std::vector<bool>& mask) const
{
    std::fill(mask.begin(), mask.end(), true);
    // The mask decides how many positions are looked at, so it should come from prepareGrid for
    // the same meter.
    const int limit = std::min(static_cast<int>(mask.size()), kMaxGridPositions);
    // Of several pedal or kick pieces only the last is ignored; notes of the others count like any
    // other note.
    const PieceParser* pedal = vendor.getPiece(lastPieceNamedEither(vendor, "Pedal", "pedal"));
    const PieceParser* kick = vendor.getPiece(lastPieceNamedEither(vendor, "Kick", "kick"));
    const double s = barStart;

    int position = -1;
    int lastNote = -1;
    bool chord = false;
    auto judge = [&]() {
        // The starting value -1 means that no note has been seen yet, so the first call changes
        // nothing.
        if (position >= 0 && chord)
            mask[static_cast<size_t>(position)] = false;
    };
    for (const MidiMessage& e : loop.events)
    {
        const double t = snappedTime(e, s, kBarStartSnap);
        if (!isHit(e) || t < s)
            continue;
        const int p = gridPosition(t, s);
        if (p >= limit)
            break;
        // Skipped before position and lastNote are touched, so a kick between two equal snare
        // notes does not make them a chord.
        if ((pedal != nullptr && pedal->containsNote(e.data1, false))
            || (kick != nullptr && kick->containsNote(e.data1, false)))
            continue;
        if (p != position)
        {
            // The position just finished is judged before its state is overwritten by the first
            // note of the new one.
            judge();
            position = p;
            lastNote = e.data1;
            chord = false;
            continue;
        }
        // Once set, the flag holds for the whole position: notes 38, 42, 42 are still a chord
        // although the last two are equal.
        if (e.data1 != lastNote)
            chord = true;
        lastNote = e.data1;
    }
    // No further note follows to trigger the check for the last position, so it is judged here,
    // also after the break.
    judge();
}
