// Where a kit's pad configurations are read from: how many there are, and
// the opening of one into a reader (a pad holder, or PadConfigRecords).
#pragma once

#include <cstddef>

class ConfigFileReader;

class PadConfigSource
{
public:
    virtual ~PadConfigSource() = default;

    virtual size_t padConfigCount() const = 0;
    // Lets target read pad configuration index (in the order the setup lists
    // them); false when there is no such text.
    virtual bool openPadConfig(int index, ConfigFileReader& target) = 0;
};
