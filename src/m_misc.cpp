// File-name helpers. Results that live in static buffers are cut to fit them.
#include "m_misc.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "vxstring.h"

namespace {

// Splits file names into extension, root and path, tidies their separators and case, and reports
// the working directory and errno values. Helpers that take a char* edit the caller's buffer,
// while the const char* overloads build their result in one static buffer per kind, which the next
// such call overwrites. The Alloc variants hand back a new[] array that the caller must delete[].
// RootSpan and PathSpan hold the splitting rules, so the in-place and copying versions agree on
// where a name divides.
const size_t kExtSize = 5;
const size_t kRootSize = 128;
const size_t kPathSize = 128;

char s_szExt[kExtSize];
char s_szRoot[kRootSize];
char s_szPath[kPathSize];

// Copies at most len bytes of src into out (size bytes), always terminated.
void CopyRun(char* out, size_t size, const char* src, size_t len)
{
    // One byte is kept for the terminator: a run of 200 into 128 bytes copies 127. size must be at
    // least 1, or size - 1 would wrap.
    if (len >= size)
        len = size - 1;
    memcpy(out, src, len);
    out[len] = 0;
}

// Without a dot this points at the terminator, so callers get an empty string rather than null.
const char* ExtensionStart(const char* name)
{
    const char* dot = strrchr(name, '.');
    return dot ? dot + 1 : name + strlen(name);
}

// The root: after the last '\' (or, without one, the last ':'), up to the first '.'.
void RootSpan(const char* name, const char** start, size_t* len)
{
    const char* sep = strrchr(name, '\\');
    if (!sep)
        sep = strrchr(name, ':');
    const char* s = sep ? sep + 1 : name;
    *start = s;
    *len = strcspn(s, ".");
}

// The path rule: up to and including the last '\'; else up to the last ':' or '/'
// with a '\' put after it. Returns the length kept and whether a '\' is to be added.
size_t PathSpan(const char* name, bool* addBackslash)
{
    *addBackslash = false;
    const char* sep = strrchr(name, '\\');
    if (sep)
        return (size_t)(sep - name) + 1;
    // A ':' wins over a '/', so "C:a/b" keeps "C:" and gets a '\' after it.
    sep = strrchr(name, ':');
    if (!sep)
        sep = strrchr(name, '/');
    if (!sep)
        return 0;
    *addBackslash = true;
    return (size_t)(sep - name) + 1;
}

void BuildPath(const char* name, char* out, size_t size)
{
    bool add;
    size_t len = PathSpan(name, &add);
    CopyRun(out, size, name, len);
    size_t n = strlen(out);
    // Both the '\' and a new terminator must fit; with 127 characters already in 128 bytes the
    // path stays without it.
    if (add && n + 1 < size) {
        out[n] = '\\';
        out[n + 1] = 0;
    }
}

}  // namespace

// Cuts at the last dot and returns the place of the cut, which now reads as an empty string; null
// means there was no dot and name is unchanged.
char* M_StripFileExtension(char* name)
{
    if (!name)
        return nullptr;
    char* dot = strrchr(name, '.');
    if (dot)
        *dot = 0;
    return dot;
}

// The caller's buffer must have room for the dot, the new extension and the terminator. A null ext
// leaves a trailing dot.
void M_ForceFileExtension(char* name, const char* ext)
{
    if (!name)
        return;
    M_StripFileExtension(name);
    strcat(name, ".");
    strcat(name, ext ? ext : "");
}

char* M_StripFilePath(char* name)
{
    if (!name)
        return nullptr;
    char* sep = strrchr(name, '\\');
    if (!sep)
        sep = strrchr(name, ':');
    if (!sep)
        sep = strrchr(name, '/');
    if (!sep)
        return nullptr;
    // The ranges overlap, hence memmove; the + 1 brings the terminator along.
    memmove(name, sep + 1, strlen(sep + 1) + 1);
    return name;
}

// Moves the extension to the front of name, destroying the rest. With no dot, name stays whole and
// the result points at its end, so use the returned pointer and not name.
char* M_GetFileExtension(char* name)
{
    if (!name)
        return nullptr;
    char* dot = strrchr(name, '.');
    if (!dot)
        return name + strlen(name);  // an empty string
    memmove(name, dot + 1, strlen(dot + 1) + 1);
    return name;
}

const char* M_GetFileExtension(const char* name)
{
    s_szExt[0] = 0;
    if (name)
        vxStrCopy(s_szExt, ExtensionStart(name), kExtSize);
    return s_szExt;
}

char* M_GetFileExtensionAlloc(const char* name)
{
    char* r = new char[kExtSize];
    r[0] = 0;
    if (name)
        vxStrCopy(r, ExtensionStart(name), kExtSize);
    return r;
}

// Shifts the root to the front in place: "C:\dir\a.b.c" becomes "a", as the root ends at the first
// dot.
char* M_GetFileRoot(char* name)
{
    if (!name)
        return nullptr;
    const char* start;
    size_t len;
    RootSpan(name, &start, &len);
    memmove(name, start, len);
    name[len] = 0;
    return name;
}

const char* M_GetFileRoot(const char* name)
{
    s_szRoot[0] = 0;
    if (name) {
        const char* start;
        size_t len;
        RootSpan(name, &start, &len);
        CopyRun(s_szRoot, kRootSize, start, len);
    }
    return s_szRoot;
}

