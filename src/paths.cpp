// Where the game's files live: the checkout's working directory, or the installed data
// with the player's own folder over it.
#include "paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vxstore.h"

#ifndef BREK_BIN_TO_SHARE
#define BREK_BIN_TO_SHARE "../share/brekzapmor"
#endif

namespace {

const char* const kDataPrefix = "data/";
const char* const kUserFolderName = "brekzapmor";

bool s_bInstalled = false;
std::string s_sShareDir;
std::string s_sUserDir;

bool IsDataName(const std::string& sName) {
    return sName == "data" || sName.compare(0, strlen(kDataPrefix), kDataPrefix) == 0;
}

bool Exists(const std::string& sPath) { return access(sPath.c_str(), F_OK) == 0; }

std::string Join(const std::string& sDir, const std::string& sName) {
    if (sDir.empty() || sDir.back() == '/') return sDir + sName;
    return sDir + "/" + sName;
}

// Every folder on the way to the file; the player's folder is private, as the desktop's
// rules ask. Failures show when the file itself cannot be written.
void MakeFoldersFor(const std::string& sPath) {
    for (size_t slash = sPath.find('/', 1); slash != std::string::npos;
         slash = sPath.find('/', slash + 1)) {
        const std::string sDir = sPath.substr(0, slash);
        if (mkdir(sDir.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

std::string ProgramPath(const char* szArgv0) {
    char szBuf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", szBuf, sizeof szBuf - 1);
    if (n > 0) return std::string(szBuf, (size_t)n);
    // Without /proc only a name with a folder in it says where the program lies.
    if (szArgv0 && strchr(szArgv0, '/') && realpath(szArgv0, szBuf)) return szBuf;
    return "";
}

}  // namespace

void M_InitPaths(const char* szArgv0) {
    std::string sPackage, sStore;
    if (vxStoreLayout(sPackage, sStore)) {  // in the browser: the page's package, the browser's store
        M_UseInstalledPaths(sPackage, sStore);
        return;
    }
    const std::string sShare = M_InstalledShareDir(ProgramPath(szArgv0).c_str());
    if (sShare.empty())
        M_UseCheckoutPaths();
    else
        M_UseInstalledPaths(sShare, M_DefaultUserDir());
}

void M_UseCheckoutPaths() {
    s_bInstalled = false;
    s_sShareDir.clear();
    s_sUserDir.clear();
}

void M_UseInstalledPaths(const std::string& sShareDir, const std::string& sUserDir) {
    s_bInstalled = true;
    s_sShareDir = sShareDir;
    s_sUserDir = sUserDir;
}

bool M_PathsInstalled() { return s_bInstalled; }

const std::string& M_UserDir() { return s_sUserDir; }

std::string M_DefaultUserDir() {
    // A relative XDG_DATA_HOME is not valid and is ignored, as the desktop's rules say.
    const char* szXdg = getenv("XDG_DATA_HOME");
    if (szXdg && szXdg[0] == '/') return Join(szXdg, kUserFolderName);
    const char* szHome = getenv("HOME");
    std::string sHome = (szHome && szHome[0] == '/') ? szHome : "";
    if (sHome.empty()) {
        const struct passwd* pw = getpwuid(getuid());
        if (pw && pw->pw_dir && pw->pw_dir[0] == '/') sHome = pw->pw_dir;
    }
    // Nowhere of the player's own: writes then go nowhere rather than into the prefix.
    if (sHome.empty()) return "";
    return Join(Join(sHome, ".local/share"), kUserFolderName);
}

std::string M_InstalledShareDir(const char* szProgram) {
    if (!szProgram || szProgram[0] != '/') return "";
    const char* szSlash = strrchr(szProgram, '/');
    const std::string sShare = Join(std::string(szProgram, (size_t)(szSlash - szProgram)), BREK_BIN_TO_SHARE);
    // The mission list is the one file the game cannot start without.
    if (!Exists(Join(sShare, "data/missions.txt"))) return "";
    char szReal[PATH_MAX];
    return realpath(sShare.c_str(), szReal) ? std::string(szReal) : sShare;
}

bool M_IsSafeRelativeName(const char* szName) {
    if (!szName || !szName[0] || szName[0] == '/') return false;
    const char* szPart = szName;
    for (const char* p = szName;; ++p) {
        if (*p && (unsigned char)*p < 0x20) return false;
        if (*p == '/' || *p == 0) {
            const size_t nLen = (size_t)(p - szPart);
            if (nLen == 0) return false;
            if (nLen == 2 && szPart[0] == '.' && szPart[1] == '.') return false;
            if (*p == 0) return true;
            szPart = p + 1;
        }
    }
}

std::string M_DataName(const char* szName) {
    if (!M_IsSafeRelativeName(szName)) return "";
    return std::string(kDataPrefix) + szName;
}

std::string M_ReadPath(const char* szName) {
    if (!M_IsSafeRelativeName(szName)) return "";
    const std::string sName = szName;
    if (!s_bInstalled) return sName;
    if (!IsDataName(sName)) return s_sUserDir.empty() ? "" : Join(s_sUserDir, sName);
    // The player's copy (saved from an editor) wins over the installed one.
    if (!s_sUserDir.empty()) {
        const std::string sOwn = Join(s_sUserDir, sName);
        if (Exists(sOwn)) return sOwn;
    }
    return Join(s_sShareDir, sName);
}

std::string M_ReadPath(const std::string& sName) { return M_ReadPath(sName.c_str()); }

std::string M_WritePath(const char* szName) {
    if (!M_IsSafeRelativeName(szName)) return "";
    if (!s_bInstalled) return szName;
    if (s_sUserDir.empty()) return "";
    const std::string sPath = Join(s_sUserDir, szName);
    MakeFoldersFor(sPath);
    return sPath;
}

std::string M_WritePath(const std::string& sName) { return M_WritePath(sName.c_str()); }
