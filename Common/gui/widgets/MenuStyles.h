// The style bits of the menus whose entries carry ids (CIdMenu), for panels
// that make such menus through a handle and need not know the menu class.
#pragma once

#include <cstdint>

// Check marks follow the choice, kept consistent across sub-menus.
inline constexpr int32_t kTrackedMenuStyle = 1 << 10;
// Separators part the entries into check groups: checking one clears only its group.
inline constexpr int32_t kSeparatorGroupsMenuStyle = 1 << 28;
// A sub-menu that keeps its checks and its choice apart from its parent's.
inline constexpr int32_t kIndependentMenuStyle = 1 << 29;
// Lookups by id search the sub-menus too.
inline constexpr int32_t kSearchedMenuStyle = 1 << 30;
