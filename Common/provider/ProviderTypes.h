// The groove database provider's constants and small types that its parts
// share with it: SQLMidiDataProvider derives from ProviderTypes, so each is
// also SQLMidiDataProvider::<name>, and a part that needs only these reads
// this header instead of the provider's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "database/GrooveQuery.h"
#include "database/RhythmMatch.h"

class GrooveRhythmLookup;
class LoopContainer;
class MidiLoop;
class PieceVendor;

struct ProviderTypes
{
    // The build's core MIDI library folder below "Database".
    static constexpr const char* kCoreLibraryFolder = "01_@MAROVIA_2_GROOVES";
    // Deepest folder level the instrument-group walk descends to.
    static constexpr int kMaxFolderDepth = 32;
    // The kit mapping's name for notes that match no instrument; never playable.
    static constexpr const char* kNoMatchPiece = "(nomatch)";
    // Registry value of the user's program key: "0" while a library scan
    // runs, "1" once one has finished.
    static constexpr const char* kLastScanValue = "LastScanSuccessful";

    // Rhythm search ------------------------------------------------------------
    // Ranks the grooves that pass the filter by their rhythm distance to the
    // query loop (the rhythm engine's search, supplied by the editor).
    using RhythmRanker = std::function<void(GrooveRhythmLookup&, const MidiLoop*, const PieceVendor&,
                                            const LoopContainer*, bool tapped, GrooveQuery,
                                            std::vector<RhythmMatch>&)>;
    // At most this many grooves are ranked, each nearer than the distance.
    static constexpr size_t kMaxRankedGrooves = 100;
    static constexpr float kMaxRankedDistance = 100.0f;
    // Grid of the rhythm search (0 none, 1 quarter, 2 eighth, 3 sixteenth,
    // 4 quarter triplet, 5 eighth triplet, 6 sixteenth triplet, 7 32nd).
    // Thirty-seconds, the resolution of the stored patterns: an eighth-note
    // grid moves every tapped sixteenth off the pattern it was meant to
    // find, and a sixteenth grid every 32nd of a roll or a swung note.
    static constexpr int kDefaultKnockseekState = 7;
    // Attempts on the tap loop's busy flag: spinning, then yielding, then
    // giving up until the next update.
    static constexpr int kTapLoopSpinLimit = 64;
    static constexpr int kTapLoopAttemptLimit = 4096;

    // MIDI import walks -------------------------------------------------------
    // A header or name rewrite for a factory library: a header equal to
    // header becomes newHeader; in names, the number after padWord below 10
    // is written with a leading 0. An empty library matches every library.
    struct LibraryFix
    {
        std::string library;
        std::string header;
        std::string newHeader;
        std::string padWord;
    };
    // The setting the fix table is read from: rows "library|header|new
    // header|word" joined by ';' (an empty library: every library).
    static constexpr const char* kLibraryFixesSetting = "LibraryFixes";

    // Library scan ------------------------------------------------------------
    // How the library scan ended.
    enum class ScanOutcome
    {
        kCompleted,   // every library merged: the scan succeeded
        kFailed,      // a merge failed (the old copy stays); the next start scans again
        kStopped,     // a stop or cancel ended it early
        kNotRun,      // nothing was scanned: the scan is not marked done
    };

    // Filter model ------------------------------------------------------------
    // The library shown when the active database has none.
    static constexpr const char* kPlaceholderLibraryId = "BAD_ID";
    static constexpr const char* kPlaceholderLibraryName = "No Library";
    // Smallest priority bound of the power-hand order.
    static constexpr int kPowerHandPriorityBound = 666;
    // Power-hand candidates count note-ons above this velocity.
    static constexpr int kPowerHandMinVelocity = 40;
    // Tag names that stay hidden unless the user marked them.
    static constexpr const char* kHitTagNames[] = {"Soft Hits", "Medium Hits", "Hard Hits"};

    // Result search -----------------------------------------------------------
    // Columns of a result row: the 27 of the record, then TEMPODIFF and
    // TIMESIGDIFF.
    static constexpr int kRowColumnCount = 29;

    // Browser state in the editor's saved state -------------------------------
    // Initial height of the browser's filter area, pixels.
    static constexpr int kInitialBrowserHeight = 166;
    // Written when no result column exists yet.
    static constexpr const char* kDefaultResultColumnsText =
        "21,28,0,0;22,28,0,0;0,185,0,0;11,200,0,0;4,150,0,0;6,130,0,0;7,45,0,0;8,46,0,0;3,45,0,0;";
    // Written when no filter column exists yet: Library, Genre, tag groups 1
    // and 2, Power Hand, Sign.
    static constexpr const char* kDefaultFilterColumnsText = "4;7;5;1;5;2;6;2;";
    // Bounds of a restored rhythm pattern block; a block beyond them is
    // dropped whole.
    static constexpr int kMaxKnockseekBlockLines = 1024;
    static constexpr int kMaxKnockseekEvents = 8192;

    // Tags and tag edits ------------------------------------------------------
    struct TagSelection
    {
        std::string unused1;
        std::string tagName;
        std::string unused2;
        std::string groupTitle;
    };
};
