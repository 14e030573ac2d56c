// One kit piece of a MIDI layout ("Kick", "Hi-Hat Closed", "Toms" …): its
// MIDI notes (controllers as 128 + controller number), its priority, its child
// pieces and its articulation groups; read from a kit-piece text, and
// measured against groove loops.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ConfigFileReader.h"

// A groove loop as the piece operations see it: time-ordered events with a
// time in beats, a status byte and two data bytes, and a length in beats (the
// vector form of the MIDI layer's loops).
template <class L>
concept PieceLoop = requires(L& loop) {
    { loop.events.begin()->time } -> std::convertible_to<double>;
    { loop.events.begin()->status } -> std::convertible_to<int>;
    { loop.events.begin()->data1 } -> std::convertible_to<int>;
    { loop.events.begin()->data2 } -> std::convertible_to<int>;
    { loop.length } -> std::convertible_to<double>;
    loop.events.erase(loop.events.begin(), loop.events.end());
};

struct Articulation
{
    std::string name;
    int level = -1;
};

struct ArticulationGroup
{
    std::string name;
    std::vector<Articulation> articulations;
};

class PieceParser : public ConfigFileReader
{
public:
    // The controller of the hi-hat pedal, kept by the "Hi-Hat" piece's filter.
    static constexpr int kHiHatPedalController = 4;
    // Notes from this value on stand for controllers (128 + number).
    static constexpr int kControllerBase = 128;

    PieceParser();
    explicit PieceParser(std::string name);
    ~PieceParser() override;
    PieceParser(const PieceParser&) = delete;
    PieceParser& operator=(const PieceParser&) = delete;

    // The piece's block of a kit-piece or chunk text: "note", "prio",
    // "mainkey", "name" (with a block: a child piece; without: the piece's own
    // name) and "group" blocks of articulations with levels.
    int readEntry(ReaderContext& ctx) override;

    const std::string& name() const { return name_; }
    void setName(std::string text) { name_ = std::move(text); }
    int prio() const { return prio_; }
    void setPrio(int value) { prio_ = value; }
    // The first note added, or the "mainkey" value; -1 when none.
    int mainKey() const { return mainKey_; }

    void addNote(int note);
    // Appends every note of other, its child pieces' included; null adds none.
    void addNotesOf(const PieceParser* other);
    // Removes the first occurrence of the note from the piece's own list.
    void removeNote(int note);
    const std::vector<int>& notes() const { return notes_; }
    size_t noteCount() const { return notes_.size(); }
    // Neither the piece nor any child piece holds a note.
    bool isEmpty() const;
    // Drops every note and child piece.
    void clear();
    // The note is the piece's own, or unless ownOnly a child piece's (at any
    // depth).
    bool containsNote(int note, bool ownOnly) const;

    size_t childCount() const { return children_.size(); }
    PieceParser* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    void addChild(std::unique_ptr<PieceParser> piece) { children_.push_back(std::move(piece)); }
    // The first piece of that name: this one or, depth first, a child's.
    const PieceParser* findByName(std::string_view text) const;

    const std::vector<ArticulationGroup>& groups() const { return groups_; }
    // Index of the first group holding an articulation of that name; -1 when none.
    int groupIndexOf(std::string_view articulation) const;
    // The articulation's level in the first group holding it with a level of
    // 0 or more; -1 when none.
    int levelOf(std::string_view articulation) const;
    // The name of the group's articulation whose level is nearest (the first
    // of equally near ones); empty for a group index out of range.
    std::string articulationAtLevel(int group, int level) const;

