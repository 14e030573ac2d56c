// What readers see of a kit-piece mapping: the product it belongs to and its
// top-level kit pieces in order (the index of a piece is the group number
// grooves are filed under), found by index, name or MIDI note, and the piece
// a groove loop is dominated by. PieceVendor implements it; views, blocks
// and the rhythm engine read a mapping through it and need not know how the
// mapping is read, shared or edited.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/PieceLookup.h"
#include "kit/PieceParser.h"

class PieceMapping : public PieceLookup
{
public:
    // Velocity above which a hit counts for the dominant piece.
    static constexpr int kDominanceMinVelocity = 10;

    // The top-level piece at index; null when the index is not below the count.
    virtual PieceParser* getPiece(int64_t index) const = 0;
    // The top-level piece indexOfPieceByNote finds; null when none.
    virtual PieceParser* findPieceByNote(int note) const = 0;
    // The first piece of exactly that name, depth first: each top-level piece,
    // then its descendants, before the next top-level piece; null when none.
    virtual const PieceParser* findPieceByName(std::string_view name) const = 0;

    // The facts of the piece getPiece, findPieceByName and findPieceByNote
    // find; none when they find none.
    std::optional<PieceFacts> factsAt(int64_t index) const final;
    std::optional<PieceFacts> factsByName(std::string_view name) const final;
    std::optional<PieceFacts> factsByNote(int note) const final;

    // Index of the piece with the highest score: hits above velocity 10 over
    // the whole loop divided by 4 to the power of the piece's prio (single
    // precision); the first piece strictly above the best so far wins. When
    // none scores above 0: dominantPieceIn(loop, true, 0, loop end, 0).
    template <PieceLoop L>
    int dominantPiece(const L& loop) const;
    // The same over [from, to) with a minimum velocity; the pieces named
    // "Snare" and "Kick" are skipped unless includeKickSnare; when none scores
    // and minVelocity is above 0 the search runs once more with 0.
    template <PieceLoop L>
    int dominantPieceIn(const L& loop, bool includeKickSnare, double from, double to, int minVelocity) const;

protected:
    // A mapping is not deleted through this interface (a vendor goes with
    // its last reference).
    ~PieceMapping() = default;

private:
    static std::optional<PieceFacts> factsOf(const PieceParser* piece);

    template <PieceLoop L>
    int bestPiece(const L& loop, bool includeKickSnare, double from, double to, int minVelocity) const;
};

inline std::optional<PieceFacts> PieceMapping::factsOf(const PieceParser* piece)
{
    if (piece == nullptr)
        return std::nullopt;
    return PieceFacts {piece->name(), piece->prio(), piece->mainKey()};
}

inline std::optional<PieceFacts> PieceMapping::factsAt(int64_t index) const
{
    return factsOf(getPiece(index));
}

inline std::optional<PieceFacts> PieceMapping::factsByName(std::string_view name) const
{
    return factsOf(findPieceByName(name));
}

inline std::optional<PieceFacts> PieceMapping::factsByNote(int note) const
{
    return factsOf(findPieceByNote(note));
}

template <PieceLoop L>
int PieceMapping::bestPiece(const L& loop, bool includeKickSnare, double from, double to, int minVelocity) const
{
    float best = 0.0f;
    int bestIndex = -1;
    const size_t count = pieceCount();
    for (size_t i = 0; i < count; ++i) {
        const PieceParser& piece = *getPiece(static_cast<int64_t>(i));
        if (!includeKickSnare && (piece.name() == "Snare" || piece.name() == "Kick"))
            continue;
        const float hits = static_cast<float>(piece.countHits(loop, minVelocity, from, to));
        const float score = hits / std::pow(4.0f, static_cast<float>(piece.prio()));
        if (score > best) {
            best = score;
            bestIndex = static_cast<int>(i);
        }
    }
    return bestIndex;
}

template <PieceLoop L>
int PieceMapping::dominantPiece(const L& loop) const
{
    const int index = bestPiece(loop, true, 0.0, -1.0, kDominanceMinVelocity);
    if (index >= 0)
        return index;
    return dominantPieceIn(loop, true, 0.0, static_cast<double>(loop.length), 0);
}

template <PieceLoop L>
int PieceMapping::dominantPieceIn(const L& loop, bool includeKickSnare, double from, double to, int minVelocity) const
{
    const int index = bestPiece(loop, includeKickSnare, from, to, minVelocity);
    if (index >= 0 || minVelocity <= 0)
        return index;
    return bestPiece(loop, includeKickSnare, from, to, 0);
}
