// Diagnostics tagged with the call site, written to the system log.
#include "sys_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sys_log.h"

namespace {

const char* s_pszFile = "";
int s_nLine = 0;

// Shows a compiler path like "/work/main/src/sdl/vxsound.cpp" as "src/sdl/vxsound".
void ShortSourceName(const char* path, char* out, size_t size)
{
    if (!path)
        path = "";
    const char* start = path;
    for (const char* p = path; (p = strstr(p, "src/")) != nullptr; ++p)
        if (p == path || p[-1] == '/')
            start = p;
    size_t len = strlen(start);
    const char* slash = strrchr(start, '/');
    const char* dot = strrchr(slash ? slash : start, '.');
    if (dot && dot != (slash ? slash + 1 : start))
        len = (size_t)(dot - start);
    if (len >= size)
        len = size - 1;
    memcpy(out, start, len);
    out[len] = 0;
}

void Emit(const char* level, bool bProblem, const char* fmt, va_list ap)
{
    char msg[1024];
    vsnprintf(msg, sizeof msg, fmt, ap);

    char file[256];
    ShortSourceName(s_pszFile, file, sizeof file);

    char line[1028];
    int n = snprintf(line, sizeof line, "[%s] %s line %d: ", level, file, s_nLine);
    size_t pos = n < 0 ? 0 : (size_t)n;
    if (pos >= sizeof line)
        pos = sizeof line - 1;
    for (const char* m = msg; *m && pos < sizeof line - 1; ++m)
        line[pos++] = *m;
    // A diagnostic is one whole line, or the next one runs into it; cut to what one log
    // write holds, so its line feed is not cut off again there.
    if (pos > kLogWriteMax - 1)
        pos = kLogWriteMax - 1;
    if (pos == 0 || line[pos - 1] != '\n')
        line[pos++] = '\n';
    line[pos] = 0;
    if (bProblem)
        LogProblem(line);
    else
        Log("%s", line);
}

}  // namespace

void _SetFileAndLine(const char* file, int line)
{
    s_pszFile = file;
    s_nLine = line;
}

void _SYS_Debug(const char* fmt, ...)
{
    if (!fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    Emit("Debug", false, fmt, ap);
    va_end(ap);
}

void _SYS_Warning(const char* fmt, ...)
{
    if (!fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    Emit("Warning", true, fmt, ap);
    va_end(ap);
}

void _SYS_Error(const char* fmt, ...)
{
    if (!fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    Emit("Error", true, fmt, ap);
    va_end(ap);
}
