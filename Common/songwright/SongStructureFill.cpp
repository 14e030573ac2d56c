#include "songwright/SongStructureFill.h"

#include <cmath>
#include <cstdlib>

#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/DrumBlockStructureFill.h"
#include "midi/LoopContainer.h"
#include "midi/MidiLoop.h"
#include "foundation/PathUtil.h"
#include "songwright/SongwrightLoops.h"

namespace {

constexpr int kOutro = 5;
constexpr int kFill = 6;
constexpr int kEnding = 7;
constexpr int kFillList = 5;
constexpr int kEndingList = 6;
constexpr int kCrashNote = 49;


void reanchor(LoopContainer& place)
{
    const double length = place.getLength();
    place.Offset = place.getStartPosition();
    place.StartTime = 0.0;
    place.EndTime = length;
}

// Loads the candidate (or the source groove for an empty path) as the
// block's playing loop. False when the file cannot be read.
bool loadCandidate(DrumBlockStructureFill& block, const StructureFillInput& in, int list, size_t index)
{
    const StringList* parts = nullptr;
    std::string path;
    if (list >= 0 && list < 7 && index < in.pathParts[list].size()) {
        parts = &in.pathParts[list][index];
        path = parts->join('/');
    }
    const bool useSource = parts == nullptr || path.empty() || in.labels[list][index] == "Source File";
    if (useSource) {
        DrumBlockStructureFill& source = structureFillOf(*in.source);
        if (source.getPlayingLoop() == nullptr)
            return false;
        const LoopContainer& from = source.placement();
        block.takePlayingLoop(copyOverRoundedLength(*source.getPlayingLoop()).release(), from.browserPathParts,
                              from.FileName, from.Name);
        return true;
    }
    std::unique_ptr<MidiLoop> loop = in.readLoop ? in.readLoop(path) : nullptr;
    if (!loop) {
        logError("Song structure: the groove %s cannot be read\n", path.c_str());
        return false;
    }
    block.takePlayingLoop(loop.release(), *parts, fileNameOf(path), in.labels[list][index]);
    return true;
}

void finishBlock(DrumBlockStructureFill& block)
{
    block.detectLeadingInstrument(false);
    block.rebuildUnbound();
}

int intensityOf(MidiDrumContainer* block)
{
    const MidiLoop* playing = block != nullptr ? structureFillOf(*block).getPlayingLoop() : nullptr;
    return playing != nullptr ? static_cast<int>(playing->computeIntensity()) : -1;
}

int typeOf(MidiDrumContainer& block)
{
    return structureFillOf(block).placement().type;
}

}  // namespace

int suggestionListOfPartType(int partType)
{
    static constexpr int kLists[8] = {0, 1, 4, 2, 3, 7, 5, 6};
    return partType >= 0 && partType < 8 ? kLists[partType] : 7;
}