    // Note-ons (0x90-0x9F, velocity above minVelocity and above 0) with
    // from <= time < to (to < 0: the loop's length), counting every entry of
    // the note list that equals the event's note, plus the child pieces' hits.
    template <PieceLoop L>
    int countHits(const L& loop, int minVelocity, double from, double to) const;
    // The loop holds a note-on or note-off (0x80-0x9F, any velocity) of the
    // piece's notes (or unless ownOnly a child's) with from <= time < to; a to
    // below from means the loop's length.
    template <PieceLoop L>
    bool occursIn(const L& loop, double from, double to, bool ownOnly) const;
    // The note (own or a child's) with the most note-ons in [from, to) (to < 0:
    // the loop's length), the first of equal counts; -1 when none.
    template <PieceLoop L>
    int dominantNote(const L& loop, double from, double to) const;
    // The finest note value the piece's note-ons (own and child pieces'
    // notes) on MIDI channel 1 lie on, as notes per whole note: 4, 8, 16, 32,
    // or 6, 12, 24, 48 for triplets; coarser grids answer 4. The loop's own
    // grid detection decides, on the raw note times.
    template <class L>
    int estimateGrid(const L& loop) const;
    // Deletes the piece's note events (own notes and child pieces') with
    // from <= time < to; a to of 0 or less reaches to the loop's end (events
    // lying at or after it included).
    template <PieceLoop L>
    void removeFromLoop(L& loop, double from, double to) const;
    // Deletes every channel event that is not this piece's: kept are note
    // events and poly aftertouch of its notes (child pieces' included),
    // controllers listed as 128 + number, and for the piece named "Hi-Hat" the
    // hi-hat pedal controller; with a channel of 0 or more only events of that
    // channel are kept. System and meta events are no piece's and stay.
    template <PieceLoop L>
    void filterLoop(L& loop, int channel) const;

private:
    int hitsOf(int note, int status, int velocity, int minVelocity) const;
    bool filterKeeps(int status, int data1, int channel) const;
    void collectNotes(std::vector<int>& out) const;

    std::string name_;
    int prio_ = 0;
    int mainKey_ = -1;
    std::vector<int> notes_;
    std::vector<std::unique_ptr<PieceParser>> children_;
    std::vector<ArticulationGroup> groups_;
};

template <PieceLoop L>
int PieceParser::countHits(const L& loop, int minVelocity, double from, double to) const
{
    const double end = to < 0.0 ? static_cast<double>(loop.length) : to;
    int hits = 0;
    for (const auto& event : loop.events)
    {
        const double time = event.time;
        if (time >= from && time < end)
            hits += hitsOf(event.data1, event.status, event.data2, minVelocity);
    }
    for (const auto& piece : children_)
        hits += piece->countHits(loop, minVelocity, from, to);
    return hits;
}

template <PieceLoop L>
bool PieceParser::occursIn(const L& loop, double from, double to, bool ownOnly) const
{
    const double end = to < from ? static_cast<double>(loop.length) : to;
    for (const auto& event : loop.events)
    {
        const int status = event.status;
        const double time = event.time;
        if (status >= 0x80 && status <= 0x9F && time >= from && time < end && containsNote(event.data1, ownOnly))
            return true;
    }
    return false;
}

template <PieceLoop L>
int PieceParser::dominantNote(const L& loop, double from, double to) const
{
    const double end = to < 0.0 ? static_cast<double>(loop.length) : to;
    std::vector<int> candidates;
    collectNotes(candidates);
    int best = -1;
    int bestCount = 0;
    for (const int note : candidates)
    {
        int count = 0;
        for (const auto& event : loop.events)
        {
            const int status = event.status;
            const double time = event.time;
            if (status >= 0x90 && status <= 0x9F && event.data2 > 0 && event.data1 == note && time >= from && time < end)
                ++count;
        }
        if (count > bestCount)
        {
            best = note;
            bestCount = count;
        }
    }
    return best;
}

template <class L>
int PieceParser::estimateGrid(const L& loop) const
{
    std::vector<int> own;
    collectNotes(own);
    std::array<bool, 128> mask {};
    for (const int note : own)
    {
        if (note >= 0 && note < 128)
            mask[static_cast<size_t>(note)] = true;
    }
    // Grid step in beats; a quarter note is one beat, a whole note four.
    const double step = loop.detectGrid(mask, 0, 0.0);
    const int perWholeNote = static_cast<int>(std::lround(4.0 / step));
    return perWholeNote < 4 ? 4 : perWholeNote;
}

template <PieceLoop L>
void PieceParser::removeFromLoop(L& loop, double from, double to) const
{
    const double end = to <= 0.0 ? std::numeric_limits<double>::infinity() : to;
    std::erase_if(loop.events, [&](const auto& event) {
        const int status = event.status;
        const double time = event.time;
        return status >= 0x80 && status <= 0x9F && time >= from && time < end && containsNote(event.data1, false);
    });
}

template <PieceLoop L>
void PieceParser::filterLoop(L& loop, int channel) const
{
    std::erase_if(loop.events, [&](const auto& event) { return !filterKeeps(event.status, event.data1, channel); });
}
