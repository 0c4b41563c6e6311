// The system log "BrekZapmor.log" with rotated backups (.old0 newest ... .old4).
#ifndef SYS_LOG_H
#define SYS_LOG_H

#include <cstdio>

enum { kLogWriteMax = 1023 };  // characters one log write holds; longer texts are cut

void InitLog();
unsigned long CreateLog(const char* filename, const char* title);
void BackupAndCreate(FILE** slot, const char* filename, int depth);
void PushBackup(const char* path, int depth);
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Log(unsigned long mask, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Warnings and errors: to the system log, or to standard error when it could not be opened
// or a write to it fails.
void LogProblem(const char* text);
unsigned long SysLog();
void KillLog();
void DisposeLog(unsigned long mask);

#endif
