// Fixtures of the rhythm tests: weight items in the shipped text form served
// as built-in resources, kit-piece layouts from text, and reads of the logs.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/PieceVendor.h"
#include "resources/ResourceTable.h"
#include "tests/support/TestSupport.h"
#include "tests/Common/rhythmsearch/WeightText.h"

namespace rhythmtest {


// Built-in "ConfigFile" resources while it lives (the program's own table
// comes back afterwards). Names are stored as given.
class WeightResources
{
public:
    WeightResources();
    ~WeightResources();
    WeightResources(const WeightResources&) = delete;
    WeightResources& operator=(const WeightResources&) = delete;

    // Adds (or replaces) an item and installs the table again.
    void put(const std::string& name, std::string text);
    void remove(const std::string& name);
    // The W, C and B items of a set ("44", "68", "Latin" ...) with random
    // values of the right shape, stored under upper-case names.
    void putSet(const std::string& digits, int inputSize, int hiddenSize, std::mt19937& random);

private:
    void install();
    std::vector<std::pair<std::string, std::unique_ptr<std::string>>> items_;
    std::vector<ResourceTableEntry> table_;
};

// The logs of the running test in a folder of their own, the debug log open.
class LogFolder
{
public:
    LogFolder();
    ~LogFolder();
    std::string errors() const;
    std::string debug() const;
    // How often ConfigFile::open found a built-in resource of that name.
    int resourceReads(const std::string& name) const;

private:
    testsupport::TempDir dir_;
};

struct VendorRelease
{
    void operator()(PieceVendor* vendor) const { vendor->release(); }
};
using VendorPtr = std::unique_ptr<PieceVendor, VendorRelease>;

// A layout from kit-piece text ("Product" line and "name" blocks).
VendorPtr vendorFromText(const std::string& text);
// A layout of the product with one piece per name, piece i playing note
// firstNote + i.
VendorPtr vendorOf(const std::string& product, const std::vector<std::string>& names, int firstNote = 36);

}  // namespace rhythmtest
