// A sound library object of the instrument. The core library ("MVCOREKIT")
// is one: the kit that comes with the product, at the root of the add-on
// folder, whose sounds a newer core kit may borrow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/LibraryManifest.h"

class InstrumentSetup;

class SoundLibrary
{
public:
    // flag: the library's kind bits (0 for the core library); productCount:
    // the number of product slots; mostDerived: the object that stands for
    // the library (this one when null).
    SoundLibrary(std::string name, std::optional<std::string> secondName, int flag, int productCount,
                 SoundLibrary* mostDerived = nullptr);
    virtual ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    const std::string& name() const { return name_; }
    const std::optional<std::string>& secondName() const { return secondName_; }
    int flag() const { return flag_; }
    SoundLibrary* mostDerived() const { return mostDerived_; }

    int productCount() const { return static_cast<int>(products_.size()); }
    // Product slot n (0-based), or null out of range.
    LibraryProduct* product(int n);

    // Where the library's sounds are, and the prefix of their names.
    std::string folder;
    std::string prefix;

    // The library's kit setup for the instrument (not owned).
    InstrumentSetup* setup = nullptr;

private:
    std::string name_;
    std::optional<std::string> secondName_;
    int flag_;
    std::vector<LibraryProduct> products_;
    SoundLibrary* mostDerived_;
};
