// The editor's kit-piece catalogue: the built-in vendors ("kitpieces") and
// one vendor per installed library that brings an "instrumentgroups" text,
// and the check that runs after every library change: the current library's
// vendor (else the first built-in one) must name only notes the kit plays;
// an older library vendor is adapted once to the three pads in front.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class KitPieceProvider;
class PieceVendor;

class KitPieceCatalogue
{
public:
    static constexpr const char* kListName = "kitpieces";
    static constexpr const char* kLibraryText = "instrumentgroups";
    static constexpr const char* kNoMatch = "(nomatch)";
    static constexpr int kPadPriority = 10;

    struct Library
    {
        std::string name;
        std::string path;   // folder or container; empty: none
    };

    struct Check
    {
        bool fits = false;             // every vendor note has a kit piece
        PieceVendor* vendor = nullptr; // what the tracks get (null: no vendor)
        bool fallback = false;         // no vendor of the library's name
        bool adapted = false;          // the pads were put in front now
        bool noCatalogue = false;      // no vendor at all: the tracks stay as they are
    };

    KitPieceCatalogue();
    ~KitPieceCatalogue();
    KitPieceCatalogue(const KitPieceCatalogue&) = delete;
    KitPieceCatalogue& operator=(const KitPieceCatalogue&) = delete;

    // Built once; a change of the library folder drops it (forget).
    void load(const std::vector<Library>& libraries, const char* listName = kListName);
    void forget();
    bool isLoaded() const { return provider != nullptr; }
    KitPieceProvider* getProvider() const { return provider.get(); }

    // The check for the current library; kitIndexOfNote answers -1 for a
    // note no kit piece plays. An empty catalogue fits nothing (no vendor).
    Check check(const std::string& libraryName, const std::function<int(int)>& kitIndexOfNote);

    // Whether every note above 0 of the vendor's pieces, "(nomatch)" aside,
    // has a kit piece; with skipPads the three pads as adaptPads puts them
    // in front are left out (the percussion pads play them, not the kit).
    static bool mappingFits(const PieceVendor& vendor, const std::function<int(int)>& kitIndexOfNote,
                            bool skipPads = false);
    // The vendor begins with "One Shot Pad" holding note 1.
    static bool isAdapted(const PieceVendor& vendor);
    // Notes 1 to 3 leave their pieces (emptied pieces go), the old pads are
    // renamed "(MVX)" and the three pads are put in front.
    static void adaptPads(PieceVendor& vendor);

private:
    std::unique_ptr<KitPieceProvider> provider;
    // The vendors this catalogue adapted: their pads were put in by us.
    std::set<const PieceVendor*> adaptedHere;
};
