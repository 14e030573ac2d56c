/*
 * Builds a fixed set of product slots, none for a negative count, and hands them out by checked
 * index; the set never resizes, so those pointers last as long as the library.
 */
#include "kit/SoundLibrary.h"

SoundLibrary::SoundLibrary(std::string name, std::optional<std::string> secondName, int flag, int productCount,
                           SoundLibrary* mostDerived)
    : name_(std::move(name)),
      secondName_(std::move(secondName)),
      flag_(flag),
      products_(productCount > 0 ? static_cast<size_t>(productCount) : 0),
      mostDerived_(mostDerived ? mostDerived : this)
{
}

SoundLibrary::~SoundLibrary() = default;

LibraryProduct* SoundLibrary::product(int n)
{
    return n >= 0 && n < productCount() ? &products_[static_cast<size_t>(n)] : nullptr;
}
