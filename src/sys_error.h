// Diagnostics tagged with the call site: "[Debug] src/game line 357: ...".
#ifndef SYS_ERROR_H
#define SYS_ERROR_H

void _SetFileAndLine(const char* file, int line);
void _SYS_Debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void _SYS_Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void _SYS_Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Call sites use these; the path is shown from "src/" on, without its extension.
#define SYS_DEBUG(...) (_SetFileAndLine(__FILE__, __LINE__), _SYS_Debug(__VA_ARGS__))
#define SYS_WARNING(...) (_SetFileAndLine(__FILE__, __LINE__), _SYS_Warning(__VA_ARGS__))
#define SYS_ERROR(...) (_SetFileAndLine(__FILE__, __LINE__), _SYS_Error(__VA_ARGS__))

// Lines that are looked for by their text and their place: the place is fixed, whatever
// line of the file the call stands on.
#define SYS_DEBUG_AT(place, line, ...) (_SetFileAndLine(place, line), _SYS_Debug(__VA_ARGS__))
#define SYS_WARNING_AT(place, line, ...) (_SetFileAndLine(place, line), _SYS_Warning(__VA_ARGS__))
#define SYS_ERROR_AT(place, line, ...) (_SetFileAndLine(place, line), _SYS_Error(__VA_ARGS__))

#endif
