// The log files: the system log plus up to 31 more, each addressed by a one-bit mask.
// Every write is flushed at once, so the file is complete whenever the process dies.
#include "sys_log.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "m_misc.h"
#include "paths.h"
#include "sys_error.h"
#include "vxstring.h"

namespace {

const int kMaxLogs = 32;
const int kNameSize = 32;  // file names (with extension) of at most 31 characters
// Room for a base name of 31 characters plus ".oldN".
const int kBackupNameSize = kNameSize + 8;

FILE* log_files[kMaxLogs];
unsigned long masks[kMaxLogs];
int num_logs = 0;
bool initialised = false;
unsigned long sys_log = 0;
bool sys_log_lost = false;  // the system log could not be opened: errors go to stderr
char log_filename_base[kNameSize];
const int log_backup_level = 5;

const char kBorder[] = "+------------------------------------------------------------------+\n";

// True when the text reached the file.
bool WriteTo(FILE* f, const char* fmt, va_list ap)
{
    char buf[kLogWriteMax + 1];
    memset(buf, 0, sizeof buf);
    const int n = vsnprintf(buf, sizeof buf, fmt, ap);  // longer texts are cut at the buffer
    // A cut line keeps its line feed, so the next write starts a line of its own.
    const size_t fmtLen = strlen(fmt);
    if (n > kLogWriteMax && fmtLen > 0 && fmt[fmtLen - 1] == '\n')
        buf[kLogWriteMax - 1] = '\n';
    clearerr(f);  // judge this write alone
    const bool ok = fputs(buf, f) >= 0;
    return fflush(f) == 0 && ok;
}

bool WriteToF(FILE* f, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const bool ok = WriteTo(f, fmt, ap);
    va_end(ap);
    return ok;
}

}  // namespace

void InitLog()
{
    // A second start closes what the first one left open instead of leaking it.
    for (int i = 0; i < num_logs; ++i) {
        if (log_files[i])
            fclose(log_files[i]);
        log_files[i] = nullptr;
    }
    initialised = false;
    for (int i = 0; i < kMaxLogs; ++i)
        masks[i] = 1UL << i;
    num_logs = 0;
    sys_log_lost = true;  // so that the reason it cannot be opened is seen
    sys_log = CreateLog("BrekZapmor.log", "System");
    sys_log_lost = sys_log == 0;
}

unsigned long CreateLog(const char* filename, const char* title)
{
    time_t now = time(nullptr);
    struct tm tmNow;
    localtime_r(&now, &tmNow);

    if (num_logs >= kMaxLogs) {
        printf("CreateLog: Log limit reached (%d)\n", num_logs);
        fflush(stdout);
        SYS_ERROR_AT("src/sys_log", 84, "CreateLog: Log limit reached (%d)\n", num_logs);
        return 0;
    }

    FILE** slot = &log_files[num_logs];
    *slot = nullptr;
    BackupAndCreate(slot, filename, 0);
    if (!*slot)
        return 0;  // the slot stays free; nothing may be written through a closed log

    FILE* f = *slot;
    fputs(kBorder, f);
    fprintf(f, "|          %s log file for %02d/%02d/%04d  %02d:%02d:%02d                |\n",
            title ? title : "", tmNow.tm_mon + 1, tmNow.tm_mday, tmNow.tm_year + 1900,
            tmNow.tm_hour, tmNow.tm_min, tmNow.tm_sec);
    fputs(kBorder, f);
    fputs("\n\n", f);
    fflush(f);

    initialised = true;
    return masks[num_logs++];
}

void BackupAndCreate(FILE** slot, const char* filename, int depth)
{
    // Over-long names are cut to the buffer; the cut name is then used for the
    // file and its backups alike, so they stay together.
    char name[kNameSize];
    vxStrCopy(name, filename ? filename : "game.log", sizeof name);
    vxStrCopy(log_filename_base, name, sizeof log_filename_base);
    M_StripFileExtension(log_filename_base);

    PushBackup(name, depth);

    // Still there when the rotation could not move it: added to, not thrown away.
    const std::string path = M_WritePath(name);
    *slot = fopen(path.c_str(), access(path.c_str(), F_OK) == 0 ? "a" : "w");
    if (!*slot) {
        SYS_ERROR_AT("src/sys_log", 210, "Could not ceate log file!\n");
    }
}

void PushBackup(const char* path, int depth)
{
    if (!path)
        return;
    const std::string file = M_WritePath(path);
    FILE* f = fopen(file.c_str(), "r");
    if (!f)
        return;  // nothing to keep
    fclose(f);

    if (depth >= log_backup_level) {
        remove(file.c_str());
        return;
    }

    char backup[kBackupNameSize];
    char ext[16];
    vxStrCopy(backup, log_filename_base, sizeof backup);
    snprintf(ext, sizeof ext, "old%d", depth);
    M_ForceFileExtension(backup, ext);

    // Move the older generation out of the way before it is overwritten.
    PushBackup(backup, depth + 1);
    rename(file.c_str(), M_WritePath(backup).c_str());
}

void Log(const char* fmt, ...)
{
    if (!initialised || !fmt || num_logs == 0 || !log_files[0])
        return;
    va_list ap;
    va_start(ap, fmt);
    WriteTo(log_files[0], fmt, ap);
    va_end(ap);
}

void Log(unsigned long mask, const char* fmt, ...)
{
    if (!initialised || !fmt)
        return;
    for (int i = 0; i < num_logs; ++i) {
        if (masks[i] != mask)
            continue;
        if (!log_files[i])
            return;
        va_list ap;
        va_start(ap, fmt);
        WriteTo(log_files[i], fmt, ap);
        va_end(ap);
        return;
    }
}

void LogProblem(const char* text)
{
    if (!text)
        return;
    if (!sys_log_lost) {
        if (!initialised || num_logs == 0 || !log_files[0])
            return;  // logging is off, as for every other write
        if (WriteToF(log_files[0], "%s", text))
            return;
    }
    // No log, or a full disk under it: a problem must still reach someone.
    fputs(text, stderr);
    fflush(stderr);
}

unsigned long SysLog()
{
    return sys_log;
}

void KillLog()
{
    initialised = false;
}

void DisposeLog(unsigned long mask)
{
    for (int i = 0; i < num_logs; ++i) {
        if (masks[i] == mask && log_files[i]) {
            fclose(log_files[i]);
            log_files[i] = nullptr;
        }
    }
    initialised = false;
}
