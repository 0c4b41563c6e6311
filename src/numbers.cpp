#include "numbers.h"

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
