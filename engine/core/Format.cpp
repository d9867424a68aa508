/*
 * Turns numbers into display text. Fixed-point output rounds decimal digits by hand and passes NaN
 * and infinities to the shortest-form formatter, which chooses between plain and exponent notation
 * by the size of the number.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string FormatTwoDigits(int v) {
    char buf[16];
    // The minus sign is written apart because printf counts it in the width: -5 with "%02d" would
    // give "-5". Widening first lets the lowest int be negated without overflow.
    if (v < 0) {
        std::snprintf(buf, sizeof buf, "-%02lld", -static_cast<long long>(v));
    } else {
        std::snprintf(buf, sizeof buf, "%02d", v);
    }
    return buf;
}

std::string FormatFixed(float v, int decimals) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(v)) return FormatFloat(v);
    // Print the exact binary value with spare digits, then round half away from zero by hand.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 30, std::abs(static_cast<double>(v)));
    std::string s(buf);
    size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1);
    // Digits without the point, so a carry can run straight across it. For 2.25 at one decimal
    // this is "22"; the next digit, 5, raises it to "23", giving "2.3".
    std::string keep = intPart + frac.substr(0, decimals);
    bool roundUp = frac[decimals] >= '5';
    if (roundUp) {
        int i = static_cast<int>(keep.size()) - 1;
        while (i >= 0) {
            if (keep[i] == '9') {
                keep[i] = '0';
                --i;
            } else {
                ++keep[i];
                break;
            }
        }
        // The carry ran off the front: 9.96 at one decimal goes from "99" to "00", then "100",
        // printed as "10.0".
        if (i < 0) keep.insert(keep.begin(), '1');
    }
    std::string out(keep, 0, keep.size() - decimals);
    if (decimals > 0) {
        out.push_back('.');
        out.append(keep, keep.size() - decimals, decimals);
    }
    // A value that rounds to zero loses its sign, so -0.04 at one decimal gives "0.0".
    bool allZero = out.find_first_not_of("0.") == std::string::npos;
    if (v < 0 && !allZero) out.insert(out.begin(), '-');
    return out;
}

std::string FormatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    char digits[64];
    // Shortest round-trip digits in scientific form tell the exponent.
    auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::scientific);
    std::string sci(digits, r.ptr);
    size_t e = sci.find('e');
    int exp10 = std::atoi(sci.c_str() + e + 1);
    // Very large or very small values use an exponent of at least two digits: 1e-6 gives "1E-06",
    // while 0.00001 is still written out.
    if (exp10 >= 15 || exp10 < -5) {
        std::string mant = sci.substr(0, e);
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        return mant + ebuf;
    }
    r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed);
    return std::string(digits, r.ptr);
}

std::string FormatInt(long long v) {
    return std::to_string(v);
}

}  // namespace engine
