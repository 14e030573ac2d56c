// What song blocks ask about the loaded kit, answered from the instrument:
// which instrument a note plays, what a note is called, which notes belong
// to an instrument and which instruments a stretch of a loop strikes. The
// answers read the kit's tables without a lock: every kit change stops and
// joins the editor's changer threads first, so no worker asks meanwhile.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "midi/MidiDrumContainerListener.h"

class KitPositionQueries;

class KitNoteListener : public MidiDrumContainerListener
{
public:
    static constexpr const char* kNoInstrument = " -";
    static constexpr int kPercussionPieces = 3;

    explicit KitNoteListener(const KitPositionQueries* kit) : kit(kit) {}

    // The shown name of a note from the instrument's display name P, its pad
    // name N and its pad count.
    static std::string composeNoteName(const std::string& instrumentName, const std::string& padName, int padCount);
    // A velocity moved by delta: plain 1..127, or the pad velocity code
    // (articulation x 21 + step) kept in its articulation; 0 stays 0.
    static int adjustedVelocity(int delta, int velocity, bool encoded);
    // One flag per instrument: a note-on above velocity 0 in [from, to).
    static std::vector<bool> playedIn(const MidiLoop& loop, float from, float to, int instruments,
                                      const std::function<int(int)>& instrumentOf);

    int matchingNoteInInstrument(int note, int targetNote) override;
    std::string noteDisplayName(int note, bool useKeyLookup, bool withInstrumentName) override;
    std::string articulationOfNote(int note) override;
    int noteOfArticulation(int instrument, const std::string& name) override;
    int instrumentOfNote(int note) override;
    std::vector<bool> instrumentsPlayedIn(const MidiLoop& loop, float from, float to) override;
    void notesOfInstrument(int instrument, std::vector<int>& notes, bool all) override;
    int noteOfPad(int instrument, int index) override;
    int instrumentCount() override;
    int instrumentIndexByName(const std::string& name) override;
    std::string instrumentName(int index) override;
    int adjustVelocity(int delta, int velocity, bool stepped) override;
    bool hasMultipleArticulationVelocities(int note, int velocity) override;
    bool pieceSettingUnused(int instrument, double blockStart) override;

    // Set by the editor while its block-editing panel shows.
    bool blockEditing = false;
    bool isBlockEditing() override { return blockEditing; }

private:
    struct Piece
    {
        std::string name;
        std::vector<const struct PadEntry*> pads;
    };
    // Instrument i: a kit position, or an extra percussion piece after them.
    bool piece(int index, Piece& out) const;
    int positions() const;

    const KitPositionQueries* kit;
};
