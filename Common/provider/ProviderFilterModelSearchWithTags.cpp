// The filter model part's side of "Search with Tags": a groove's attributes
// read from the database or derived from its MIDI data, and selected as the
// only choices of the visible filter columns.
#include "provider/ProviderFilterModel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "database/QueryOnce.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "midi/MidiLoop.h"
#include "provider/ProviderTypes.h"
#include "provider/SQLMainPageBridge.h"

namespace
{

// Turns one groove into database ids and selects the filter entries that carry them. The ids come
// either from the stored MIDIENTITY row and its tag and kit relations, or from matching a loop
// against the current kit's pieces and looking their names up. Both paths fill the same
// GrooveAttributes, which selectGrooveAttributes then compares with the entries of the visible
// columns. The loop path writes no tag, library or genre id, so those stay as the caller handed
// them in. A failed lookup gives an empty answer, just like a missing row.
std::vector<std::string> columnValues(SQLConnection& connection, const std::string& sql,
                                     std::vector<std::string> values)
{
    std::vector<ResultRow> rows;
    std::vector<std::string> out;
    if (groovedb::queryOnce(connection, sql, std::move(values), &rows) != 0)
        return out;
    for (const ResultRow& row : rows)
        if (!row.values.empty())
            out.push_back(row.values[0]);
    return out;
}

// Several rows can match one name; the order of the SQL decides which id wins, hence the ORDER BY
// ID in the piece and time signature lookups.
std::string firstValue(SQLConnection& connection, const std::string& sql, std::vector<std::string> values)
{
    std::vector<std::string> all = columnValues(connection, sql, std::move(values));
    return all.empty() ? std::string() : all.front();
}

// The texts are bound as RESOLUTION.Name, so they must match the table's spelling. A triplet grid
// is one and a half times the straight one: 16 gives "1/16", 24 gives "1/16 Triplet". A grid of 4,
// like a value not listed, falls to "1/4".
const char* resolutionName(int grid)
{
    switch (grid)
    {
    case 6: return "1/4 Triplet";
    case 8: return "1/8";
    case 12: return "1/8 Triplet";
    case 16: return "1/16";
    case 24: return "1/16 Triplet";
    case 32: return "1/32";
    case 48: return "1/32 Triplet";
    default: return "1/4";
    }
}

}   // namespace

bool ProviderFilterModel::grooveAttributesFromDatabase(SQLConnection& c, const std::string& entityId,
                                                       GrooveAttributes& out)
{
    std::vector<ResultRow> rows;
    const char* sql = "SELECT TimeSigID, PowerHandID, LibraryID, ResolutionID, GenreID FROM MIDIENTITY WHERE ID = ?";
    // The checks run in this order so that rows[0] is touched only when a row exists. On false,
    // out is left unchanged.
    if (groovedb::queryOnce(c, sql, {entityId}, &rows) != 0 || rows.empty() || rows[0].values.size() < 5)
        return false;
    out.timeSignatureId = rows[0].values[0];
    out.powerHandId = rows[0].values[1];
    out.libraryId = rows[0].values[2];
    out.resolutionId = rows[0].values[3];
    out.genreId = rows[0].values[4];
    // A groove without tags, or a failed tag query, leaves an empty list and the result is still
    // true.
    out.tagIds = columnValues(c, "SELECT TagID FROM REL_ENT_TAGS WHERE EntID = ?", {entityId});
    out.kitPieceIds = columnValues(c, "SELECT KitID FROM REL_ENT_KITS WHERE EntID = ?", {entityId});
    return true;
}

