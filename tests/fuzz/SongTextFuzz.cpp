// Song texts as projects, song structure files (".mvs") and the track files
// beside grooves hand them to the song track: read into a drum song track of
// a small General MIDI kit (every block's loop rebuilt, as the editor does),
// written out and read again, and its first beats played. Beyond crashes: no
// text of up to 64 KB takes more than a second of CPU time or makes the track
// hold more than the song's bounds allow (every block within the song, its
// loop within its events); what the track plays is MIDI the sampler can take
// (every event inside its block, its data bytes below 128).
//
// With MAROVIA_FUZZ_SEEDS set to a folder, the program writes song texts of
// its own there (the seed corpus: the whole track, and the part a song
// structure file keeps) and ends.
#include "tests/fuzz/FuzzSupport.h"

#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/BlockEvent.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "midi/SongLimits.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "foundation/TextStream.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr double kReadLimitMs = 1000.0;

songtest::TestKitListener* kit = nullptr;
songtest::GmVendor* gm = nullptr;
ScriptedPlug* plug = nullptr;
songtest::ScriptedEditor* editor = nullptr;

void requireWithinTheSong(MRV2SongMidiTrack& track)
{
    for (int i = 0; i < track.containerCount(); ++i) {
        MidiDrumContainer* block = track.blockAt(i);
        if (block == nullptr)
            continue;
        fuzzsupport::require(block->getLength() <= songlimits::kMaxSongBeats
                                 && std::fabs(block->getStartPosition()) <= 2 * songlimits::kMaxSongBeats,
                             "a block beyond the song");
        for (const MidiLoop* loop : {block->getGrooveLoop(), block->getPlayingLoop()})
            fuzzsupport::require(loop == nullptr || loop->events.size() <= songlimits::kMaxLoopEvents,
                                 "a loop beyond its events");
    }
    fuzzsupport::require(track.trackLength.load() <= songlimits::kMaxSongBeats, "a track longer than a song");
}

// The first four beats of the song (120 beats per minute at 44.1 kHz),
// block by block, as the sampler would get them.
void requirePlayableEvents(MRV2SongMidiTrack& track)
{
    constexpr int32_t kBlock = 1024;
    plug->host = ScriptedPlug::hostAt(0.0, 120.0);
    static BlockEventBuffer buffer;
    buffer.clear();
    track.setPlaying(true);
    for (int b = 0; b < 88; ++b) {
        VstTimeInfo info = *plug->host;
        info.ppqPos = double(b * kBlock) * info.tempo / 60.0 / info.sampleRate;
        buffer.beginBlock();
        track.playBlock(info, kBlock, buffer, 0);
        for (int32_t e = 0; e < buffer.count; ++e) {
            const BlockEvent& event = buffer.events[e];
            fuzzsupport::require(event.frame >= 0 && event.frame < kBlock, "a song event outside its block");
            fuzzsupport::require(event.message.status >= 0x80 && event.message.data1 < 0x80
                                     && event.message.data2 < 0x80,
                                 "a song event that is no MIDI message");
        }
    }
    track.sendAllNotesOff(buffer, 0);
    track.setPlaying(false);
}

void writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    MRV2SongMidiTrack track(plug, kit, editor);
    track.setPieceVendor(gm->get());
    const double starts[] = {0.0, 8.0, 16.0};
    for (size_t i = 0; i < std::size(starts); ++i) {
        MidiDrumContainer* block = songtest::blockOf(
            *kit, gm->get(), songtest::grooveOf(8.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}, {3.0, 38}, {0.5, 42}, {1.5, 42}}));
        block->setStartPosition(starts[i]);
        block->Name = "Block " + std::to_string(i);
        track.insertBlock(block, 0);
    }
    auto save = [&](const std::string& name, int part) {
        TextStream out;
        track.writeText(out, -1, part);
        std::ofstream(folder + "/" + name, std::ios::binary) << out.text();
    };
    save("track-three-blocks", -1);
    save("song-structure", 4);   // the part a song structure file keeps
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    kit = new songtest::TestKitListener;
    gm = new songtest::GmVendor;
    plug = new ScriptedPlug;
    editor = new songtest::ScriptedEditor;
    if (const char* seeds = std::getenv("MAROVIA_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double start = fuzzsupport::threadCpuMilliseconds();
    auto track = std::make_unique<MRV2SongMidiTrack>(plug, kit, editor);
    track->setPieceVendor(gm->get());
    track->readFromText(text);
    requireWithinTheSong(*track);
    TextStream out;
    track->writeText(out, -1, -1);
    auto again = std::make_unique<MRV2SongMidiTrack>(plug, kit, editor);
    again->setPieceVendor(gm->get());
    again->readFromText(out.text());
    requireWithinTheSong(*again);
    fuzzsupport::requireWithin(start, kReadLimitMs, "reading a song text twice", size);
    // No check that the text reads back as written: a read revalidates every
    // block's powerhand, and one left pending by a missing kit piece moves
    // at each reading, by design.
    requirePlayableEvents(*again);
    return 0;
}
