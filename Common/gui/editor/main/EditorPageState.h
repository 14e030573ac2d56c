// The main editor's page in sight and its window's size, kept across openings
// of the window. Plain values: GUI thread only.
#pragma once

#include <cstdint>

struct EditorPageState
{
    int32_t currentPage = 1;     // the editor's kDrumsPage
    int32_t windowWidth = 900;   // px, the editor's kWindowWidth
    int32_t windowHeight = 660;  // px, the editor's kWindowHeight
};
