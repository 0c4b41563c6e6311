#include "numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool ParseIntClamped(const char* s, int& n) {
    if (!s) return false;
    char* end = nullptr;
    // strtoll itself stops at the ends of long long, which are outside int.
    const long long v = strtoll(s, &end, 10);
    if (end == s) return false;
    n = ClampToInt(v);
    return true;
}

void FormatHundredths(double v, char* sz, unsigned n) {
    if (!sz || n == 0) return;
    // v * 100 is off the true product by half a unit in the last place at most, so the
    // rounding is certain unless it lies within a hair of a half; there (and for signs,
    // huge values, infinities and NaN) printf decides.
    const double f = v * 100.0;
    const double fWhole = std::floor(f);
    const double fHalf = f - fWhole - 0.5;
    if (!(v >= 0.0) || std::signbit(v) || f >= 1e9 || std::fabs(fHalf) < 1e-6) {
        snprintf(sz, n, "%.2f", v);
        return;
    }
    long long nLeft = (long long)fWhole + (fHalf > 0.0 ? 1 : 0);
    char szBack[24];   // the digits from the right
    int nDigits = 0;
    do {
        if (nDigits == 2) szBack[nDigits++] = '.';
        szBack[nDigits++] = (char)('0' + nLeft % 10);
        nLeft /= 10;
    } while (nLeft > 0 || nDigits < 4);
    unsigned i = 0;
    for (; i + 1 < n && nDigits > 0; ++i) sz[i] = szBack[--nDigits];
    sz[i] = 0;
}
