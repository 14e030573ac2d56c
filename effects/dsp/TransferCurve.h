// The static transfer curves that the dynamics blocks draw for the editor:
// 120 (input dB, output dB) pairs for inputs −96 … 23 dB, each output a moving
// average of the static curve at whole dB.
#pragma once

namespace dsp {

inline constexpr int kTransferCurvePoints = 120;     // pairs, so 240 floats
inline constexpr int kTransferCurveFirstInputDb = -96;

// staticDb(L) for L = −98 … 25 dB; pair j is (−96 + j, the mean of the five
// values at −98 + j … −94 + j).
template <class StaticCurve>
void drawAveragedCurve5(float* points, StaticCurve staticDb)
{
    float c[kTransferCurvePoints + 4];
    for (int i = 0; i < kTransferCurvePoints + 4; ++i)
        c[i] = staticDb(float(kTransferCurveFirstInputDb - 2 + i));
    for (int j = 0; j < kTransferCurvePoints; ++j) {
        points[2 * j] = float(kTransferCurveFirstInputDb + j);
        points[2 * j + 1] = 0.2f * (c[j] + c[j + 1] + c[j + 2] + c[j + 3] + c[j + 4]);
    }
}

// staticDb(L) for L = −97 … 24 dB; pair j is (−96 + j, the mean of the three
// values at −97 + j … −95 + j).
template <class StaticCurve>
void drawAveragedCurve3(float* points, StaticCurve staticDb)
{
    float c[kTransferCurvePoints + 2];
    for (int i = 0; i < kTransferCurvePoints + 2; ++i)
        c[i] = staticDb(float(kTransferCurveFirstInputDb - 1 + i));
    for (int j = 0; j < kTransferCurvePoints; ++j) {
        points[2 * j] = float(kTransferCurveFirstInputDb + j);
        points[2 * j + 1] = (c[j] + c[j + 1] + c[j + 2]) * 0.333333f;
    }
}

}  // namespace dsp
