// The kit-piece mapping of one MIDI layout: a product name and its top-level
// kit pieces in order (the index of a piece is the group number grooves are
// filed under). Read from a kit-piece text; reference counted.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ConfigFileReader.h"
#include "kit/PieceParser.h"

class PieceVendor : public ConfigFileReader
{
public:
    // Velocity above which a hit counts for the dominant piece.
    static constexpr int kDominanceMinVelocity = 10;

    // Empty; the creator holds the first reference.
    PieceVendor();
    PieceVendor(const PieceVendor&) = delete;
    PieceVendor& operator=(const PieceVendor&) = delete;

    void retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
    // The release that drops the last reference deletes the vendor.
    void release();

    // "Product", "prefix" and top-level pieces ("name" with a block).
    int readEntry(ReaderContext& ctx) override;

    const std::string& productName() const { return product_; }
    const std::string& prefix() const { return prefix_; }
    bool fromLibrary = false;

    size_t pieceCount() const { return pieces_.size(); }
    // The top-level piece at index; null when the index is not below the count.
    PieceParser* getPiece(int64_t index) const;
    // Index of the first top-level piece of exactly that name, -1 when none.
    int indexOfPieceByName(std::string_view name) const;
    // Index of the first top-level piece whose own or child notes hold the
    // note, -1 when none.
    int indexOfPieceByNote(int note) const;
    PieceParser* findPieceByNote(int note) const;
    // The first piece of exactly that name, depth first: each top-level piece,
    // then its descendants, before the next top-level piece; null when none.
    const PieceParser* findPieceByName(std::string_view name) const;
    // Removes and deletes the top-level piece at index; nothing out of range.
    void removePiece(int index);
    // Takes ownership: at index 0 when atFront, else at the end.
    void insertPiece(std::unique_ptr<PieceParser> piece, bool atFront);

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

private:
    ~PieceVendor() override;

    template <PieceLoop L>
    int bestPiece(const L& loop, bool includeKickSnare, double from, double to, int minVelocity) const;

    std::atomic<int> refs_ {1};
    std::string product_;
    std::string prefix_;
    std::vector<std::unique_ptr<PieceParser>> pieces_;
};

template <PieceLoop L>
int PieceVendor::bestPiece(const L& loop, bool includeKickSnare, double from, double to, int minVelocity) const
{
    float best = 0.0f;
    int bestIndex = -1;
    for (size_t i = 0; i < pieces_.size(); ++i)
    {
        const PieceParser& piece = *pieces_[i];
        if (!includeKickSnare && (piece.name() == "Snare" || piece.name() == "Kick"))
            continue;
        const float hits = static_cast<float>(piece.countHits(loop, minVelocity, from, to));
        const float score = hits / std::pow(4.0f, static_cast<float>(piece.prio()));
        if (score > best)
        {
            best = score;
            bestIndex = static_cast<int>(i);
        }
    }
    return bestIndex;
}

template <PieceLoop L>
int PieceVendor::dominantPiece(const L& loop) const
{
    const int index = bestPiece(loop, true, 0.0, -1.0, kDominanceMinVelocity);
    if (index >= 0)
        return index;
    return dominantPieceIn(loop, true, 0.0, static_cast<double>(loop.length), 0);
}

template <PieceLoop L>
int PieceVendor::dominantPieceIn(const L& loop, bool includeKickSnare, double from, double to, int minVelocity) const
{
    const int index = bestPiece(loop, includeKickSnare, from, to, minVelocity);
    if (index >= 0 || minVelocity <= 0)
        return index;
    return bestPiece(loop, includeKickSnare, from, to, 0);
}
