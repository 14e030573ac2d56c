// One column of the groove browser's result list: its header, its widths and
// the search order it stands for.
#pragma once

#include <string>
#include <utility>

struct ResultColumn
{
    // The sort id of the column ordered by rhythm score; the provider orders
    // those rows itself.
    static constexpr int kScoreSortId = -1;
    // The online catalogue's column: shown only in the online search mode,
    // then in front of the two icon columns.
    static constexpr int kOnlineSortId = 13;
    // Width of the untitled icon columns, pixels.
    static constexpr int kIconWidth = 28;

    int direction = 0;      // 0 ascending, non-zero descending
    int sortId = 0;         // the search's sort column
    std::string title;      // header text
    bool sorted = false;    // the list is sorted by this column
    int width = 0;          // current width, pixels
    int initialWidth = 0;   // the creation width, pixels

    ResultColumn(int sortIdValue, std::string titleText, int creationWidth)
        : sortId(sortIdValue), title(std::move(titleText)), width(creationWidth), initialWidth(creationWidth)
    {
    }
};
