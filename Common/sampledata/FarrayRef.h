// Smart holder for one reference to a sample: the holder's end releases it.
#pragma once

#include <memory>

class Farray;

struct FarrayReleaser
{
    void operator()(Farray* f) const;
};
using FarrayRef = std::unique_ptr<Farray, FarrayReleaser>;
