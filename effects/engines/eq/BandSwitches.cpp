/*
 * Keeps the off and solo flags of each band and combines them in update; until that runs, enabled
 * and anySolo still report the previous state.
 */
#include "effects/engines/eq/BandSwitches.h"

BandSwitches::BandSwitches(int32_t bandCount)
    : count_(bandCount > 0 ? bandCount : 0),
      off_(new uint8_t[static_cast<size_t>(count_)]()),
      solo_(new uint8_t[static_cast<size_t>(count_)]()),
      enabled_(new uint8_t[static_cast<size_t>(count_)]())
{
    update();
}

void BandSwitches::setOff(int32_t band, bool off)
{
    if (band >= 0 && band < count_)
        off_[band] = off ? 1 : 0;
}

void BandSwitches::setSolo(int32_t band, bool solo)
{
    if (band >= 0 && band < count_)
        solo_[band] = solo ? 1 : 0;
}

void BandSwitches::update()
{
    anySolo_ = 0;
    for (int32_t k = 0; k < count_; ++k)
        anySolo_ |= solo_[k];
    // Needs the finished anySolo_: a solo on the last band also mutes the first.
    for (int32_t k = 0; k < count_; ++k) {
        uint8_t on = anySolo_ != 0 ? solo_[k] : 1;
        if (off_[k] != 0)
            on = 0;
        enabled_[k] = on;
    }
}
