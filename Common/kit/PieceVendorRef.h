// A counted reference to a kit-piece mapping: while one is held the mapping
// lives; the last reference to go deletes it.
#pragma once

class PieceVendor;

class PieceVendorRef
{
public:
    PieceVendorRef() = default;
    // Takes over a reference the caller holds (a mapping it was handed with
    // its reference); null holds nothing.
    static PieceVendorRef adopt(PieceVendor* vendor);
    // Takes a reference of its own; null holds nothing.
    static PieceVendorRef share(PieceVendor* vendor);

    PieceVendorRef(const PieceVendorRef& other);
    PieceVendorRef(PieceVendorRef&& other) noexcept;
    PieceVendorRef& operator=(PieceVendorRef other) noexcept;
    ~PieceVendorRef();

    PieceVendor* get() const { return vendor_; }

private:
    explicit PieceVendorRef(PieceVendor* vendor) : vendor_(vendor) {}

    PieceVendor* vendor_ = nullptr;
};