char* M_GetFileRootAlloc(const char* name)
{
    char* r = new char[kRootSize];
    // The const argument selects the static-buffer overload, so name is left alone but the shared
    // root buffer is overwritten. A null name yields an empty string.
    vxStrCopy(r, M_GetFileRoot(name), kRootSize);
    return r;
}

const char* M_GetFilePath(const char* name)
{
    s_szPath[0] = 0;
    if (name)
        BuildPath(name, s_szPath, kPathSize);
    return s_szPath;
}

char* M_GetFilePath(char* name)
{
    if (!name)
        return nullptr;
    bool add;
    size_t len = PathSpan(name, &add);
    // In place there is room for the added '\' only when the separator is not the
    // last character; otherwise the path is kept without it rather than overrunning.
    if (add && name[len] != 0) {
        // Overwrites the first character of the file name: in "C:foo" the 'f' becomes '\' and the
        // next byte ends the string, giving "C:\".
        name[len] = '\\';
        name[len + 1] = 0;
    } else {
        name[len] = 0;
    }
    return name;
}

char* M_GetFilePathAlloc(const char* name)
{
    char* r = new char[kPathSize];
    vxStrCopy(r, M_GetFilePath(name), kPathSize);
    return r;
}

// Drops a single leading separator, then turns the others into '/': "\dir\a" becomes "dir/a".
void M_FixFilename(char* name)
{
    if (!name)
        return;
    if (name[0] == '/' || name[0] == ':' || name[0] == '\\')
        memmove(name, name + 1, strlen(name + 1) + 1);
    for (char* p = name; *p; ++p)
        if (*p == ':' || *p == '\\')
            *p = '/';
}

// Returns what follows the first directory, as a pointer into path: "/a/b/c" gives "b/c". Null
// when no further '/' is found.
const char* M_GetFirstDir(const char* path)
{
    if (!path)
        return nullptr;
    if (*path == '/')
        ++path;
    const char* slash = strchr(path, '/');
    return slash ? slash + 1 : nullptr;
}

// Judges by a trailing '/' alone; the file system is not consulted.
bool M_IsDirectory(const char* name)
{
    if (!name || !*name)
        return false;
    return name[strlen(name) - 1] == '/';
}

void M_StrToUpper(char* s)
{
    if (!s)
        return;
    // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined
    // behaviour.
    for (; *s; ++s)
        *s = (char)toupper((unsigned char)*s);
}

void M_StrToLower(char* s)
{
    if (!s)
        return;
    for (; *s; ++s)
        *s = (char)tolower((unsigned char)*s);
}

// buf must hold at least kPathSize bytes, since that is the size getcwd is told.
char* M_getwd(char* buf)
{
    if (!buf)
        return nullptr;
    if (!getcwd(buf, kPathSize)) {
        buf[0] = 0;  // a longer directory does not fit; report it, leave an empty name
        return nullptr;
    }
    return buf;
}

void M_ParseErrno(int err)
{
    // Saved before any output, because fprintf may itself change errno.
    int e = errno;
    switch (err) {
    case ENOENT:
        fprintf(stderr, "errno=ENOENT(%d)\n\tThe file oldname doesn't exist.\n", e);
        break;
    case EACCES:
        fprintf(stderr,
                "errno=EACCES(%d)\n\tOne of the directories containing newname or oldname "
                "refuses write permission.\n",
                e);
        break;
    case EBUSY:
        fprintf(stderr,
                "errno=EBUSY(%d)\n\tA directory named by oldname or newname is being used "
                "by the system in a way that prevents the renaming from working.\n",
                e);
        break;
    case EEXIST:
#if ENOTEMPTY != EEXIST
    // Where both constants share a value, this second label would be a duplicate case and fail to
    // compile.
    case ENOTEMPTY:
#endif
        fprintf(stderr,
                "errno=EEXIST or ENOTEMPTY(%d)\n\tThe directory newname isn't empty.\n", e);
        break;
    case EXDEV:
        fprintf(stderr,
                "errno=EXDEV(%d)\n\tThe two file names newname and oldname are on "
                "different file systems.\n",
                e);
        break;
    case EISDIR:
        fprintf(stderr, "errno=EISDIR(%d)\n\tnewname is a directory but the oldname isn't.\n",
                e);
        break;
    case EINVAL:
        fprintf(stderr, "errno=EINVAL(%d)\n\toldname is a directory that contains newname.\n",
                e);
        break;
    case ENOSPC:
        fprintf(stderr,
                "errno=ENOSPC(%d)\n\tThe directory that would contain newname has no room "
                "for another entry, and there is no space left in the file system to "
                "expand it.\n",
                e);
        break;
    case EROFS:
        fprintf(stderr,
                "errno=EROFS(%d)\n\tThe operation would involve writing to a directory on "
                "a read-only filesystem.\n",
                e);
        break;
    case EMLINK:
        fprintf(stderr,
                "errno=EMLINK(%d)\n\tThe parent directory of newname would have too many "
                "links (entries).\n",
                e);
        break;
    default:
        fprintf(stderr, "errno=%d\n\tdefault switch hit. Deep shit.\n", e);
        break;
    }
}
