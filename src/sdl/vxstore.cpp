// The browser's store for the player's files: IndexedDB behind the player's folder.
#include "vxstore.h"

#ifndef __EMSCRIPTEN__

void vxStoreOpen() {}
bool vxStoreLayout(std::string&, std::string&) { return false; }
void vxStoreSaved(const char*) {}
void vxStoreClose() {}

#else

#include <emscripten.h>

#include <sys/stat.h>
#include <unistd.h>

#include "sys_error.h"

namespace {

const char kShippedFolder[] = BREK_WEB_ROOT;  // where the build packs data/
const char kStoreFolder[] = "/store";

// Both wait for IndexedDB, the browser running on meanwhile.
EM_ASYNC_JS(int, MountStore, (const char* folder), {
    const path = UTF8ToString(folder);
    FS.mkdirTree(path);
    try {
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        return -1;  // the folder stays, in memory only
    }
    return await new Promise(done => FS.syncfs(true, err => done(err ? -1 : 0)));
});

EM_ASYNC_JS(int, WriteStore, (), {
    return await new Promise(done => FS.syncfs(false, err => done(err ? -1 : 0)));
});

bool s_bOpen = false;

}  // namespace

void vxStoreOpen() {
    // Names the path module does not place still find the shipped data.
    mkdir(kShippedFolder, 0777);
    if (chdir(kShippedFolder) != 0) return;
    s_bOpen = MountStore(kStoreFolder) == 0;
}

bool vxStoreLayout(std::string& sShareDir, std::string& sUserDir) {
    sShareDir = kShippedFolder;
    sUserDir = kStoreFolder;  // without the store, kept for as long as the page
    return true;
}

void vxStoreSaved(const char* path) {
    if (!s_bOpen) return;
    if (WriteStore() != 0) SYS_WARNING("Store: the browser did not keep %s\n", path ? path : "");
}

void vxStoreClose() {
    if (s_bOpen) WriteStore();  // the log's last lines
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
}

#endif
