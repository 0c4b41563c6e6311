// String copies that allocate, field extraction and lower-casing.
#include "vxstring.h"

#include <cstring>

// Copies, cuts and edits C strings. The functions that return a string allocate it with new[] and
// hand it to the caller, and a null source gives them a null result. vxStrPart finds a field and
// leaves the copying to the bounded vxStrDeepCopy.
char* vxStrDeepCopy(const char* s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s);
    char* r = new char[n + 1];
    memcpy(r, s, n + 1);
    return r;
}

char* vxStrDeepCopy(const char* s, int n)
{
    if (!s)
        return nullptr;
    if (n < 0)
        n = 0;
    char* r = new char[n + 1];
    // strncpy semantics on purpose: a shorter source leaves zero padding behind it.
    strncpy(r, s, n);
    r[n] = 0;
    return r;
}

char* vxStrDup(const char* s)
{
    return vxStrDeepCopy(s);
}

void vxStrToLower(char* s)
{
    if (!s)
        return;
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z')
            *s = (char)(*s - 'A' + 'a');
}

char* vxStrPart(const char* s, int n, const char* delims)
{
    if (!s || n <= 0)
        return nullptr;
    if (!delims)
        delims = "";
    const char* p = s;
    int passed = 0;
    // Fields count from 1, and neighbouring delimiters enclose an empty one: in "a,,b" cut at
    // commas, field 2 is empty, field 3 is "b" and field 4 gives null.
    while (passed < n - 1) {
        p += strcspn(p, delims);
        if (!*p)
            break;
        ++p;
        ++passed;
    }
    if (passed < n - 1)
        return nullptr;
    return vxStrDeepCopy(p, (int)strcspn(p, delims));
}

void vxStripCRLF(char* s)
{
    if (!s)
        return;
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == '\r' || s[n - 1] == '\n'))
        s[--n] = 0;
}

void vxStrCopy(char* dst, const char* src, size_t size)
{
    if (!dst || size == 0)
        return;
    if (!src)
        src = "";
    size_t n = strlen(src);
    if (n >= size)
        n = size - 1;
    memcpy(dst, src, n);
    dst[n] = 0;
}
