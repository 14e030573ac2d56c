/*
 * Keeps one retain() matched by one release() for each non-null holder: share and copying add a
 * count, while adopt and moving take over one that already exists.
 */
#include "kit/PieceVendorRef.h"

#include <utility>

#include "kit/PieceVendor.h"

PieceVendorRef PieceVendorRef::adopt(PieceVendor* vendor)
{
    return PieceVendorRef(vendor);
}

PieceVendorRef PieceVendorRef::share(PieceVendor* vendor)
{
    if (vendor != nullptr)
        vendor->retain();
    return PieceVendorRef(vendor);
}

PieceVendorRef::PieceVendorRef(const PieceVendorRef& other) : vendor_(other.vendor_)
{
    if (vendor_ != nullptr)
        vendor_->retain();
}

PieceVendorRef::PieceVendorRef(PieceVendorRef&& other) noexcept : vendor_(std::exchange(other.vendor_, nullptr)) {}

PieceVendorRef& PieceVendorRef::operator=(PieceVendorRef other) noexcept
{
    // The by-value parameter already owns its reference, so after the swap its destructor releases
    // the former mapping, and self-assignment keeps the count balanced.
    std::swap(vendor_, other.vendor_);
    return *this;
}

PieceVendorRef::~PieceVendorRef()
{
    if (vendor_ != nullptr)
        vendor_->release();
}
