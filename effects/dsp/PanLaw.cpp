/*
 * Builds the pan table on the first call and reads it with linear interpolation. lookupPanLaw
 * clamps the position, then blends two neighbouring rows, so position 0.5 lands on row 64 and
 * gives 1 for both sides.
 */
#include "effects/dsp/PanLaw.h"

#include <array>
#include <cmath>

namespace dsp {

namespace {

std::array<PanLawRow, 129> makeRows()
{
    std::array<PanLawRow, 129> rows {};
    for (int i = 0; i <= 64; ++i) {
        const float b = static_cast<float>(i) / 64.0f;
        rows[static_cast<size_t>(i)] = {std::sqrt(2.0f - b * b), b};
    }
    // The second half counts down to 127, not 128, so `a` reaches 0 at row 127; row 128 only gives
    // the interpolation an upper neighbour.
    for (int i = 65; i <= 127; ++i) {
        const float a = static_cast<float>(127 - i) / 64.0f;
        rows[static_cast<size_t>(i)] = {a, std::sqrt(2.0f - a * a)};
    }
    rows[128] = rows[127];
    return rows;
}

}  // namespace

const PanLawRow* panLawRows()
{
    static const std::array<PanLawRow, 129> rows = makeRows();
    return rows.data();
}

void lookupPanLaw(float x, float& a, float& b)
{
    // Positions come from a rotor; one outside 0 … 1 must not read past the
    // table.
    const float position = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    const float scaled = position * 128.0f;
    int i = static_cast<int>(scaled);
    // Position 1 scales to 128; held at row 127 with t = 1, it reads row 128 and nothing beyond.
    if (i > 127)
        i = 127;
    const float t = scaled - static_cast<float>(i);
    const PanLawRow* rows = panLawRows();
    a = (1.0f - t) * rows[i].a + t * rows[i + 1].a;
    b = (1.0f - t) * rows[i].b + t * rows[i + 1].b;
}

}  // namespace dsp
