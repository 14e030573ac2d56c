// The catalogue of kit-piece vendors, one per MIDI layout, in load order: the
// built-in layouts first ("kitpieces" lists them; index 0 is "GM Extended"),
// then those the installed libraries bring ("instrumentgroups").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/ConfigFileReader.h"

class PieceMapping;
class PieceVendor;

class KitPieceProvider : public ConfigFileReader
{
public:
    // Empty.
    KitPieceProvider();
    ~KitPieceProvider() override;
    KitPieceProvider(const KitPieceProvider&) = delete;
    KitPieceProvider& operator=(const KitPieceProvider&) = delete;

    // A list text: every name on its lines is opened as a configuration text
    // (no container) and read as a vendor, appended in order.
    int readEntry(ReaderContext& ctx) override;
    // Opens the list text of that name (the built-in "kitpieces") and reads it.
    bool readVendorList(std::string_view listName = "kitpieces");

    // Opens the named text inside the container (none: among the built-in
    // texts); when it has text, a vendor read from it, marked as coming from
    // a library, takes the place of the vendor with the same product name, or
    // is appended. No text: nothing changes (false).
    bool addVendorFromConfig(std::string_view name, std::string_view container = {});

    // A vendor read from an open kit-piece text; the caller holds its one
    // reference.
    static PieceVendor* readVendorText(RawConfigFile& text);

    // The vendor whose product name equals text exactly, searched from the
    // last to the first; null when none.
    PieceVendor* findVendor(std::string_view text) const;
    // The vendor at index; null out of range.
    PieceVendor* getVendor(int64_t index) const;
    // The same vendor for readers that only read it.
    const PieceMapping* getMapping(int64_t index) const;
    size_t vendorCount() const { return vendors_.size(); }

private:
    PieceVendor* readVendor(std::string_view name, std::string_view container);

    // One reference each.
    std::vector<PieceVendor*> vendors_;
};
