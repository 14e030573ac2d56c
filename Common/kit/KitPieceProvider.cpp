#include "kit/KitPieceProvider.h"

#include "foundation/ConfigFile.h"
#include "kit/LibraryNames.h"
#include "kit/PieceVendor.h"

KitPieceProvider::KitPieceProvider() = default;

KitPieceProvider::~KitPieceProvider()
{
    for (PieceVendor* vendor : vendors_)
        vendor->release();
}

PieceVendor* KitPieceProvider::readVendor(std::string_view name, std::string_view container)
{
    ConfigFile file;
    if (!file.open(name, container))
    {
        file.close();
        return nullptr;
    }
    PieceVendor* vendor = readVendorText(file);
    file.close();
    return vendor;
}

PieceVendor* KitPieceProvider::readVendorText(RawConfigFile& text)
{
    auto* vendor = new PieceVendor();
    vendor->readText(text);
    return vendor;
}

int KitPieceProvider::readEntry(ReaderContext& ctx)
{
    ctx.rewindToKeyword();
    while (!ctx.atLineEnd())
    {
        const std::string name = ctx.nextText();
        if (!isPlainName(name))
        {
            reportError(ctx, " kit piece text name '%s' is not a plain name\n", name.c_str());
            continue;
        }
        if (PieceVendor* vendor = readVendor(name, {}))
            vendors_.push_back(vendor);
        else
            reportError(ctx, " no kit piece text '%s'\n", name.c_str());
    }
    ctx.skipBlock();
    return 1;
}

bool KitPieceProvider::readVendorList(std::string_view listName)
{
    ConfigFile file;
    const bool found = file.open(listName);
    if (found)
        readText(file);
    file.close();
    return found;
}

bool KitPieceProvider::addVendorFromConfig(std::string_view name, std::string_view container)
{
    PieceVendor* vendor = readVendor(name, container);
    if (vendor == nullptr)
        return false;
    vendor->fromLibrary = true;
    for (PieceVendor*& existing : vendors_)
    {
        if (existing->productName() == vendor->productName())
        {
            existing->release();
            existing = vendor;
            return true;
        }
    }
    vendors_.push_back(vendor);
    return true;
}

PieceVendor* KitPieceProvider::findVendor(std::string_view text) const
{
    for (auto it = vendors_.rbegin(); it != vendors_.rend(); ++it)
    {
        if ((*it)->productName() == text)
            return *it;
    }
    return nullptr;
}

const PieceMapping* KitPieceProvider::getMapping(int64_t index) const
{
    return getVendor(index);
}

PieceVendor* KitPieceProvider::getVendor(int64_t index) const
{
    return index >= 0 && static_cast<uint64_t>(index) < vendors_.size() ? vendors_[static_cast<size_t>(index)]
                                                                         : nullptr;
}
