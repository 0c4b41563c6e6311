// Console traces for debugging sessions.
#include "vxlog.h"

#include <cstdarg>
#include <cstdio>

// Formats into a static 1024-byte buffer, cutting longer text, then prints it and flushes every
// open output stream.
void log_message(const char* fmt, ...)
{
    static char buf[1024];
    if (!fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    printf("%s", buf);
    fflush(nullptr);
}

void log_do_nothing(char*, ...)
{
}
