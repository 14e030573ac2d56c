/*
 * Reads the top-level pieces of a mapping and looks them up by index, name or note, and deletes
 * itself with its last reference. The order of pieces_ is what callers' indices mean, so editing
 * it shifts them.
 */
#include "kit/PieceVendor.h"

PieceVendor::PieceVendor() = default;

PieceVendor::~PieceVendor() = default;

void PieceVendor::release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder. The
    // acquire-release order makes the other holders' earlier writes visible before the delete.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int PieceVendor::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "Product")
        product_ = ctx.nextText();
    else if (key == "prefix")
        prefix_ = ctx.nextText();
    else if (key == "name" && ctx.opensBlock())
    {
        auto piece = std::make_unique<PieceParser>(ctx.nextText());
        piece->readBlock(ctx);
        pieces_.push_back(std::move(piece));
    }
    else
    {
        reportError(ctx, " unknown kit piece entry '%s'\n", key.c_str());
        ctx.skipBlock();
    }
    return 1;
}

PieceParser* PieceVendor::getPiece(int64_t index) const
{
    return index >= 0 && static_cast<uint64_t>(index) < pieces_.size() ? pieces_[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

int PieceVendor::indexOfPieceByName(std::string_view name) const
{
    for (size_t i = 0; i < pieces_.size(); ++i)
    {
        if (pieces_[i]->name() == name)
            return static_cast<int>(i);
    }
    return -1;
}

int PieceVendor::indexOfPieceByNote(int note) const
{
    for (size_t i = 0; i < pieces_.size(); ++i)
    {
        if (pieces_[i]->containsNote(note, false))
            return static_cast<int>(i);
    }
    return -1;
}

PieceParser* PieceVendor::findPieceByNote(int note) const
{
    // A note no piece holds gives index -1, which getPiece turns into null.
    return getPiece(indexOfPieceByNote(note));
}

// Unlike indexOfPieceByName, this also finds child pieces, so a name found here may have no index.
const PieceParser* PieceVendor::findPieceByName(std::string_view name) const
{
    for (const auto& piece : pieces_)
    {
        if (const PieceParser* found = piece->findByName(name))
            return found;
    }
    return nullptr;
}

void PieceVendor::removePiece(int index)
{
    // Later pieces move down by one: after removing 1, the former 2 answers to 1.
    if (index >= 0 && static_cast<size_t>(index) < pieces_.size())
        pieces_.erase(pieces_.begin() + index);
}

void PieceVendor::insertPiece(std::unique_ptr<PieceParser> piece, bool atFront)
{
    // Null is refused because the lookups dereference every entry unchecked.
    if (!piece)
        return;
    pieces_.insert(atFront ? pieces_.begin() : pieces_.end(), std::move(piece));
}
