// Whole numbers that come from hand-edited files: kept inside int, however large the text.
#ifndef NUMBERS_H
#define NUMBERS_H

#include <climits>

inline int ClampToInt(long long n) {
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
}

// Sums that stop at the ends of int instead of wrapping round.
inline int AddSaturated(int a, int b) {
    return ClampToInt((long long)a + b);
}

// The decimal number at the start of s (after white space), clamped into int. False,
// leaving n as it was, when s does not start with one.
bool ParseIntClamped(const char* s, int& n);

// v as printf's "%.2f" writes it, into sz (at most n bytes with the end), cheaply: the
// frame-rate strip is written every tick.
void FormatHundredths(double v, char* sz, unsigned n);

#endif
