// Text formats the HUDs and menus show. Game code formats numbers only through these helpers.
#pragma once

#include <string>

namespace engine {

// Integer with at least two digits, zero padded: 5 -> "05", 123 -> "123", -5 -> "-05".
std::string FormatTwoDigits(int v);
// Fixed-point text with `decimals` digits; halves round away from zero (2.25 -> "2.3" at one decimal,
// judged on the exact stored value). Never prints "-0.0".
std::string FormatFixed(float v, int decimals);
// The default decimal text of a 32-bit float: the shortest text that reads back as the same float
// ("0.1", "2.983333", "100", "1E+15", "-0.5").
std::string FormatFloat(float v);
// Plain decimal text of an integer.
std::string FormatInt(long long v);

}  // namespace engine
