#include "songwright/SongStructureFill.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "midi/Accent.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "foundation/PathUtil.h"
#include "songwright/SongwrightLoops.h"
#include "kit/PieceLookup.h"

namespace {

constexpr int kOutro = 5;
constexpr int kFill = 6;
constexpr int kEnding = 7;
constexpr int kFillList = 5;
constexpr int kEndingList = 6;
constexpr int kCrashNote = 49;


void reanchor(MidiDrumContainer& block)
{
    const double length = block.getLength();
    block.Offset = block.getStartPosition();
    block.StartTime = 0.0;
    block.EndTime = length;
}

// Loads the candidate (or the source groove for an empty path) as the
// block's playing loop. False when the file cannot be read.
bool loadCandidate(MidiDrumContainer& block, const StructureFillInput& in, int list, size_t index)
{
    const StringList* parts = nullptr;
    std::string path;
    if (list >= 0 && list < 7 && index < in.pathParts[list].size()) {
        parts = &in.pathParts[list][index];
        path = parts->join('/');
    }
    const bool useSource = parts == nullptr || path.empty() || in.labels[list][index] == "Source File";
    if (useSource) {
        if (in.source->getPlayingLoop() == nullptr)
            return false;
        block.setMidiLoop(copyOverRoundedLength(*in.source->getPlayingLoop()).release());
        block.setBrowserPathParts(in.source->browserPathParts);
        block.FileName = in.source->FileName;
        block.setName(in.source->Name);
        return true;
    }
    std::unique_ptr<MidiLoop> loop = in.readLoop ? in.readLoop(path) : nullptr;
    if (!loop) {
        logError("Song structure: the groove %s cannot be read\n", path.c_str());
        return false;
    }
    block.setMidiLoop(loop.release());
    block.setBrowserPathParts(*parts);
    block.FileName = fileNameOf(path);
    block.setName(in.labels[list][index]);
    return true;
}

void finishBlock(MidiDrumContainer& block)
{
    block.detectLeadingInstrument(false);
    block.rebuildLoop();
    block.setGuiBox(nullptr);
    block.rewind();
}

int intensityOf(const MidiDrumContainer* block)
{
    return block != nullptr && block->getPlayingLoop() != nullptr
               ? static_cast<int>(block->getPlayingLoop()->computeIntensity())
               : -1;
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
        MidiDrumContainer* block = track.drumBlockAt(i);
        if (block == nullptr || block->type == kOutro || block->type == kFill || block->type == kEnding)
            continue;
        if (MidiLoop* loop = block->getPlayingLoop())
            track.fitToTrackTimeSignature(*block, loop->numerator, loop->denominator);
        const double end = block->getEndPosition();
        const int list = suggestionListOfPartType(block->type);
        const bool empty = list >= 7 || in.pathParts[list].empty();
        reanchor(*block);
        const bool loaded = block->type == in.source->type || empty ? loadCandidate(*block, in, -1, 0)
                                                                     : loadCandidate(*block, in, list, 0);
        if (!loaded)
            return false;
        block->EndTime = end - block->Offset;
        block->RealEndTime = block->EndTime;
        MidiLoop* playing = block->getPlayingLoop();
        if (block->getLength() > playing->getRoundedLength())
            playing->repeatToLength(block->getLength());
        block->setOriginalLoop(copyOverRoundedLength(*playing).release());
        finishBlock(*block);
    }

    // Pass 2: the fills, aimed at the intensity between their neighbours.
    for (int i = 0; i < count; ++i) {
        MidiDrumContainer* block = track.drumBlockAt(i);
        if (block == nullptr || block->type != kFill)
            continue;
        if (in.pathParts[kFillList].empty())
            return false;
        const double c = block->getLength();
        const double end = block->getEndPosition();
        const int oldNumerator = block->getPlayingLoop() ? block->getPlayingLoop()->numerator : 4;
        const int oldDenominator = block->getPlayingLoop() ? block->getPlayingLoop()->denominator : 4;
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
                if (!loadCandidate(*block, in, kFillList, k))
                    continue;   // an unreadable fill takes no part in the choice
                const int l = static_cast<int>(block->getPlayingLoop()->computeIntensity());
                const int dl = std::abs(l - target);
                if (block->getPlayingLoop()->getRoundedLength() == c) {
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
        reanchor(*block);
        if (!loadCandidate(*block, in, kFillList, chosen))
            return false;
        MidiLoop* playing = block->getPlayingLoop();
        if (c > block->RealEndTime)
            playing->repeatToLength(c);
        block->setGrooveLoop(copyOverRoundedLength(*playing).release());
        block->EndTime = end - block->Offset;
        // Show the last c beats of the loop, keeping the end.
        const double realEnd = block->getRealEndPosition();
        const double shift = realEnd - end;
        block->Offset -= shift;
        block->StartTime = block->RealEndTime - c;
        block->EndTime = block->RealEndTime;
        track.fitToTrackTimeSignature(*block, oldNumerator, oldDenominator);
        block->detectLeadingInstrument(false);
        if (i > 0 && !block->transforms.empty()) {
            MidiDrumContainer* previous = track.drumBlockAt(i - 1);
            const PieceLookup* vendor = block->getPieceLookup();
            if (vendor != nullptr && previous != nullptr && !previous->transforms.empty() &&
                previous->getPlayingLoop() != nullptr) {
                const std::optional<PieceFacts> own = vendor->factsByNote(block->transforms.front().grooveNote);
                const int dominant = block->dominantPieceOf(*previous->getPlayingLoop());
                const std::optional<PieceFacts> theirs = dominant >= 0 ? vendor->factsAt(dominant) : std::nullopt;
                if (own && own->prio == 0 && theirs && theirs->prio == 0)
                    block->setPowerhandNote(previous->transforms.front().grooveNote, 0, false, std::string());
            }
        }
        block->rebuildLoop();
        block->setGuiBox(nullptr);
        block->rewind();
    }

    // Pass 3: outros and endings take an ending's whole length.
    for (int i = 0; i < count; ++i) {
        MidiDrumContainer* block = track.drumBlockAt(i);
        if (block == nullptr || (block->type != kOutro && block->type != kEnding))
            continue;
        if (MidiLoop* loop = block->getPlayingLoop())
            track.fitToTrackTimeSignature(*block, loop->numerator, loop->denominator);
        if (in.pathParts[kEndingList].empty())
            break;
        reanchor(*block);
        if (!loadCandidate(*block, in, kEndingList, 0))
            continue;
        const double length = block->getPlayingLoop()->getRoundedLength();
        block->EndTime = length;
        block->RealEndTime = length;
        block->setGrooveLoop(copyOverRoundedLength(*block->getPlayingLoop()).release());
        finishBlock(*block);
    }

    // Pass 4: a crash accent on the first block of every part.
    for (int i = 0; i < count; ++i) {
        MidiDrumContainer* block = track.drumBlockAt(i);
        if (block == nullptr || block->type == kFill)
            continue;
        MidiDrumContainer* previous = i > 0 ? track.drumBlockAt(i - 1) : nullptr;
        if (previous == nullptr || previous->type != block->type) {
            block->clearAccents();
            block->detectLeadingInstrument(false);
            if (block->accents.empty()) {
                block->addAccent(Accent(-1.0, -1, -1, 100));
                block->setAccentNote(0, kCrashNote);
            }
            if (!block->accentsOn) {
                block->setAccentsOn(true);
                block->rebuildLoop();
            }
        } else {
            block->setAccentsOn(false);
        }
    }
    return true;
}
