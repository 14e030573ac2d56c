/*
 * Writes a song structure file for each factory song, with drum blocks made from the grooves of
 * the song's genre and style in a library folder. For each song the form is walked from left to
 * right: a part's groove is looked up once, cut or repeated to the block's length and inserted
 * where the previous block ended. The verse comes first because it sets the time signature and the
 * bar length. A song without a verse stops the run, while other missing parts are reported and
 * skipped.
 */
#include "tools/install/FactorySongs.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "songtrack/DrumSongTrack.h"
#include "foundation/GrooveNames.h"
#include "kit/KitPieceProvider.h"
#include "midi/DrumBlockGroove.h"
#include "midi/DrumBlockMaking.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "foundation/PortableMidiPath.h"
#include "songwright/SongStructures.h"
#include "foundation/StringList.h"
#include "foundation/StringUtil.h"

namespace groovelib {

namespace {

namespace fs = std::filesystem;

// Song part types of the song track's blocks.
constexpr int kIntro = 0, kVerse = 1, kBridge = 2, kChorus = 4, kFill = 6, kEnding = 7;

// One block of a form: its part and its bars (0: the groove's own length).
struct FormBlock
{
    int type;
    int bars;
};

// Intro, verse, chorus, verse, chorus, ending; a one-bar fill leads from
// each part into the next.
const FormBlock kForm[] = {
    {kIntro, 0}, {kVerse, 7}, {kFill, 1}, {kChorus, 7}, {kFill, 1},
    {kVerse, 7}, {kFill, 1},  {kChorus, 8}, {kEnding, 0},
};

// The part folders each block type takes its groove from, in order of choice.
std::vector<const char*> partFoldersOf(int type)
{
    // Later names are fallbacks, so a style without a CHORUS folder still gets a chorus from its
    // BRIDGE or VERSE grooves. An unknown type has no folders and so finds no groove.
    switch (type) {
    case kIntro: return {"INTRO"};
    case kVerse: return {"VERSE"};
    case kBridge: return {"BRIDGE", "VERSE"};
    case kChorus: return {"CHORUS", "BRIDGE", "VERSE"};
    case kFill: return {"FILL"};
    case kEnding: return {"ENDING"};
    default: return {};
    }
}

// An empty loop means that no groove was found; callers test it before they use the other fields.
struct Groove
{
    std::unique_ptr<MidiLoop> loop;
    std::string portablePath;   // "_MRV2MIDI_<library>/<genre>/<style>/<part>/<file>"
    std::string name;
};

// The first readable MIDI file, in natural order, of the style's folder for
// the part (its folder name may carry an ordering prefix).
Groove libraryGrooveOf(const fs::path& library, const FactorySong& song, const char* part)
{
    const fs::path style = library / song.genre / song.style;
    std::error_code ec;
    // With the error code, a style folder that does not exist gives an empty walk instead of an
    // exception, and the part counts as not found.
    for (const auto& folder : fs::directory_iterator(style, ec)) {
        const std::string folderName = folder.path().filename().string();
        // Compares the display name, so both "VERSE" and "2@VERSE" match the part VERSE.
        if (!folder.is_directory(ec) || grooveDisplayName(folderName) != part)
            continue;
        std::vector<std::string> files;
        for (const auto& file : fs::directory_iterator(folder.path(), ec))
            if (file.is_regular_file(ec) && isMidiFileName(file.path().filename().string()))
                files.push_back(file.path().filename().string());
        // A directory is walked in no particular order; sorting makes the same library give the
        // same groove each time.
        std::sort(files.begin(), files.end(),
                  [](const std::string& a, const std::string& b) { return naturalCompare(a, b) < 0; });
        for (const std::string& file : files) {
            std::unique_ptr<MidiLoop> loop = readLoopFromMidiFile((folder.path() / file).string());
            if (!loop || loop->events.empty() || loop->getRoundedLength() <= 0.0)
                continue;
            Groove groove;
            groove.loop = std::move(loop);
            groove.portablePath = std::string(kMidiPlaceholder) + library.filename().string() + "/" + song.genre +
                                  "/" + song.style + "/" + folderName + "/" + file;
            groove.name = grooveDisplayName(file);
            return groove;
        }
    }
    return Groove();
}

// A copy of the loop over its whole bars, repeated up to length beats.
std::unique_ptr<MidiLoop> materialOf(const MidiLoop& groove, double length)
{
    // A groove of 8 beats asked for 28 is repeated to reach that length, and the last copy cuts
    // off what runs over. A groove longer than asked for is just cut. Null when a copy fails.
    std::unique_ptr<MidiLoop> material = groove.copyRange(0.0, groove.getRoundedLength());
    if (!material)
        return nullptr;
    if (length > material->getRoundedLength())
        material->repeatToLength(length);
    return material->copyRange(0.0, length);
}

}  // namespace

const std::vector<FactorySong>& factorySongs()
{
    static const std::vector<FactorySong> songs = {
        {kFactorySongGroup, "Soft Rock Song", "Rock", "Soft Rock"},
        {kFactorySongGroup, "8 Beat Pop Song", "Pop", "8 Beat"},
        {kFactorySongGroup, "Shuffle Boogie Song", "Blues", "Shuffle Boogie"},
        {kFactorySongGroup, "Ballad Song", "Ballad", "Ballad"},
    };
    return songs;
}

std::string factorySongFile(const FactorySong& song)
{
    return std::string(song.group) + "/" + SongStructures::fileNameOf(song.name) + SongStructures::kExtension;
}

bool writeFactorySongs(const std::string& libraryFolder, const std::string& songsFolder, SongsReport& report,
                       std::string& error)
{
    // Cleared first, so after a failure it lists the songs this call had already written; their
    // files stay in place.
    report = SongsReport();
    const fs::path library = fs::path(libraryFolder).lexically_normal();
    KitPieceProvider catalogue;
    // Null when the vendor list cannot be read. The catalogue is declared outside the loop so that
    // the mapping outlives every track that uses it.
    PieceVendor* mapping = catalogue.readVendorList() ? catalogue.getVendor(0) : nullptr;
    for (const FactorySong& song : factorySongs()) {
        // The grooves of each part, read once.
        std::vector<Groove> grooves(8);
        // Both vectors are indexed by the part type, the highest being kEnding, 7; a larger type
        // needs larger vectors.
        std::vector<bool> tried(8, false);
        auto grooveFor = [&](int type) -> Groove* {
            // Failed searches are remembered too, so the form's three fills cost one search even
            // when the style has none. The vector is not resized afterwards, so the returned
            // pointers stay valid for the whole song.
            if (!tried[size_t(type)]) {
                tried[size_t(type)] = true;
                for (const char* part : partFoldersOf(type))
                    if ((grooves[size_t(type)] = libraryGrooveOf(library, song, part)).loop)
                        break;
            }
            return grooves[size_t(type)].loop ? &grooves[size_t(type)] : nullptr;
        };
        const Groove* verse = grooveFor(kVerse);
        if (verse == nullptr) {
            error = std::string("the style ") + song.genre + "/" + song.style + " of the song " + song.name +
                    " has no verse groove in " + library.string();
            return false;
        }
        DrumSongTrack track(nullptr, nullptr, nullptr);
        track.setPieceVendor(mapping);
        track.numerator = verse->loop->numerator;
        track.denominator = verse->loop->denominator;
        track.trackName = song.name;
        // Beats are quarter notes: 4/4 gives 4 beats to the bar and 6/8 gives 4 * 6 / 8 = 3. The
        // lower bound of 1 avoids a division by zero.
        const double barBeats = 4.0 * verse->loop->numerator / std::max(1, verse->loop->denominator);
        double at = 0.0;
        for (const FormBlock& part : kForm) {
            const Groove* groove = grooveFor(part.type);
            if (groove == nullptr) {
                report.leftOut.push_back(std::string(song.name) + ": no " + partFoldersOf(part.type).front() +
                                         " groove in " + song.genre + "/" + song.style);
                // The position is not moved, so the next block closes the gap.
                continue;
            }
            // In 4/4 a verse of 7 bars is 28 beats, and the one-bar fill after it completes 8
            // bars.
            const double length = part.bars > 0 ? part.bars * barBeats : groove->loop->getRoundedLength();
            // Two separate copies, because the block takes over both through release() below.
            std::unique_ptr<MidiLoop> playing = materialOf(*groove->loop, length);
            std::unique_ptr<MidiLoop> edited = materialOf(*groove->loop, length);
            if (!playing || !edited)
                continue;
            DrumBlockSetup setup;
            setup.vendor = mapping;
            setup.name = groove->name;
            setup.fileName = fs::path(groove->portablePath).filename().string();
            setup.browserPathParts = StringList(groove->portablePath, '/');
            setup.type = part.type;
            setup.offset = at;
            DrumBlockPtr block = makeDrumBlock(playing.release(), edited.release(), setup);
            DrumBlockGroove& made = grooveOf(*block);
            made.detectLeadingInstrument(false);
            // Worked out before the insertion, since made refers into the block and the track may
            // delete that.
            const double end = at + made.visibleEnd();   // the block sits at `at`
            if (track.insertBlock(block.release(), 0))   // the track owns the block (or has deleted it)
                at = end;
        }
        const fs::path file = fs::path(songsFolder) / factorySongFile(song);
        // An error here is not looked at; if the folder is missing, the write below fails and
        // reports it.
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (!SongStructures::writeStructure(track, file.string())) {
            error = "cannot write the song structure " + file.string();
            return false;
        }
        report.written.push_back(file.string());
    }
    return true;
}

}  // namespace groovelib
