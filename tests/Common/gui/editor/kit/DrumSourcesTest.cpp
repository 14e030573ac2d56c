// The properties panel's drum source list and articulation mapping as rules:
// the group rule, the rows and the selected row, stepping over headers, the
// drum a library change takes, the library menu without the percussion
// library; mapping row texts, key names and the MIDI-in line.
#include <gtest/gtest.h>

#include "gui/editor/kit/ArticulationMapping.h"
#include "foundation/ConfigFile.h"
#include "gui/editor/kit/DrumSources.h"

namespace {

// Parses the text the way a group file is read, one group per line with names split by spaces, so
// each test can state its rules inline.
PieceGroups groupsOf(const std::string& text)
{
    PieceGroups groups;
    groups.readString(text);
    return groups;
}

// Groups are tried until one matches either name, and that group decides: both names in it means
// compatible, one alone means not. If no group matches, the pair is allowed.
TEST(DrumSources, TheGroupRuleAsksForAHitOnBothSidesWithinOneGroup)
{
    // The first line is not a group: its keyword marks the names after it, here Extra, as
    // adaptive. The other three lines are groups.
    const PieceGroups groups = groupsOf("AdaptiveGroups Extra\nSnare Tom\nKick\nCrash Ride\n");
    struct Case
    {
        const char* piece;
        const char* candidate;
        bool compatible;
    };
    // Group names match as part of a longer name, so "Ride Bell" and "Crash 16" meet in the last
    // group through different words.
    const Case cases[] = {
        {"Snare Left", "Snare 14", true},
        {"Tom 2", "Snare 14", true},                 // the candidate hits Snare, the piece Tom
        {"Kick 22", "Snare 14", false},              // only the candidate's group matches: decided there
        {"Kick 22", "Kick Vintage", true},
        {"Cowbell", "Shaker", true},                 // no group decides
        {"Cowbell", "ImmutableGroup_Shaker", false},
        {"Extra", "Snare 14", true},                 // adaptive pieces take anything …
        {"Extra", "ImmutableGroup_Snare", false},    // … that is not marked immutable
        {"Ride Bell", "Crash 16", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groups.isCompatible(c.piece, c.candidate), c.compatible) << c.piece << " / " << c.candidate;
    // The built-in text exists and reads.
    PieceGroups builtIn;
    // Loading from a folder that does not exist still succeeds, because the built-in groups take
    // over.
    EXPECT_TRUE(builtIn.load("/nonexistent"));
    EXPECT_FALSE(builtIn.groups.empty());
}

// The tests below refer to these drums by index. Snare B, index 2, also carries a second name,
// which the list shows as its header in place of the first.
std::vector<DrumOffer> snareLibrary()
{
    return {{"Snare A", std::nullopt, "Snare", {"Sticks", "Brushes"}},
            {"Kick A", std::nullopt, "Kick", {"Beater"}},
            {"Snare B", std::string("Snare Vintage"), "Snare", {"Sticks", "Hot Rods"}}};
}

TEST(DrumSources, TheListShowsTheCurrentDrumFirstThenTheCompatibleOnesAndSelectsThePreview)
{
    DrumListInput input;
    input.drums = snareLibrary();
    input.currentDrum = "Snare Vintage";
    input.pieceGroup = "Snare";
    // This indexes the input drums, not the rows: drum 2 is Snare B, and its variant 1 is "Hot
    // Rods".
    input.previewDrum = 2;
    input.previewVariant = 1;
    // Kick A drops out here: the Snare group matches the piece but not the kick.
    const DrumList list = buildDrumRows(input, groupsOf("Snare\nKick\n"));
    std::vector<std::string> texts;
    for (const DrumRow& row : list.rows)
        texts.push_back((row.header ? "#" : "") + row.text);
    EXPECT_EQ(texts, std::vector<std::string>(
                         {"None", "#Snare Vintage", "Sticks", "Hot Rods", "#Snare A", "Sticks", "Brushes"}));
    // The candidate is a row index: None is 0, the header 1, Sticks 2 and Hot Rods 3.
    EXPECT_EQ(list.candidate, 3u);   // drum 2, variant 1
    // Rows keep the drum's index in the input, so Snare A is still 0 although it is listed second.
    EXPECT_EQ(list.rows[5].drum, 0);
    // Stepping passes headers and stops at the ends.
    EXPECT_EQ(stepDrumRow(list.rows, 3, 1), std::optional<size_t>(5));
    // Row 1 is a header, so the step up from row 2 lands on "None", which can be selected like a
    // variant.
    EXPECT_EQ(stepDrumRow(list.rows, 2, -1), std::optional<size_t>(0));
    EXPECT_EQ(stepDrumRow(list.rows, 6, 1), std::nullopt);
    EXPECT_EQ(stepDrumRow(list.rows, 0, -1), std::nullopt);
}

// The group rules are left empty, which would let every drum through, so the filtering seen here
// comes from the percussion flag alone.
TEST(DrumSources, ThePercussionLibraryOffersOnlyItsFixedMatchesAndNeverStandsInTheMenu)
{
    DrumListInput input;
    input.percussionLibrary = true;
    input.drums = {{"Shakers", std::nullopt, "Shakers", {"Hit"}},
                   {"Shaker", std::nullopt, "Shaker", {"Hit"}},
                   {"Tambourine", std::nullopt, "Tambourine", {"Hit"}}};
    input.pieceGroup = "Shaker Pad";
    std::vector<std::string> headers;
    for (const DrumRow& row : buildDrumRows(input, PieceGroups()).rows)
        if (row.header)
            headers.push_back(row.text);
    EXPECT_EQ(headers, std::vector<std::string>({"Shaker"}));
    input.pieceGroup = "Tambourine Pads";   // only begins with the piece's name
    // A matching drum would add at least a header and a variant, so a single row means nothing is
    // offered.
    EXPECT_EQ(buildDrumRows(input, PieceGroups()).rows.size(), 1u);

    // The second argument is the percussion library's index. The remaining entries keep their
    // original indices, so Jazz stays 2 rather than moving up to 1.
    EXPECT_EQ(libraryMenuEntries({"Kit", "Percussion", "Jazz"}, 1),
              (std::vector<std::pair<int32_t, std::string>> {{0, "Kit"}, {2, "Jazz"}}));
}

TEST(DrumSources, ALibraryChangeFindsThePreviewedDrumByNameElseAFittingOneElseTheFirst)
{
    const PieceGroups groups = groupsOf("Snare\nKick\n");
    const std::vector<DrumOffer> library = snareLibrary();
    // Snare A at index 0 would fit as well, so getting 2 shows that a name match goes before the
    // first fitting drum.
    EXPECT_EQ(drumForLibrary(library, DrumOffer {"Snare B", std::nullopt, "Snare", {}}, "Snare", groups), 2);
    // The previewed name is also compared with a library drum's second name, here that of Snare B.
    EXPECT_EQ(drumForLibrary(library, DrumOffer {"Snare Vintage", std::nullopt, "Snare", {}}, "Snare", groups), 2);
    EXPECT_EQ(drumForLibrary(library, DrumOffer {"Old", std::string("Snare A"), "Snare", {}}, "Snare", groups), 0);
    // No name matches, so the first drum compatible with the piece is taken, passing over Snare A.
    EXPECT_EQ(drumForLibrary(library, DrumOffer {"Bass", std::nullopt, "Kick", {}}, "Kick", groups), 1);
    // Cowbell has a group to itself, so no drum is compatible and the result falls back to index 0
    // instead of reporting none.
    EXPECT_EQ(drumForLibrary(library, DrumOffer {"Gong", std::nullopt, "Gong", {}}, "Cowbell", groupsOf("Snare\nKick\nCowbell\n")),
              0);
}

TEST(ArticulationMapping, RowTextsListTheirNotesOrTheirController)
{
    EXPECT_EQ(mappingRowText("Snare", {38, 40}, 38, true), "Snare, notes 38 and 40");
    EXPECT_EQ(mappingRowText("Tom", {26, 46, 54}, 26, true), "Tom, notes 26, 46 and 54");
    EXPECT_EQ(mappingRowText("Kick", {36}, 36, true), "Kick, note 36");
    // Values from 128 up stand for controllers: 132 - 128 gives CC4. Below 128, an empty note list
    // gives no text at all, as the next check shows.
    EXPECT_EQ(mappingRowText("Pedal", {}, 132, true), "Pedal, CC4");
    EXPECT_EQ(mappingRowText("Silent", {}, 40, true), std::nullopt);
    // Key names carry the octave note / 12 - 2.
    EXPECT_EQ(mappingNoteText(60, false), "C3");
    // The last argument chooses between note numbers and key names: 36 / 12 - 2 = 1 gives C1.
    EXPECT_EQ(mappingRowText("Kick", {36}, 36, false), "Kick, note C1");
}

TEST(ArticulationMapping, RowsSkipSilentDuplicateAndUnresolvedArticulationsButKeepTriggers)
{
    // Pad note and column note both follow the sound's note, so a case that needs them to differ
    // changes the candidate after adding it.
    auto candidate = [](int32_t a, const char* row, MappingSound sound, std::vector<int32_t> notes) {
        MappingCandidate c;
        c.articulation = a;
        c.padNote = sound.note;
        c.sound = sound;
        c.rowName = std::string(row);
        c.notes = std::move(notes);
        c.columnNote = sound.note;
        return c;
    };
    std::vector<MappingCandidate> candidates = {
        candidate(0, "Center", {"Snare", 38, true}, {38, 40}),
        candidate(1, "Center", {"Snare", 38, true}, {38}),        // the same row name: one row
        candidate(2, "hatsTrig", {"HHTrig", 61, false}, {61}),     // no layers, but a trigger
        candidate(3, "Ghost", {"Ghost", 37, false}, {37}),         // no layers: no row
        candidate(4, "Edge", {"Edge", 41, true}, {41}),
    };
    candidates.push_back(candidate(5, "Lost", {"Lost", 42, true}, {42}));
    // The pad note stays 42, so the missing sound alone must keep this row out.
    candidates.back().sound.reset();                              // unresolved
    candidates.push_back(candidate(6, "Off", {"Off", 43, true}, {43}));
    // A pad note of 0 drops the row even though the sound has layers and the note list is filled.
    candidates.back().padNote = 0;
    std::vector<std::string> texts;
    for (const MappingRow& row : buildMappingRows(candidates, true))
        texts.push_back(row.text);
    // Rows keep the candidates' order, and the first of two equal names wins: Center shows 38 and
    // 40, not the second entry's 38 alone.
    EXPECT_EQ(texts, std::vector<std::string>({"Center, notes 38 and 40", "hatsTrig, note 61", "Edge, note 41"}));
}

TEST(ArticulationMapping, TheMidiInLineShowsWhatTheMappingMakesOfANote)
{
    // An incoming value of -1 means there is no note to show.
    EXPECT_EQ(midiInLine(-1, std::nullopt, true).result, "-");
    EXPECT_EQ(midiInLine(132, TransformedNote {0x90, 1, true}, true).result, "CC4");   // controllers are not mapped
    EXPECT_EQ(midiInLine(38, std::nullopt, true).result, "38");
    // A mapping that returns the same note counts as no change, so the arrow stays hidden.
    EXPECT_FALSE(midiInLine(38, TransformedNote {0x90, 38, false}, true).arrowShown);
    EXPECT_EQ(midiInLine(38, TransformedNote {0x90, 38, true}, true).result, "38");
    const MidiInLine moved = midiInLine(38, TransformedNote {0x90, 40, false}, true);
    EXPECT_EQ(moved.result, "40");
    EXPECT_EQ(moved.incoming, "38");
    EXPECT_TRUE(moved.arrowShown);
    // The last field matters only when the note changes: with 38 to 38 above it still shows the
    // number, with 38 to 40 it reads "unmapped".
    EXPECT_EQ(midiInLine(38, TransformedNote {0x90, 40, true}, true).result, "unmapped");
    // Status 0xA0 is MIDI polyphonic aftertouch, so the result gets the AT prefix even though the
    // note stays 46.
    EXPECT_EQ(midiInLine(46, TransformedNote {0xA0, 46, false}, true).result, "AT46");
}

}  // namespace
