// The exact inverse of a first-order section: a de-emphasis that undoes its
// pre-emphasis to the last bit of the response, not only to the analog
// prototype's.
#pragma once

#include <cmath>

#include "effects/dsp/OnePoleFilter.h"

// (b0 + b1·z⁻¹)/(1 − a1·z⁻¹) becomes (1 − a1·z⁻¹)/(b0 + b1·z⁻¹), normalised to
// b0. Stable while the section's zero lies inside the unit circle
// (|b1| < |b0|), as a shelf's does; otherwise the inverse is pass-through.
inline void setInverseSection(dsp::OnePoleFilter& inverse, const dsp::OnePoleFilter& section)
{
    if (!(std::fabs(section.b1) < std::fabs(section.b0))) {
        inverse.setPassThrough();
        return;
    }
    inverse.b0 = 1.0f / section.b0;
    inverse.b1 = -section.a1 / section.b0;
    inverse.a1 = -section.b1 / section.b0;
}
