// The kit-piece mapping of one MIDI layout: a product name and its top-level
// kit pieces in order, read from a kit-piece text; reference counted. Its
// readers see it as a PieceMapping; its owners read, share and edit it here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ConfigFileReader.h"
#include "kit/PieceMapping.h"

class PieceVendor : public ConfigFileReader, public PieceMapping
{
public:
    // Empty; the creator holds the first reference.
    PieceVendor();
    PieceVendor(const PieceVendor&) = delete;
    PieceVendor& operator=(const PieceVendor&) = delete;

    void retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
    // The release that drops the last reference deletes the vendor.
    void release();

    // "Product", "prefix" and top-level pieces ("name" with a block).
    int readEntry(ReaderContext& ctx) override;

    const std::string& productName() const override { return product_; }
    const std::string& prefix() const { return prefix_; }
    bool fromLibrary = false;

    size_t pieceCount() const override { return pieces_.size(); }
    PieceParser* getPiece(int64_t index) const override;
    int indexOfPieceByName(std::string_view name) const override;
    int indexOfPieceByNote(int note) const override;
    PieceParser* findPieceByNote(int note) const override;
    const PieceParser* findPieceByName(std::string_view name) const override;
    // Removes and deletes the top-level piece at index; nothing out of range.
    void removePiece(int index);
    // Takes ownership: at index 0 when atFront, else at the end.
    void insertPiece(std::unique_ptr<PieceParser> piece, bool atFront);

private:
    ~PieceVendor() override;

    std::atomic<int> refs_ {1};
    std::string product_;
    std::string prefix_;
    std::vector<std::unique_ptr<PieceParser>> pieces_;
};
