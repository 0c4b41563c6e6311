// File-name helpers. Separators are '\\', ':' and '/' in the priorities each function gives.
#ifndef M_MISC_H
#define M_MISC_H

// Path helpers on plain C strings; the extension, root and path lookups come in const and
// non-const overloads, so the result is as writable as the argument.
char* M_StripFileExtension(char* name);
// No buffer size is passed, so room in name for ext is the caller's responsibility.
void M_ForceFileExtension(char* name, const char* ext);
char* M_StripFilePath(char* name);
char* M_GetFileExtension(char* name);
const char* M_GetFileExtension(const char* name);
char* M_GetFileExtensionAlloc(const char* name);
char* M_GetFileRoot(char* name);
const char* M_GetFileRoot(const char* name);
char* M_GetFileRootAlloc(const char* name);
const char* M_GetFilePath(const char* name);
char* M_GetFilePath(char* name);
char* M_GetFilePathAlloc(const char* name);
void M_FixFilename(char* name);
const char* M_GetFirstDir(const char* path);
bool M_IsDirectory(const char* name);
void M_StrToUpper(char* s);
void M_StrToLower(char* s);
char* M_getwd(char* buf);
void M_ParseErrno(int err);

#endif
