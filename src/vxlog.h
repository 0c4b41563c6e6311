// Console traces.
#ifndef VXLOG_H
#define VXLOG_H

// Prints printf-style text to the console; its companion ignores its arguments.
void log_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void log_do_nothing(char* fmt, ...);

#endif
