// Numbers from outside (state and preset texts, configuration files,
// exchange documents, hosts) kept within what their reader allows. Every
// reader of such a number goes through here, so that one damaged value can
// never reach a gain, an index or a conversion to int: NaN gives the key's
// default, anything beyond a bound (infinities included) that bound, and a
// log line names the key and the value as it was written.
#pragma once

#include <cstdint>
#include <string_view>

// value within [low, high]: NaN gives fallback, a value beyond a bound that
// bound. Nothing is logged.
float keptWithin(float value, float low, float high, float fallback);
double keptWithin(double value, double low, double high, double fallback);
int keptWithin(int64_t value, int low, int high);

// Where a number was read, for the log line: "<source> line <n>: <key> ..."
// (no line part when line is 0).
struct NumberOrigin
{
    std::string_view source;
    int line = 0;
    std::string_view key;
};

// A value that has been read, kept within [low, high] as keptWithin does;
// when the kept value is not the value read, "<origin>: <key> <written> is
// out of range (<low> to <high>); <kept> used" goes to the error log.
// `written` is the value as the outside gave it (the token, the attribute).
float checkedFloat(float value, std::string_view written, float low, float high, float fallback,
                   const NumberOrigin& origin);
double checkedDouble(double value, std::string_view written, double low, double high, double fallback,
                     const NumberOrigin& origin);
int checkedInt(int64_t value, std::string_view written, int low, int high, const NumberOrigin& origin);

// The log line of the functions above, for a reader that replaces a value
// outside its range by something other than the nearest bound (a route to
// no pair, say).
void reportOutOfRange(const NumberOrigin& origin, std::string_view written, double low, double high, double used);

// The text parsed (parseFloat, parseDouble, parseInt) and checked as above.
// A float text that holds something but does not start with a number
// ("nan", "inf") counts as NaN and gets fallback; the empty text (a value
// left out) reads as 0 as parseFloat reads it. An integer text without a
// number reads as 0.
float readFloatWithin(std::string_view text, float low, float high, float fallback, const NumberOrigin& origin);
double readDoubleWithin(std::string_view text, double low, double high, double fallback,
                        const NumberOrigin& origin);
int readIntWithin(std::string_view text, int low, int high, const NumberOrigin& origin);
