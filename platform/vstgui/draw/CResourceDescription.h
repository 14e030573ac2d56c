// Names a skin image: by file name ("knob_reverb.png") or by number (152).
#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI {

struct CResourceDescription
{
    // The kinds as the program stores them: 0 by number, 1 by name, 2 none.
    enum Type : int32_t
    {
        kIntegerType = 0,
        kStringType = 1,
        kUnknownType = 2,
    };

    Type type = kUnknownType;
    int32_t id = 0;
    std::string name;

    CResourceDescription() = default;
    CResourceDescription(int32_t number) : type(kIntegerType), id(number) {}
    // A null name describes nothing.
    CResourceDescription(const char* fileName)
        : type(fileName ? kStringType : kUnknownType), name(fileName ? fileName : "")
    {
    }
    CResourceDescription(std::string fileName) : type(kStringType), name(std::move(fileName)) {}

    // "knob.png" or "#152" (for log lines).
    std::string describe() const
    {
        if (type == kIntegerType)
            return "#" + std::to_string(id);
        return type == kStringType ? name : std::string("(none)");
    }
};

}  // namespace VSTGUI