void ProviderFilterModel::grooveAttributesFromLoop(SQLConnection& c, const MidiLoop& loop, GrooveAttributes& out) const
{
    const PieceVendor* vendor = bridge_->getCurrentPieceVendor();
    const auto pieceId = [&](const std::string& name) {
        return firstValue(c, "SELECT ID FROM KITPIECES WHERE Name = ? ORDER BY ID", {name});
    };
    if (vendor != nullptr)
    {
        for (size_t i = 0; i < vendor->pieceCount(); ++i)
        {
            const PieceParser* piece = vendor->getPiece(static_cast<int64_t>(i));
            if (piece == nullptr)
                continue;
            // The piece itself is asked first; its children are asked only when it does not occur,
            // and the first child that does stands for it. So a kit piece adds at most one id.
            const PieceParser* played = piece->occursIn(loop, 0.0, -1.0, true) ? piece : nullptr;
            for (size_t k = 0; played == nullptr && k < piece->childCount(); ++k)
                if (piece->child(k)->occursIn(loop, 0.0, -1.0, false))
                    played = piece->child(k);
            if (played != nullptr)
            {
                const std::string id = pieceId(played->name());
                // A piece name the database does not know adds nothing.
                if (!id.empty())
                    out.kitPieceIds.push_back(id);
            }
        }
        // A negative index means no dominant piece; the power hand and resolution ids then stay as
        // they were.
        const int dominant = vendor->dominantPiece(loop);
        const PieceParser* hand = dominant >= 0 ? vendor->getPiece(dominant) : nullptr;
        if (hand != nullptr)
        {
            const PieceParser* chosen = nullptr;
            // Starting at 0 with a strict comparison means a child without hits is not chosen and
            // a tie goes to the earlier child: hits of 0, 5, 5 pick the second.
            int best = 0;
            for (size_t k = 0; k < hand->childCount(); ++k)
            {
                const int hits = hand->child(k)->countHits(loop, ProviderTypes::kPowerHandMinVelocity, 0.0, -1.0);
                if (hits > best)
                {
                    best = hits;
                    chosen = hand->child(k);
                }
            }
            // Second try without the velocity floor, for a hand played too softly: the first child
            // with a hit wins, not the one with the most.
            for (size_t k = 0; chosen == nullptr && k < hand->childCount(); ++k)
                if (hand->child(k)->countHits(loop, 0, 0.0, -1.0) > 0)
                    chosen = hand->child(k);
            // Last resort is the piece itself, so chosen is not null below.
            if (chosen == nullptr)
                chosen = hand;
            out.powerHandId = pieceId(chosen->name());
            out.resolutionId =
                firstValue(c, "SELECT ID FROM RESOLUTION WHERE Name = ?", {resolutionName(chosen->estimateGrid(loop))});
        }
    }
    char sign[32];
    // The meter is the editor's, not one read from the loop: 6 and 8 give "6/8". Two ints of at
    // most 11 characters, the slash and the terminator need 24 bytes, so 32 suffice.
    std::snprintf(sign, sizeof sign, "%i/%i", bridge_->getTimeSignatureNumerator(),
                  bridge_->getTimeSignatureDenominator());
    out.timeSignatureId = firstValue(c, "SELECT ID FROM TIMESIGS WHERE Name = ? ORDER BY ID", {sign});
}

void ProviderFilterModel::selectGrooveAttributes(const GrooveAttributes& groove)
{
    const auto holds = [](const std::vector<std::string>& ids, const std::string& id) {
        return !id.empty() && std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    for (FilterColumn* column : visibleFilterColumns) {
        const int kind = column->kind();
        // Starts anew for each column, so a single-choice kind selects at most one entry in each
        // visible column.
        bool selectedOne = false;
        for (auto& entry : column->entries)
        {
            const std::string& id = kind == kFilterLibrary ? entry->library.id : entry->id(kind);
            bool match = false;
            switch (kind)
            {
            case kFilterInstrument: match = holds(groove.kitPieceIds, id); break;
            case kFilterTagGroup: match = holds(groove.tagIds, id); break;
            // The empty test matters: an attribute not found is an empty id and would otherwise
            // match an entry without one.
            case kFilterSign: match = !selectedOne && !id.empty() && id == groove.timeSignatureId; break;
            case kFilterResolution: match = !selectedOne && !id.empty() && id == groove.resolutionId; break;
            case kFilterLibrary: match = !selectedOne && !id.empty() && id == groove.libraryId; break;
            case kFilterPowerHand: match = !selectedOne && !id.empty() && id == groove.powerHandId; break;
            case kFilterGenre: match = !selectedOne && !id.empty() && id == groove.genreId; break;
            default: break;
            }
            if (match)
            {
                entry->selected = true;
                selectedOne = true;
            }
        }
    }
}
