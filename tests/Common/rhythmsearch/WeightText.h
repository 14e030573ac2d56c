// A weight item of the rhythm networks in the shipped text form, with random
// values: the fixtures of the rhythm tests and benchmarks.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace rhythmtest {

// rows x columns values drawn from a normal distribution: the counts on the
// first two lines, every row line starting with a blank, CR LF line ends,
// two empty lines after the last row.
inline std::string weightText(int rows, int columns, std::mt19937& random)
{
    std::normal_distribution<float> value(0.0f, 0.4f);
    std::string text = std::to_string(rows) + "\r\n" + std::to_string(columns) + "\r\n";
    char number[32];
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            std::snprintf(number, sizeof number, " %.8e", static_cast<double>(value(random)));
            text += number;
        }
        text += "\r\n";
    }
    return text + "\r\n\r\n";
}

}  // namespace rhythmtest
