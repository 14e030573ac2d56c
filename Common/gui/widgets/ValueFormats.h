// The fixed text formats and position mappings of the value controls: the
// percent-or-time and balance texts of sliders, and the value-to-text and
// text-to-value pairs of the value-edit variants. Formatting never depends
// on the C locale.
#pragma once

#include <string>
#include <string_view>

namespace valueformats {

// The integer part of x + 0.5.
int nearest(double x);
// x with the given number of decimals ("%.Nf").
std::string fixedText(double x, int decimals);

// --- slider texts and mappings (each text between blanks) ------------------------
// 0 " Off "; v > 0 a percentage; v < 0 a delay of −v seconds.
std::string percentOrTimeText(double v);
double percentOrTimeFromPosition(double position);
double percentOrTimeToPosition(double value);
// v in −1 … 1: " >0< ", " 30> ", " <30 ".
std::string balanceText(double v);
double balanceFromPosition(double position);
double balanceToPosition(double value);

// --- value-edit variants: value to text, text to value ------------------------------
std::string integerText(double displayValue);
std::string threeDecimalsText(double displayValue);
std::string millisecondsText(double displayValue);
std::string editPercentOrTimeText(double v);
double editPercentOrTimeValue(std::string_view text);
std::string spacedPercentOrTimeText(double v, bool percent);
double spacedPercentOrTimeValue(std::string_view text, bool percent);
// The same with "Off" for a stored value of exactly 1.0.
std::string spacedPercentOrTimeOffText(double stored, double v, bool percent);
double spacedPercentOrTimeOffValue(std::string_view text, bool percent);
std::string octavePitchText(double v, bool fine);
double octavePitchValue(std::string_view text, bool fine);
std::string integerFloorText(double displayValue, double lowerLimit);
std::string megabytesText(double stored, double displayValue);
// By the view's shape: wide views print the amount, narrow ones an arrow.
std::string balanceEditText(double v, int viewWidth, int viewHeight);

}  // namespace valueformats
