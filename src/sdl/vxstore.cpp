// The browser's store for the player's files: IndexedDB behind a folder of its own.
#include "vxstore.h"

#ifndef __EMSCRIPTEN__

void vxStoreOpen() {}
void vxStoreSaved(const char*) {}
void vxStoreClose() {}

#else

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "sys_error.h"

namespace {

const char kGameFolder[] = BREK_WEB_ROOT;  // where the build packs data/
const char kStoreFolder[] = "/store";

// Both wait for IndexedDB, the browser running on meanwhile.
EM_ASYNC_JS(int, MountStore, (const char* folder), {
    const path = UTF8ToString(folder);
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    return await new Promise(done => FS.syncfs(true, err => done(err ? -1 : 0)));
});

EM_ASYNC_JS(int, WriteStore, (), {
    return await new Promise(done => FS.syncfs(false, err => done(err ? -1 : 0)));
});

void MakeFoldersFor(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
}

bool CopyFile(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    if (!in) return false;
    MakeFoldersFor(to);
    FILE* out = fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buf[16384];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
    if (out && fclose(out) != 0) ok = false;
    fclose(in);
    return ok;
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every file under `from`/`rel`, to the same place under `to`; `bDeep` goes into folders.
void CopyFolder(const std::string& from, const std::string& to, const std::string& rel, bool bDeep) {
    DIR* dir = opendir((from + rel).c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        const std::string name = rel + "/" + e->d_name;
        if (IsFile(from + name)) {
            if (!CopyFile(from + name, to + name)) SYS_WARNING("Store: could not copy %s\n", name.c_str());
        } else if (bDeep) {
            CopyFolder(from, to, name, true);
        }
    }
    closedir(dir);
}

// The path of a saved file inside the game's folder, from "/", or "" when it lies outside.
std::string InGameFolder(const char* path) {
    if (!path || !*path) return "";
    if (path[0] != '/') return std::string("/") + path;
    const size_t n = strlen(kGameFolder);
    return strncmp(path, kGameFolder, n) == 0 && path[n] == '/' ? std::string(path + n) : "";
}

bool s_bOpen = false;

// The log is written line by line, never saved whole; it is kept with every save.
void KeepFilesBesideData() {
    CopyFolder(kGameFolder, kStoreFolder, "", false);
}

}  // namespace

void vxStoreOpen() {
    mkdir(kGameFolder, 0777);
    if (chdir(kGameFolder) != 0) return;
    if (MountStore(kStoreFolder) != 0) return;  // the game still runs; it just forgets
    s_bOpen = true;
    CopyFolder(kStoreFolder, kGameFolder, "", true);
}

void vxStoreSaved(const char* path) {
    if (!s_bOpen) return;
    const std::string rel = InGameFolder(path);
    if (rel.empty()) return;
    CopyFile(kGameFolder + rel, kStoreFolder + rel);
    KeepFilesBesideData();
    if (WriteStore() != 0) SYS_WARNING("Store: the browser did not keep %s\n", rel.c_str());
}

void vxStoreClose() {
    if (s_bOpen) {
        KeepFilesBesideData();
        WriteStore();
    }
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
}

#endif
