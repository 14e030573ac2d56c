// The bundle's library and where it lies: the module entry keeps the
// library's handle when the library is loaded, and the resources beside it
// are found from there (<bundle>/Contents/Resources/<name>).
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t kDllProcessDetach = 0;
inline constexpr uint32_t kDllProcessAttach = 1;
inline constexpr uint32_t kDllThreadAttach = 2;
inline constexpr uint32_t kDllThreadDetach = 3;

// The module entry, called by the library's load and unload hooks: on
// attach it keeps module (the library's base address); for every other
// reason it leaves the kept handle alone. Always answers 1.
int DllMain(void* module, uint32_t reason, void* reserved);

// The kept handle; null when the wrapper is not inside a bundle's library.
void* aaxModuleHandle();
// The library's file as an absolute path; empty without a handle.
std::string aaxModulePath();
// A file of the bundle's Resources folder; empty without a handle.
std::string aaxResourcePath(const std::string& name);
