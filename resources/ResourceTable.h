// The generated table of built-in resources (see resources/CMakeLists.txt).
#pragma once

#include <span>

struct ResourceTableEntry
{
    const char* type;               // folder name below resources/
    const char* name;               // file name
    const unsigned char* begin;
    const unsigned char* end;       // one past the last byte; a 0 byte follows
};

std::span<const ResourceTableEntry> builtInResourceTable();
