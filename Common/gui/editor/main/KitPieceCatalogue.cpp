// The editor's kit-piece catalogue and its check (see KitPieceCatalogue.h).
#include "gui/editor/main/KitPieceCatalogue.h"

#include "kit/KitPieceProvider.h"
#include "foundation/Log.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"

namespace {

// The pads in front of an adapted vendor, by note, and what an old piece of
// the same name becomes.
struct PadPiece
{
    int note;
    const char* name;
    const char* renamed;
};
constexpr PadPiece kPadPieces[] = {
    {1, "One Shot Pad", "One Shot (MVX)"},
    {2, "Shaker Pad", "Shaker (MVX)"},
    {3, "Tambourine Pad", "Tambourine (MVX)"},
};

bool notesFit(const PieceParser& piece, const std::function<int(int)>& kitIndexOfNote)
{
    for (int note : piece.notes())
        if (note > 0 && kitIndexOfNote(note) < 0)
            return false;
    for (size_t i = 0; i < piece.childCount(); ++i)
        if (!notesFit(*piece.child(i), kitIndexOfNote))
            return false;
    return true;
}

// One of the three pads exactly as the adaptation puts them in front: the
// percussion pads play it, whatever the kit's key map holds.
bool isPadPiece(const PieceParser& piece)
{
    for (const PadPiece& pad : kPadPieces)
        if (piece.name() == pad.name && piece.childCount() == 0 && piece.notes() == std::vector<int> {pad.note})
            return true;
    return false;
}

}  // namespace

KitPieceCatalogue::KitPieceCatalogue() = default;
KitPieceCatalogue::~KitPieceCatalogue() = default;

void KitPieceCatalogue::load(const std::vector<Library>& libraries, const char* listName)
{
    if (provider)
        return;
    provider = std::make_unique<KitPieceProvider>();
    provider->readVendorList(listName);
    for (const Library& library : libraries)
        provider->addVendorFromConfig(kLibraryText, library.path);
}

void KitPieceCatalogue::forget()
{
    adaptedHere.clear();
    provider.reset();
}

bool KitPieceCatalogue::mappingFits(const PieceVendor& vendor, const std::function<int(int)>& kitIndexOfNote,
                                    bool skipPads)
{
    for (size_t i = 0; i < vendor.pieceCount(); ++i) {
        const PieceParser* piece = vendor.getPiece(int64_t(i));
        if (piece && piece->name() != kNoMatch && !(skipPads && isPadPiece(*piece)) &&
            !notesFit(*piece, kitIndexOfNote))
            return false;
    }
    return true;
}

bool KitPieceCatalogue::isAdapted(const PieceVendor& vendor)
{
    const PieceParser* first = vendor.getPiece(0);
    return vendor.indexOfPieceByNote(1) == 0 && first && first->name() == kPadPieces[0].name;
}

void KitPieceCatalogue::adaptPads(PieceVendor& vendor)
{
    for (const PadPiece& pad : kPadPieces) {
        const int index = vendor.indexOfPieceByNote(pad.note);
        if (index < 0)
            continue;
        PieceParser* piece = vendor.getPiece(index);
        piece->removeNote(pad.note);
        if (piece->isEmpty())
            vendor.removePiece(index);
    }
    for (const PadPiece& pad : kPadPieces)
        if (const int index = vendor.indexOfPieceByName(pad.name); index >= 0)
            vendor.getPiece(index)->setName(pad.renamed);
    // Inserted at the front last to first, so they read in note order.
    for (auto it = std::rbegin(kPadPieces); it != std::rend(kPadPieces); ++it) {
        auto piece = std::make_unique<PieceParser>(it->name);
        piece->setPrio(kPadPriority);
        piece->addNote(it->note);
        vendor.insertPiece(std::move(piece), true);
    }
}

KitPieceCatalogue::Check KitPieceCatalogue::check(const std::string& libraryName,
                                                  const std::function<int(int)>& kitIndexOfNote)
{
    Check result;
    result.noCatalogue = true;
    if (!provider)
        return result;
    result.vendor = provider->findVendor(libraryName);
    if (!result.vendor) {
        result.vendor = provider->getVendor(0);
        result.fallback = true;
    }
    if (!result.vendor) {
        // Without even the built-in vendors there is nothing to check against.
        logError("No kit-piece catalogue for '%s'\n", libraryName.c_str());
        return result;
    }
    result.noCatalogue = false;
    // Pads this catalogue put in front are not the library's: a later check
    // (every opening of the window checks) leaves them out.
    if (!mappingFits(*result.vendor, kitIndexOfNote, adaptedHere.count(result.vendor) != 0)) {
        result.vendor = nullptr;
        return result;
    }
    result.fits = true;
    if (!result.fallback && !isAdapted(*result.vendor)) {
        adaptPads(*result.vendor);
        adaptedHere.insert(result.vendor);
        result.adapted = true;
    }
    return result;
}
