// Number and version parsing for configuration texts: plain decimal, never
// dependent on the C locale, never an error report (bad input reads as 0).
#pragma once

#include <cstdint>
#include <string_view>

// Optional leading "-", then decimal digits up to the first other character.
// No digits: 0. Values beyond the int range saturate.
int parseInt(std::string_view text);

// Optional "-", digits, optional "." and fraction digits, optional "e"/"E"
// with an optional sign and exponent digits; reading stops at the first
// character that does not fit. A text that does not start with a digit
// (after the "-") reads as 0.
double parseDouble(std::string_view text);

// The same number syntax parsed straight to float, so that a float written in
// its shortest exact form (TextStream::writeExact) reads back bit for bit.
float parseFloat(std::string_view text);

// A version of up to four numbers, compared part by part.
struct Version
{
    uint16_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    uint16_t build = 0;

    friend auto operator<=>(const Version&, const Version&) = default;
};

// Up to four parts separated by "."; within a part digits accumulate and the
// first other character ends that part's number (the rest of the part is
// ignored); a fourth "." ends the text; missing parts are 0. Every part
// saturates at its width (65535, 255, 255, 65535), so a larger number never
// compares as an older version.
Version parseVersionNumber(std::string_view text);

// Compares two dotted version texts: leading non-digits are skipped, then up
// to four numbers are compared; a part missing on one side counts as 0, so
// "2.0" equals "2.0.0" and "1.10" is above "1.9". Negative, 0 or positive.
int compareVersions(std::string_view a, std::string_view b);
