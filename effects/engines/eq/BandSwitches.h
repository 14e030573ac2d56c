// The on/off and solo switches of an equaliser's bands, and which bands they
// leave heard.
#pragma once

#include <cstdint>
#include <memory>

// Off wins over solo; once any band is soloed only soloed bands are heard.
// The constructor clears every flag, so every band starts enabled.
class BandSwitches
{
public:
    explicit BandSwitches(int32_t bandCount);
    BandSwitches(const BandSwitches&) = delete;
    BandSwitches& operator=(const BandSwitches&) = delete;

    int32_t count() const { return count_; }

    // Bands outside 0 … count − 1 are ignored. Call update afterwards.
    void setOff(int32_t band, bool off);
    void setSolo(int32_t band, bool solo);

    // Derives `enabled` and `anySolo` from the flags.
    void update();

    bool enabled(int32_t band) const { return band >= 0 && band < count_ && enabled_[band] != 0; }
    bool anySolo() const { return anySolo_ != 0; }

private:
    int32_t count_;
    std::unique_ptr<uint8_t[]> off_;
    std::unique_ptr<uint8_t[]> solo_;
    std::unique_ptr<uint8_t[]> enabled_;
    uint8_t anySolo_ = 0;
};