bool fillSongStructure(MRV2SongMidiTrack& track, const StructureFillInput& in)
{
    const int count = track.containerCount();
    if (count == 0 || in.source == nullptr)
        return true;
    auto random = [&]() { return in.random ? std::abs(in.random()) : 0; };

    // Pass 1: the parts.
    for (int i = 0; i < count; ++i) {
        MidiDrumContainer* held = track.drumBlockAt(i);
        if (held == nullptr)
            continue;
        DrumBlockStructureFill& block = structureFillOf(*held);
        LoopContainer& place = block.placement();
        if (place.type == kOutro || place.type == kFill || place.type == kEnding)
            continue;
        if (MidiLoop* loop = block.getPlayingLoop())
            track.fitToTrackTimeSignature(*held, loop->numerator, loop->denominator);
        const double end = place.getEndPosition();
        const int list = suggestionListOfPartType(place.type);
        const bool empty = list >= 7 || in.pathParts[list].empty();
        reanchor(place);
        const bool loaded = place.type == typeOf(*in.source) || empty ? loadCandidate(block, in, -1, 0)
                                                                      : loadCandidate(block, in, list, 0);
        if (!loaded)
            return false;
        place.EndTime = end - place.Offset;
        place.RealEndTime = place.EndTime;
        MidiLoop* playing = block.getPlayingLoop();
        if (place.getLength() > playing->getRoundedLength())
            playing->repeatToLength(place.getLength());
        block.setGrooveLoopKeepingSettings(copyOverRoundedLength(*playing).release());
        finishBlock(block);
    }

    // Pass 2: the fills, aimed at the intensity between their neighbours.
    for (int i = 0; i < count; ++i) {
        MidiDrumContainer* held = track.drumBlockAt(i);
        if (held == nullptr || typeOf(*held) != kFill)
            continue;
        if (in.pathParts[kFillList].empty())
            return false;
        DrumBlockStructureFill& block = structureFillOf(*held);
        LoopContainer& place = block.placement();
        const double c = place.getLength();
        const double end = place.getEndPosition();
        const int oldNumerator = block.getPlayingLoop() ? block.getPlayingLoop()->numerator : 4;
        const int oldDenominator = block.getPlayingLoop() ? block.getPlayingLoop()->denominator : 4;
        int p = i > 0 ? intensityOf(track.drumBlockAt(i - 1)) : -1;
        int n = i + 1 < count ? intensityOf(track.drumBlockAt(i + 1)) : -1;
        const int g = p >= 0 ? p : n;
        if (n < 0)
            n = g;
        const int target = (n + g) / 2 + 4;
        size_t chosen = 0;
        if (p >= 0 || i + 1 < count) {
            int sameIndex = -1, same = 0, anyIndex = -1, any = 0;
            for (size_t k = 0; k < in.pathParts[kFillList].size(); ++k) {
                if (!loadCandidate(block, in, kFillList, k))
                    continue;   // an unreadable fill takes no part in the choice
                const int l = static_cast<int>(block.getPlayingLoop()->computeIntensity());
                const int dl = std::abs(l - target);
                if (block.getPlayingLoop()->getRoundedLength() == c) {
                    const int dh = std::abs(same - target);
                    if (sameIndex < 0 || (dl < dh && dh >= 6)) {
                        sameIndex = static_cast<int>(k), same = l;
                    } else if (dl <= dh + 2 && dl < 5 && random() % 10 < 2) {
                        sameIndex = static_cast<int>(k), same = l;
                    }
                }
                const int dk = std::abs(any - target);
                if (anyIndex < 0 || (dl < dk && dk >= 6)) {
                    anyIndex = static_cast<int>(k), any = l;
                } else if (dl <= dk + 2 && dl < 5 && random() % 100 < (anyIndex == 0 ? 60 : 20)) {
                    anyIndex = static_cast<int>(k), any = l;
                }
            }
            chosen = static_cast<size_t>(sameIndex >= 0 ? sameIndex : anyIndex >= 0 ? anyIndex : 0);
        }
        reanchor(place);
        if (!loadCandidate(block, in, kFillList, chosen))
            return false;
        MidiLoop* playing = block.getPlayingLoop();
        if (c > place.RealEndTime)
            playing->repeatToLength(c);
        block.setGrooveLoop(copyOverRoundedLength(*playing).release());
        place.EndTime = end - place.Offset;
        // Show the last c beats of the loop, keeping the end.
        const double realEnd = place.getRealEndPosition();
        const double shift = realEnd - end;
        place.Offset -= shift;
        place.StartTime = place.RealEndTime - c;
        place.EndTime = place.RealEndTime;
        track.fitToTrackTimeSignature(*held, oldNumerator, oldDenominator);
        block.detectLeadingInstrument(false);
        if (MidiDrumContainer* previous = i > 0 ? track.drumBlockAt(i - 1) : nullptr)
            block.followPowerhandOf(*previous);
        block.rebuildUnbound();
    }

    // Pass 3: outros and endings take an ending's whole length.
    for (int i = 0; i < count; ++i) {
        MidiDrumContainer* held = track.drumBlockAt(i);
        if (held == nullptr || (typeOf(*held) != kOutro && typeOf(*held) != kEnding))
            continue;
        DrumBlockStructureFill& block = structureFillOf(*held);
        LoopContainer& place = block.placement();
        if (MidiLoop* loop = block.getPlayingLoop())
            track.fitToTrackTimeSignature(*held, loop->numerator, loop->denominator);
        if (in.pathParts[kEndingList].empty())
            break;
        reanchor(place);
        if (!loadCandidate(block, in, kEndingList, 0))
            continue;
        const double length = block.getPlayingLoop()->getRoundedLength();
        place.EndTime = length;
        place.RealEndTime = length;
        block.setGrooveLoop(copyOverRoundedLength(*block.getPlayingLoop()).release());
        finishBlock(block);
    }

    // Pass 4: a crash accent on the first block of every part.
    for (int i = 0; i < count; ++i) {
        MidiDrumContainer* held = track.drumBlockAt(i);
        if (held == nullptr || typeOf(*held) == kFill)
            continue;
        MidiDrumContainer* previous = i > 0 ? track.drumBlockAt(i - 1) : nullptr;
        DrumBlockStructureFill& block = structureFillOf(*held);
        if (previous == nullptr || typeOf(*previous) != typeOf(*held))
            block.accentOpening(kCrashNote);
        else
            block.setAccentsOn(false);
    }
    return true;
}
