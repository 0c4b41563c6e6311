// String copies that allocate (free with delete[]), field extraction, lower-casing.
#ifndef VXSTRING_H
#define VXSTRING_H

#include <cstddef>

char* vxStrDeepCopy(const char* s);
char* vxStrDeepCopy(const char* s, int n);
char* vxStrDup(const char* s);
void vxStrToLower(char* s);
char* vxStrPart(const char* s, int n, const char* delims);
void vxStripCRLF(char* s);                      // removes every trailing CR and LF
// Bounded copy: always terminates, never writes more than size bytes.
void vxStrCopy(char* dst, const char* src, size_t size);

#endif
